// Truncated powers of five for the wide path: 5^k for k up to
// kMaxDecimalScale, rounded toward zero to any width, with a proven bound
// on the relative error: by truncated squaring from 5^(top bits of k), or
// (on 64-bit words, where that is cheaper for the k at hand) as a product
// of the exact table entries 5^(2^i).
#include "pow5_builder.h"

#include <stdint.h>
#include <string.h>

#include "pow5_table.h"
#include "word_arith.h"

namespace qefgcvt_detail {

namespace {

// Limbs computed below those a truncated product keeps: with three, the
// carries lost from the rest are far below the truncation's own error.
constexpr int kShortProductGuard = 3;
// pow5_truncated starts from 5^e exactly, e the top three bits of the
// exponent (5^7 < 2^32, one limb), and takes the other bits one at a time.
constexpr int kPow5SeedBits = 3;
constexpr int kPow5Steps = kPow5ExpBits - kPow5SeedBits;

#if QEFGCVT_WIDE_MULTIPLY
inline uint64_t load_word(const uint32_t *x) {
  uint64_t w;
  memcpy(&w, x, sizeof w);
  return w;
}
inline void store_word(uint32_t *x, uint64_t w) { memcpy(x, &w, sizeof w); }
// 64-bit word i of x shifted up by `pad` (0 or 1) zero limbs.
inline uint64_t word_at(const uint32_t *x, int pad, int i) {
  return i == 0 && pad != 0 ? uint64_t{x[0]} << 32
                            : load_word(x + 2 * i - pad);
}

// The columns from limb `low` up of a * b, without the carries from the
// columns below, on 64-bit words, a and b each shifted up by a zero limb
// when of odd length; returns where limb t of a * b lies, out[shift + t],
// for t >= low: the words start one below `low` (word lw), so only those
// from there up need room, na + nb + 2 - 2 lw limbs.  The columns left out
// hold less than min(na, nb) 2^(32 (low + 1)) 2^32 / (2^32 - 1) in all,
// which the caller bounds.
int multiply_top_words(const uint32_t *a, int na, const uint32_t *b, int nb,
                       int low, uint32_t *out) {
  const int pa = na & 1, pb = nb & 1;
  const int wa = (na + pa) / 2, wb = (nb + pb) / 2;
  int lw = (low + pa + pb) / 2 - 1;
  if (lw < 0) lw = 0;
  const auto word = [out, lw](int t) { return out + 2 * (t - lw); };
  for (int t = lw; t < wa + wb; ++t) store_word(word(t), 0);
  for (int i = 0; i < wa; ++i) {
    const uint64_t ai = word_at(a, pa, i);
    const int j0 = lw > i ? lw - i : 0;
    uint64_t carry = 0;
    for (int j = j0; j < wb; ++j) {
      const U128 t = mul_64x64(ai, word_at(b, pb, j));
      const uint64_t o = load_word(word(i + j));
      uint64_t lo = t.lo + o;
      uint64_t hi = t.hi + (lo < o ? 1 : 0);
      lo += carry;
      hi += lo < carry ? 1 : 0;
      store_word(word(i + j), lo);
      carry = hi;
    }
    if (i + wb >= lw) store_word(word(i + wb), carry);
  }
  return pa + pb - 2 * lw;
}
#endif

// The power is built on the widest words the ABI multiplies: 64 bits on
// x86_64, 32 on i386.
#if QEFGCVT_WIDE_MULTIPLY
using PowerWord = uint64_t;
inline void mul_words(uint64_t a, uint64_t b, uint64_t *lo, uint64_t *hi) {
  const U128 t = mul_64x64(a, b);
  *lo = t.lo;
  *hi = t.hi;
}
#else
using PowerWord = uint32_t;
inline void mul_words(uint32_t a, uint32_t b, uint32_t *lo, uint32_t *hi) {
  const uint64_t t = uint64_t{a} * b;
  *lo = uint32_t(t);
  *hi = uint32_t(t >> 32);
}
#endif
constexpr int kPowerWordBits = 8 * int(sizeof(PowerWord));
// The power's words may be read as little-endian 32-bit limbs.
using PowerWords [[gnu::may_alias]] = PowerWord;

// The columns from `low` up of a^2 (low >= 0), without the carries from
// the columns below, column c at out[c - low]: only the columns kept need
// room.  Each cross product a_i a_j, i < j, is formed once and the sum
// doubled, then the squares a_i^2 added: half the products of a general
// multiply.  The terms left out, those of columns below `low`, hold less
// than n * 2^(B (low + 1)) * 2^B / (2^B - 1) in all (B bits a word: at most
// n terms below 2^2B each per column), which the caller bounds.
void square_top(const PowerWord *a, int n, int low, PowerWord *out) {
#if !QEFGCVT_WIDE_MULTIPLY
  // On 32-bit limbs column by column, each column's products summed in
  // registers (a row at a time would load and store a column for each):
  // the cross sum of column c is below n/2 2^64, doubled with the square
  // and the carry in below (n + 2) 2^64 < 2^96.
  uint64_t acc = 0;  // the column and the carry in, and `top` above them
  uint32_t top = 0;
  for (int c = low; c < 2 * n; ++c) {
    // a_i a_j for i < j, i + j = c: by pointers, which leaves the three
    // words of the sum and the product in registers.
    const PowerWord *x = a + (c < n ? 0 : c - n + 1), *y = a + (c - (x - a));
    uint32_t c0 = 0, c1 = 0, cross_top = 0;
#if defined(__i386__) && !defined(__clang__)
    // The loop in assembly: compiled, it keeps the pointers or the sum's
    // top word in memory, and takes about 12 instructions a product
    // where this takes 9.  (clang, which builds only the fuzzers on i386,
    // finds no registers for it beside the sanitizers' reserved ones and
    // compiles the loop below.)
    if (x < y) {
      uint32_t lo, hi;
      __asm__(
          "1:\n\t"
          "movl (%[x]), %%eax\n\t"
          "mull (%[y])\n\t"
          "addl %%eax, %[c0]\n\t"
          "adcl %%edx, %[c1]\n\t"
          "adcl $0, %[c2]\n\t"
          "addl $4, %[x]\n\t"
          "subl $4, %[y]\n\t"
          "cmpl %[y], %[x]\n\t"
          "jb 1b"
          : [x] "+r"(x), [y] "+r"(y), [c0] "+rm"(c0), [c1] "+rm"(c1),
            [c2] "+rm"(cross_top), "=a"(lo), "=d"(hi)
          :
          : "cc", "memory");
    }
#else
    for (; x < y; ++x, --y) {
      uint64_t sum = uint64_t{c1} << 32 | c0;
      cross_top += __builtin_add_overflow(sum, uint64_t{*x} * *y, &sum);
      c0 = uint32_t(sum);
      c1 = uint32_t(sum >> 32);
    }
#endif
    const uint64_t cross = uint64_t{c1} << 32 | c0;
    top += cross_top << 1 | uint32_t(cross >> 63);
    top += __builtin_add_overflow(acc, cross << 1, &acc);
    if (x == y) top += __builtin_add_overflow(acc, uint64_t{*x} * *x, &acc);
    out[c - low] = uint32_t(acc);
    acc = uint64_t{top} << 32 | acc >> 32;
    top = 0;
  }
#else
  const auto col = [out, low](int c) -> PowerWord & { return out[c - low]; };
  for (int c = low; c < 2 * n; ++c) col(c) = 0;
  for (int i = 0; i + 1 < n; ++i) {
    int j = low - i > i + 1 ? low - i : i + 1;
    if (j >= n) continue;
    const PowerWord ai = a[i];
    PowerWord carry = 0;
    for (; j < n; ++j) {
      PowerWord lo, hi;
      mul_words(ai, a[j], &lo, &hi);
      lo += carry;
      hi += lo < carry ? 1 : 0;
      const PowerWord o = col(i + j);
      lo += o;
      hi += lo < o ? 1 : 0;
      col(i + j) = lo;
      carry = hi;
    }
    col(i + n) = carry;  // no earlier row reaches column i + n (> low)
  }
  // 2 (cross sum) + squares; the bit from column low - 1 is left out.
  PowerWord prev = 0, carry = 0;
  const auto add = [&](int c, PowerWord square_part) {
    const PowerWord x = col(c);
    PowerWord t = PowerWord(x << 1) | (prev >> (kPowerWordBits - 1));
    prev = x;
    t += carry;
    carry = t < carry ? 1 : 0;
    t += square_part;
    carry += t < square_part ? 1 : 0;
    col(c) = t;
  };
  for (int i = low / 2; i < n; ++i) {
    PowerWord lo, hi;
    mul_words(a[i], a[i], &lo, &hi);
    if (2 * i >= low) add(2 * i, lo);
    add(2 * i + 1, hi);
  }
#endif
}

// p[0 .. n) * 2^q as `limbs` limbs with the top bit set: the top ones, cut
// if there are more, zeros below if fewer; returns the new exponent.  The
// cut loses under 2^(1 - 32 limbs) of the value.  In place: upward when
// moving down, downward when moving up.
int32_t normalise_power(uint32_t *p, int n, int limbs, int32_t q) {
  int n32 = n;
  if (p[n32 - 1] == 0) --n32;
  const int shift = __builtin_clz(p[n32 - 1]);
  const int off = n32 - limbs;
  const auto limb = [&](int i) {
    const int src = i + off;
    const uint64_t hi = src >= 0 ? p[src] : 0;
    const uint64_t lo = src >= 1 ? p[src - 1] : 0;
    return uint32_t((((hi << 32) | lo) << shift) >> 32);
  };
  if (off > 0) {
    for (int i = 0; i < limbs; ++i) p[i] = limb(i);
  } else {
    for (int i = limbs - 1; i >= 0; --i) p[i] = limb(i);
  }
  return q + 32 * off - shift;
}

#if QEFGCVT_WIDE_MULTIPLY
// 5^k as the product of the table's 5^(2^i) for the set bits of k, right
// to left: cheaper than squaring when k has few set bits.  Each of the at
// most 13 products is cut to its top limbs and computed only near them,
// its factor read truncated too: t <= 26 cuts in all, each a relative loss
// under u = 2^(32 - 32 limbs) (the carries lost add under 2^-22 u), so
// 5^k < p 2^q (1 + 2t (1 + 2^-22) u), within kPow5ErrorFactor u.
int32_t pow5_by_products(int32_t k, int limbs, uint32_t *p, uint32_t *scratch) {
  // acc * 2^q, acc in p[0 .. n); each step multiplies by 5^(2^i), both the
  // factor and the product cut to their top `limbs` limbs (a relative loss
  // below 2^(32 - 32 limbs) each, as their top limb is non-zero).
  p[0] = 1;
  int n = 1;
  int32_t q = 0;
  for (int i = 0; i < kPow5TableCount; ++i) {
    if ((k >> i & 1) == 0) continue;
    const uint32_t *f = kPow5TableLimbs + kPow5TableOffset[i];
    int nf = kPow5TableOffset[i + 1] - kPow5TableOffset[i];
    if (nf > limbs) {
      f += nf - limbs;
      q += 32 * (nf - limbs);
      nf = limbs;
    }
    // Only the columns that reach the kept limbs, and kShortProductGuard
    // below them: the carries lost from lower ones weigh under 2 min(n, nf)
    // 2^(32 (3 - limbs - guard)) of the product, below 2^-22 u.
    const int low = n + nf - limbs - kShortProductGuard;
    // Limb t of the product at scratch[at + t], for t from low up (drop >=
    // low + 2 when low > 0: only held limbs are read).
    const int at =
        multiply_top_words(p, n, f, nf, low > 0 ? low : 0, scratch);
    int np = n + nf;
    if (scratch[at + np - 1] == 0) --np;
    const int drop = np > limbs ? np - limbs : 0;
    n = np - drop;
    q += 32 * drop;
    memcpy(p, scratch + (at + drop), sizeof(uint32_t) * size_t(n));
  }
  return normalise_power(p, n, limbs, q);
}

#endif

int32_t pow5_by_squares(int32_t k, int limbs, uint32_t *p, uint32_t *scratch) {
  // Left to right: 5^e exactly for e the top three bits of k, then each
  // lower bit takes e to 2e + bit, a truncated square and, for a set bit, a
  // multiply by 5.  The numbers are exact and short until they outgrow the
  // width: only the last squarings are full, each needing the top half of
  // the columns.
  //
  // acc * 2^q = 5^e (1 - eps), acc in x[0 .. n) of B-bit words, n <= w,
  // top word non-zero, w = floor(limbs / 2) + 1 words of 64 bits or limbs
  // words of 32: B (w - 1) >= 32 (limbs - 1) either way.  A cut to the top
  // w words loses under a unit of the lowest kept word, below
  // u = 2^(32 - 32 limbs) of the value; a short square also loses the terms
  // of the columns it leaves out, under 2^-21 u (below).  So a square takes
  // eps to at most 2 eps + (1 + 2^-21) u ((1 - eps)^2 (1 - d) >= 1 - 2 eps
  // - d) and a multiply by 5 adds u: with at most kPow5Steps = 10 bits below
  // the top three (k < 2^13), eps < 2 (1 + 2^-21) u (2^10 - 1) < 2^11 u.
  // The last cut, to `limbs` limbs with the top bit set, loses under
  // 2^-31 u: 5^k < p 2^q / (1 - 2047 u) < p 2^q (1 + 2^11 u), u <= 2^-32;
  // kPow5ErrorFactor leaves a factor of two.
  static_assert(kPow5ExpBits - kPow5SeedBits <= kPow5Steps &&
                    (uint64_t{1} << (kPow5Steps + 2)) <= kPow5ErrorFactor,
                "the bound above");
  PowerWords *x = reinterpret_cast<PowerWords *>(p);
  PowerWords *sq = reinterpret_cast<PowerWords *>(scratch);
  const int w = kWideMultiply ? limbs / 2 + 1 : limbs;
  int s = k > 0 ? bit_length32(uint32_t(k)) - kPow5SeedBits : 0;
  if (s < 0) s = 0;
  uint32_t seed = 1;
  for (int32_t e = k >> s; e > 0; --e) seed *= 5;  // 5^7 < 2^32
  x[0] = seed;
  int n = 1;
  int32_t q = 0;
  for (int i = s - 1; i >= 0; --i) {
    // Only the columns that reach the kept words, and kShortProductGuard
    // below them: the terms left out weigh under n 2^(B (low + 1)) (1 +
    // 2^-31), the kept square at least 2^(B (low + w + 1)), so under
    // n 2^-Bw (1 + 2^-31) < 2^-22 u of it (n <= 258 < 2^9, Bw >= 32 limbs).
    const int low = 2 * n - w - kShortProductGuard;
    const int kept = low > 0 ? low : 0;  // the square's lowest column held
    square_top(x, n, kept, sq);
    int np = 2 * n;
    if (sq[np - 1 - kept] == 0) --np;
    // drop >= low + 2 when low > 0 (np >= 2n - 1 = low + w + 2): only held
    // columns are kept.
    const int drop = np > w ? np - w : 0;
    n = np - drop;
    q = 2 * q + kPowerWordBits * drop;
    memcpy(x, sq + (drop - kept), sizeof(PowerWord) * size_t(n));
    if ((k >> i & 1) == 0) continue;
    PowerWord carry = 0;
    for (int j = 0; j < n; ++j) {
      PowerWord lo, hi;
      mul_words(x[j], 5, &lo, &hi);
      lo += carry;
      hi += lo < carry ? 1 : 0;
      x[j] = lo;
      carry = hi;
    }
    if (carry == 0) continue;
    if (n == w) {  // cut the lowest word
      memmove(x, x + 1, sizeof(PowerWord) * size_t(n - 1));
      q += kPowerWordBits;
      --n;
    }
    x[n++] = carry;
  }
  return normalise_power(p, n * (kPowerWordBits / 32), limbs, q);
}

#if QEFGCVT_WIDE_MULTIPLY
// Estimated cost of the two ways at w words, in word products plus
// kPowerStepCost for each step's passes and calls: the cheaper one runs.
// Either is within the bound; only the speed depends on the choice.  The
// step cost is fitted to instruction counts over every exponent at 110
// limbs (the width of 1000 digits).
constexpr int kPowerStepCost = 8;
// Words of 5^e at most w, from e log2 5 < e * 9511 / 2^12 (5^4096 has 9511
// bits).
int pow5_words(int32_t e, int w) {
  const int n = ((e * 9511) >> 12) / kPowerWordBits + 1;  // e < 2^13
  return n < w ? n : w;
}
int products_cost(int32_t k, int w) {
  int n = 1, cost = 0;
  for (int i = 0; i < kPow5TableCount; ++i) {
    if ((k >> i & 1) == 0) continue;
    const int nf = pow5_words(int32_t{1} << i, w);
    const int low = n + nf - w - kShortProductGuard;
    cost += n * nf - (low > 0 ? low * (low + 1) / 2 : 0) + kPowerStepCost;
    n = n + nf < w ? n + nf : w;
  }
  return cost;
}
int squares_cost(int32_t k, int w, int s) {
  int n = 1, cost = 0;
  for (int i = s - 1; i >= 0; --i) {
    const int low = 2 * n - w - kShortProductGuard;
    cost += (n * (n + 1) - (low > 0 ? low * (low + 1) / 2 : 0)) / 2 +
            kPowerStepCost;
    n = pow5_words(k >> i, w);
  }
  return cost;
}

#endif

}  // namespace

int32_t pow5_truncated(int32_t k, int limbs, uint32_t *p, uint32_t *scratch) {
#if QEFGCVT_WIDE_MULTIPLY
  const int w = limbs / 2 + 1;  // as pow5_by_squares
  int s = k > 0 ? bit_length32(uint32_t(k)) - kPow5SeedBits : 0;
  if (s < 0) s = 0;
  if (products_cost(k, w) <= squares_cost(k, w, s))
    return pow5_by_products(k, limbs, p, scratch);
#endif
  return pow5_by_squares(k, limbs, p, scratch);
}


}  // namespace qefgcvt_detail
