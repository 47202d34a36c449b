// The wide digit path.
//
// With d the decimal exponent of v = m * 2^e2, the fraction F = v * 10^-d
// lies in [0.1, 1).  We compute F_lo, F as an L-limb binary fraction short
// by less than 2 units of 2^-32L (bounds below), then read its digits by
// multiplying it by powers of ten, n chunks of nine in all.  Those
// multiplications are exact on F_lo, so at the end we hold the exact digits
// and tail of F_lo * 10^9n, while F * 10^9n exceeds it by less than
// 2 * 10^9n * 2^-32L.
// L is chosen so that this is below 2^-G, G guard bits (64 at first): then
// the digits are those of v unless the tail lies that close to a boundary
// (the next digit, a half in nearest mode, zero in a directed mode), and
// only then do we give up.
//
// The power: 5^|d| truncated to Lw = L + 2 limbs (pow5_truncated: a short
// table up to 16 limbs, else table products or truncated squaring), with
// relative error below c * 2^(32 - 32 Lw), c = kPow5ErrorFactor = 2^12.
// - d <= 0: F * 2^32L = m * 5^-d * 2^(e2 - d + 32L) >= m * P * 2^s with P
//   the truncated power; F_lo = floor(m * P * 2^s).  Short by less than
//   1 (floor) + F * 2^32L * c * 2^(32 - 32 Lw) < 1 + c * 2^-32 < 2 units.
//   The same for d > 0 when the short table of 5^-(128a) has the width
//   (up to about 110 digits): P then bounds 5^-d from below.
// - d > 0, wider: the path declines.  There the exact engine's cut
//   integers are the cheaper on both ABIs (doc/routing.md).
// The digit loop drops the fraction's low limbs as it goes (finish_digits):
// each digit still to come multiplies the error by 10, so the bits below
// the error of the last chunk's tail are not needed.
#include "wide_digits.h"

#include <string.h>

#include "decimal_division.h"
#include "digit_writers.h"
#include "pow5_builder.h"
#include "pow5_table.h"
#include "ldbl_format.h"
#include "small_powers.h"
#include "word_arith.h"

namespace qefgcvt_detail {

namespace {

// The power is computed two limbs wider than the fraction, which makes its
// error (2t * 2^-32 of a unit, see above) negligible.
constexpr int kPowerExtraLimbs = 2;
constexpr int kMaxPowerLimbs = kWideMaxLimbs + kPowerExtraLimbs;
// The path's two arrays (wide_round_digits()), in limbs: the power and
// what its builder and the digit loop keep above it, and the builder's
// scratch.
constexpr int kPowerArrayLimbs = kMaxPowerLimbs + 2;
// The digit loop's words (finish_digits()) in `power`, two above them.
static_assert(kPowerArrayLimbs >= 2 * ((kWideMaxLimbs + 1) / 2 + 2));
constexpr int kWorkArrayLimbs = kMaxPowerLimbs + kPow5ScratchExtra;

#if !QEFGCVT_WIDE_MULTIPLY
// out[0 .. na + nb) = a * b.
void multiply(const uint32_t *a, int na, const uint32_t *b, int nb,
              uint32_t *out) {
  for (int i = 0; i < na + nb; ++i) out[i] = 0;
  for (int i = 0; i < na; ++i) {
    uint32_t carry = 0;
    const uint64_t ai = a[i];
    for (int j = 0; j < nb; ++j) {
      const uint64_t t = ai * b[j] + out[i + j] + carry;
      out[i + j] = uint32_t(t);
      carry = uint32_t(t >> 32);
    }
    out[i + nb] = carry;
  }
}

// Bits [pos, pos + 32) of x[0 .. n), zeros outside.
uint32_t bits32(const uint32_t *x, int n, int32_t pos) {
  const int32_t w = pos >= 0 ? pos / 32 : (pos - 31) / 32;
  const int b = int(pos - 32 * w);
  const uint64_t lo = w >= 0 && w < n ? x[w] : 0;
  const uint64_t hi = w + 1 >= 0 && w + 1 < n ? x[w + 1] : 0;
  return uint32_t(((hi << 32) | lo) >> b);
}
#endif

// The digit loop.  The fraction is X / 2^P, X an array of words (32-bit
// limbs on i386, 64-bit words on x86_64) and the point P moving down: a
// pass of s digits multiplies X by 5^s and lowers P by s, which multiplies
// the fraction by 10^s exactly; the bits of X from P up are the pass's s
// digits, and are taken off.  With the largest power of five a word
// multiplies, 5^13 < 2^32 or 5^27 < 2^64, a pass reads 13 or 27 digits
// for about 43 or 90 bits of the fraction, where one by 10^9 or 10^18 read
// 9 or 18 for 30 or 60: a third fewer word products in all.
//
// The error.  F_lo falls short of F by under 2^(1 - 32 L) at first; the
// loop reads D = 9 n digits (n = wide_chunks(count), the last nine the
// chunk whose tail rounds), which multiply that by 10^D < 2^(30 n) (10^9 <
// 2^30): under 2^-g0 units of the last chunk, g0 = 32 L - 1 - 30 n >= G.
// Cutting the words below bit c of X before a pass with `left` digits
// still to read loses under 2^(c - P) of the fraction, which those digits
// grow to under 2^(c - P + ceil(10 left / 3)) units of the last chunk
// (10^3 < 2^10).  A cut is made only when that is at most
// 2^-(g0 + kCutMarginBits); with fewer than 2^(kCutMarginBits - 1) cuts
// (one per word at most) they add under 2^-(g0 + 1) in all, so the digits
// are short by under 2^(1 - g0) units: one guard bit less.
constexpr int kCutMarginBits = 11;
static_assert(kWideMaxLimbs + 2 < 1 << (kCutMarginBits - 1), "cut count");
// Fractions as wide as the short tables serve (about 107 digits) read
// their digits at a fixed point (finish_digits()), measured the cheaper
// there.
constexpr int kFixedPointMaxLimbs = kShortPow5Limbs;

#if QEFGCVT_WIDE_MULTIPLY
using DigitWord [[gnu::may_alias]] = uint64_t;
using DigitPair = WideWord;
constexpr int kPassDigits = kWordPow5MaxExp;
#else
using DigitWord = uint32_t;
using DigitPair = uint64_t;
constexpr int kPassDigits = kLimbPow5MaxExp;
#endif
constexpr int kDigitWordBits = 8 * int(sizeof(DigitWord));
static_assert(kChunkDigits < kPassDigits && kPassDigits < kDigitWordBits &&
              kPow5[kPassDigits] <= DigitWord(~DigitWord{0}));

// The lowest word the cuts keep before a pass with `left` digits still to
// read, the point at `point`: the largest c = W lo with point - c >= g0 +
// kCutMarginBits + ceil(10 left / 3).  Plain ints: the point is below
// 32 * 524 and left at most 9 * 552.
constexpr int lowest_kept_word(int point, int left, int g0) {
  const int need = g0 + kCutMarginBits + (10 * left + 2) / 3;
  return point > need ? (point - need) / kDigitWordBits : 0;
}

#if QEFGCVT_WIDE_MULTIPLY
// Writes the `chunks` (1 to 3) chunks of x < 10^(9 chunks): a pass's
// digits on 64-bit words, where every pass reads whole chunks (the loop's
// 9 (n - 1) digits before the last chunk in passes of 27, the first one
// the rest).  The chunks by one loop: a pass costs far more.
inline void put_pass_digits(char *out, DigitPair x, int chunks) {
  constexpr int kLow = 2 * kChunkDigits;
  static_assert(kPassDigits == kLow + kChunkDigits);
  uint64_t low;  // x >> 64 < 10^27 / 2^64 < 10^18, as the division needs
  const uint64_t high =
      div_128_64(uint64_t(x >> 64), uint64_t(x), kPow10U64[kLow], &low);
  uint32_t chunk[3];
  chunk[0] = uint32_t(high);
  chunk[1] = uint32_t(low / kChunkBase);
  chunk[2] = uint32_t(low % kChunkBase);
  out -= kChunkDigits * (3 - chunks);
#pragma GCC unroll 1
  for (int i = 3 - chunks; i < 3; ++i)
    put_chunk(out + kChunkDigits * i, chunk[i]);
}
#endif

// Digits of the fraction frac[0 .. L) (short of F by less than 2^-G of a
// unit of the last chunk, once all chunks are read) and the rounding.
// The low words the error has overtaken are cut as the digits are read,
// and the digits read leave at the top, so the passes shrink: on average
// they cost half of L limbs each.  On i386 the loop works in frac, which
// holds L + 2 limbs; on x86_64 in `scratch`, 8-byte aligned, which holds
// (L + 1) / 2 + 2 words: the fraction is read into it as words (an odd L
// gets a zero limb under it, which leaves the fraction as it is), or with
// `in_words` it holds them already.
bool finish_digits(uint32_t *frac, int L, int32_t dexp, uint64_t count,
                   MagRound dir, char *out, RoundedDigits *result,
                   uint32_t *scratch, bool in_words = false) {
  // The count fits the widest fraction (wide_fraction_limbs()): 32 bits.
  const uint32_t count32 = uint32_t(count);
  const int n = int(wide_chunks(count32));  // at most 552
  const int g0 = 32 * L - kInitialErrorBits - kChunkErrorBits * n;
  const int keep = int(count32 % kChunkDigits);  // digits of the last chunk
  DigitWord *x;
  int top;  // X in x[lo .. top)
  if constexpr (kWideMultiply) {
    const int pad = L & 1;
    top = (L + pad) / 2;
    x = reinterpret_cast<DigitWord *>(scratch);
    for (int i = 0; i < top && !in_words; ++i) {
      const int low = 2 * i - pad;
      x[i] = uint64_t{frac[low + 1]} << 32 | (low >= 0 ? frac[low] : 0u);
    }
  } else {
    x = reinterpret_cast<DigitWord *>(frac);
    top = L;
  }
  int point = kDigitWordBits * top, lo = 0;
  int left = kChunkDigits * n;  // digits still to read
  // Full passes but the first, then the last chunk.
  int s = (left - kChunkDigits) % kPassDigits;
  if (s == 0) s = kPassDigits;
  // 5^s, carried from pass to pass: read anew each pass, it would be
  // multiplied as a double word on i386.
  DigitWord factor = DigitWord(kPow5[s]);
  uint32_t chunk;
  // A short fraction keeps its point: each pass multiplies by 10^9 (or by
  // 10^18 on 64-bit words, two chunks) and its carry word is the digits.
  // Fewer digits a product, but none of the moving point's bookkeeping,
  // which costs more than it saves over this few words.
  const bool fixed_point = L <= kFixedPointMaxLimbs;
  for (;; s = kPassDigits, factor = DigitWord(kPow5[kPassDigits])) {
    if (fixed_point) {
      s = kWideMultiply && left > kChunkDigits ? 2 * kChunkDigits
                                               : kChunkDigits;
      factor = DigitWord(kPow10U64[s]);
    } else if (left == kChunkDigits) {
      s = kChunkDigits;
      factor = kPow5Chunk;
    }
    const int kept = lowest_kept_word(point, left, g0);
    lo = kept > lo ? kept : lo;
    DigitWord carry = 0;
#if defined(__i386__)
    // Two limbs a turn in assembly, six instructions each: compiled, each
    // takes a seventh to clear a register for the carry's add.
    DigitWord *p = x + lo;
    const DigitWord *const end = x + top;
    if ((top - lo) % 2 != 0) {  // one limb first: the rest pair up
      const uint64_t t = uint64_t{*p} * factor;
      *p++ = uint32_t(t);
      carry = uint32_t(t >> 32);
    }
    if (p < end) {
      uint32_t low, high;
      __asm__(
          "1:\n\t"
          "movl (%[p]), %%eax\n\t"
          "mull %[f]\n\t"
          "addl %[c], %%eax\n\t"
          "adcl $0, %%edx\n\t"
          "movl %%eax, (%[p])\n\t"
          "movl %%edx, %[c]\n\t"
          "movl 4(%[p]), %%eax\n\t"
          "mull %[f]\n\t"
          "addl %[c], %%eax\n\t"
          "adcl $0, %%edx\n\t"
          "movl %%eax, 4(%[p])\n\t"
          "movl %%edx, %[c]\n\t"
          "addl $8, %[p]\n\t"
          "cmpl %[end], %[p]\n\t"
          "jb 1b"
          : [p] "+r"(p), [c] "+r"(carry), "=&a"(low), "=&d"(high)
          : [f] "rm"(factor), [end] "rm"(end)
          : "cc", "memory");
    }
#else
#pragma GCC unroll 2
    for (int i = lo; i < top; ++i) {
      const DigitPair t = DigitPair{x[i]} * factor + carry;
      x[i] = DigitWord(t);
      carry = DigitWord(t >> kDigitWordBits);
    }
#endif
    if (fixed_point) {
      left -= s;
      char *const to = out + (kChunkDigits * n - left);
      uint32_t low = uint32_t(carry);  // below 10^9 for one chunk
      if constexpr (kWideMultiply) {
        if (s != kChunkDigits)
          put_chunk(to - s, div_chunk64(uint64_t(carry), &low));
      }
      if (left == 0) {
        chunk = low;
        break;
      }
      put_chunk(to - kChunkDigits, low);
      continue;
    }
    // X < 2^(point + s) 5^s, its carry word at x[top]: the digits, X's
    // bits from the new point up (below 10^s < 2^(2W - 1)), lie in words k
    // to k + 2 <= top + 1, as s < W.
    x[top] = carry;
    x[top + 1] = 0;
    point -= s;
    left -= s;
    const int k = point / kDigitWordBits, r = point % kDigitWordBits;
    // Two words of them; a shift by W is taken in two steps.
    const auto bits_at = [x, r](int i) {
      return DigitWord(x[i] >> r | x[i + 1] << (kDigitWordBits - 1 - r) << 1);
    };
    const DigitPair digits =
        DigitPair{bits_at(k + 1)} << kDigitWordBits | bits_at(k);
    x[k] &= (DigitWord{1} << r) - 1;
    top = k + (r != 0 ? 1 : 0);
    if (left == 0) {
      chunk = uint32_t(digits);
      break;
    }
    char *to = out + (kChunkDigits * n - left - s);
#if QEFGCVT_WIDE_MULTIPLY
    put_pass_digits(to, digits, s / kChunkDigits);
#else
    char buffer[kPassDigits];  // the first pass, shorter, through it
    put_u64_digits(s == kPassDigits ? to : buffer, digits, kPassDigits);
    if (s != kPassDigits) memcpy(to, buffer + (kPassDigits - s), size_t(s));
#endif
  }
  // The last chunk: `keep` digits of it are output, the `tail` ones below
  // them, with the fraction, decide the rounding.
  if (keep != 0) {
    char last[kChunkDigits];
    put_chunk(last, chunk);
    memcpy(out + kChunkDigits * (n - 1), last, size_t(keep));
  }
  // 10^(digits in the tail), at most 10^9.
  const uint32_t unit = uint32_t(kPow10U64[kChunkDigits - keep]);
  const uint32_t tail = chunk % unit;
  const uint32_t half = unit / 2;
  // The true tail lies in [tail + f, tail + f + 2^(e - point)) with f the
  // fraction X / 2^point and e = point - g0 + 1 after cuts (above the cut
  // words: see lowest_kept_word()), so it may reach the next unit when X's
  // bits from e up to the point are all ones.
  const int e = point - g0 + (lo != 0 ? 1 : 0);
  bool near_next = true, nonzero = false;
  for (int i = lo; i < top; ++i) {
    nonzero = nonzero || x[i] != 0;
    const int from = e - kDigitWordBits * i, to = point - kDigitWordBits * i;
    if (to <= 0 || from >= kDigitWordBits) continue;
    DigitWord ones = ~DigitWord{0};
    if (to < kDigitWordBits) ones >>= kDigitWordBits - to;
    if (from > 0) ones &= ~DigitWord{0} << from;
    near_next = near_next && (x[i] & ones) == ones;
  }
  if (tail == unit - 1 && near_next) return false;  // may reach the next digit
  bool round_up = false;
  switch (dir) {
    case MagRound::nearest_even:
      if (tail > half || (tail == half && nonzero)) {
        round_up = true;
      } else if (tail == half) {
        return false;  // a tie or just above one
      } else if (tail == half - 1 && near_next) {
        return false;  // just below a half or at it
      }
      break;
    case MagRound::away:
      if (tail == 0 && !nonzero) return false;  // maybe exact
      round_up = true;
      break;
    case MagRound::toward_zero:
      break;
  }
  result->exponent = dexp;
  result->carry = round_up && increment_digits(out, count);
  return true;
}

}  // namespace

int wide_fraction_limbs(uint64_t count, int guard_bits) {
  // Past this count the chunks alone overflow the widest fraction (32 *
  // kWideMaxLimbs < 2^15 bits), so wide_fraction_bits() is done in an int
  // (the guard bits stay below 2^17 as the tries grow them): a 64-bit
  // division is a library call on i386.
  constexpr int kMaxCount = 32 * kWideMaxLimbs / kChunkErrorBits * kChunkDigits;
  if (count > uint64_t{kMaxCount}) return 0;
  const int bits = kInitialErrorBits +
                   kChunkErrorBits * int(wide_chunks(uint32_t(count))) +
                   guard_bits;
  if (bits > 32 * kWideMaxLimbs) return 0;
  return (bits + 31) / 32;
}

// F_lo where the short tables have the power (the product on 64-bit words,
// or 32-bit limbs on i386, below): the entry
// E = p 2^q (5^(128 a) or 5^-(128 a)) times X = m 5^b, X exact, in one
// product, which leaves out a rounding of the power on its own,
// its normalisation and the second product by m.  Writes words = (L +
// pad) / 2 words, pad = L & 1, of F_lo 2^(32 pad) to f (finish_digits()'s
// packing, the limb below filled from the product rather than with zero),
// false when F >= 1 (dexp one short, as a guess may be).
//
// With u = 2^-32L, F_lo falls short of F by under 2 units: the floor loses
// under 1; E, read to ne words with 64 ne >= 32 (L + kPowerExtraLimbs),
// falls short of the power by under 2^(1 - 64 ne) + 2^-511 of it (its
// top bit is set; the table's own cut), under 2^-62 units of F < 1; and
// the product leaves out the columns below word `low`, at most min(nx, ne)
// <= 6 terms of under 2^128 each a column, under 6 2^(64 low + 64) (1 +
// 2^-63) in all, which 64 low <= r - 80 puts below 2^-13 units (r the
// product's bits below the unit u; none are left out for r < 80).  In the finer unit with pad those are
// 2^32 times as many, still under 2 of u.
bool short_table_fraction(Significand m, int32_t e2, int32_t dexp, int L,
                          AliasedWord *f, AliasedWord *product) {
  const int32_t k = dexp < 0 ? -dexp : dexp;
  const int a = dexp <= 0 ? k / kShortPow5Stride
                          : (k + kShortPow5Stride - 1) / kShortPow5Stride;
  const ShortPow5Entry &entry =
      dexp <= 0 ? kShortPow5Table[a] : kShortPow5ReciprocalTable[a];
  // 5^k = 5^(128 a) 5^b, or 5^-k = 5^-(128 a) 5^b, b < 128.
  int b = dexp <= 0 ? k - kShortPow5Stride * a : kShortPow5Stride * a - k;
  // X below 2^B 5^127 < 2^(B + 296): five words more than m's, by 5^27 a
  // step, or ten limbs by 5^13 (a limb product and its add fit 64 bits,
  // where a word product takes four).
  constexpr int kMaxX = kSigWords + 5;
#if QEFGCVT_WIDE_MULTIPLY
  uint64_t x[kMaxX];
  for (int i = 0; i < kSigWords; ++i) x[i] = sig_word(m, i);
  int nx = kSigWords;
  if constexpr (kSigWords > 1)
    while (x[nx - 1] == 0) --nx;  // a subnormal's high word may be zero
  for (; b > 0; b -= kWordPow5MaxExp) {
    const uint64_t factor = kPow5[b < kWordPow5MaxExp ? b : kWordPow5MaxExp];
    uint64_t carry = 0;
    for (int i = 0; i < nx; ++i) {
      const U128 t = mul_64x64(x[i], factor);
      x[i] = t.lo + carry;
      carry = t.hi + (x[i] < carry ? 1 : 0);
    }
    if (carry != 0) x[nx++] = carry;
  }
#else
  uint32_t x32[2 * kMaxX];
  for (int i = 0; i < kSigWords; ++i) {
    const uint64_t w = sig_word(m, i);
    x32[2 * i] = uint32_t(w);
    x32[2 * i + 1] = uint32_t(w >> 32);
  }
  int nx32 = 2 * kSigWords;
  while (x32[nx32 - 1] == 0) --nx32;  // a subnormal's high limbs may be zero
  for (; b > 0; b -= kLimbPow5MaxExp) {
    const uint32_t factor =
        uint32_t(kPow5[b < kLimbPow5MaxExp ? b : kLimbPow5MaxExp]);
    uint32_t carry = 0;
    for (int i = 0; i < nx32; ++i) {
      const uint64_t t = uint64_t{x32[i]} * factor + carry;
      x32[i] = uint32_t(t);
      carry = uint32_t(t >> 32);
    }
    if (carry != 0) x32[nx32++] = carry;
  }
  const int nx = (nx32 + 1) / 2;  // X's words
#endif
  const int ne = (L + kPowerExtraLimbs + 1) / 2;  // at most 8 words
  const uint32_t *e = entry.p + (kShortPow5Limbs - 2 * ne);
  const int32_t q = entry.q + 32 * (kShortPow5Limbs - 2 * ne);
  // F 2^32L >= X E 2^-r; X E >= 2^(64 ne - 1) (m >= 1, E's top bit set),
  // so F < 1 puts r above 64 ne - 1 - 32 L >= 63.
  const int32_t r = -(e2 - dexp + q + 32 * L);
  const int np = nx + ne;
  // Defensive (r >= 64 above, and F >= 0.1 puts r + 32 L below 64 np +
  // 4): the reads below stay within the product and the two words above.
  if (r < 32 || r + 32 * L >= 64 * (np + 1)) return false;
#if QEFGCVT_WIDE_MULTIPLY
  const int low = r >= 80 ? (r - 80) / 64 : 0;
  for (int t = low; t < np + 2; ++t) product[t] = 0;
  for (int i = 0; i < nx; ++i) {
    const int j0 = low > i ? low - i : 0;
    uint64_t carry = 0;
    for (int j = j0; j < ne; ++j) {
      uint64_t ej;
      memcpy(&ej, e + 2 * j, sizeof ej);
      uint64_t o = product[i + j];
      carry = mul_add_64(x[i], ej, &o, carry);
      product[i + j] = o;
    }
    if (i + ne >= low) product[i + ne] = carry;
  }
#else
  // On 32-bit limbs, the same words in memory (little-endian), column by
  // column: a column's limb products and the carry into it summed in 64
  // bits and a count of their overflows (at most nx32 <= 2 kMaxX <= 14
  // products under 2^64 and a carry under 2^36: the count stays below
  // 16), which writes each limb of the product once rather than once a
  // row.  The columns left out, below limb low32 with 32 low32 <= r - 49,
  // hold at most 14 products under 2^64 each, under 2^(32 low32 + 36) in
  // all: again under 2^-13 units.
  using Limb [[gnu::may_alias]] = uint32_t;
  Limb *p32 = reinterpret_cast<Limb *>(product);
  const int ne32 = 2 * ne, np32 = nx32 + ne32;
  const int low32 = r >= 49 ? (r - 49) / 32 : 0;
  uint64_t sum = 0;
  uint32_t overflows = 0;
  for (int c = low32; c < np32; ++c) {
    const int i0 = c - ne32 + 1 > 0 ? c - ne32 + 1 : 0;
    const int i1 = c < nx32 - 1 ? c : nx32 - 1;
#pragma GCC unroll 2
    for (int i = i0; i <= i1; ++i)
      overflows += __builtin_add_overflow(sum, uint64_t{x32[i]} * e[c - i],
                                          &sum);
    p32[c] = uint32_t(sum);
    sum = sum >> 32 | uint64_t{overflows} << 32;
    overflows = 0;
  }
  // Nothing is carried out of the top column (X E < 2^(32 np32)); zeros up
  // to the reads' end, 2 (np + 2) = np32 + 4 + (nx32 & 1) limbs, as stores
  // rather than a call to memset.
  for (int t = 0; t < 4; ++t) p32[np32 + t] = 0;
  if (nx32 & 1) p32[np32 + 4] = 0;
#endif
  // Bits [s, s + 64) of the product, s < 64 (np + 1).
  const auto bits = [&](int32_t s) {
    const uint64_t lo = product[s / 64], hi = product[s / 64 + 1];
    return lo >> (s % 64) | hi << 1 << (63 - s % 64);
  };
  const int pad = L & 1;
  const int words = (L + pad) / 2;
#if QEFGCVT_WIDE_MULTIPLY
  for (int i = 0; i < words; ++i) f[i] = bits(r - 32 * pad + 64 * i);
#else
  // The same words as limbs, one shift for all: a shift of a double word
  // takes several instructions on 32-bit limbs.
  const Limb *from = p32 + (r - 32 * pad) / 32;
  const int shift = (r - 32 * pad) % 32;
  Limb *to = reinterpret_cast<Limb *>(f);
  for (int i = 0; i < 2 * words; ++i)
    to[i] = from[i] >> shift | from[i + 1] << 1 << (31 - shift);
#endif
  // The product is below 2^(64 np), so with F < 1 its bits from r + 32 L
  // up lie in one read, which must be zero.
  const int32_t top = r + 32 * L;
  return top + 64 >= 64 * np && bits(top) == 0;
}

bool wide_round_digits(Significand m, int32_t e2, int32_t dexp, uint64_t count,
                       MagRound dir, char *out, RoundedDigits *result,
                       int guard_bits, bool dexp_may_be_low) {
  const int L = wide_fraction_limbs(count, guard_bits);
  if (L == 0) return false;
  const int Lw = L + kPowerExtraLimbs;
  // A guess one low only on 32-bit limbs where the short tables have the
  // power, which the product shows (F >= 1) and a second one corrects;
  // otherwise F < 1 always holds.
  if (dexp_may_be_low && Lw > kShortPow5Limbs) return false;
  const int32_t k = dexp < 0 ? -dexp : dexp;
  if (k >= int32_t{1} << kPow5ExpBits) return false;
  // Two arrays, each in turn: the power (Lw + 2 limbs), then the digit
  // loop's scratch; the power's top columns as it is built (Lw +
  // kPow5ScratchExtra limbs), then the product and the fraction read from
  // it in place.
  alignas(uint64_t) uint32_t power[kPowerArrayLimbs];
  alignas(uint64_t) uint32_t work[kWorkArrayLimbs];
  // The short tables' case: the product's words (short_table_fraction())
  // in `work`, for the widest L they serve.
  static_assert(2 * (2 + (kShortPow5Limbs - kPowerExtraLimbs + 3) / 2 + 5 +
                     kSigWords) <=
                kWorkArrayLimbs);
  // Every fraction of up to 16 limbs comes from the short tables, which
  // have every power the path asks for, 5^k and 5^-k: what follows is for
  // wider ones only.
  static_assert(kShortPow5Stride * kShortPow5Count > kMaxDecimalScale &&
                kShortPow5Stride * (kShortPow5ReciprocalCount - 1) >= kMaxDecimalScale);
  if (Lw <= kShortPow5Limbs) {
#if QEFGCVT_WIDE_MULTIPLY
    // The fraction's words in `power`, the product in `work`, then what is
    // left of the fraction in `work`.
    if (dexp_may_be_low ||
        !short_table_fraction(m, e2, dexp, L,
                              reinterpret_cast<AliasedWord *>(power),
                              reinterpret_cast<AliasedWord *>(work)))
      return false;
    return finish_digits(work, L, dexp, count, dir, out, result, power,
                         true);
#else
    // In limbs, with no limb under the fraction: an odd L (at most 13)
    // takes one limb more, still within the tables' 16 with the two extra,
    // which only adds guard bits.
    const int even = L + (L & 1);
    while (!short_table_fraction(m, e2, dexp, even,
                                 reinterpret_cast<AliasedWord *>(power),
                                 reinterpret_cast<AliasedWord *>(work))) {
      if (!dexp_may_be_low) return false;
      dexp_may_be_low = false;
      ++dexp;
    }
    return finish_digits(power, even, dexp, count, dir, out, result, work);
#endif
  }
  // Wider above one, the exact engine's cut integers are the cheaper
  // (round_digits() sends none here).
  if (dexp > 0) return false;
  const int32_t q = pow5_truncated(k, Lw, power, work);
  // Wider below one: P * 2^q <= 5^k, and m * P * 2^s with s = e2 - dexp + q
  // + 32L < 0: shift right.
#if QEFGCVT_WIDE_MULTIPLY
  const int32_t r = -(e2 - dexp + q + 32 * L);
  // On 64-bit words, one product a word of P and of m (an odd Lw reads a
  // zero limb above P), and a zero word on top: limbs [0, Lw + 2S + 2)
  // are read below, S = kSigWords, up to limb r / 32 + L + 1.  m P <
  // 2^(32 Lw + B) and F 2^32L = m P 2^-r >= 2^(32 L - 4) put r below
  // 32 (Lw - L) + B + 4, within the 32 (Lw - L + 1) + B those reads
  // allow (checked, defensively, with r >= 0).
  constexpr int32_t kMaxShift = 32 * (kPowerExtraLimbs + 1) + kSigBits;
  static_assert(32 * kPowerExtraLimbs + kSigBits + 4 <= kMaxShift);
  if (uint32_t(r) >= uint32_t{kMaxShift}) return false;
  using Word [[gnu::may_alias]] = uint64_t;
  power[Lw] = 0;
  const Word *pw = reinterpret_cast<const Word *>(power);
  Word *product = reinterpret_cast<Word *>(work);
  const int pn = (Lw + 1) / 2;
  if constexpr (kSigWords == 1) {
    uint64_t carry = 0;
    for (int i = 0; i < pn; ++i) {
      const U128 t = mul_64x64(pw[i], uint64_t(m));
      product[i] = t.lo + carry;
      carry = t.hi + (product[i] < carry ? 1 : 0);
    }
    product[pn] = carry;
  } else {
    for (int i = 0; i < pn + kSigWords; ++i) product[i] = 0;
    for (int j = 0; j < kSigWords; ++j) {
      const uint64_t mj = sig_word(m, j);
      uint64_t carry = 0;
      for (int i = 0; i < pn; ++i) {
        uint64_t o = product[i + j];
        carry = mul_add_64(pw[i], mj, &o, carry);
        product[i + j] = o;
      }
      product[pn + j] = carry;
    }
  }
  product[pn + kSigWords] = 0;
  // The fraction in place, each limb read from at or above where it goes.
  const uint32_t *x = work + r / 32;
  const int shift = r % 32;
  if ((uint64_t{x[L + 1]} << 32 | x[L]) >> shift != 0) return false;  // F >= 1
  for (int i = 0; i < L; ++i)
    work[i] = uint32_t((uint64_t{x[i + 1]} << 32 | x[i]) >> shift);
#else
  constexpr int kSigLimbs = kSigBits / 32;
  uint32_t mp[kSigLimbs];
  for (int i = 0; i < kSigLimbs; ++i) mp[i] = uint32_t(m >> (32 * i));
  multiply(power, Lw, mp, kSigLimbs, work);
  const int32_t r = -(e2 - dexp + q + 32 * L);
  if (r < 0) return false;  // cannot happen for F < 1; kept defensive
  // The fraction in place, each limb read from at or above where it goes.
  if (bits32(work, Lw + kSigLimbs, r + 32 * L) != 0) return false;  // F >= 1
  for (int i = 0; i < L; ++i)
    work[i] = bits32(work, Lw + kSigLimbs, r + 32 * i);
#endif
  return finish_digits(work, L, dexp, count, dir, out, result, power);
}

}  // namespace qefgcvt_detail
