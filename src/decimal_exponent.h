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

// The decimal exponent of v = m * 2^e2, m normalised (in [2^(B-1), 2^B),
// B = kSigBits), guessed from the binary exponent alone: that of
// 2^(e2 + B - 1), the true one or one less (one less for about one everyday
// value in six).  It asks nothing of m, so a power's load need not wait for
// it.
inline int32_t exponent_guess_from_e2(int32_t e2) {
  return floor_log10_pow2(e2 + kSigBits - 1) + 1;
}

// at_least_pow10_normalised() for m within four units of 10^p's top B bits
// (the rare case, kept out of line).
int at_least_pow10_near(Significand m, int32_t p);

// fast_at_least_pow10() for m normalised.
[[gnu::always_inline]] inline int at_least_pow10_normalised(Significand m,
                                                            int32_t e2,
                                                            int32_t p) {
  // v = m * 2^e2 with m in [2^(B-1), 2^B); 10^p in [P, P + 4) * 2^q with P
  // in [2^(B-1), 2^B) and 10^p * 2^-q below 2^B itself.
  // Without branches on the outcome, which is close to a coin toss for
  // values at random.
  constexpr int kLimbs = kSigBits / 32;
  const TruncatedPow10<kLimbs> power = pow10_limbs<kLimbs>(p);
  Significand top = 0;
  for (int i = kLimbs - 1; i >= 0; --i) top = top << 32 | power.p[i];
  const bool same_binade = e2 == power.q;
  // Whether the top B bits are the whole power matters only when near,
  // and follows from p alone (power.exact would test the dropped limbs on
  // every call, as the compiler computes it ahead of the branch).
  const bool near = same_binade && m - top < 4;
  if (near) [[unlikely]]
    return pow10_exact_at<kLimbs>(p) ? (m >= top ? 1 : 0)
                                     : at_least_pow10_near(m, p);
  return (e2 > power.q) | (same_binade & (m >= top)) ? 1 : 0;
}

// Whether m * 2^e2 (m != 0) is at least 10^p, for 10^-1 <= m 2^e2 / 10^p
// < 10 and p in [kPow10MinExp, kPow10MaxExp]: 1 if so, 0 if not, -1 when
// the value is too close to the power for the truncated one to tell.
inline int fast_at_least_pow10(Significand m, int32_t e2, int32_t p) {
  const int lead_zeros = sig_clz(m);
  return at_least_pow10_normalised(m << lead_zeros, e2 - lead_zeros, p);
}

// floor(log10(m * 2^e2)) + 1 for m normalised, or kExponentUnknown when the
// value is too close to a power of ten for the truncated one to tell.  v
// lies in [2^(e2+B-1), 2^(e2+B)), so the decimal exponent is that of
// 2^(e2+B-1) or one more.
[[gnu::always_inline]] inline int32_t fast_decimal_exponent_normalised(
    Significand m, int32_t e2) {
  const int32_t estimate = exponent_guess_from_e2(e2);
  const int at_least = at_least_pow10_normalised(m, e2, estimate);
  return at_least < 0 ? kExponentUnknown : estimate + at_least;
}
// The decimal exponent of m * 2^e2 (m normalised) or one less, from the
// significand's top bits, for the kernels that correct a low one from the
// product (the i386 limb kernel, the 192-bit first try):
// floor(log10 2^(e2 + B - 1 + x)) + 1 with x = m / 2^(B-1) - 1 read from
// the 16 bits below m's leading one.  x <= log2(1 + x), so the guess is at least
// that of 2^(e2 + 63) and at most the value's (the product with log10 2
// rounded down could only overshoot within 2^-18 of an integer: the guess
// grows with v, and a test finds it never above next to every power of
// ten).  It is one low only for a power of ten within a factor
// 2^(log2(1 + x) - x) <= 2^0.087 below v: about one value in 55 spread
// evenly in log, where the bare binary exponent misses one in six.
// Sixteen bits of x are as good as more for that (the miss comes from
// x < log2(1 + x)) and keep the scaled exponent within 31 bits.
[[gnu::always_inline]] inline int32_t exponent_guess_from_bits(Significand m,
                                                           int32_t e2) {
  constexpr int kFractionBits = 16;
  const uint64_t top = sig_word(m, kSigBits / 64 - 1);
  const int32_t scaled = (e2 + kSigBits - 1) * (1 << kFractionBits) +
                         int32_t(uint32_t(top >> 32) >> (31 - kFractionBits) &
                                 ((1u << kFractionBits) - 1));
  // |scaled| < 2^31 for every finite value; times kLog10Of2Q32 < 2^31 it
  // stays within 62 bits.
  static_assert((int64_t{-kMinE2} + 1) * (1 << kFractionBits) <
                (int64_t{1} << 31));
  return int32_t((int64_t{scaled} * kLog10Of2Q32) >> (32 + kFractionBits)) +
         1;
}

static_assert(kPow10MinExp <= kMinDecimalExponent &&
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
int32_t exact_decimal_exponent(Significand m, int32_t e2);

// Whether m has its top bit set: every value's but a subnormal's.
inline bool is_normalised(Significand m) { return (m >> (kSigBits - 1)) != 0; }

// m * 2^e2 (m != 0) with m normalised.  Normal values have it so already:
// the bit scan and shifts only for subnormals, off the everyday path.
struct NormalisedValue {
  Significand m;
  int32_t e2;
};
[[gnu::always_inline]] inline NormalisedValue normalise(Significand m,
                                                        int32_t e2) {
  if (is_normalised(m)) [[likely]]
    return {m, e2};
  const int lead_zeros = sig_clz(m);
  return {m << lead_zeros, e2 - lead_zeros};
}

// floor(log10(m * 2^e2)) + 1 for m != 0 and e2 in the long double range:
// the position of the leading digit, as in 0.d1d2... * 10^result.
// Inline: on i386 a call would add a quarter to it.
[[gnu::always_inline]] inline int32_t decimal_exponent(Significand m,
                                                       int32_t e2) {
  const int lead_zeros = sig_clz(m);
  const int32_t fast =
      fast_decimal_exponent_normalised(m << lead_zeros, e2 - lead_zeros);
  return fast != kExponentUnknown ? fast : exact_decimal_exponent(m, e2);
}

}  // namespace qefgcvt_detail

#endif
