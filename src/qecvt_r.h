// qecvt_r's body: significant digits of a long double.
//
// Only C headers that do not declare the public names (see cvt_common.h).
#ifndef QEFGCVT_SRC_QECVT_R_H
#define QEFGCVT_SRC_QECVT_R_H

#include <stddef.h>
#include <stdint.h>

#include "cvt_common.h"
#include "decimal_exponent.h"
#include "digit_engine.h"
#include "ldbl_format.h"
#include "rounding_mode.h"

namespace qefgcvt_detail {

// qecvt_r(*value, ...), the value taken by address (its bytes are decoded
// where they lie).  Inline: the conversion's everyday path is this body.
[[gnu::always_inline]] inline int qecvt_r_from(const void *value, int ndigit,
                                               int *decpt, int *sign,
                                               char *buf, size_t len) {
  const unsigned rc = entry_rounding_control();
  if (bad_arguments(decpt, sign, buf, len)) return kNoFit;
  const LdblValue v = classify_ldbl(value);
  // A normal value's exponent guess for the short kernel, from the
  // exponent field alone: taken here, it lets the power's load start
  // earlier.
  const int32_t guess =
      kWideMultiply ? exponent_guess_from_e2(v.e2) : kExponentUnknown;
  *sign = v.negative ? 1 : 0;
  if (v.kind == LdblKind::inf || v.kind == LdblKind::nan)
    return write_special(v.kind, decpt, buf, len);

  const bool zero = v.kind == LdblKind::zero;
  if (ndigit <= 0) {  // no digits asked: only where the point goes
    buf[0] = '\0';
    *decpt = zero ? 1 : decimal_exponent(v);
    return kOk;
  }
  const uint64_t want = uint64_t(ndigit);
  const uint64_t room = uint64_t(len - 1);
  if (zero) {
    *decpt = 1;
    return write_zeros(want, room, buf);
  }
  if (room == 0) {
    buf[0] = '\0';
    *decpt = decimal_exponent(v);
    return kNoFit;
  }
  // Rounded once at the position that fits; a carry keeps the count
  // ("10" for 9.99 with two digits) and moves the point.
  const uint64_t n = want < room ? want : room;
  const RoundedDigits r =
      round_significant(v, n, magnitude_rounding(rc, v.negative), buf,
                        kExponentUnknown, guess);
  buf[n] = '\0';
  *decpt = r.exponent + (r.carry ? 1 : 0);
  return want <= room ? kOk : kNoFit;
}

}  // namespace qefgcvt_detail

#endif
