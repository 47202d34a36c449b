/* A program built against the platform's C library alone: the five
 * conversions are declared by <stdlib.h> and bound at run time, so that
 * LD_PRELOAD=libqefgcvt.so.1 must put this library's in their place.  It
 * prints what each returns for cases on which implementations differ. */
#define _DEFAULT_SOURCE
#include <stdlib.h>

#include <stdio.h>

static void show(const char *call, const char *text, int decpt, int sign) {
  printf("%s: \"%s\" decpt %d sign %d\n", call, text, decpt, sign);
}

int main(void) {
  int decpt = 0, sign = 0, status;
  char buf[64];
  const long double minus_inf = -1.0L / 0.0L;
  const char *text;

  text = qfcvt(1e-30L, 40, &decpt, &sign);
  show("qfcvt(1e-30L, 40)", text, decpt, sign);
  text = qecvt(0.1L, 21, &decpt, &sign);
  show("qecvt(0.1L, 21)", text, decpt, sign);
  text = qecvt(minus_inf, 5, &decpt, &sign);
  show("qecvt(-inf, 5)", text, decpt, sign);
  printf("qgcvt(1e-30L, 40): \"%s\"\n", qgcvt(1e-30L, 40, buf));
  decpt = sign = 0;
  status = qecvt_r(0.666666666666666666666L, 21, &decpt, &sign, buf, 4);
  printf("qecvt_r(2/3, 21, len 4) = %d, ", status);
  show("buf", buf, decpt, sign);
  decpt = sign = 0;
  status = qfcvt_r(-1e-30L, 40, &decpt, &sign, buf, sizeof buf);
  printf("qfcvt_r(-1e-30L, 40) = %d, ", status);
  show("buf", buf, decpt, sign);
  return 0;
}
