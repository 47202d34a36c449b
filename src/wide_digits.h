// The wide digit path: any number of significant digits of a value far
// from one, from the significand times a power of ten truncated to a width
// that grows with the digit count.  It replaces the exact engine where that
// one would work on numbers much larger than the digits asked for.
#ifndef QEFGCVT_SRC_WIDE_DIGITS_H
#define QEFGCVT_SRC_WIDE_DIGITS_H

#include <stdint.h>

#include "digits.h"
#include "ldbl_format.h"
#include "small_powers.h"

namespace qefgcvt_detail {

// Bits of the digits' tail the path knows at first: the value is decided
// unless it lies within 2^-kWideGuardBits of a unit of the last digit from
// a rounding boundary.
inline constexpr int kWideGuardBits = 64;

// The fraction's error before the digit loop: below 2 = 2^1 units of its
// last bit.  Each chunk of digits multiplies it by 10^9 < 2^30 (29.9 bits).
inline constexpr int kInitialErrorBits = 1;
inline constexpr int kChunkErrorBits = 30;

// Chunks the digit loop makes for `count` digits: the last one's tail
// decides the rounding.  In the count's own type: a count known to fit 32
// bits divides in 32 (a 64-bit division is a library call on i386).
template <class Count>
constexpr Count wide_chunks(Count count) {
  return count / kChunkDigits + 1;
}

// Bits of fraction for `count` digits with `guard_bits` of the tail known.
constexpr uint64_t wide_fraction_bits(uint64_t count, int guard_bits) {
  return kInitialErrorBits + kChunkErrorBits * wide_chunks(count) +
         uint64_t(guard_bits);
}

// Widest fraction the path takes, in 32-bit limbs: the first try's at the
// longest count a buffer holds, kBufferSize - 1 digits (x87's 4949: 518
// limbs; binary128's 4964: 520; binary64's 322: 36; double-double's 338:
// 38).  The two arrays it takes (see wide_digits.cpp) stay within 4.3 KB
// of stack.
inline constexpr int kWideMaxLimbs =
    int((wide_fraction_bits(kBufferSize - 1, kWideGuardBits) + 31) / 32);

// Fraction limbs the path needs for `count` digits with `guard_bits` bits
// of the tail known, or 0 above the limit.
int wide_fraction_limbs(uint64_t count, int guard_bits = kWideGuardBits);

// round_digits() for a value whose decimal exponent is `dexp`, when the
// approximation decides the rounding; false (nothing reliable written) when
// the value is within 2^-guard_bits of a unit of the last digit from a
// rounding boundary, which more guard bits or the exact engine then settle.
// With `dexp_may_be_low` (only on 32-bit limbs where the short tables have
// the power, L + 2 <= kShortPow5Limbs) dexp may also be one less than the
// exponent, as exponent_guess_from_bits() gives it, and the path corrects
// it.
bool wide_round_digits(Significand m, int32_t e2, int32_t dexp, uint64_t count,
                       MagRound dir, char *out, RoundedDigits *result,
                       int guard_bits = kWideGuardBits,
                       bool dexp_may_be_low = false);

// For L + 2 <= 16 limbs: the fraction F = m 2^e2 10^-dexp < 1 to
// L limbs, F_lo, from one product of the short table's entry by m 5^b, in
// (L + pad) / 2 words of F_lo 2^(32 pad) at f, pad = L & 1; F_lo falls
// short of F by under 2 units of 2^-32L.  `product` holds 2 + (L + 3) / 2
// + 5 + kSigWords words.  False when F >= 1.  Exposed for the test of that bound.
using AliasedWord [[gnu::may_alias]] = uint64_t;
bool short_table_fraction(Significand m, int32_t e2, int32_t dexp, int L,
                          AliasedWord *f, AliasedWord *product);

}  // namespace qefgcvt_detail

#endif
