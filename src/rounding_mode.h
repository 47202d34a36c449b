// The caller's rounding mode, read from the architecture's floating-point
// control register: the x87 control word on x86, FPCR on aarch64, and
// fegetround() where neither is known.
//
// fesetround() writes these registers (on x86_64 the control word and
// MXCSR), and the platform's long double printf follows them; reading the
// register directly keeps us free of libm.
#ifndef QEFGCVT_SRC_ROUNDING_MODE_H
#define QEFGCVT_SRC_ROUNDING_MODE_H

#include <fenv.h>
#include <stdint.h>

#include "digits.h"

namespace qefgcvt_detail {

// A rounding control is a two-bit field in the register's own encoding.
inline constexpr unsigned kRcMask = 3;
#if defined(__i386__) || defined(__x86_64__)
// Rounding control, control word bits 10..11.
inline constexpr unsigned kRcShift = 10;
inline constexpr unsigned kRcNearest = 0;
inline constexpr unsigned kRcDown = 1;
inline constexpr unsigned kRcUp = 2;
inline constexpr unsigned kRcTowardZero = 3;

inline unsigned rounding_control() {
  uint16_t cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return (unsigned{cw} >> kRcShift) & kRcMask;
}
#elif defined(__aarch64__)
// FPCR.RMode, bits 22..23: RN, RP (toward +inf), RM (toward -inf), RZ.
inline constexpr unsigned kRcShift = 22;
inline constexpr unsigned kRcNearest = 0;
inline constexpr unsigned kRcUp = 1;
inline constexpr unsigned kRcDown = 2;
inline constexpr unsigned kRcTowardZero = 3;

inline unsigned rounding_control() {
  uint64_t fpcr;
  // volatile: fesetround() changes the register behind the compiler's back.
  __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
  return unsigned(fpcr >> kRcShift) & kRcMask;
}
#else
// The x87 order, for want of a register.
inline constexpr unsigned kRcNearest = 0;
inline constexpr unsigned kRcDown = 1;
inline constexpr unsigned kRcUp = 2;
inline constexpr unsigned kRcTowardZero = 3;
#endif

// fegetround() in the same encoding: the fallback where no register is
// read (which then needs libm), and the tests' check of the register.  A
// mode the platform lacks (soft-float ones have only FE_TONEAREST) is
// never current.
inline unsigned fenv_rounding_control() {
  switch (fegetround()) {
#ifdef FE_DOWNWARD
    case FE_DOWNWARD:
      return kRcDown;
#endif
#ifdef FE_UPWARD
    case FE_UPWARD:
      return kRcUp;
#endif
#ifdef FE_TOWARDZERO
    case FE_TOWARDZERO:
      return kRcTowardZero;
#endif
    default:
      return kRcNearest;
  }
}

#if !defined(__i386__) && !defined(__x86_64__) && !defined(__aarch64__)
inline unsigned rounding_control() { return fenv_rounding_control(); }
#endif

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
    mag_round_case(kRcNearest, false, MagRound::nearest_even) |
    mag_round_case(kRcNearest, true, MagRound::nearest_even) |
    mag_round_case(kRcDown, false, MagRound::toward_zero) |
    mag_round_case(kRcDown, true, MagRound::away) |
    mag_round_case(kRcUp, false, MagRound::away) |
    mag_round_case(kRcUp, true, MagRound::toward_zero) |
    mag_round_case(kRcTowardZero, false, MagRound::toward_zero) |
    mag_round_case(kRcTowardZero, true, MagRound::toward_zero);
inline MagRound magnitude_rounding(unsigned rc, bool negative) {
  const unsigned at =
      kMagRoundBits * (2 * (rc & kRcMask) + (negative ? 1 : 0));
  return MagRound((kMagnitudeRounding >> at) & ((1u << kMagRoundBits) - 1));
}

inline MagRound current_magnitude_rounding(bool negative) {
  return magnitude_rounding(rounding_control(), negative);
}

}  // namespace qefgcvt_detail

#endif
