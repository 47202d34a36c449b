// Interim qecvt_r / qfcvt_r until the library's own exact conversions land:
// they report that nothing was converted and leave an empty text.

#include "qefgcvt.h"

namespace {
int nothing_converted(char *buf, size_t len) {
  if (buf != nullptr && len > 0) buf[0] = '\0';
  return -1;
}
}  // namespace

extern "C" {
QEFGCVT_API int qecvt_r(long double, int, int *, int *, char *buf,
                        size_t len) noexcept {
  return nothing_converted(buf, len);
}
QEFGCVT_API int qfcvt_r(long double, int, int *, int *, char *buf,
                        size_t len) noexcept {
  return nothing_converted(buf, len);
}
}
