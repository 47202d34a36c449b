// Truncated powers of ten, 10^k as p * 2^q with p rounded toward zero to a
// given width: from the direct table where it has the power, else rebuilt
// from the strided table by one product with a power of five.  One
// accessor per unit: 32-bit limbs (pow10_limbs) and 64-bit words
// (pow10_words, where the ABI multiplies words).
#ifndef QEFGCVT_SRC_POW10_H
#define QEFGCVT_SRC_POW10_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "limb_arith.h"
#include "pow10_table.h"
#include "small_powers.h"
#include "word_arith.h"

namespace qefgcvt_detail {

// 10^k as p * 2^q, p in [2^(32 Limbs - 1), 2^(32 Limbs)) rounded toward
// zero, for k in [kPow10MinExp, kPow10MaxExp].  A rebuilt p (the top limbs
// of a strided entry times a power of five) falls short of 10^k * 2^-q by
// less than 3 units with all six limbs (under 1 from the table, under 2
// from scaling that by 5^r / 2^drop < 2, under 1 from the final
// truncation) and by less than 4 with fewer (the dropped table limbs add
// under 2^-64 of a unit before scaling); a direct one by under 1 unit, and
// by under 1 more for any limbs dropped.  A test checks every k at every
// width used.
template <int Limbs>
struct TruncatedPow10 {
  uint32_t p[static_cast<size_t>(Limbs)];
  int32_t q;
  bool exact;  // p * 2^q is the power itself
};

static_assert(kPow10Stride <= 2 * kWordPow5MaxExp, "5^r is two small powers");

// 5^r for r < kPow10Stride, exactly, without a branch on r: 5^(r mod 27)
// times 5^27 or 1.  Below 5^53 < 2^124.
inline U128 rebuilding_factor(int r) {
  const int upper = r >= kWordPow5MaxExp ? 1 : 0;
  return mul_64x64(kPow5[r - kWordPow5MaxExp * upper],
                   kPow5[kWordPow5MaxExp * upper]);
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
static_assert(max_exact_pow10(64) == kWordPow5MaxExp, "5^27 < 2^64 < 5^28");

// Whether the power of ten of Limbs limbs, direct or rebuilt, is exact:
// from k alone, one comparison, rather than a test of the limbs a width
// drops.  The tests compare the flag with exact arithmetic for every k.
template <int Limbs>
inline bool pow10_exact_at(int32_t k) {
  return uint32_t(k) <= uint32_t(max_exact_pow10(32 * Limbs));
}

// Two limbs, least significant first, as one 64-bit word.
inline uint64_t limb_pair(const uint32_t *limbs) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint64_t word;  // one load, where the shift and or would come first
  memcpy(&word, limbs, sizeof word);
  return word;
#else
  return uint64_t{limbs[1]} << 32 | limbs[0];
#endif
}

#if QEFGCVT_WIDE_MULTIPLY
// The rebuilt 10^k of 2 Words limbs on 64-bit words, bit for bit that of
// rebuilt_pow10_limbs(): the top Words words of the strided entry times
// 5^r in straight-line code, 2 Words word products, instead of the limb
// loops' 8 Words 32-bit ones.
template <int Words>
[[gnu::always_inline]] inline void rebuilt_pow10_words(int32_t k,
                                                       uint64_t *p,
                                                       int32_t *q) {
  static_assert(Words >= 1 && 2 * Words <= kPow10Limbs);
  constexpr int kDropped = kPow10Limbs - 2 * Words;  // low table limbs unused
  const int offset = k - kPow10MinExp;
  const Pow10Entry &base = kPow10Table[offset / kPow10Stride];
  const int r = offset % kPow10Stride;
  uint64_t b[size_t{Words}];
  for (int i = 0; i < Words; ++i)
    b[i] = uint64_t{base.p[kDropped + 2 * i + 1]} << 32 |
           base.p[kDropped + 2 * i];
  if (r == 0) {
    for (int i = 0; i < Words; ++i) p[i] = b[i];
    *q = pow10_entry_q(k) + 32 * kDropped;
    return;
  }
  // b * 5^r in [5 * 2^(64 Words - 1), 2^(64 Words + 124)): Words + 2 words,
  // the top one or two of them non-zero (the product exceeds 2^(64 Words +
  // 1)).  Shifted up a word when the top one is zero, the product has a
  // non-zero top word of bit length 64 - c, and the bits below the 64 Words
  // kept are dropped, as rebuilt_pow10_limbs() drops them.
  const U128 f = rebuilding_factor(r);
  uint64_t x[size_t{Words + 2}];
  uint64_t carry = 0;
  for (int i = 0; i < Words; ++i) {
    const WideWord t = WideWord{b[i]} * f.lo + carry;
    x[i] = uint64_t(t);
    carry = uint64_t(t >> 64);
  }
  x[Words] = carry;
  carry = 0;
  for (int i = 0; i < Words; ++i) {
    const WideWord t = WideWord{b[i]} * f.hi + x[i + 1] + carry;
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
  *q = pow10_entry_q(k - r) + 32 * kDropped + r + (64 - c) + (high ? 64 : 0);
}
#endif

// The fetch line that the hot out-of-line code starts on (64 bytes on
// x86 and aarch64 alike).
inline constexpr int kCodeLineBytes = 64;

// 10^k rebuilt from the strided table, whatever the direct table holds.
// Out of line, as the powers rebuilt are the rarer: one copy for every
// kernel that takes the width.
template <int Limbs>
[[gnu::noinline, gnu::aligned(kCodeLineBytes)]] TruncatedPow10<Limbs>
rebuilt_pow10_limbs(int32_t k) {
  static_assert(Limbs >= 2 && Limbs <= kPow10Limbs);
  TruncatedPow10<Limbs> result;
  result.exact = pow10_exact_at<Limbs>(k);
#if QEFGCVT_WIDE_MULTIPLY
  if constexpr (Limbs % 2 == 0) {
    uint64_t words[size_t{Limbs / 2}];
    rebuilt_pow10_words<Limbs / 2>(k, words, &result.q);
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
  if (r == 0) {
    for (int i = 0; i < Limbs; ++i) result.p[i] = base.p[kDropped + i];
    result.q = pow10_entry_q(k) + 32 * kDropped;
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
  result.q = pow10_entry_q(k - r) + 32 * kDropped + r + drop;
  return result;
}

// 10^k in limbs, direct where the table has it, else rebuilt.  Inlined:
// returned through memory, the power would cost a tenth of a short
// conversion.
template <int Limbs>
[[gnu::always_inline]] inline TruncatedPow10<Limbs> pow10_limbs(int32_t k) {
  static_assert(Limbs <= kShortPow10Limbs);
  if (k >= kShortPow10MinExp && k <= kShortPow10MaxExp) {
    constexpr int kDropped = kShortPow10Limbs - Limbs;
    const ShortPow10Entry &entry = kShortPow10Table[k - kShortPow10MinExp];
    TruncatedPow10<Limbs> result;
    for (int i = 0; i < Limbs; ++i) result.p[i] = entry.p[kDropped + i];
    result.q = pow10_entry_q(k) + 32 * kDropped;
    result.exact = pow10_exact_at<Limbs>(k);
    return result;
  }
  return rebuilt_pow10_limbs<Limbs>(k);
}

// 10^k as p * 2^q in Words 64-bit words, least significant first: the
// same truncated power as pow10_limbs<2 Words>(k) (a test compares every
// k), the direct entry read as words.
template <int Words>
struct Pow10Words {
  uint64_t p[static_cast<size_t>(Words)];
  int32_t q;
  bool exact;
};
template <int Words>
[[gnu::always_inline]] inline Pow10Words<Words> pow10_words(int32_t k) {
  static_assert(2 * Words <= kShortPow10Limbs);
  Pow10Words<Words> result;
  result.exact = pow10_exact_at<2 * Words>(k);
  if (k >= kShortPow10MinExp && k <= kShortPow10MaxExp) {
    constexpr int kDropped = kShortPow10Limbs - 2 * Words;
    const ShortPow10Entry &entry = kShortPow10Table[k - kShortPow10MinExp];
    for (int i = 0; i < Words; ++i)
      result.p[i] = limb_pair(&entry.p[kDropped + 2 * i]);
    result.q = pow10_entry_q(k) + 32 * kDropped;
    return result;
  }
  const TruncatedPow10<2 * Words> limbs = rebuilt_pow10_limbs<2 * Words>(k);
  for (int i = 0; i < Words; ++i) result.p[i] = limb_pair(&limbs.p[2 * i]);
  result.q = limbs.q;
  return result;
}

}  // namespace qefgcvt_detail

#endif
