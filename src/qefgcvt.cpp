// qecvt, qfcvt and qgcvt: the calling forms over the library's reentrant
// conversions and its "%.*Lg" formatter.

#include "qefgcvt.h"

#include "general_format.h"
#include "ldbl_format.h"

// Each result buffer is LDBL_MAX_10_EXP + LDBL_DIG bytes: on x87 the 4933
// integer digits of the largest value with 16 places, or 4949 significant
// digits, and the NUL.  Longer results are cut by the reentrant conversion.
static_assert(QEFGCVT_BUFFER_SIZE == qefgcvt_detail::kBufferSize,
              "the header's size is the format's");
#if QEFGCVT_FORMAT == QEFGCVT_FORMAT_X87_EXTENDED
static_assert(QEFGCVT_BUFFER_SIZE == 4950, "the 80-bit x87 extended format");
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
