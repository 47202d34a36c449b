// Shared front end of the reentrant conversions.
//
// Defining files include only C headers that do not declare the public
// names: the platform's <stdlib.h> declares functions of the same names
// with nonnull attributes, which would let the compiler drop our checks.
#ifndef QEFGCVT_SRC_CVT_COMMON_H
#define QEFGCVT_SRC_CVT_COMMON_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "ldbl_format.h"
#include "rounding_mode.h"

namespace qefgcvt_detail {

inline constexpr int kOk = 0;
inline constexpr int kNoFit = -1;
// "inf" / "nan" plus the NUL.
inline constexpr size_t kSpecialTextSize = 4;

inline bool bad_arguments(const int *decpt, const int *sign, const char *buf,
                          size_t len) {
  return buf == nullptr || decpt == nullptr || sign == nullptr || len == 0;
}

// Infinities and NaNs: the lower-case name, or the empty text if it does
// not fit.
inline int write_special(LdblKind kind, int *decpt, char *buf, size_t len) {
  *decpt = 0;
  if (len < kSpecialTextSize) {
    buf[0] = '\0';
    return kNoFit;
  }
  memcpy(buf, kind == LdblKind::inf ? "inf" : "nan", kSpecialTextSize);
  return kOk;
}

// `want` zeros, or as many as the room allows.
inline int write_zeros(uint64_t want, uint64_t room, char *buf) {
  const uint64_t n = want < room ? want : room;
  memset(buf, '0', size_t(n));
  buf[n] = '\0';
  return want <= room ? kOk : kNoFit;
}

// The caller's rounding control, read first thing: the control word comes
// through memory from an x87 store, which the load after it waits for, and
// early in the call that wait overlaps the classification and the checks
// instead of holding up the digits.
[[gnu::always_inline]] inline unsigned entry_rounding_control() {
  return rounding_control();
}

}  // namespace qefgcvt_detail

#endif
