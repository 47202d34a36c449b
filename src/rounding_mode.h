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
// shrinks its magnitude, rounding it down grows it.
inline MagRound magnitude_rounding(unsigned rc, bool negative) {
  switch (rc) {
    case kX87RcNearest:
      return MagRound::nearest_even;
    case kX87RcDown:
      return negative ? MagRound::away : MagRound::toward_zero;
    case kX87RcUp:
      return negative ? MagRound::toward_zero : MagRound::away;
    default:
      return MagRound::toward_zero;
  }
}

inline MagRound current_magnitude_rounding(bool negative) {
  return magnitude_rounding(x87_rounding_control(), negative);
}

}  // namespace qefgcvt_detail

#endif
