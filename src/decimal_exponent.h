// The decimal exponent of m * 2^e2: the position of its leading digit,
// floor(log10(m * 2^e2)) + 1.  Two guesses that may fall one short (from
// the binary exponent alone, or from the significand's top bits too), and
// the exponent itself from a comparison with a truncated power of ten,
// exact except next to a power of ten, where the exact engine decides.
#ifndef QEFGCVT_SRC_DECIMAL_EXPONENT_H
#define QEFGCVT_SRC_DECIMAL_EXPONENT_H

#include <stdint.h>

#include "digits.h"
#include "ldbl_format.h"
#include "pow10.h"
#include "pow10_table.h"

namespace qefgcvt_detail {

// The decimal exponent of v = m * 2^e2, m in [2^63, 2^64), guessed from
// the binary exponent alone: that of 2^(e2 + 63), the true one or one less
// (one less for about one everyday value in six).  It asks nothing of m,
// so a power's load need not wait for it.
inline int32_t exponent_guess_from_e2(int32_t e2) {
  return floor_log10_pow2(e2 + 63) + 1;
}

// at_least_pow10_normalised() for m within four units of 10^p's top 64 bits
// (the rare case, kept out of line).
int at_least_pow10_near(uint64_t m, int32_t p);

// fast_at_least_pow10() for m in [2^63, 2^64).
[[gnu::always_inline]] inline int at_least_pow10_normalised(uint64_t m,
                                                            int32_t e2,
                                                            int32_t p) {
  // v = m * 2^e2 with m in [2^63, 2^64); 10^p in [P, P + 4) * 2^q with P in
  // [2^63, 2^64) and 10^p * 2^-q below 2^64 itself.
  // Without branches on the outcome, which is close to a coin toss for
  // values at random.
  const TruncatedPow10<2> power = pow10_limbs<2>(p);
  const uint64_t top = uint64_t{power.p[1]} << 32 | power.p[0];
  const bool same_binade = e2 == power.q;
  // Whether the top 64 bits are the whole power matters only when near,
  // and follows from p alone (power.exact would test the dropped limbs on
  // every call, as the compiler computes it ahead of the branch).
  const bool near = same_binade && m - top < 4;
  if (near) [[unlikely]]
    return pow10_exact_at<2>(p) ? (m >= top ? 1 : 0)
                                : at_least_pow10_near(m, p);
  return (e2 > power.q) | (same_binade & (m >= top)) ? 1 : 0;
}

// Whether m * 2^e2 (m != 0) is at least 10^p, for 10^-1 <= m 2^e2 / 10^p
// < 10 and p in [kPow10MinExp, kPow10MaxExp]: 1 if so, 0 if not, -1 when
// the value is too close to the power for the truncated one to tell.
inline int fast_at_least_pow10(uint64_t m, int32_t e2, int32_t p) {
  const int lead_zeros = __builtin_clzll(m);
  return at_least_pow10_normalised(m << lead_zeros, e2 - lead_zeros, p);
}

// floor(log10(m * 2^e2)) + 1 for m in [2^63, 2^64), or kExponentUnknown
// when the value is too close to a power of ten for the truncated one to
// tell.  v lies in [2^(e2+63), 2^(e2+64)), so the decimal exponent is that of
// 2^(e2+63) or one more.
[[gnu::always_inline]] inline int32_t fast_decimal_exponent_normalised(
    uint64_t m, int32_t e2) {
  const int32_t estimate = floor_log10_pow2(e2 + 63) + 1;
  const int at_least = at_least_pow10_normalised(m, e2, estimate);
  return at_least < 0 ? kExponentUnknown : estimate + at_least;
}
// The decimal exponent of m * 2^e2 (m in [2^63, 2^64)) or one less, from
// the significand's top bits, for the kernels that correct a low one from
// the product (the i386 limb kernel, the 192-bit first try):
// floor(log10 2^(e2 + 63 + x)) + 1 with x = m / 2^63 - 1 read from the 16
// bits below m's leading one.  x <= log2(1 + x), so the guess is at least
// that of 2^(e2 + 63) and at most the value's (the product with log10 2
// rounded down could only overshoot within 2^-18 of an integer: the guess
// grows with v, and a test finds it never above next to every power of
// ten).  It is one low only for a power of ten within a factor
// 2^(log2(1 + x) - x) <= 2^0.087 below v: about one value in 55 spread
// evenly in log, where the bare binary exponent misses one in six.
// Sixteen bits of x are as good as more for that (the miss comes from
// x < log2(1 + x)) and keep the scaled exponent within 31 bits.
[[gnu::always_inline]] inline int32_t exponent_guess_from_bits(uint64_t m,
                                                           int32_t e2) {
  constexpr int kFractionBits = 16;
  const int32_t scaled = (e2 + 63) * (1 << kFractionBits) +
                         int32_t(uint32_t(m >> 32) >> (31 - kFractionBits) &
                                 ((1u << kFractionBits) - 1));
  // |scaled| < 2^31 for every finite value; times kLog10Of2Q32 < 2^31 it
  // stays within 62 bits.
  static_assert((int64_t{-kLdblMinE2} + 1) * (1 << kFractionBits) <
                (int64_t{1} << 31));
  return int32_t((int64_t{scaled} * kLog10Of2Q32) >> (32 + kFractionBits)) +
         1;
}

static_assert(kPow10MinExp <= floor_log10_pow2(kLdblMinE2) + 1 &&
                  kPow10MaxExp >= floor_log10_pow2(kMaxIntBits - 1) + 1,
              "the truncated powers cover every estimate");

// floor(log10(m * 2^e2)) + 1 for m != 0, from the exact engine, for values
// the fast comparison cannot tell.  There are none: the test
// DecimalExponent.NextToEveryPowerOfTen tries the encodings nearest to every
// power of ten the comparison meets and finds each decided, and every other
// encoding lies a whole unit of its last bit away, far outside the
// truncated power's error.  Kept so that the engine stays exact by
// construction should the tables change.  (Defined with the engine's
// ladder, digit_engine.cpp.)
int32_t exact_decimal_exponent(uint64_t m, int32_t e2);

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
// Inline: on i386 a call would add a quarter to it.
[[gnu::always_inline]] inline int32_t decimal_exponent(uint64_t m,
                                                       int32_t e2) {
  const int lead_zeros = __builtin_clzll(m);
  const int32_t fast =
      fast_decimal_exponent_normalised(m << lead_zeros, e2 - lead_zeros);
  return fast != kExponentUnknown ? fast : exact_decimal_exponent(m, e2);
}

}  // namespace qefgcvt_detail

#endif
