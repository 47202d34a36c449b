// qecvt_r: significant digits of a long double.
#include "qecvt_r.h"

#include <stddef.h>

#include "qefgcvt.h"

extern "C" QEFGCVT_API int qecvt_r(long double value, int ndigit, int *decpt,
                                   int *sign, char *buf, size_t len) noexcept {
  return qefgcvt_detail::qecvt_r_from(&value, ndigit, decpt, sign, buf, len);
}
