// The caller's rounding mode, read from the x87 control word.
//
// fesetround() writes this word (and MXCSR on x86_64), and the platform's
// long double printf follows it; reading it directly keeps us free of libm.
#ifndef QEFGCVT_SRC_ROUNDING_MODE_H
#define QEFGCVT_SRC_ROUNDING_MODE_H

#include <stdint.h>

#include "digits.h"

namespace qefgcvt_detail {

// Rounding control, control word bits 10..11.
inline constexpr unsigned kX87RcShift = 10;
inline constexpr unsigned kX87RcMask = 3;
inline constexpr unsigned kX87RcNearest = 0;
inline constexpr unsigned kX87RcDown = 1;
inline constexpr unsigned kX87RcUp = 2;
inline constexpr unsigned kX87RcTowardZero = 3;

inline unsigned x87_rounding_control() {
  uint16_t cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return (unsigned{cw} >> kX87RcShift) & kX87RcMask;
}

// Directed modes act on the signed value: rounding up a negative number
// shrinks its magnitude, rounding it down grows it.  Looked up by rounding
// control and sign, without branches (the sign of values at random is a
// coin toss), in a constant of two bits per case rather than a table,
// which i386 would reach through the GOT.
inline constexpr unsigned kMagRoundBits = 2;
constexpr unsigned mag_round_case(unsigned rc, bool negative, MagRound m) {
  return unsigned(m) << (kMagRoundBits * (2 * rc + (negative ? 1 : 0)));
}
inline constexpr unsigned kMagnitudeRounding =
    mag_round_case(kX87RcNearest, false, MagRound::nearest_even) |
    mag_round_case(kX87RcNearest, true, MagRound::nearest_even) |
    mag_round_case(kX87RcDown, false, MagRound::toward_zero) |
    mag_round_case(kX87RcDown, true, MagRound::away) |
    mag_round_case(kX87RcUp, false, MagRound::away) |
    mag_round_case(kX87RcUp, true, MagRound::toward_zero) |
    mag_round_case(kX87RcTowardZero, false, MagRound::toward_zero) |
    mag_round_case(kX87RcTowardZero, true, MagRound::toward_zero);
inline MagRound magnitude_rounding(unsigned rc, bool negative) {
  const unsigned at =
      kMagRoundBits * (2 * (rc & kX87RcMask) + (negative ? 1 : 0));
  return MagRound((kMagnitudeRounding >> at) & ((1u << kMagRoundBits) - 1));
}

inline MagRound current_magnitude_rounding(bool negative) {
  return magnitude_rounding(x87_rounding_control(), negative);
}

}  // namespace qefgcvt_detail

#endif
