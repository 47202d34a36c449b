/*
 * Forwards plain calls on a value's bytes to the engine's internal entry points, keeping the
 * engine's headers and format macros inside this one translation unit.
 */
#include "format_conversions.h"

#include "../../src/general_format.h"
#include "../../src/ldbl_format.h"
#include "../../src/qecvt_r.h"
#include "../../src/qfcvt_r.h"

namespace format_conversions {

int format() { return QEFGCVT_FORMAT; }
int value_bytes() { return qefgcvt_detail::kFormatBytes; }
int max_leading_nines() { return qefgcvt_detail::kMaxLeadingNines; }

int ecvt_r(const void *value, int ndigit, int *decpt, int *sign, char *buf,
           size_t len) {
  return qefgcvt_detail::qecvt_r_from(value, ndigit, decpt, sign, buf, len);
}

int fcvt_r(const void *value, int ndigit, int *decpt, int *sign, char *buf,
           size_t len) {
  return qefgcvt_detail::qfcvt_r_from(value, ndigit, decpt, sign, buf, len);
}

// No length goes in, so buf must already have room for the whole text and its NUL.
char *gcvt(const void *value, int ndigit, char *buf) {
  qefgcvt_format_general(value, ndigit, buf);
  return buf;
}

}  // namespace format_conversions
