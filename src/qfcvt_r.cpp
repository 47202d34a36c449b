// qfcvt_r: digits of a long double up to a given decimal place.
#include "qfcvt_r.h"

#include <stddef.h>

#include "qefgcvt.h"

extern "C" QEFGCVT_API int qfcvt_r(long double value, int ndigit, int *decpt,
                                   int *sign, char *buf, size_t len) noexcept {
  return qefgcvt_detail::qfcvt_r_from(&value, ndigit, decpt, sign, buf, len);
}
