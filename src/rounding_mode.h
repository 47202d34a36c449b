// The caller's rounding mode, read from the x87 control word.
//
// fesetround() writes this word (and MXCSR on x86_64), and the platform's
// long double printf follows it; reading it directly keeps us free of libm.
#ifndef QEFGCVT_SRC_ROUNDING_MODE_H
#define QEFGCVT_SRC_ROUNDING_MODE_H

#include <stdint.h>

namespace qefgcvt_detail {

// How the magnitude of a value is rounded once the sign is known.
enum class MagRound : uint8_t { nearest_even, away, toward_zero };

// Rounding control, control word bits 10..11.
inline constexpr unsigned kX87RcShift = 10;
inline constexpr unsigned kX87RcMask = 3;
inline constexpr unsigned kX87RcNearest = 0;
inline constexpr unsigned kX87RcDown = 1;
inline constexpr unsigned kX87RcUp = 2;
// 3 is toward zero.

inline unsigned x87_rounding_control() {
  uint16_t cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return (unsigned{cw} >> kX87RcShift) & kX87RcMask;
}

// Directed modes act on the signed value: rounding up a negative number
// shrinks its magnitude, rounding it down grows it.  A lookup by rounding
// control and sign, without branches: the mode is the same call after
// call, but the sign of values at random is not.
inline constexpr MagRound kMagnitudeRounding[2 * (kX87RcMask + 1)] = {
    MagRound::nearest_even, MagRound::nearest_even,  // to nearest
    MagRound::toward_zero,  MagRound::away,          // down: +, -
    MagRound::away,         MagRound::toward_zero,   // up: +, -
    MagRound::toward_zero,  MagRound::toward_zero};  // toward zero
static_assert(kMagnitudeRounding[2 * kX87RcNearest + 1] ==
                  MagRound::nearest_even &&
              kMagnitudeRounding[2 * kX87RcDown + 1] == MagRound::away &&
              kMagnitudeRounding[2 * kX87RcUp] == MagRound::away &&
              kMagnitudeRounding[2 * kX87RcUp + 1] == MagRound::toward_zero);
inline MagRound magnitude_rounding(unsigned rc, bool negative) {
  return kMagnitudeRounding[2 * (rc & kX87RcMask) + (negative ? 1 : 0)];
}

inline MagRound current_magnitude_rounding(bool negative) {
  return magnitude_rounding(x87_rounding_control(), negative);
}

}  // namespace qefgcvt_detail

#endif
