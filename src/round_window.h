// Rounding decisions: from a binary fraction window below the last digit,
// exact or known within a slack (the fast and deep paths), and from the
// next decimal digit and whether anything follows it (the exact engine).
#ifndef QEFGCVT_SRC_ROUND_WINDOW_H
#define QEFGCVT_SRC_ROUND_WINDOW_H

#include <stdint.h>

#include "digits.h"

namespace qefgcvt_detail {

inline constexpr uint64_t kFractionHalf = uint64_t{1} << 63;

struct WindowRounding {
  bool round_up;       // as if the window were the value's exact fraction
  bool near_boundary;  // a boundary lies within the slack: undecided
};

// The rounding of digits whose fraction below the last digit is read as the
// 64-bit window `fraction`, with the bits below it `sticky` and the last
// digit odd or not.  With a truncated power the true fraction lies in
// [fraction, fraction + slack), and only a boundary inside that interval
// leaves the digits undecided; with an exact one round_up is the answer.
// One decision for both, without a branch on which (about half of everyday
// values meet an exact power).
[[gnu::always_inline]] inline WindowRounding round_window(uint64_t fraction,
                                                          uint64_t slack,
                                                          bool sticky,
                                                          bool last_odd,
                                                          MagRound dir) {
  WindowRounding r;
  switch (dir) {
    case MagRound::nearest_even:
      // Undecided for (half - slack, half], where the truncation may hide a
      // crossing of the half or a tie.
      r.near_boundary = fraction - (kFractionHalf - slack + 1) < slack;
      r.round_up = fraction > kFractionHalf ||
                   (fraction == kFractionHalf && (sticky || last_odd));
      break;
    case MagRound::away:
      r.near_boundary = fraction < slack;  // it may be exactly zero
      r.round_up = fraction != 0 || sticky;
      break;
    default:
      r.near_boundary = false;
      r.round_up = false;
      break;
  }
  // Close to the next unit the digits themselves may be one short.
  r.near_boundary |= fraction > ~uint64_t{0} - slack;
  return r;
}

// round_window() from the top half of the window alone, for a slack
// below 2^32: every interval where a boundary may lie, (half - slack,
// half] and (-slack, slack) modulo 2^64, has a top half of 0x7fffffff,
// 0x80000000, 0xffffffff or 0.  Any other top half leaves the digits
// decided whatever the power's exactness, the bits below and the last
// digit: rounded up by its top bit (nearest), always (away) or never
// (toward zero).  False for those four, which round_window() decides.
[[gnu::always_inline]] inline bool round_clear_window(uint32_t top,
                                                      MagRound dir,
                                                      bool *round_up) {
  if (((top + 1) & 0x7fffffffu) <= 1) return false;
  *round_up = dir == MagRound::nearest_even ? top >> 31 != 0
                                            : dir == MagRound::away;
  return true;
}

// Whether hi * 2^64 + lo < 2^s, for 0 < s < 128.
inline bool below_pow2(uint64_t hi, uint64_t lo, int s) {
  return s >= 64 ? hi < uint64_t{1} << (s - 64)
                 : hi == 0 && lo < uint64_t{1} << s;
}

// The rounding of digits whose next digit is `round_digit`, with `sticky`
// telling whether any non-zero digit follows it.
inline bool rounds_up(MagRound dir, unsigned round_digit, bool sticky,
                      bool last_odd) {
  switch (dir) {
    case MagRound::nearest_even:
      return round_digit > 5 || (round_digit == 5 && (sticky || last_odd));
    case MagRound::away:
      return round_digit != 0 || sticky;
    case MagRound::toward_zero:
      break;
  }
  return false;
}

}  // namespace qefgcvt_detail

#endif
