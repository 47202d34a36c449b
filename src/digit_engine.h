// The digit engine's ladder: each rung decides what it can and hands the
// rest to the next (round_digits() in digit_engine.cpp).
//   1. fast: the significand times a truncated power of ten, up to
//      kFastMaxDigits digits (fast_digits.h; the short kernel inline
//      here on the everyday path where the ABI multiplies words);
//   2. deep: the 192-bit power again with a 128-bit fraction window;
//   3. wide: a fraction of the width the digit count needs, tried with
//      more guard bits while that stays cheaper (wide_digits.h);
//   4. exact: the exact engine, which decides every value
//      (exact_engine.h).
// round_digits() is the ladder for a count of significant digits, and
// round_significant() the same with its first rung inline;
// round_at_place() is the ladder for a count of places.  A double-double
// too wide for the engine's significand takes the exact engine at once.
#ifndef QEFGCVT_SRC_DIGIT_ENGINE_H
#define QEFGCVT_SRC_DIGIT_ENGINE_H

#include <stdint.h>

#include "decimal_exponent.h"
#include "digits.h"
#include "fast_digits.h"
#include "fast_widths.h"
#include "ldbl_format.h"
#include "pow10_table.h"
#include "short_kernel.h"
#include "word_arith.h"

namespace qefgcvt_detail {

// Writes `count` significant digits of m * 2^e2 (m != 0) to out, no NUL,
// starting at the leading digit and rounded once at that position in
// direction `dir`: the whole ladder, out of line (digit_engine.cpp).  With
// count 0 nothing is written and carry tells whether the value rounds up
// to 10^exponent.  Digits past the end of the exact expansion are zeros
// (count may be as large as the caller's buffer).  `dexp` is
// decimal_exponent(m, e2) when the caller knows it already.
RoundedDigits round_digits(Significand m, int32_t e2, uint64_t count,
                           MagRound dir, char *out,
                           int32_t dexp = kExponentUnknown);

// round_digits() from rung 4 alone, the exact engine as the ladder runs
// it (digit_engine.cpp); the benchmark's crossover times it against the
// wide path.
RoundedDigits exact_round_digits(Significand m, int32_t e2, uint64_t count,
                                 MagRound dir, char *out);

#if QEFGCVT_FORMAT == QEFGCVT_FORMAT_DOUBLE_DOUBLE
// round_digits() and decimal_exponent() of a double-double too wide for
// the significand, from the exact engine (digit_engine.cpp).
RoundedDigits round_wide_digits(const DoubleDoubleWide &wide, uint64_t count,
                                MagRound dir, char *out);
int32_t wide_decimal_exponent(const DoubleDoubleWide &wide);
#endif

// The value's decimal exponent (decimal_exponent.h).
[[gnu::always_inline]] inline int32_t decimal_exponent(const LdblValue &v) {
#if QEFGCVT_FORMAT == QEFGCVT_FORMAT_DOUBLE_DOUBLE
  if (is_wide(v)) return wide_decimal_exponent(v.wide);
#endif
  return decimal_exponent(v.m, v.e2);
}

// round_digits() of a decoded value.
inline RoundedDigits round_digits(const LdblValue &v, uint64_t count,
                                  MagRound dir, char *out,
                                  int32_t dexp = kExponentUnknown) {
#if QEFGCVT_FORMAT == QEFGCVT_FORMAT_DOUBLE_DOUBLE
  if (is_wide(v)) return round_wide_digits(v.wide, count, dir, out);
#endif
  return round_digits(v.m, v.e2, count, dir, out, dexp);
}

// round_digits() with the fast path's first try called straight away, for
// the callers that do not inline a kernel of their own: one call less on
// the way to the kernel.
[[gnu::always_inline]] inline RoundedDigits round_digits_fast_first(
    const LdblValue &v,
                                             uint64_t count, MagRound dir,
                                             char *out, int32_t dexp) {
  RoundedDigits result;
  if (!is_wide(v) && count - 1 < uint64_t{kFastMaxDigits} &&
      fast_round_digits(v.m, v.e2, int(count), dir, out, &result, dexp))
      [[likely]]
    return result;
  return round_digits(v, count, dir, out, dexp);
}

// round_digits() for count >= 1 with its first rung inline, as the entry
// points call it on their everyday path: where the ABI multiplies words,
// the short kernel up to kShortDigits digits, which saves the calls and a
// result passed through memory; elsewhere the fast path's call.  `guess`,
// if known, is exponent_guess_from_e2(v.e2), used for a normal value.
// What the first rung leaves goes to round_digits(), which tries it again
// (rarely: a value that close to a boundary, or a guess one short).
[[gnu::always_inline]] inline RoundedDigits round_significant(
    const LdblValue &v, uint64_t count, MagRound dir, char *out,
    int32_t dexp = kExponentUnknown, int32_t guess = kExponentUnknown) {
  if constexpr (kWideMultiply) {
    if (count <= uint64_t{kShortDigits} && !is_wide(v)) {
      NormalisedValue n{v.m, v.e2};
      if (!is_normalised(v.m)) [[unlikely]] {  // subnormal: a binade of its own
        n = normalise(v.m, v.e2);
        guess = kExponentUnknown;
      }
      RoundedDigits result;
      int32_t corrected = kExponentUnknown;
      if (short_kernel(n.m, n.e2, int(count), dir, out, &result, dexp, 0,
                       guess, &corrected)) [[likely]]
        return result;
      // A guess one short is finished out of line, the exponent now known.
      return round_digits(v.m, v.e2, count, dir, out,
                          corrected != kExponentUnknown ? corrected : dexp);
    }
  }
  return round_digits_fast_first(v, count, dir, out, dexp);
}

// R = |v| * 10^places rounded to an integer in direction `dir` (v finite,
// non-zero), as much of it as fits `room` digits: R's digits when it has
// at least one and no more than `room` (a carry to 10^n gives n + 1),
// else the value rounded once to `room` significant digits.  With room 0
// nothing is written and decpt is the whole answer's.
struct PlacedDigits {
  int64_t length;    // R's digit count: 0 for R = 0, at most 2^31 + 4933
  uint64_t written;  // digits written to out, no NUL: min(length, room)
  int32_t decpt;     // the decimal point's position in what is written
};

// Whether v (decimal exponent dexp) rounded once to `count` significant
// digits in direction `dir` is 10^dexp: a carry, which needs the count
// digits to be nines, and no value has more than kMaxLeadingNines of them.
inline bool carries_at(const LdblValue &v, uint64_t count, MagRound dir,
                       int32_t dexp) {
  if (count > uint64_t{kMaxLeadingNines}) return false;
  char digits[kMaxLeadingNines];
  return round_digits(v, count, dir, digits, dexp).carry;
}

// round_at_place() past the fixed-place kernels: the decimal exponent
// first, then the digits of R (or of the value, to the room) from
// round_digits().
[[gnu::always_inline]] inline PlacedDigits round_at_place_beyond_fast(
    const LdblValue &v, int32_t places, MagRound dir, char *out,
    uint64_t room) {
  const int32_t dexp = decimal_exponent(v);
  const int64_t count = int64_t{dexp} + places;  // digits of R, if no carry
  if (count <= 0) {
    // |v| * 10^places < 1: R is 0 or, rounding up, 1.
    bool one;
    if (count < 0) {  // below 0.1: only rounding away reaches 1
      one = dir == MagRound::away;
    } else {
      one = round_digits(v, 0, dir, out).carry;
    }
    if (!one) return {0, 0, 1};
    if (room != 0) out[0] = '1';
    return {1, room != 0 ? 1u : 0u, 1 - places};
  }
  if (room == 0)
    return {count, 0,
            dexp + (carries_at(v, uint64_t(count), dir, dexp) ? 1 : 0)};
  const bool fits = uint64_t(count) <= room;
  const uint64_t n = fits ? uint64_t(count) : room;
  const RoundedDigits r = round_digits_fast_first(v, n, dir, out, dexp);
  if (!r.carry) return {count, n, dexp};
  // A carry made R = 10^count: one more digit, if it fits.
  if (!fits || uint64_t(count) == room) return {count + 1, n, dexp + 1};
  out[count] = '0';
  return {count + 1, n + 1, dexp + 1};
}

// The ladder for a count of places: first the short kernel (or the limb
// kernel) with the last digit's place fixed, which needs no exponent found
// first (R has the guessed count of digits or one more, at the same power
// of ten), then round_at_place_beyond_fast().  `places` >= 1 - INT_MAX.
[[gnu::always_inline]] inline PlacedDigits round_at_place(
    const LdblValue &v, int32_t places, MagRound dir, char *out,
    uint64_t room) {
  // (Where the ABI has no wide multiply, for normal values only: a
  // subnormal's double-word shift would not fit its code.)
  NormalisedValue n{v.m, v.e2};
  int32_t guess = kExponentUnknown;
  if (!is_wide(v)) {
    if constexpr (kWideMultiply) {
      n = normalise(v.m, v.e2);
      guess = exponent_guess_from_e2(n.e2);
    } else if (is_normalised(v.m)) {
      guess = exponent_guess_from_bits(n.m, n.e2);
    }
  }
  // guess + places in [1, kShortDigits], and with a digit more within the
  // room, in 32 bits (which i386 does in fewer instructions): within
  // +-(2^31 + 4951) it cannot wrap onto that range.
  const uint32_t guessed_count = uint32_t(guess) + uint32_t(places);
  if (guess != kExponentUnknown &&
      guessed_count - 1 < uint32_t{kShortDigits} && guessed_count < room) {
    RoundedDigits r;
#if QEFGCVT_WIDE_MULTIPLY
    const bool decided = short_kernel<true>(n.m, n.e2, int(guessed_count),
                                            dir, out, &r, guess, places);
#else
    const bool decided = fast_round_digits(n.m, n.e2, int(guessed_count),
                                           dir, out, &r, guess, places);
#endif
    if (decided) [[likely]] {
      const int32_t length = r.exponent + places;
      if (!r.carry) return {length, uint64_t(length), r.exponent};
      // R = 10^length: one more digit, if it fits.
      if (uint64_t(length) == room)
        return {length + 1, uint64_t(length), r.exponent + 1};
      out[length] = '0';
      return {length + 1, uint64_t(length) + 1, r.exponent + 1};
    }
  }
  return round_at_place_beyond_fast(v, places, dir, out, room);
}

}  // namespace qefgcvt_detail

#endif
