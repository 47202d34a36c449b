// The wide digit path: any number of significant digits of a value far
// from one, from the significand times a power of ten truncated to a width
// that grows with the digit count.  It replaces the exact engine where that
// one would work on numbers much larger than the digits asked for.
#ifndef QEFGCVT_SRC_WIDE_DIGITS_H
#define QEFGCVT_SRC_WIDE_DIGITS_H

#include <stdint.h>

#include "bignum.h"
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

// 5^k for 0 <= k < 2^kPow5MaxBits as p * 2^q with p in
// [2^(32 limbs - 1), 2^(32 limbs)), limbs >= 2, and
// p * 2^q <= 5^k < p * 2^q * (1 + kPow5ErrorFactor * 2^(32 - 32 limbs)),
// from the short table (up to 16 limbs), the table of 5^(2^i) or truncated
// squaring (the bounds are argued in wide_digits.cpp).
// The wide path asks for k up to 4951 (the smallest subnormal, 3.6e-4951,
// times 10^4951), below 2^13.  `p` and `scratch`, 8-byte aligned, hold
// limbs + 2 and 2 * limbs + 4 limbs.  Exposed for the test of that bound.
inline constexpr int kWidePow5MaxExp = 4951;
inline constexpr int kPow5MaxBits = 13;
static_assert(kWidePow5MaxExp < 1 << kPow5MaxBits);
inline constexpr int kPow5ErrorFactor = 4096;
int32_t pow5_truncated(int32_t k, int limbs, uint32_t *p, uint32_t *scratch);
inline constexpr int kShortPow5ReciprocalMaxExp = 4992;
// For L + 2 <= 16 limbs: the fraction F = m 2^e2 10^-dexp < 1 to
// L limbs, F_lo, from one product of the short table's entry by m 5^b, in
// (L + pad) / 2 words of F_lo 2^(32 pad) at f, pad = L & 1; F_lo falls
// short of F by under 2 units of 2^-32L.  `product` holds 2 + (L + 3) / 2
// + 6 words.  False when F >= 1.  Exposed for the test of that bound.
using AliasedWord [[gnu::may_alias]] = uint64_t;
bool short_table_fraction(uint64_t m, int32_t e2, int32_t dexp, int L,
                          AliasedWord *f, AliasedWord *product);

}  // namespace qefgcvt_detail

#endif
