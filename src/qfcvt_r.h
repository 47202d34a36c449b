// qfcvt_r's body: digits of a long double up to a given decimal place.
//
// Only C headers that do not declare the public names (see cvt_common.h).
#ifndef QEFGCVT_SRC_QFCVT_R_H
#define QEFGCVT_SRC_QFCVT_R_H

#include <limits.h>
#include <stddef.h>
#include <stdint.h>

#include "cvt_common.h"
#include "digit_engine.h"
#include "ldbl_format.h"
#include "rounding_mode.h"

namespace qefgcvt_detail {

// qfcvt_r(*value, ...), the value taken by address: R = |value| *
// 10^ndigit rounded to an integer; the text is R's digits
// and decpt = strlen - ndigit, or "0" plus max(ndigit, 0) zeros with
// decpt 1 when R = 0. ndigit below 1 - INT_MAX is taken as 1 - INT_MAX so
// that decpt = 1 - ndigit of R = 1 always fits an int. When the text does
// not fit, the buffer gets the value rounded once to the len - 1
// significant digits that fit (for R = 0, that many zeros); with len 1 the
// text is empty and decpt the whole answer's, so that a call with len 1
// tells the room the answer needs.
[[gnu::always_inline]] inline int qfcvt_r_from(const void *value, int ndigit,
                                               int *decpt, int *sign,
                                               char *buf, size_t len) {
  const unsigned rc = entry_rounding_control();
  if (bad_arguments(decpt, sign, buf, len)) return kNoFit;
  const LdblValue v = classify_ldbl(value);
  *sign = v.negative ? 1 : 0;
  if (v.kind == LdblKind::inf || v.kind == LdblKind::nan)
    return write_special(v.kind, decpt, buf, len);

  const int32_t places = ndigit < 1 - INT_MAX ? 1 - INT_MAX : ndigit;
  const uint64_t room = uint64_t(len - 1);
  // "0" and the places, when R is 0 (computed only then: i386 pays for
  // 64-bit arithmetic done ahead).
  auto zero_text = [places] {
    return 1 + uint64_t(places > 0 ? places : 0);
  };
  if (v.kind == LdblKind::zero) {
    *decpt = 1;
    return write_zeros(zero_text(), room, buf);
  }
  const PlacedDigits r = round_at_place(
      v, places, magnitude_rounding(rc, v.negative), buf, room);
  if (r.length == 0) {
    *decpt = 1;
    return write_zeros(zero_text(), room, buf);
  }
  buf[r.written] = '\0';
  *decpt = r.decpt;
  return uint64_t(r.length) <= room ? kOk : kNoFit;
}

}  // namespace qefgcvt_detail

#endif
