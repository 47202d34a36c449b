// Exact decimal digits of m * 2^e2, correctly rounded once.
//
// Integer arithmetic only (see bignum.h); the result does not depend on the
// FPU state except through the rounding direction the caller passes in.
#ifndef QEFGCVT_SRC_DECIMAL_DIGITS_H
#define QEFGCVT_SRC_DECIMAL_DIGITS_H

#include <stdint.h>

#include "rounding_mode.h"

namespace qefgcvt_detail {

// Stack: the exact engine holds one Bignum ((515 + 4) limbs, 2076 bytes,
// see bignum.h) and the integer chunks ((549 + 3) * 4 = 2208 bytes), about
// 4.4 KB in all; the wide path (wide_digits.h) about 4.3 KB; the exact
// decimal exponent one Bignum (about 2.1 KB).  round_digits calls them one
// after the other, so a conversion needs under 5 KB of stack
// (-fstack-usage, both ABIs: at most 4448 + 112 + 192 bytes plus a leaf).

// floor(log10(2) * 2^32): floor(x * log10 2) == (x * this) >> 32 for every
// x in [kLog2RangeMin, kLog2RangeMax], which covers the binary exponents of
// all finite values with room to spare; a test checks the whole range.
inline constexpr int64_t kLog10Of2Q32 = 1292913986;
inline constexpr int32_t kLog2RangeMin = -20000;
inline constexpr int32_t kLog2RangeMax = 20000;

constexpr int32_t floor_log10_pow2(int32_t x) {
  // C++20 defines >> of a negative value as a floor division.
  return int32_t((int64_t{x} * kLog10Of2Q32) >> 32);
}

// floor(log10(m * 2^e2)) + 1 for m != 0 and e2 in the long double range:
// the position of the leading digit, as in 0.d1d2... * 10^result.
int32_t decimal_exponent(uint64_t m, int32_t e2);

struct RoundedDigits {
  int32_t decimal_exponent;  // of the value itself, before any carry
  bool carry;  // rounding overflowed the leading digit: out is "10...0"
               // (count digits) and the value is 10^(decimal_exponent)
};

// Writes `count` significant digits of m * 2^e2 (m != 0) to out, no NUL,
// starting at the leading digit and rounded once at that position in
// direction `dir`. With count 0 nothing is written and carry tells whether
// the value rounds up to 10^decimal_exponent. Digits past the end of the
// exact expansion are zeros (count may be as large as the caller's buffer).
// Tries the fast path (up to kFastMaxDigits digits), then the wide path
// where it works on smaller numbers than the exact engine, then the exact
// engine, which decides every case.
// `dexp` is decimal_exponent(m, e2) when the caller knows it already, else
// kExponentUnknown.
inline constexpr int32_t kExponentUnknown = INT32_MIN;
RoundedDigits round_digits(uint64_t m, int32_t e2, uint64_t count,
                           MagRound dir, char *out,
                           int32_t dexp = kExponentUnknown);
// round_digits() without the fast path, for callers that tried it already.
RoundedDigits round_digits_beyond_fast(uint64_t m, int32_t e2, uint64_t count,
                                       MagRound dir, char *out,
                                       int32_t dexp = kExponentUnknown);

}  // namespace qefgcvt_detail

#endif
