// The fast path of the digit engine: up to kFastMaxDigits significant digits
// from the 64-bit significand times a truncated power of ten.
#ifndef QEFGCVT_SRC_FAST_DIGITS_H
#define QEFGCVT_SRC_FAST_DIGITS_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "bignum.h"
#include "decimal_digits.h"
#include "pow10_table.h"
#include "rounding_mode.h"

namespace qefgcvt_detail {

// 10^k as p * 2^q, p in [2^(32 Limbs - 1), 2^(32 Limbs)) rounded toward
// zero, for k in [kPow10MinExp, kPow10MaxExp]: the top limbs of a table
// entry times a power of five.  p falls short of 10^k * 2^-q by less than 3
// units with all six limbs (under 1 from the table, under 2 from scaling
// that by 5^r / 2^drop < 2, under 1 from the final truncation) and by less
// than 4 with fewer (the dropped table limbs add under 2^-64 of a unit
// before scaling); a test checks every k at every width used.
template <int Limbs>
struct TruncatedPow10 {
  uint32_t p[static_cast<size_t>(Limbs)];
  int32_t q;
  bool exact;  // p * 2^q is the power itself
};

// 5^i for i <= kPow5WordExp, the largest power of five below 2^63.  The
// rebuilding factor 5^r, r < kPow10Stride, is the product of two of them.
inline constexpr int kPow5WordExp = 27;
inline constexpr uint64_t kPow5[kPow5WordExp + 1] = {
    1u, 5u, 25u, 125u, 625u, 3125u, 15625u, 78125u, 390625u, 1953125u,
    9765625u, 48828125u, 244140625u, 1220703125u, 6103515625u,
    30517578125u, 152587890625u, 762939453125u, 3814697265625u,
    19073486328125u, 95367431640625u, 476837158203125u, 2384185791015625u,
    11920928955078125u, 59604644775390625u, 298023223876953125u,
    1490116119384765625u, 7450580596923828125u};
static_assert(kPow5[kPow5WordExp] == pow_u64(5, kPow5WordExp) &&
              kPow5[kPow5WordExp] < (uint64_t{1} << 63));
static_assert(kPow10Stride <= 2 * kPow5WordExp, "5^r is two table powers");

// 5^r for r < kPow10Stride, exactly, without a branch on r: 5^(r mod 27)
// times 5^27 or 1.  Below 5^53 < 2^124.
inline U128 rebuilding_factor(int r) {
  const int upper = r >= kPow5WordExp ? 1 : 0;
  return mul_64x64(kPow5[r - kPow5WordExp * upper],
                   kPow5[kPow5WordExp * upper]);
}

// out[0 .. N + 2) = p[0 .. N) * f, exactly.
template <int N>
inline void multiply_limbs_u64(const uint32_t *p, uint64_t f, uint32_t *out) {
  const uint32_t f0 = uint32_t(f), f1 = uint32_t(f >> 32);
  uint32_t carry = 0;
#pragma GCC unroll 8
  for (int j = 0; j < N; ++j) {
    const uint64_t t = uint64_t{f0} * p[j] + carry;
    out[j] = uint32_t(t);
    carry = uint32_t(t >> 32);
  }
  out[N] = carry;
  carry = 0;
#pragma GCC unroll 8
  for (int j = 0; j < N; ++j) {
    const uint64_t t = uint64_t{f1} * p[j] + out[j + 1] + carry;
    out[j + 1] = uint32_t(t);
    carry = uint32_t(t >> 32);
  }
  out[N + 1] = carry;
}

// out[0 .. N + 4) = p[0 .. N) * f, exactly.  A loop over the factor's
// limbs, not unrolled: it serves only powers outside the direct table, and
// unrolled on i386 it would double the rebuilding code.
template <int N>
inline void multiply_limbs_u128(const uint32_t *p, U128 f, uint32_t *out) {
  const uint32_t factor[4] = {uint32_t(f.lo), uint32_t(f.lo >> 32),
                              uint32_t(f.hi), uint32_t(f.hi >> 32)};
  for (int j = 0; j < N + 4; ++j) out[j] = 0;
#pragma GCC unroll 1
  for (int i = 0; i < 4; ++i) {
    uint32_t carry = 0;
    for (int j = 0; j < N; ++j) {
      const uint64_t t = uint64_t{factor[i]} * p[j] + out[i + j] + carry;
      out[i + j] = uint32_t(t);
      carry = uint32_t(t >> 32);
    }
    out[i + N] = carry;
  }
}

// out[i] = bits [pos + 32 i, pos + 32 i + 32) of x, for i < Count; pos >= 0
// and x has limbs up to pos / 32 + Count, zero ones above its value.
template <int Count>
inline void read_bits(const uint32_t *x, int pos, uint32_t *out) {
  const uint32_t *from = x + pos / 32;
  const unsigned shift = unsigned(pos % 32);
  // 32-bit shifts only (a 64-bit one costs a branch or cmov on i386); the
  // upper limb moves by 32 - shift in two steps, which is 32 when shift is 0.
#pragma GCC unroll 8
  for (int i = 0; i < Count; ++i)
    out[i] = from[i] >> shift | from[i + 1] << 1 << (31 - shift);
}

// Whether any of the bits below `pos` of x is set.
inline bool any_bits_below(const uint32_t *x, int pos) {
  for (int limb = 0; limb < pos / 32; ++limb)
    if (x[limb] != 0) return true;
  return pos % 32 != 0 &&
         (x[pos / 32] & ((uint32_t{1} << (pos % 32)) - 1)) != 0;
}

// The largest k with 5^k < 2^bits, for bits <= 256: the powers of ten
// exact at that width are 10^0 .. 10^k (10^k = 5^k 2^k; no negative power
// is exact in binary).
constexpr int max_exact_pow10(int bits) {
  uint32_t x[8] = {1};  // 5^(k+1) as the loop ends, in 32-bit limbs
  for (int k = 0;; ++k) {
    uint32_t carry = 0;
    for (uint32_t &limb : x) {
      const uint64_t t = uint64_t{limb} * 5 + carry;
      limb = uint32_t(t);
      carry = uint32_t(t >> 32);
    }
    for (int i = bits / 32; i < 8; ++i)
      if (x[i] != 0) return k;
  }
}
static_assert(max_exact_pow10(64) == kPow5WordExp, "5^27 < 2^64 < 5^28");

// Whether the power of ten of Limbs limbs, direct or rebuilt, is exact:
// from k alone, one comparison, where testing the limbs a width drops (and
// a rebuilt power's bits below the cut) took a pass over them on every
// call.  The tests compare the flag with exact arithmetic for every k.
template <int Limbs>
inline bool pow10_exact_at(int32_t k) {
  return uint32_t(k) <= uint32_t(max_exact_pow10(32 * Limbs));
}

#if QEFGCVT_WIDE_MULTIPLY
// truncated_pow10() of 2 Words limbs on 64-bit words, bit for bit: the top
// Words words of the table entry times 5^r in straight-line code, 2 Words
// word products, instead of the limb loops' 8 Words 32-bit ones.
template <int Words>
[[gnu::always_inline]] inline void truncated_pow10_words(int32_t k,
                                                         uint64_t *p,
                                                         int32_t *q,
                                                         bool *exact) {
  static_assert(Words >= 1 && 2 * Words <= kPow10Limbs);
  __extension__ typedef unsigned __int128 Wide;
  constexpr int kDropped = kPow10Limbs - 2 * Words;  // low table limbs unused
  const int offset = k - kPow10MinExp;
  const Pow10Entry &base = kPow10Table[offset / kPow10Stride];
  const int r = offset % kPow10Stride;
  uint64_t b[size_t{Words}];
  *exact = pow10_exact_at<2 * Words>(k);
  for (int i = 0; i < Words; ++i)
    b[i] = uint64_t{base.p[kDropped + 2 * i + 1]} << 32 |
           base.p[kDropped + 2 * i];
  if (r == 0) {
    for (int i = 0; i < Words; ++i) p[i] = b[i];
    *q = base.q + 32 * kDropped;
    return;
  }
  // b * 5^r in [5 * 2^(64 Words - 1), 2^(64 Words + 124)): Words + 2 words,
  // the top one or two of them non-zero (the product exceeds 2^(64 Words +
  // 1)).  Shifted up a word when the top one is zero, the product has a
  // non-zero top word of bit length 64 - c, and the bits below the 64 Words
  // kept are dropped, as truncated_pow10() drops them.
  const U128 f = rebuilding_factor(r);
  uint64_t x[size_t{Words + 2}];
  uint64_t carry = 0;
  for (int i = 0; i < Words; ++i) {
    const Wide t = Wide{b[i]} * f.lo + carry;
    x[i] = uint64_t(t);
    carry = uint64_t(t >> 64);
  }
  x[Words] = carry;
  carry = 0;
  for (int i = 0; i < Words; ++i) {
    const Wide t = Wide{b[i]} * f.hi + x[i + 1] + carry;
    x[i + 1] = uint64_t(t);
    carry = uint64_t(t >> 64);
  }
  x[Words + 1] = carry;
  const bool high = x[Words + 1] != 0;
  uint64_t y[size_t{Words + 2}];
  y[0] = high ? x[0] : 0;
  for (int i = 1; i < Words + 2; ++i) y[i] = high ? x[i] : x[i - 1];
  const int c = __builtin_clzll(y[Words + 1]);
  // Shifts by 64 - c in two steps (64 when c is 0).
  for (int i = 0; i < Words; ++i)
    p[i] = y[i + 1] >> 1 >> (63 - c) | y[i + 2] << c;
  *q = base.q + 32 * kDropped + r + (64 - c) + (high ? 64 : 0);
}
#endif

template <int Limbs>
inline TruncatedPow10<Limbs> truncated_pow10(int32_t k) {
  static_assert(Limbs >= 2 && Limbs <= kPow10Limbs);
  TruncatedPow10<Limbs> result;
#if QEFGCVT_WIDE_MULTIPLY
  if constexpr (Limbs % 2 == 0) {
    uint64_t words[size_t{Limbs / 2}];
    truncated_pow10_words<Limbs / 2>(k, words, &result.q, &result.exact);
    for (int i = 0; i < Limbs / 2; ++i) {
      result.p[2 * i] = uint32_t(words[i]);
      result.p[2 * i + 1] = uint32_t(words[i] >> 32);
    }
    return result;
  }
#endif
  constexpr int kDropped = kPow10Limbs - Limbs;  // low table limbs unused
  const int offset = k - kPow10MinExp;
  const Pow10Entry &base = kPow10Table[offset / kPow10Stride];
  const int r = offset % kPow10Stride;
  result.exact = pow10_exact_at<Limbs>(k);
  if (r == 0) {
    for (int i = 0; i < Limbs; ++i) result.p[i] = base.p[kDropped + i];
    result.q = base.q + 32 * kDropped;
    return result;
  }
  // 10^k = 10^(k - r) * 5^r * 2^r: multiply by 5^r, keep the top limbs.
  // The product is at least 5 * 2^(32 Limbs - 1), so its top limb is limb
  // Limbs or above; below 2^(32 Limbs + 124), so a top limb Limbs + 3 has
  // under 29 bits and the limbs read lie within the product.
  uint32_t wide[static_cast<size_t>(Limbs + 4)];
  multiply_limbs_u128<Limbs>(base.p + kDropped, rebuilding_factor(r), wide);
  int top = Limbs + 3;
  while (wide[top] == 0) --top;
  const int drop = (top - Limbs) * 32 + bit_length32(wide[top]);
  read_bits<Limbs>(wide, drop, result.p);
  result.q = base.q + 32 * kDropped + r + drop;
  return result;
}

using Pow10 = TruncatedPow10<kPow10Limbs>;
inline Pow10 pow10_truncated(int32_t k) {
  return truncated_pow10<kPow10Limbs>(k);
}

// 10^k from the direct table where it has the power, else rebuilt.
// Inlined: returned through memory, the power costs a tenth of a short
// conversion.
template <int Limbs>
[[gnu::always_inline]] inline TruncatedPow10<Limbs> power_of_ten(int32_t k) {
  if constexpr (Limbs <= kShortPow10Limbs) {
    // The top limbs of the direct entry: short by under 1 unit there, and
    // by under 1 more for any limbs dropped.
    if (k >= kShortPow10MinExp && k <= kShortPow10MaxExp) {
      constexpr int kDropped = kShortPow10Limbs - Limbs;
      const ShortPow10Entry &entry = kShortPow10Table[k - kShortPow10MinExp];
      TruncatedPow10<Limbs> result;
      for (int i = 0; i < Limbs; ++i) result.p[i] = entry.p[kDropped + i];
      result.q = entry.q + 32 * kDropped;
      result.exact = pow10_exact_at<Limbs>(k);
      return result;
    }
  }
  return truncated_pow10<Limbs>(k);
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
  const TruncatedPow10<2> power = power_of_ten<2>(p);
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
// The decimal exponent of m * 2^e2 (m in [2^63, 2^64)) or one less, for
// the i386 limb kernel, which corrects a low one from the product:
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
[[gnu::always_inline]] inline int32_t guessed_decimal_exponent(uint64_t m,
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

// The digit counts up to which the 96- and 128-bit powers serve; beyond, up
// to kFastMaxDigits, the 192-bit one.
inline constexpr int kShortDigits = 21;

// log2 of the deep window's slack in units of 2^-128 of the last digit for n
// digits: at least 1 + 10^n 2^-61 (the scaling's error plus the window's
// truncation).  2^s with s = max(1, ceil(n log2 10) - 60) is: for
// 10^n 2^-61 >= 1 it is at least 2 * 10^n 2^-61, else 2.  217706 / 2^16
// exceeds log2 10 (by under 2^-18), so the quotient below is at least the
// ceiling; at 40 digits s = 73.
inline int deep_slack_bits(int count) {
  constexpr int kLog2Of10Q16 = 217706;
  constexpr int kQ16 = 1 << 16;
  const int s = (count * kLog2Of10Q16 + kQ16 - 1) / kQ16 - 60;
  return s > 1 ? s : 1;
}
static_assert(217706.0 / 65536 > 3.321928094887362 &&
                  217706.0 / 65536 < 3.321928094887362 + 1.0 / (1 << 18),
              "log2 10 rounded up");

// round_digits() for 1 <= count <= kFastMaxDigits, when the approximation
// decides the rounding.  Returns false, having written nothing reliable,
// when the value lies too close to a rounding boundary to tell; the exact
// engine then decides.
// `dexp` as for round_digits().  On i386, for count <= kShortDigits,
// `places` (if not kExponentUnknown) fixes the last digit's place instead,
// as short_kernel<true>() does on x86_64: `dexp` is then
// guessed_decimal_exponent()'s guess and count = dexp + places, and
// result->decimal_exponent the true exponent (count one more if it is one
// more than the guess); false leaves the value to the caller's general
// path, which finds the exponent first.
bool fast_round_digits(uint64_t m, int32_t e2, int count, MagRound dir,
                       char *out, RoundedDigits *result,
                       int32_t dexp = kExponentUnknown,
                       int32_t places = kExponentUnknown);

// The second try of fast_round_digits(), for m in [2^63, 2^64): the
// 192-bit power with a 128-bit fraction window, for a value the first try
// left undecided.
[[gnu::noinline]] bool deep_round_digits(uint64_t m, int32_t e2, int count,
                                         MagRound dir, char *out,
                                         RoundedDigits *result,
                                         int32_t dexp = kExponentUnknown);

}  // namespace qefgcvt_detail

#endif
