// qecvt, qfcvt and qgcvt: the calling forms over the library's reentrant
// conversions and its "%.*Lg" formatter.

#include "qefgcvt.h"

#include <float.h>

#include "general_format.h"

// Each result buffer is LDBL_MAX_10_EXP + LDBL_DIG bytes: the 4933 integer
// digits of the largest value with 16 places, or 4949 significant digits,
// and the NUL.  Longer results are cut by the reentrant conversion.
// Checked on x87 only: the header's 4950 is x87's figure.
#if defined(__i386__) || defined(__x86_64__)
static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_10_EXP == 4932 && LDBL_DIG == 18,
              "the 80-bit x87 extended format");
static_assert(QEFGCVT_BUFFER_SIZE == LDBL_MAX_10_EXP + LDBL_DIG);
#endif

extern "C" {

QEFGCVT_API char *qecvt(long double value, int ndigit, int *decpt,
                        int *sign) noexcept {
  static char buf[QEFGCVT_BUFFER_SIZE];
  (void)qecvt_r(value, ndigit, decpt, sign, buf, sizeof buf);
  return buf;
}

QEFGCVT_API char *qfcvt(long double value, int ndigit, int *decpt,
                        int *sign) noexcept {
  static char buf[QEFGCVT_BUFFER_SIZE];
  (void)qfcvt_r(value, ndigit, decpt, sign, buf, sizeof buf);
  return buf;
}

QEFGCVT_API char *qgcvt(long double value, int ndigit, char *buf) noexcept {
  qefgcvt_format_general(&value, ndigit, buf);
  return buf;
}

}  // extern "C"
