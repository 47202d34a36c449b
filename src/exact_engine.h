// The exact engine's arithmetic, over either word size: the same algorithm
// on 32-bit limbs (chunks of nine digits, the only choice on i386) or on
// 64-bit words with 128-bit products (chunks of nineteen digits, x86_64),
// which takes about four times fewer word operations for the same number.
// Both produce the exact digits, so the result never depends on which one
// ran; decimal_digits.cpp picks the ABI's, and a test runs both.
#ifndef QEFGCVT_SRC_EXACT_ENGINE_H
#define QEFGCVT_SRC_EXACT_ENGINE_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "bignum.h"
#include "decimal_digits.h"
#include "ldbl_bits.h"
#include "pow5_table.h"
#include "rounding_mode.h"

namespace qefgcvt_detail {

// 32-bit limbs, chunks of nine digits (10^9 is the largest power of ten
// below 2^32).
struct Limb32 {
  using W = uint32_t;
  using DW = uint64_t;
  static constexpr int kBits = 32;
  static constexpr int kChunkDigits = qefgcvt_detail::kChunkDigits;  // 9
  static constexpr W kChunkBase = qefgcvt_detail::kChunkBase;
  static constexpr W kPow5Chunk = qefgcvt_detail::kPow5Chunk;  // 5^9
  static constexpr int kPow5MaxExp = qefgcvt_detail::kPow5MaxExp;  // 13
  static constexpr W kPow5Max = qefgcvt_detail::kPow5Max;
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
  // 5^27 is the largest power of five below 2^64.
  static constexpr int kPow5MaxExp = 27;
  static constexpr W kPow5Max = pow_u64(5, kPow5MaxExp);
  static_assert(kPow5Max > UINT64_MAX / 5, "5^27 is the largest in a word");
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

// Number of significant digits of 0 < x < 10^D, without a loop over the
// digits (nineteen steps would cost more than the conversion of a short
// integer): with 2^(b-1) <= x < 2^b, t = floor(b log10 2) (1233 / 2^12
// gives it exactly for b <= 64) and 10^(t-1) <= x < 10^(t+1), so the
// length is t or t + 1.  A test checks every power of ten and its
// neighbours.
template <class L>
int chunk_length_of(typename L::W x) {
  const int b = L::kBits == 64 ? bit_length64(x) : bit_length32(uint32_t(x));
  const int t = (b * 1233) >> 12;
  static_assert(L::kChunkDigits < 20, "10^D within kPow10U64");
  return t + int(x >= typename L::W(kPow10U64[t]));
}

// Integer digits of the largest finite value (< 2^16384):
// floor(16384 * log10 2) + 1 = 4933.
inline constexpr int kMaxIntDigits =
    int((int64_t{kMaxIntBits} * kLog10Of2Q32) >> 32) + 1;
static_assert(kMaxIntDigits == 4933, "derivation");

// Bit sizes the engine meets, from the format:
// - integer side: the largest finite value is below 2^(kLdblMaxE2 + 64) =
//   2^16384 (kMaxIntBits);
// - fraction side: a numerator below 2^k, k <= -kLdblMinE2 = 16445 (the
//   smallest subnormal is 2^-16445), grows by the factor of one fused digit
//   step, 5^(4D) < 2^(4 * bits(5^D)) (84 bits of limbs, 180 of words).
//   Skipping leading zeros multiplies by powers of five but only up to a
//   value still below 2^k, so it needs no more.
// 517 limbs of 32 bits, 260 words of 64.
template <class L>
inline constexpr int kFractionGrowthBits =
    kFusedStages * (64 - __builtin_clzll(L::kPow5Chunk));
template <class L>
inline constexpr int kWordsFor =
    ((kMaxIntBits > -kLdblMinE2 + kFractionGrowthBits<L>
          ? kMaxIntBits
          : -kLdblMinE2 + kFractionGrowthBits<L>) +
     L::kBits - 1) /
    L::kBits;
static_assert(kWordsFor<Limb32> == 517, "517 limbs = 2068 bytes");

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
  // The scaling asks for 5^z with z <= 4951 (the smallest subnormal).
  static_assert(kPow5TableMaxExp >= 4951, "the table covers every z");
  void mul_pow5(int e) {
    if (e >= kPow5TableMinExp) {
      const int i = bit_length32(uint32_t(e)) - 1;  // 2^i <= e < 2^(i + 1)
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

// Arithmetic on numbers written in base 10^D (chunks, least significant
// first), for converting large integers without dividing them: m * 2^e2 is
// built as m * (2^(e2/2))^2 (* 2), the power by repeated squaring.  The
// last squaring, of a number of about half the digits, costs a quarter of
// the word products of a quadratic conversion by division, and each
// product is a multiply-add instead of a reciprocal division.

// out[0 .. 2n) = x[0 .. n)^2, n >= 1; returns the length without a zero
// top chunk.  Column by column: column k sums x_i x_j over i + j = k,
// the products with i < j once, doubled, plus the carry from below, in
// three words: a sum below (n + 1) * 10^2D fits (2n <= 2 * 137 chunks of
// 10^9 or 2 * 66 of 10^19, below 2^(2w + 6)); dividing it by 10^D takes two
// 2-by-1 divisions since its top word is below 10^D.  `out` must not
// overlap x.  With low > 0 only the columns from `low` up are summed, as
// if those below were zero: out[low .. 2n) then holds the columns' sum
// with their own carries, short of x^2 by what the columns below hold,
// under n 10^(D (low + 1)) (each below n (10^D - 1)^2), and out[0 .. low)
// is left as it was.
template <class L>
int square_chunks(const typename L::W *x, int n, typename L::W *out,
                  int low = 0) {
  using W = typename L::W;
  using DW = typename L::DW;
  constexpr int w = L::kBits;
  DW carry = 0;  // < (n + 1) * 10^D, two words
  for (int k = low; k < 2 * n - 1; ++k) {
    const int lo = k < n ? 0 : k - n + 1;
    DW t = 0;  // the sum of x_i x_j, i < j: t2 * 2^2w + t
    W t2 = 0;
    if constexpr (w == 32) {
      // Sixteen products below 10^18 each sum below 2^64: the carry out is
      // taken once a block, which keeps it out of the chain of adds.
      constexpr int kBlock = 16;
      static_assert(kBlock * (uint64_t{L::kChunkBase - 1} *
                              (L::kChunkBase - 1)) <= UINT64_MAX);
      const W *a = x + lo, *b = x + (k - lo);
      for (int pairs = (k - 2 * lo + 1) / 2; pairs > 0; pairs -= kBlock) {
        const W *const end = a + (pairs < kBlock ? pairs : kBlock);
        DW s = 0;
        for (; a != end; ++a, --b) s += L::mul(*a, *b);
        t += s;
        t2 += W(t < s);
      }
    } else {
      for (int i = lo, j = k - lo; i < j; ++i, --j) {
        const DW p = L::mul(x[i], x[j]);
        t += p;
        t2 += W(t < p);
      }
    }
    W a2 = W(t2 << 1) | W(t >> (2 * w - 1));
    DW a = t << 1;
    if ((k & 1) == 0) {
      const DW p = L::mul(x[k / 2], x[k / 2]);
      a += p;
      a2 += W(a < p);
    }
    a += carry;
    a2 += W(a < carry);
    W r;
    const W q1 = L::div_chunk(a2, W(a >> w), &r);
    const W q0 = L::div_chunk(r, W(a), &r);
    out[k] = r;
    carry = (DW{q1} << w) | q0;
  }
  // x^2 < 10^(2nD): what is left is the top chunk.
  out[2 * n - 1] = W(carry);
  return out[2 * n - 1] != 0 ? 2 * n : 2 * n - 1;
}

// x[0 .. n) *= 2 in place; returns the new length (one more at most).
template <class L>
int double_chunks(typename L::W *x, int n) {
  using W = typename L::W;
  W carry = 0;
  for (int i = 0; i < n; ++i) {
    // 2x + carry can pass 2^64 (10^19 > 2^63): compare x with what is
    // left below 10^D instead.
    const W room = W(L::kChunkBase - x[i] - carry);  // >= 0, as x < 10^D
    const bool over = x[i] >= room;
    x[i] = over ? W(x[i] - room) : W(2 * x[i] + carry);
    carry = W(over);
  }
  if (carry != 0) x[n++] = carry;
  return n;
}

// Chunks of 10^D that a 64-bit value needs: 3 of nine digits, 2 of
// nineteen.
template <class L>
inline constexpr int kU64Chunks = L::kChunkDigits >= 20 ? 1
                                  : L::kChunkDigits >= 10 ? 2
                                                          : 3;

// x[0 .. n) *= m in place, n >= 1, x[n - 1] != 0, m != 0; returns the new
// length, and writes no chunk beyond it.  Bottom up, with the chunks of x
// read before they are overwritten kept in a window: output chunk j is
// sum x_(j-t) m_t + carry over the chunks m_t of m, below
// 3 * 10^18 + 3 * 10^9 (nine digits) or 10^38 + 3 * 10^19 (nineteen,
// m_1 <= 1): one double word whose top word is below 10^D, and the carry
// stays below 3 * 10^D.
template <class L>
int mul_chunks_u64(typename L::W *x, int n, uint64_t m) {
  using W = typename L::W;
  using DW = typename L::DW;
  constexpr int kM = kU64Chunks<L>;
  W md[size_t(kM)];
  int km = 0;  // chunks of m, the top one non-zero
  for (int t = 0; t < kM; ++t) {
    md[t] = W(m % L::kChunkBase);
    m /= L::kChunkBase;
    if (md[t] != 0) km = t + 1;
  }
  W window[size_t(kM)] = {};  // window[t] = x[j - t] before it was overwritten
  W carry = 0;
  // x * m >= 10^(D (n - 1)) * 10^(D (km - 1)): chunks up to n + km - 2
  // are within its length, and the carry left is its top chunk (< 10^D,
  // zero when the length is n + km - 1).
  const int last = n + km - 1;
  for (int j = 0; j < last; ++j) {
    for (int t = kM - 1; t > 0; --t) window[t] = window[t - 1];
    window[0] = j < n ? x[j] : 0;
    DW a = carry;
    for (int t = 0; t < kM; ++t) a += L::mul(window[t], md[t]);
    W r;
    carry = L::div_chunk(W(a >> L::kBits), W(a), &r);
    x[j] = r;
  }
  if (carry == 0) return last;
  x[last] = carry;
  return last + 1;
}

// Produces the decimal expansion of m * 2^e2 one chunk of D digits at a
// time, most significant first: the integer part, converted up front by
// repeated division, then the fraction, generated lazily.
template <class L>
class DigitSource {
 public:
  using W = typename L::W;
  static constexpr int D = L::kChunkDigits;
  static constexpr int kBits = L::kBits;
  // ceil(4933 / D) chunks: 549 of nine digits, 260 of nineteen.
  static constexpr int kMaxIntChunks = (kMaxIntDigits + D - 1) / D;
  // Room for the integer chunks and the zero chunks a last fused pass may
  // add above the top.
  static constexpr int kIntsCap = kMaxIntChunks + kFusedStages - 1;

  // Returns the exponent offset: decimal exponent = offset + number of
  // significant digits of the first chunk.
  // `count` digits are wanted: fused fraction steps stop before they would
  // make chunks past those.
  // With width > 0 a large integer may be cut to about `width` chunks
  // (convert_power): then dropped() > 0 and the chunks are a lower bound.
  int32_t init(uint64_t m, int32_t e2, uint64_t count, int width = 0) {
    // The first chunk may hold a single digit, and one more decides the
    // rounding.
    const uint64_t chunks = count / D + 2;
    chunks_left_ = chunks < uint64_t(INT32_MAX) ? int32_t(chunks) : INT32_MAX;
    nint_ = 0;
    next_int_ = -1;
    lowest_nonzero_ = 0;
    k_ = 0;
    has_frac_ = false;
    next_pending_ = kFusedStages;
    pending_nonzero_ = 0;
    dropped_ = 0;
    uncertain_ = 0;
    if (e2 >= kPowerMinE2) {
      convert_power(m, e2, width);
      return first_chunk_offset();
    }
    if (e2 >= 0) {
      num_.set_u64_shl(m, e2);
      convert_integer();
      return first_chunk_offset();
    }
    const int32_t k = -e2;
    const uint64_t ipart = k < 64 ? m >> k : 0;
    if (ipart != 0) {
      num_.set_u64(ipart);
      convert_integer();
      num_.set_u64(m & ((uint64_t{1} << k) - 1));
      k_ = k;
      has_frac_ = true;
      return first_chunk_offset();
    }
    // Below one: scale by 10^z so that the first chunk is significant.
    // With 2^top <= v < 2^(top + 1), v lies in [10^k0, 10^(k0 + 2)),
    // k0 = floor(top * log10 2); z brings it into [0.01, 1) and the first
    // chunk floor(v * 10^(z + D)) into [10^(D - 2), 10^D).
    const int32_t top = bit_length64(m) + e2 - 1;
    const int32_t k0 = floor_log10_pow2(top);
    const int32_t z = -k0 - 2 > 0 ? -k0 - 2 : 0;
    num_.set_u64(m);
    num_.mul_pow5(z);  // m * 5^z / 2^(k - z) = v * 10^z
    k_ = k - z;
    has_frac_ = true;
    return -z - D;
  }

  // Below this binary exponent the integer is converted by division, which
  // costs less on short numbers; above it by squaring (square_chunks), and
  // only then may it be cut.  Measured crossovers: about 2^1300 on 64-bit
  // words, 2^350 on 32-bit limbs.
  static constexpr int32_t kPowerMinE2 = kBits == 64 ? 1280 : 320;

  // Chunks cut off below the integer's (0: it is exact), and the low
  // chunks the cuts' error may reach: m 2^e2 lies in [R, R + 10^(D u))
  // times 10^(D dropped()), R the chunks handed out, u = uncertain().
  int32_t dropped() const { return dropped_; }
  int uncertain() const { return uncertain_; }
  // The integer chunk next() hands out next (-1 past the last).
  int next_int() const { return next_int_; }
  const W *int_chunks() const { return ints(); }

  // Whether any non-zero digit remains.
  bool rest_nonzero() const {
    return next_int_ >= lowest_nonzero_ || next_pending_ < pending_nonzero_ ||
           (has_frac_ && num_.n != 0);
  }

  // The next chunk; only called while rest_nonzero().
  W next() {
    --chunks_left_;
    if (next_int_ >= 0) return ints()[next_int_--];
    if (next_pending_ < kFusedStages) return pending_[next_pending_++];
    // Long fractions take four chunks a pass: the multiply chains overlap.
    if (num_.n >= kFusedMinWords && k_ >= kFusedStages * D &&
        chunks_left_ >= kFusedStages - 1)
      return next_fraction_chunks4();
    return next_fraction_chunk();
  }

 private:
  // 2^h starts from 2^(top bits of h), one chunk: 2^63 < 10^19, 2^15 < 10^9.
  static constexpr int kSeedBits = kBits == 64 ? 6 : 4;
  static_assert(pow_u64(2, (1 << kSeedBits) - 1) < L::kChunkBase, "seed");
  static_assert(kPowerMinE2 >= 2 << kSeedBits, "h has more bits than seed");
  static constexpr int chunks_of_pow2(int32_t e) {
    return (floor_log10_pow2(e) + 1 + D - 1) / D;
  }
  // The largest power squared last is 2^(kLdblMaxE2 / 2), below 10^2457:
  // its square takes 2 * 273 chunks of nine digits or 2 * 130 of nineteen,
  // within ints().
  static constexpr int kMaxHalfChunks = chunks_of_pow2(kLdblMaxE2 / 2);
  static_assert(2 * kMaxHalfChunks <= kIntsCap, "room for the last square");
  // Room below ints() for 2^h and for the square of the power before it,
  // 2 * chunks(2^(h/2)) words: 274 limbs or 130 words.
  static constexpr int kPowerCap =
      kMaxHalfChunks > 2 * chunks_of_pow2(kLdblMaxE2 / 4)
          ? kMaxHalfChunks
          : 2 * chunks_of_pow2(kLdblMaxE2 / 4);
  // The integers converted by division (below 2^kPowerMinE2, or below 2^64
  // with a fraction) and a fraction next to an integer (below 2^64, one
  // step more) stay below ints() too.
  static_assert((kPowerMinE2 + 64) / kBits + 3 <= kPowerCap,
                "short integers stay below ints()");

  // m * 2^e2 with 2^e2 by squaring from the top bits of e2 down (the last
  // square that of 2^floor(e2 / 2)), alternating between num_'s words and
  // ints() so that it ends in ints().
  //
  // With width > 0, each number is cut to its top `width` chunks and each
  // square sums only the columns that reach them, with three below: a
  // lower bound A 10^(D q) = 2^g (1 - d).  With u = 10^(D (1 - width)), a
  // cut loses under a unit of the lowest kept chunk, below u of the value
  // (its top chunk is non-zero); the columns left out of a square of n
  // chunks hold under n 10^(D (low + 1)) (square_chunks), low = 2n -
  // width - 3, below n 10^-D u < 2^-19 u of the square (at least
  // 10^(D (2n - 2)), n < 2^10).  So a square and its cut take d to at most
  // 2d + (1 + 2^-19) u, a doubling's cut adds u: with at most 10 squarings
  // below the seed's four bits (e2 < 2^14), d < (2 + 2^-19) u (2^10 - 1) <
  // 2^11 u, and the multiply by m is exact.  The chunks R, below
  // 10^(D nint_), then fall short of the value by under R d / (1 - d) <
  // 2^12 10^(D (nint_ + 1 - width)) units of their lowest chunk, below
  // 10^(D (nint_ + 2 - width)): the lowest nint_ + 2 - width chunks may be
  // off (uncertain_).
  [[gnu::always_inline]] void convert_power(uint64_t m, int32_t e2,
                                            int width) {
    W *const ints = this->ints();
    W *const buf[2] = {num_.d, ints};
    const int squarings = bit_length32(uint32_t(e2)) - kSeedBits;
    int cur = (squarings & 1) ^ 1;  // after the squarings, in buf[1]
    buf[cur][0] = W{1} << (e2 >> squarings);
    int n = 1;
    int32_t q = 0;  // chunks cut off
    const auto cut = [&](W *x, int len) {
      if (width == 0 || len <= width) return len;
      memmove(x, x + (len - width), sizeof(W) * size_t(width));
      q += len - width;
      return width;
    };
    for (int b = squarings - 1; b >= 0; --b) {
      const int low = width != 0 ? 2 * n - width - 3 : 0;
      W *const out = buf[cur ^ 1];
      q *= 2;
      n = cut(out, square_chunks<L>(buf[cur], n, out, low > 0 ? low : 0));
      cur ^= 1;
      if (((e2 >> b) & 1) != 0) n = cut(out, double_chunks<L>(out, n));
    }
    nint_ = mul_chunks_u64<L>(ints, n, m);
    dropped_ = q;
    if (q != 0) uncertain_ = nint_ + 2 - width;
    num_.n = 0;
    next_int_ = nint_ - 1;
    while (ints[lowest_nonzero_] == 0) ++lowest_nonzero_;
  }

  void convert_integer() {
    W *const ints = this->ints();
    // Fused passes pay off on long numbers; short ones (the usual case)
    // take single divisions. Fused passes may leave zero chunks on top.
    while (num_.n >= kFusedStages) {
      num_.div_chunk_base4(ints + nint_);
      nint_ += kFusedStages;
    }
    while (num_.n != 0) ints[nint_++] = num_.div_chunk_base();
    while (ints[nint_ - 1] == 0) --nint_;  // the value is non-zero
    next_int_ = nint_ - 1;
    while (ints[lowest_nonzero_] == 0) ++lowest_nonzero_;
  }
  int32_t first_chunk_offset() const { return (nint_ - 1 + dropped_) * D; }

  // Below this many words a fraction takes single steps, which cost less
  // than splitting four chunks (measured crossovers: about 100 limbs on
  // i386, where four chains run short of registers, and a few words on
  // x86_64).
  static constexpr int kFusedMinWords = kBits == 64 ? 16 : 128;

  // next_fraction_chunk four times in one pass, for k_ >= 4D: the next 4D
  // digits are floor(num_ * 5^(4D) / 2^(k_ - 4D)) < 10^(4D) < 2^(4w), four
  // words, split into chunks by dividing them by 10^D three times.  Returns
  // the first, keeps the others in pending_.
  W next_fraction_chunks4() {
    num_.mul_small_pow4(L::kPow5Chunk);
    k_ -= kFusedStages * D;
    const int w = k_ / kBits, b = k_ % kBits;
    W t[size_t(kFusedStages)];
    for (int i = 0; i < kFusedStages; ++i) {
      const int j = w + i;
      const W lo = j < num_.n ? num_.d[j] : 0;
      const W hi = b != 0 && j + 1 < num_.n ? num_.d[j + 1] : 0;
      t[i] = b != 0 ? (lo >> b) | (hi << (kBits - b)) : lo;
    }
    if (w < num_.n) {
      num_.d[w] &= (W{1} << b) - 1;
      num_.n = w + 1;
      num_.trim();
    }
    for (int c = kFusedStages - 1; c > 0; --c) {
      W r = 0;
      for (int i = kFusedStages - 1; i >= 0; --i)
        t[i] = L::div_chunk(r, t[i], &r);
      pending_[c] = r;
    }
    // What is left is below 10^D: the first chunk.
    pending_nonzero_ = 0;
    for (int c = kFusedStages - 1; c > 0; --c)
      if (pending_[c] != 0) {
        pending_nonzero_ = c + 1;
        break;
      }
    next_pending_ = 1;
    return t[0];
  }

  // fraction = num_ / 2^k_ < 1; the next D digits are the integer part
  // of fraction * 10^D = num_ * 5^D / 2^(k_ - D).
  W next_fraction_chunk() {
    num_.mul_small(L::kPow5Chunk);
    k_ -= D;
    if (k_ < 0) {
      // Only when the last bits were within D of the point: then the
      // numerator is below 2^D * 5^D = 10^D and the chunk is all that is
      // left.
      const W c = num_.d[0] << -k_;
      num_.n = 0;
      k_ = 0;
      return c;
    }
    const W c = num_.shr_word(k_);  // < 10^D: no higher bits
    const int w = k_ / kBits, b = k_ % kBits;
    if (w < num_.n) {
      num_.d[w] &= (W{1} << b) - 1;
      num_.n = w + 1;
      num_.trim();
    }
    return c;
  }

  // One array for the big integer and the integer chunks: the integer
  // chunks (ints(), least significant first) sit above kPowerCap words,
  // which hold the short integers being divided, the powers of two being
  // squared, or a fraction next to an integer part; a fraction alone (the
  // value below one) has no integer chunks and takes the whole array.
  static constexpr int kStorage =
      kWordsFor<L> + kFusedStages > kPowerCap + kIntsCap
          ? kWordsFor<L> + kFusedStages
          : kPowerCap + kIntsCap;
  W *ints() { return num_.d + kPowerCap; }
  const W *ints() const { return num_.d + kPowerCap; }

  WordBignum<L, kStorage> num_;  // the integer part, then the fraction
  int nint_;
  int next_int_;        // next integer chunk to hand out, or -1
  int lowest_nonzero_;  // lowest non-zero integer chunk
  int32_t dropped_;     // chunks cut off below the integer's
  int uncertain_;       // its low chunks the cuts' error may reach
  int32_t k_;
  bool has_frac_;
  // Chunks of a fused fraction step still to hand out: pending_[i] for
  // next_pending_ <= i < kFusedStages, the last non-zero one below
  // pending_nonzero_.
  W pending_[size_t(kFusedStages)];
  int32_t chunks_left_;  // chunks still wanted, after the one being made
  int next_pending_;
  int pending_nonzero_;
};

inline bool rounds_up(MagRound dir, unsigned round_digit, bool sticky,
                      bool last_odd) {
  switch (dir) {
    case MagRound::nearest_even:
      return round_digit > 5 || (round_digit == 5 && (sticky || last_odd));
    case MagRound::away:
      return round_digit != 0 || sticky;
    case MagRound::toward_zero:
      break;
  }
  return false;
}

// The exact engine behind round_digits, on words L.  With width > 0 a large
// integer is cut to about `width` chunks (DigitSource::convert_power), and
// the digits are those of the lower bound R: false when the value, within
// [R, R + 10^s) in units of R's lowest chunk (s = D uncertain()), may
// round otherwise, which only the full engine (width 0) settles.  With T_hi
// the tail digits of R from the rounding digit d down to those units and
// `rest` those after d, the value's tail lies in [T_hi, T_hi + 2) units of
// 10^s (T_lo + 10^s < 2 10^s): it rounds as R's unless T_hi is all nines
// (the kept digits may carry), or, to nearest, d = 5 with rest zero (maybe
// a tie) or d = 4 with rest all nines (maybe a half), or, away from zero,
// T_hi is zero (maybe exact).  Otherwise the tail is above a half when d >=
// 5 and below one else, never zero: rounds_up() with a sticky bit.
// Without kMayCut (x86_64's engine) the cut's code is left out.
template <class L, bool kMayCut = true>
bool exact_round_digits_cut(uint64_t m, int32_t e2, uint64_t count,
                            MagRound dir, char *out, int width,
                            RoundedDigits *result) {
  constexpr int D = L::kChunkDigits;
  DigitSource<L> src;
  const int32_t offset = src.init(m, e2, count, width);
  const bool cut = kMayCut && src.dropped() != 0;
  typename L::W c = src.next();
  const int lead = chunk_length_of<L>(c);
  RoundedDigits res{offset + lead, false};

  char chunk[size_t(D)];  // one chunk being split at the cut
  L::put_chunk(chunk, c);
  int used = D - lead;  // leading zeros count as used
  uint64_t pos = 0;
  for (;;) {
    const uint64_t need = count - pos;
    const int left = D - used;
    if (need < uint64_t(left)) {
      memcpy(out + pos, chunk + used, size_t(need));
      used += int(need);
      break;
    }
    memcpy(out + pos, chunk + used, size_t(left));
    pos += uint64_t(left);
    for (;;) {  // whole chunks go straight to the output
      if (!src.rest_nonzero()) {  // exact: the tail is zeros, no rounding
        if (cut) [[unlikely]]
          return false;  // (R's is, the value's may not be)
        memset(out + pos, '0', size_t(count - pos));
        *result = res;
        return true;
      }
      c = src.next();
      if (count - pos < uint64_t(D)) break;
      L::put_chunk(out + pos, c);
      pos += D;
    }
    L::put_chunk(chunk, c);
    used = 0;
  }

  const unsigned round_digit = unsigned(chunk[used] - '0');
  bool sticky = false;
  if (cut) [[unlikely]] {
    // The chunks of R below the one split, down to the uncertain ones.
    const int low = src.uncertain(), top = src.next_int();
    if (top + 1 < low) return false;  // the split chunk itself may be off
    bool nines = true, zeros = true;
    for (int i = used + 1; i < D; ++i) {
      nines = nines && chunk[i] == '9';
      zeros = zeros && chunk[i] == '0';
    }
    for (int j = top; j >= low && (nines || zeros); --j) {
      nines = nines && src.int_chunks()[j] == L::kChunkBase - 1;
      zeros = zeros && src.int_chunks()[j] == 0;
    }
    if ((round_digit == 9 && nines) ||
        (dir == MagRound::nearest_even &&
         ((round_digit == 5 && zeros) || (round_digit == 4 && nines))) ||
        (dir == MagRound::away && round_digit == 0 && zeros))
      return false;
    sticky = true;
  } else {
    for (int i = used + 1; i < D && !sticky; ++i) sticky = chunk[i] != '0';
    if (!sticky) sticky = src.rest_nonzero();
  }
  const bool last_odd = count != 0 && ((out[count - 1] - '0') & 1) != 0;
  if (rounds_up(dir, round_digit, sticky, last_odd))
    // The kept digits are all real (no zero tail), so this walks only over
    // a run of nines the value actually has.
    res.carry = increment_digits(out, count);
  *result = res;
  return true;
}

// The whole engine: every value decided.
template <class L>
RoundedDigits exact_round_digits_on(uint64_t m, int32_t e2, uint64_t count,
                                    MagRound dir, char *out) {
  RoundedDigits res;
  exact_round_digits_cut<L, false>(m, e2, count, dir, out, 0, &res);
  return res;
}

}  // namespace qefgcvt_detail

#endif
