// The exact engine's big integer: a fixed-size array of words, over either
// word size: 32-bit limbs (chunks of nine digits, the only choice on i386)
// or 64-bit words with 128-bit products (chunks of nineteen digits,
// x86_64), which takes about four times fewer word operations for the same
// number.  Each word size is a traits struct, L, with the chunk it divides
// by and the power of five it multiplies by.
#ifndef QEFGCVT_SRC_WORD_BIGNUM_H
#define QEFGCVT_SRC_WORD_BIGNUM_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "decimal_division.h"
#include "digit_writers.h"
#include "ldbl_format.h"
#include "pow5_table.h"
#include "small_powers.h"
#include "word_arith.h"

namespace qefgcvt_detail {

// The fused passes (mul_small_pow4, div_chunk_base4) run four chains side
// by side.
inline constexpr int kFusedStages = 4;

// 32-bit limbs, chunks of nine digits (10^9 is the largest power of ten
// below 2^32).
struct Limb32 {
  using W = uint32_t;
  using DW = uint64_t;
  static constexpr int kBits = 32;
  static constexpr int kChunkDigits = qefgcvt_detail::kChunkDigits;  // 9
  static constexpr W kChunkBase = qefgcvt_detail::kChunkBase;
  static constexpr W kPow5Chunk = qefgcvt_detail::kPow5Chunk;  // 5^9
  static constexpr int kPow5MaxExp = kLimbPow5MaxExp;  // 13
  static constexpr W kPow5Max = kLimbPow5Max;
  // a * b + c, the low word returned and the high one in *hi; it cannot
  // overflow: (2^w - 1)^2 + 2^w - 1 < 2^2w.
  static DW mul(W a, W b) { return DW{a} * b; }
  static W mul_add(W a, W b, W c, W *hi) {
    const uint64_t t = uint64_t{a} * b + c;
    *hi = W(t >> 32);
    return W(t);
  }
  static W div_chunk(W hi, W lo, W *rem) {
    return qefgcvt_detail::div_chunk(hi, lo, rem);
  }
  static void put_chunk(char *p, W x) { qefgcvt_detail::put_chunk(p, x); }
};

#if QEFGCVT_WIDE_MULTIPLY
// 64-bit words, chunks of nineteen digits: 10^19 is the largest power of
// ten below 2^64.
struct Limb64 {
  using W = uint64_t;
  using U = WideWord;
  using DW = U;
  static constexpr int kBits = 64;
  static constexpr int kChunkDigits = 19;
  static constexpr W kChunkBase = pow_u64(10, kChunkDigits);
  // 10^19 = 5^19 * 2^19: a fraction's next chunk is a multiply by 5^19
  // (< 2^45) and the binary point lowered by 19 bits.
  static constexpr W kPow5Chunk = pow_u64(5, kChunkDigits);
  static constexpr int kPow5MaxExp = kWordPow5MaxExp;  // 27
  static constexpr W kPow5Max = kPow5[kWordPow5MaxExp];
  static_assert(kChunkBase == kPow10Word, "div_chunk divides by 10^19");

  static DW mul(W a, W b) { return DW{a} * b; }
  static W mul_add(W a, W b, W c, W *hi) {
    const U t = U{a} * b + c;
    *hi = W(t >> 64);
    return W(t);
  }
  // (hi * 2^64 + lo) / 10^19 with the remainder in *rem, for hi < 10^19.
  static W div_chunk(W hi, W lo, W *rem) { return div_pow10_word(hi, lo, rem); }
  // The nineteen digits of x < 10^19, leading zeros included: three, then
  // two groups of eight.
  static void put_chunk(char *p, W x) {
    constexpr uint64_t k8 = 100000000u;  // 10^8
    const uint32_t low = uint32_t(x % k8);
    const uint64_t rest = x / k8;  // < 10^11
    const uint32_t mid = uint32_t(rest % k8);
    const uint32_t top = uint32_t(rest / k8);  // < 1000
    p[0] = char('0' + top / 100);
    memcpy(p + 1, kDigitPairs + 2 * (top % 100), 2);
    const uint64_t m8 = ascii8(mid), l8 = ascii8(low);
    memcpy(p + 3, &m8, 8);
    memcpy(p + 11, &l8, 8);
  }
};
#endif

// Bit sizes the engine meets, from the format:
// - integer side: the largest finite value is below 2^kMaxIntBits (x87:
//   2^16384);
// - fraction side: a numerator below 2^k, k <= -kMinE2 (x87: 16445, the
//   smallest subnormal being 2^-16445), grows by the factor of one fused digit
//   step, 5^(4D) < 2^(4 * bits(5^D)) (84 bits of limbs, 180 of words).
//   Skipping leading zeros multiplies by powers of five but only up to a
//   value still below 2^k, so it needs no more.
// 517 limbs of 32 bits, 260 words of 64.
template <class L>
inline constexpr int kFractionGrowthBits =
    kFusedStages * (64 - __builtin_clzll(L::kPow5Chunk));
template <class L>
inline constexpr int kWordsFor =
    ((kMaxIntBits > -kMinE2 + kFractionGrowthBits<L>
          ? kMaxIntBits
          : -kMinE2 + kFractionGrowthBits<L>) +
     L::kBits - 1) /
    L::kBits;
#if QEFGCVT_FORMAT == QEFGCVT_FORMAT_X87_EXTENDED
static_assert(kWordsFor<Limb32> == 517, "517 limbs = 2068 bytes");
#endif

// Little-endian words; only d[0..n) are meaningful and d[n-1] != 0 (n == 0
// is zero). The array is never cleared as a whole: that would cost more
// than a typical conversion.  A fused pass (mul_small_pow4) runs four
// words past the top before trimming: Words >= kWordsFor<L> + 4.
template <class L, int Words>
struct WordBignum {
  using W = typename L::W;
  static constexpr int kBits = L::kBits;
  static_assert(Words >= kWordsFor<L> + kFusedStages, "room for the values");
  W d[size_t(Words)];
  int n;

  void set_u64(uint64_t v) {
    if constexpr (kBits == 64) {
      d[0] = v;
      n = v != 0;
    } else {
      d[0] = W(v);
      d[1] = W(v >> 32);
      n = d[1] != 0 ? 2 : (d[0] != 0 ? 1 : 0);
    }
  }
  // v * 2^s for v != 0; the caller keeps the result below 2^(w * Words).
  void set_u64_shl(uint64_t v, int s) {
    const int w = s / kBits, b = s % kBits;
    for (int i = 0; i < w; ++i) d[i] = 0;
    if constexpr (kBits == 64) {
      d[w] = v << b;
      d[w + 1] = b != 0 ? v >> (64 - b) : 0;
      n = w + 2;
    } else {
      const uint32_t lo = uint32_t(v), hi = uint32_t(v >> 32);
      if (b == 0) {
        d[w] = lo;
        d[w + 1] = hi;
        n = w + 2;
      } else {
        d[w] = lo << b;
        d[w + 1] = (hi << b) | (lo >> (kBits - b));
        d[w + 2] = hi >> (kBits - b);
        n = w + 3;
      }
    }
    trim();
  }
  // Limb j of x[0 .. words), 64-bit words least significant first, in
  // this number's words; zero above.
  static W limb_of(const uint64_t *x, int words, int j) {
    if constexpr (kBits == 64) {
      return j < words ? x[j] : 0;
    } else {
      return j < 2 * words ? W(x[j / 2] >> (32 * (j & 1))) : 0;
    }
  }
  // x[0 .. words) * 2^s (s >= 0) or floor(x / 2^-s) (s < 0); the caller
  // keeps the result below 2^(w * Words).
  void set_words_shifted(const uint64_t *x, int words, int s) {
    const int nl = words * (64 / kBits);
    if (s >= 0) {
      const int w = s / kBits, b = s % kBits;
      for (int i = 0; i < w; ++i) d[i] = 0;
      W below = 0;  // the bits the limb under j moves up
      for (int j = 0; j < nl; ++j) {
        const W limb = limb_of(x, words, j);
        d[w + j] = W(limb << b) | below;
        below = b != 0 ? W(limb >> (kBits - b)) : W{0};
      }
      d[w + nl] = below;
      n = w + nl + 1;
    } else {
      const int w = -s / kBits, b = -s % kBits;
      n = nl > w ? nl - w : 0;
      for (int j = 0; j < n; ++j) {
        const W above = limb_of(x, words, j + w + 1);
        d[j] = W(limb_of(x, words, j + w) >> b) |
               (b != 0 ? W(above << (kBits - b)) : W{0});
      }
    }
    trim();
  }
  // x[0 .. words) mod 2^s, s >= 0.
  void set_words_low(const uint64_t *x, int words, int s) {
    const int nl = words * (64 / kBits);
    const int w = s / kBits, b = s % kBits;
    n = w < nl ? w + 1 : nl;
    for (int j = 0; j < n; ++j) {
      const W limb = limb_of(x, words, j);
      d[j] = j < w ? limb : W(limb & ((W{1} << b) - 1));
    }
    trim();
  }
  void trim() {
    while (n > 0 && d[n - 1] == 0) --n;
  }
  void mul_small(W f) {
    W carry = 0;
    for (int i = 0; i < n; ++i) d[i] = L::mul_add(d[i], f, carry, &carry);
    if (carry != 0) d[n++] = carry;
  }
  // *this *= f^4 in one pass: four carry chains run side by side, which
  // overlaps their multiply latencies and reads the words once.
  void mul_small_pow4(W f) {
    W c0 = 0, c1 = 0, c2 = 0, c3 = 0;
    const auto step = [&](W x) {
      x = L::mul_add(x, f, c0, &c0);
      x = L::mul_add(x, f, c1, &c1);
      x = L::mul_add(x, f, c2, &c2);
      return L::mul_add(x, f, c3, &c3);
    };
    for (int i = 0; i < n; ++i) d[i] = step(d[i]);
    // Each stage adds less than a word: four zero words flush the carries.
    for (int i = 0; i < kFusedStages; ++i) d[n + i] = step(0);
    n += kFusedStages;
    trim();
  }
  static W small_pow5(int e) {  // e < L::kPow5MaxExp
    W r = 1;
    while (e-- > 0) r *= 5;
    return r;
  }
  // Word j of the table's entry 5^(2^i), of nw words (32-bit limbs read
  // in pairs for 64-bit words; the top word may be half of one).
  static W table_word(const uint32_t *limbs, int nlimbs, int j) {
    if constexpr (kBits == 32) {
      (void)nlimbs;
      return limbs[j];
    } else {
      const W lo = limbs[2 * j];
      return 2 * j + 1 < nlimbs ? lo | W{limbs[2 * j + 1]} << 32 : lo;
    }
  }
  // *this *= 5^(2^i) from the exact table (pow5_table.h), in place: the
  // words of *this from the top down, each one replaced by its product with
  // the entry added from its own position up.  The words above it hold the
  // sum so far, those below are still to come.  The caller keeps the
  // product within the array.
  void mul_pow5_entry(int i) {
    const uint32_t *const limbs = kPow5TableLimbs + kPow5TableOffset[i];
    const int nlimbs = kPow5TableOffset[i + 1] - kPow5TableOffset[i];
    const int nb = (nlimbs * 32 + kBits - 1) / kBits;
    const int na = n;
    for (int j = na; j < na + nb; ++j) d[j] = 0;
    for (int a = na - 1; a >= 0; --a) {
      const W x = d[a];
      d[a] = 0;
      W carry = 0;
      // x * b + d + carry <= (2^w - 1)^2 + 2 (2^w - 1) < 2^2w.
      for (int j = 0; j < nb; ++j) {
        const typename L::DW t = L::mul(x, table_word(limbs, nlimbs, j)) +
                                 d[a + j] + carry;
        d[a + j] = W(t);
        carry = W(t >> kBits);
      }
      for (int j = a + nb; carry != 0; ++j) {  // below the product's top
        d[j] = W(d[j] + carry);
        carry = W(d[j] < carry);
      }
    }
    n = na + nb;
    trim();
  }
  // Above this exponent the largest table entry below it does most of the
  // scaling: a full product with the entry costs fewer word products than
  // the steps by 5^13 or 5^27 it replaces.
  static constexpr int kPow5TableMinExp = 512;
  // The scaling asks for 5^z with z <= kMaxDecimalScale.
  static_assert(kPow5TableMaxExp >= kMaxDecimalScale, "the table covers every z");
  void mul_pow5(int e) {
    // (A format whose scaling stays below it, binary64's, takes steps only.)
    if (kMaxDecimalScale >= kPow5TableMinExp && e >= kPow5TableMinExp) {
      // 2^i <= e < 2^(i + 1), within the table as e <= kMaxDecimalScale.
      const int i = bit_length32(uint32_t(e)) - 1;
      if (i >= kPow5TableCount) __builtin_unreachable();
      mul_pow5_steps(e - (1 << i));
      mul_pow5_entry(i);
      return;
    }
    mul_pow5_steps(e);
  }
  void mul_pow5_steps(int e) {
    constexpr int kFusedExp = kFusedStages * L::kPow5MaxExp;
    for (; e >= kFusedExp; e -= kFusedExp) mul_small_pow4(L::kPow5Max);
    for (; e >= L::kPow5MaxExp; e -= L::kPow5MaxExp) mul_small(L::kPow5Max);
    if (e > 0) mul_small(small_pow5(e));
  }
  // floor(*this / 2^s) modulo 2^w.
  W shr_word(int s) const {
    const int w = s / kBits, b = s % kBits;
    const W l0 = w < n ? d[w] : 0;
    if (b == 0) return l0;
    const W l1 = w + 1 < n ? d[w + 1] : 0;
    return (l0 >> b) | (l1 << (kBits - b));
  }
  // Divides in place by 10^D and returns the remainder.
  W div_chunk_base() {
    W r = 0;
    for (int i = n - 1; i >= 0; --i) d[i] = L::div_chunk(r, d[i], &r);
    trim();
    return r;
  }
  // Divides in place by 10^(4D) as four chained divisions by 10^D in one
  // pass (their dependency chains overlap); stores the four remainders,
  // least significant first. Above the top they are zero chunks.
  void div_chunk_base4(W *rem) {
    W r0 = 0, r1 = 0, r2 = 0, r3 = 0;
    for (int i = n - 1; i >= 0; --i) {
      W q = L::div_chunk(r0, d[i], &r0);
      q = L::div_chunk(r1, q, &r1);
      q = L::div_chunk(r2, q, &r2);
      d[i] = L::div_chunk(r3, q, &r3);
    }
    rem[0] = r0;
    rem[1] = r1;
    rem[2] = r2;
    rem[3] = r3;
    trim();
  }
};

}  // namespace qefgcvt_detail

#endif
