// Arithmetic on numbers written in base 10^D, D the digits of a word's
// chunk (chunks least significant first): squares, doubled or not, and
// products by the significand, for converting large integers without
// dividing them.
#ifndef QEFGCVT_SRC_CHUNK_ARITH_H
#define QEFGCVT_SRC_CHUNK_ARITH_H

#include <stdint.h>

#include "digits.h"
#include "small_powers.h"
#include "word_arith.h"
#include "word_bignum.h"

namespace qefgcvt_detail {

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

// (hi * 2^w + lo) / 10^D with the remainder in *rem, for hi < 10^D: on
// 32-bit limbs on x86 by divl, as fast as the reciprocal where a chain of
// columns waits on each quotient, in fewer instructions and less code;
// otherwise by the reciprocal.
template <class L>
typename L::W div_chunk_in_column(typename L::W hi, typename L::W lo,
                                  typename L::W *rem) {
#if defined(__i386__) || defined(__x86_64__)
  if constexpr (L::kBits == 32) return div_chunk_divl(hi, lo, rem);
#endif
  return L::div_chunk(hi, lo, rem);
}

// m * 2^e2 is
// built as m * (2^(e2/2))^2 (* 2), the power by repeated squaring.  The
// last squaring, of a number of about half the digits, costs a quarter of
// the word products of a quadratic conversion by division, and each
// product is a multiply-add instead of a reciprocal division.

// out[0 .. 2n) = x[0 .. n)^2, or out[0 .. 2n + 1) = 2 x^2 with `twice`,
// n >= 1; returns the length without a zero top chunk (the doubling that
// takes 2^h to 2^(2h + 1) folded into the square's columns, where a pass
// of its own would read and write every chunk again).  Column by column:
// column k sums x_i x_j over i + j = k, the products with i < j once,
// doubled (and with `twice` the column doubled again), plus the carry from
// below, in three words: a sum below 2 (n + 1) * 10^2D fits (below
// 2^(2w + 7) for n below 1180 chunks of 10^9 or 217 of 10^19; the squares
// take at most 273 or 130); dividing it by 10^D takes two 2-by-1
// divisions, the first of a top word below 2^7 (off x86, on 32-bit limbs,
// one short one).  `out` must not overlap x.  With low > 0 only the
// columns from `low` up are summed, as if those below were zero: out[low
// ..) then holds the columns' sum with their own carries, short of x^2 (2
// x^2) by what the columns below hold, under n 10^(D (low + 1)) (2 n 10^(D
// (low + 1)); each column below n (10^D - 1)^2), and out[0 .. low) is left
// as it was.
template <class L>
int square_chunks(const typename L::W *x, int n, typename L::W *out,
                  int low = 0, bool twice = false) {
  using W = typename L::W;
  using DW = typename L::DW;
  constexpr int w = L::kBits;
  DW carry = 0;  // < 2 (n + 1) * 10^D, two words
  for (int k = low; k < 2 * n - 1; ++k) {
    const int lo = k < n ? 0 : k - n + 1;
    DW t = 0;  // the sum of x_i x_j, i < j: t2 * 2^2w + t
    W t2 = 0;
    DW square = 0;  // x_(k/2)^2 for even k
    if constexpr (w == 32) {
      // x_i x_j from both ends, which meet at the square term; the carry
      // out of every product, as on words: a block of products summed
      // first cost more in its setup than it saved on columns of about
      // ten products, the cut squares' usual length.
      const W *pi = x + lo, *pj = x + (k - lo);
      for (; pi < pj; ++pi, --pj) {
        const DW p = L::mul(*pi, *pj);
        t += p;
        t2 += W(t < p);
      }
      if (pi == pj) square = L::mul(*pi, *pi);
    } else {
      for (int i = lo, j = k - lo; i < j; ++i, --j) {
        const DW p = L::mul(x[i], x[j]);
        t += p;
        t2 += W(t < p);
      }
      if ((k & 1) == 0) square = L::mul(x[k >> 1], x[k >> 1]);
    }
    W a2 = W(t2 << 1) | W(t >> (2 * w - 1));
    DW a = t << 1;
    a += square;
    a2 += W(a < square);
    if (twice) {
      a2 = W(a2 << 1) | W(a >> (2 * w - 1));
      a <<= 1;
    }
    a += carry;
    a2 += W(a < carry);
    if constexpr (w == 32) {
#if defined(__i386__) || defined(__x86_64__)
      // a / 10^9 in limbs a2 a1 a0, a < 2^71 (so a2 < 2^7): two divl,
      // the first with a short quotient; on i386 13 % faster over values
      // above 1e1000 than the reciprocal below.
      const uint32_t a1 = uint32_t(a >> 32), a0 = uint32_t(a);
      uint32_t r;
      const uint32_t q1 = div_chunk_divl(a2, a1, &r);
      const uint32_t q0 = div_chunk_divl(r, a0, &r);
      out[k] = r;
      carry = (uint64_t{q1} << 32) | q0;
#else
      // a / 10^9 in limbs a2 a1 a0, a < 2^71 (so a2 < 2^7): with 2^32 =
      // 4 10^9 + c and 2^64 = q64 10^9 + c64, a is (4 a1 + q64 a2) 10^9 +
      // (c a1 + c64 a2 + a0), the last below 2^61 (c < 2^28.2, c64 <
      // 2^29.4): one short division, whose multiplies do not wait for one
      // another, where the long ones chain two.
      constexpr uint32_t c = uint32_t((uint64_t{1} << 32) - 4 * kChunkBase);
      constexpr uint64_t q64 = UINT64_MAX / kChunkBase;  // 10^9 divides no 2^k
      constexpr uint32_t c64 = uint32_t(0 - q64 * kChunkBase);
      static_assert(c < (1u << 29) && c64 < (1u << 30));
      const uint32_t a1 = uint32_t(a >> 32), a0 = uint32_t(a);
      uint32_t r;
      const uint32_t q = div_chunk_below_2_61(
          uint64_t{a1} * c + uint64_t{a2} * c64 + a0, &r);
      out[k] = r;
      carry = (uint64_t{a1} << 2) + uint64_t{a2} * q64 + q;
#endif
    } else {
      W r;
      // a2 < 2^7: the first quotient is short.
      const W q1 = div_pow10_word_short(a2, W(a >> w), &r);
      const W q0 = L::div_chunk(r, W(a), &r);
      out[k] = r;
      carry = (DW{q1} << w) | q0;
    }
  }
  // x^2 < 10^(2nD): what is left is the top chunk, with `twice` below
  // 2 10^D, so maybe a 1 above it.
  if (twice && carry >= L::kChunkBase) {
    out[2 * n - 1] = W(carry - L::kChunkBase);
    out[2 * n] = 1;
    return 2 * n + 1;
  }
  out[2 * n - 1] = W(carry);
  return out[2 * n - 1] != 0 ? 2 * n : 2 * n - 1;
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
    carry = div_chunk_in_column<L>(W(a >> L::kBits), W(a), &r);
    x[j] = r;
  }
  if (carry == 0) return last;
  x[last] = carry;
  return last + 1;
}

// x[0 .. n) *= m in place, n >= 1, x[n - 1] != 0, for m the `words`
// 64-bit words at m (at most two, the top one non-zero): by
// mul_chunks_u64() for one word, else through m's kM chunks with each
// column summed in three words, as square_chunks() does: kM products
// below 10^2D and a carry below (kM + 1) 10^D put the sum's top word at
// zero, and the carry out, floor(sum / 10^D), in two.  Returns the new
// length.
template <class L>
int mul_chunks_by_words(typename L::W *x, int n, const uint64_t *m,
                        int words) {
  using W = typename L::W;
  using DW = typename L::DW;
  if (words == 1) return mul_chunks_u64<L>(x, n, m[0]);
  // m's chunks, by dividing its words by 10^D from the top.
  constexpr int kMaxWords = 2;  // the engine's significand at most
  constexpr int kM =
      (floor_log10_pow2(64 * kMaxWords) + 1 + L::kChunkDigits - 1) /
      L::kChunkDigits;  // 5 of nine digits, 3 of nineteen
  W rest[2 * kMaxWords];
  const int nw = words * (64 / L::kBits);
  for (int i = 0; i < nw; ++i)
    rest[i] = L::kBits == 64 ? W(m[i]) : W(m[i / 2] >> (32 * (i & 1)));
  W md[size_t(kM)];
  int km = 0;
  for (int t = 0; t < kM; ++t) {
    W r = 0;
    for (int i = nw - 1; i >= 0; --i) rest[i] = L::div_chunk(r, rest[i], &r);
    md[t] = r;
    if (r != 0) km = t + 1;
  }
  W window[size_t(kM)] = {};
  DW carry = 0;
  const int last = n + km - 1;
  for (int j = 0; j < last; ++j) {
    for (int t = kM - 1; t > 0; --t) window[t] = window[t - 1];
    window[0] = j < n ? x[j] : 0;
    DW a = carry;
    W a2 = 0;
    for (int t = 0; t < km; ++t) {
      const DW p = L::mul(window[t], md[t]);
      a += p;
      a2 += W(a < p);
    }
    W r;
    const W q1 = L::div_chunk(a2, W(a >> L::kBits), &r);
    const W q0 = L::div_chunk(r, W(a), &r);
    x[j] = r;
    carry = (DW{q1} << L::kBits) | q0;
  }
  // x * m < 10^(D (n + km)): what is left is its top chunk, below 10^D.
  int len = last;
  if (carry != 0) x[len++] = W(carry);
  return len;
}

}  // namespace qefgcvt_detail

#endif
