/* A program that takes the library as a user would, from an installed
 * prefix or package, and checks results that only this library gives: a
 * host C library's functions of the same names, bound by mistake, would
 * not pass. */
#include <qefgcvt.h>

#include <stdio.h>
#include <string.h>

static int failures;

static void expect(const char *what, const char *text, int decpt, int sign,
                   const char *want_text, int want_decpt, int want_sign) {
  if (strcmp(text, want_text) != 0 || decpt != want_decpt ||
      sign != want_sign) {
    printf("FAIL %s: \"%s\" decpt %d sign %d, want \"%s\" decpt %d sign %d\n",
           what, text, decpt, sign, want_text, want_decpt, want_sign);
    failures++;
  }
}

int main(void) {
  int decpt, sign, status;
  char buf[64];
  const char *text;
  const long double minus_inf = -1.0L / 0.0L;

  /* Places beyond the 21 digits that some implementations stop at. */
  text = qfcvt(1e-30L, 40, &decpt, &sign);
  expect("qfcvt(1e-30L, 40)", text, decpt, sign, "10000000000", -29, 0);
  text = qecvt(0.1L, 21, &decpt, &sign);
  expect("qecvt(0.1L, 21)", text, decpt, sign, "100000000000000000001", 0, 0);
  /* The sign only through *sign. */
  text = qecvt(minus_inf, 5, &decpt, &sign);
  expect("qecvt(-inf, 5)", text, decpt, sign, "inf", 0, 1);
  text = qgcvt(0.1L, 21, buf);
  expect("qgcvt(0.1L, 21)", text, 0, 0, "0.100000000000000000001", 0, 0);
  /* A buffer too short for 21 digits holds the 3 that fit, rounded there. */
  status = qecvt_r(0.666666666666666666666L, 21, &decpt, &sign, buf, 4);
  expect("qecvt_r(2/3, 21, len 4)", buf, decpt, sign, "667", 0, 0);
  if (status != -1) {
    printf("FAIL qecvt_r(2/3, 21, len 4) returned %d, want -1\n", status);
    failures++;
  }
  status = qfcvt_r(-1e-30L, 40, &decpt, &sign, buf, sizeof buf);
  expect("qfcvt_r(-1e-30L, 40)", buf, decpt, sign, "10000000000", -29, 1);
  if (status != 0) {
    printf("FAIL qfcvt_r(-1e-30L, 40) returned %d, want 0\n", status);
    failures++;
  }
  if (failures == 0) printf("ok: qefgcvt %d.%d.%d\n", QEFGCVT_VERSION_MAJOR,
                            QEFGCVT_VERSION_MINOR, QEFGCVT_VERSION_PATCH);
  return failures != 0;
}
