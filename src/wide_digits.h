// The wide digit path: any number of significant digits of a value far
// from one, from the significand times a power of ten truncated to a width
// that grows with the digit count.  It replaces the exact engine where that
// one would work on numbers much larger than the digits asked for.
#ifndef QEFGCVT_SRC_WIDE_DIGITS_H
#define QEFGCVT_SRC_WIDE_DIGITS_H

#include <stdint.h>

#include "decimal_digits.h"
#include "rounding_mode.h"

namespace qefgcvt_detail {

// Widest fraction the path takes, in 32-bit limbs: 8192 bits, enough for
// about 2400 digits; wider requests are as cheap in the exact engine.  The
// scratch it implies (see wide_digits.cpp) stays under 5 KB of stack.
inline constexpr int kWideMaxLimbs = 256;

// Bits of the digits' tail the path knows at first: the value is decided
// unless it lies within 2^-kWideGuardBits of a unit of the last digit from
// a rounding boundary.
inline constexpr int kWideGuardBits = 64;

// Fraction limbs the path needs for `count` digits with `guard_bits` bits
// of the tail known, or 0 above the limit.
int wide_fraction_limbs(uint64_t count, int guard_bits = kWideGuardBits);

// round_digits() for a value whose decimal exponent is `dexp`, when the
// approximation decides the rounding; false (nothing reliable written) when
// the value is within 2^-guard_bits of a unit of the last digit from a
// rounding boundary, which more guard bits or the exact engine then settle.
bool wide_round_digits(uint64_t m, int32_t e2, int32_t dexp, uint64_t count,
                       MagRound dir, char *out, RoundedDigits *result,
                       int guard_bits = kWideGuardBits);

// 5^k for 0 <= k <= kPow5TableMaxExp as p * 2^q with p in
// [2^(32 limbs - 1), 2^(32 limbs)), limbs >= 2, and
// p * 2^q <= 5^k < p * 2^q * (1 + 2 * kWideMaxTruncations * 2^(32 - 32 limbs)).
// Each of the at most 13 products is cut to its top limbs and computed only
// near them (the carries lost are far below the cut's own error), its factor
// read truncated too: kWideMaxTruncations cuts in all, each a relative loss
// under half its share of the bound.
// `scratch` holds 2 * limbs + 2 limbs.  Exposed for the test of that bound.
inline constexpr int kWideMaxTruncations = 26;
int32_t pow5_truncated(int32_t k, int limbs, uint32_t *p, uint32_t *scratch);

}  // namespace qefgcvt_detail

#endif
