// The digit engine's entry points: the fast path where it is quickest, then
// the wide path or the exact engine, which decide whatever it leaves.
#ifndef QEFGCVT_SRC_DIGIT_ENGINE_H
#define QEFGCVT_SRC_DIGIT_ENGINE_H

#include <stdint.h>

#include "decimal_digits.h"
#include "fast_digits.h"
#include "rounding_mode.h"
#include "short_kernel.h"

namespace qefgcvt_detail {

// m * 2^e2 (m != 0) with m in [2^63, 2^64).  Normal values have it so
// already: the bit scan and shifts only for subnormals, off the everyday
// path.
struct NormalisedValue {
  uint64_t m;
  int32_t e2;
};
[[gnu::always_inline]] inline NormalisedValue normalise(uint64_t m,
                                                        int32_t e2) {
  if (int64_t(m) < 0) [[likely]]
    return {m, e2};
  const int lead_zeros = __builtin_clzll(m);
  return {m << lead_zeros, e2 - lead_zeros};
}

// floor(log10(m * 2^e2)) + 1 for m != 0 and e2 in the long double range:
// the position of the leading digit, as in 0.d1d2... * 10^result.
// Inline: a call cost i386 a quarter of it.
[[gnu::always_inline]] inline int32_t decimal_exponent(uint64_t m,
                                                       int32_t e2) {
  const int lead_zeros = __builtin_clzll(m);
  const int32_t fast =
      fast_decimal_exponent_normalised(m << lead_zeros, e2 - lead_zeros);
  return fast != kExponentUnknown ? fast : exact_decimal_exponent(m, e2);
}

// Writes `count` significant digits of m * 2^e2 (m != 0) to out, no NUL,
// starting at the leading digit and rounded once at that position in
// direction `dir`. With count 0 nothing is written and carry tells whether
// the value rounds up to 10^decimal_exponent. Digits past the end of the
// exact expansion are zeros (count may be as large as the caller's buffer).
// `dexp` is decimal_exponent(m, e2) when the caller knows it already.
inline RoundedDigits round_digits(uint64_t m, int32_t e2, uint64_t count,
                                  MagRound dir, char *out,
                                  int32_t dexp = kExponentUnknown) {
  RoundedDigits result;
  // Written as the fast path's failure, which keeps it the straight line.
  if (count == 0 || count > uint64_t{kFastMaxDigits} ||
      !fast_round_digits(m, e2, int(count), dir, out, &result, dexp))
    result = round_digits_beyond_fast(m, e2, count, dir, out, dexp);
  return result;
}

// round_digits() for count >= 1, as the entry points call it: on x86_64
// with the short kernel inline up to kShortDigits digits, which saves the
// call and a result passed through memory on the everyday path.  (qgcvt
// keeps the plain call: it has five of them.)  `guess`, if known, is
// guess_decimal_exponent(e2), used for a normal value.
[[gnu::always_inline]] inline RoundedDigits round_significant(
    uint64_t m, int32_t e2, uint64_t count, MagRound dir, char *out,
    int32_t dexp = kExponentUnknown, int32_t guess = kExponentUnknown) {
  if constexpr (kWideMultiply) {
    if (count <= uint64_t{kShortDigits}) {
      NormalisedValue n{m, e2};
      if (int64_t(m) >= 0) [[unlikely]] {  // subnormal: a binade of its own
        n = normalise(m, e2);
        guess = kExponentUnknown;
      }
      RoundedDigits result;
      int32_t corrected = kExponentUnknown;
      if (short_kernel(n.m, n.e2, int(count), dir, out, &result, dexp, 0,
                       guess, &corrected)) [[likely]]
        return result;
      if (corrected != kExponentUnknown) {  // the guess was one short
        dexp = corrected;
        if (!fast_round_digits(n.m, n.e2, int(count), dir, out, &result,
                               dexp))
          result = round_digits_beyond_fast(m, e2, count, dir, out, dexp);
        return result;
      }
      if (!deep_round_digits(n.m, n.e2, int(count), dir, out, &result, dexp))
        result = round_digits_beyond_fast(m, e2, count, dir, out, dexp);
      return result;
    }
  }
  return round_digits(m, e2, count, dir, out, dexp);
}

}  // namespace qefgcvt_detail

#endif
