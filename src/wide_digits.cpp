// The wide digit path.
//
// With d the decimal exponent of v = m * 2^e2, the fraction F = v * 10^-d
// lies in [0.1, 1).  We compute F_lo, F as an L-limb binary fraction short
// by less than 2 units of 2^-32L (bounds below), then read digits nine at a
// time by multiplying the fraction by 10^9.  Those multiplications are exact
// on F_lo, so after n chunks we hold the exact digits and tail of
// F_lo * 10^9n, while F * 10^9n exceeds it by less than 2 * 10^9n * 2^-32L.
// L is chosen so that this is below 2^-G, G guard bits (64 at first): then
// the digits are those of v unless the tail lies that close to a boundary
// (the next digit, a half in nearest mode, zero in a directed mode), and
// only then do we give up.
//
// The power: 5^|d| truncated to Lw = L + 2 limbs from the exact table of
// 5^(2^i), with relative error below 2t * 2^(32 - 32 Lw), t <= 26
// truncations (pow5_truncated).
// - d <= 0: F * 2^32L = m * 5^-d * 2^(e2 - d + 32L) >= m * P * 2^s with P
//   the truncated power; F_lo = floor(m * P * 2^s).  Short by less than
//   1 (floor) + F * 2^32L * 2t * 2^(32 - 32 Lw) < 1 + 2t * 2^-32 < 2 units.
// - d > 0: F * 2^32L = X / 5^d with X = m * 2^(e2 - d + 32L - q); dividing
//   by the upper bound D = P + 2t * 2^32 >= 5^d * 2^-q gives a quotient short
//   by less than 1 + F * 2^32L * (D - 5^d 2^-q) / D < 1 + 4t * 2^-32 < 2.
#include "wide_digits.h"

#include <string.h>

#include "bignum.h"
#include "pow5_table.h"

namespace qefgcvt_detail {

namespace {

// Error of F_lo before digit generation: below 2 = 2^1 units.
constexpr int kInitialErrorBits = 1;
// Each chunk multiplies the error by 10^9 < 2^30 (29.9 bits).
constexpr int kChunkErrorBits = 30;
// The power is computed two limbs wider than the fraction, which makes its
// error (2t * 2^-32 of a unit, see above) negligible.
constexpr int kPowerExtraLimbs = 2;
constexpr int kMaxPowerLimbs = kWideMaxLimbs + kPowerExtraLimbs;
// Limbs computed below those a truncated product keeps: with three, the
// carries lost from the rest are far below the truncation's own error.
constexpr int kShortProductGuard = 3;

uint64_t chunks_for(uint64_t count) { return count / kChunkDigits + 1; }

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

// multiply_top() on 64-bit words, a and b each shifted up by a zero limb
// when of odd length; returns that shift in limbs: out[shift + t] is limb t
// of a * b for t >= low.  The words start one below `low`, so the columns
// left out weigh no more than multiply_top's.  out holds na + nb + 2 limbs.
int multiply_top_words(const uint32_t *a, int na, const uint32_t *b, int nb,
                       int low, uint32_t *out) {
  const int pa = na & 1, pb = nb & 1;
  const int wa = (na + pa) / 2, wb = (nb + pb) / 2;
  int lw = (low + pa + pb) / 2 - 1;
  if (lw < 0) lw = 0;
  for (int t = lw; t < wa + wb; ++t) store_word(out + 2 * t, 0);
  for (int i = 0; i < wa; ++i) {
    const uint64_t ai = word_at(a, pa, i);
    const int j0 = lw > i ? lw - i : 0;
    uint64_t carry = 0;
    for (int j = j0; j < wb; ++j) {
      const U128 t = mul_64x64(ai, word_at(b, pb, j));
      const uint64_t o = load_word(out + 2 * (i + j));
      uint64_t lo = t.lo + o;
      uint64_t hi = t.hi + (lo < o ? 1 : 0);
      lo += carry;
      hi += lo < carry ? 1 : 0;
      store_word(out + 2 * (i + j), lo);
      carry = hi;
    }
    if (i + wb >= lw) store_word(out + 2 * (i + wb), carry);
  }
  return pa + pb;
}
#else
// out[low .. na + nb) = the columns from `low` up of a * b, without the
// carries from the columns below (low >= 0); the limbs below `low` are
// left as they were.  Those columns hold less than min(na, nb) * 2^(32
// (low + 1)) * 2^32 / (2^32 - 1) in all, which the caller bounds.
void multiply_top(const uint32_t *a, int na, const uint32_t *b, int nb,
                  int low, uint32_t *out) {
  for (int i = low; i < na + nb; ++i) out[i] = 0;
  for (int i = 0; i < na; ++i) {
    const int j0 = low > i ? low - i : 0;
    uint32_t carry = 0;
    const uint64_t ai = a[i];
    for (int j = j0; j < nb; ++j) {
      const uint64_t t = ai * b[j] + out[i + j] + carry;
      out[i + j] = uint32_t(t);
      carry = uint32_t(t >> 32);
    }
    if (i + nb >= low) out[i + nb] = carry;
  }
}
#endif

// Bits [pos, pos + 32) of x[0 .. n), zeros outside.
uint32_t bits32(const uint32_t *x, int n, int32_t pos) {
  const int32_t w = pos >= 0 ? pos / 32 : (pos - 31) / 32;
  const int b = int(pos - 32 * w);
  const uint64_t lo = w >= 0 && w < n ? x[w] : 0;
  const uint64_t hi = w + 1 >= 0 && w + 1 < n ? x[w + 1] : 0;
  return uint32_t(((hi << 32) | lo) >> b);
}

#if !QEFGCVT_WIDE_MULTIPLY
// Knuth's algorithm D (TAOCP 4.3.1): q[0 .. nu - nv) = floor(u / v),
// u overwritten by the remainder; v has its top bit set, u's top limb is
// below v's, nv >= 2.
void divide(uint32_t *u, int nu, const uint32_t *v, int nv, uint32_t *q) {
  const uint64_t vtop = v[nv - 1], vnext = v[nv - 2];
  constexpr uint64_t kBase = uint64_t{1} << 32;
  // The 2-by-1 reciprocal of vtop (Moller & Granlund, as div_chunk):
  // floor((2^64 - 1) / vtop) - 2^32, one 64-bit division (a library call
  // on i386) for the whole division instead of one per quotient limb.
  const uint32_t reciprocal = uint32_t(UINT64_MAX / vtop - kBase);
  for (int j = nu - nv - 1; j >= 0; --j) {
    const uint32_t u1 = u[j + nv], u0 = u[j + nv - 1];
    uint64_t qhat, rhat;
    if (u1 < vtop) {
      const uint64_t e = uint64_t{reciprocal} * u1 + (uint64_t{u1} << 32 | u0);
      uint32_t q1 = uint32_t(e >> 32) + 1;
      uint32_t r = u0 - q1 * uint32_t(vtop);
      if (r > uint32_t(e)) {
        --q1;
        r += uint32_t(vtop);
      }
      if (r >= vtop) {  // rare
        ++q1;
        r -= uint32_t(vtop);
      }
      qhat = q1;
      rhat = r;
    } else {
      // u1 == vtop (the running remainder stays below v): the estimate
      // would reach 2^32; start from 2^32 - 1.
      qhat = kBase - 1;
      rhat = uint64_t{u0} + vtop;
    }
    while (rhat < kBase && qhat * vnext > ((rhat << 32) | u[j + nv - 2])) {
      --qhat;
      rhat += vtop;
    }
    // u[j .. j + nv] -= qhat * v, with the borrow in a signed word; qhat
    // is below 2^32 now, a single 32x32-bit multiply per limb.
    const uint32_t factor = uint32_t(qhat);
    int64_t borrow = 0;
    uint32_t carry = 0;
    for (int i = 0; i < nv; ++i) {
      const uint64_t p = uint64_t{factor} * v[i] + carry;
      carry = uint32_t(p >> 32);
      const int64_t t = int64_t{u[i + j]} - int64_t{uint32_t(p)} + borrow;
      u[i + j] = uint32_t(t);
      borrow = t >> 32;  // 0 or -1
    }
    const int64_t t = int64_t{u[j + nv]} - int64_t{carry} + borrow;
    u[j + nv] = uint32_t(t);
    if (t < 0) {  // qhat was one too large (rare): add v back
      --qhat;
      uint32_t c = 0;
      for (int i = 0; i < nv; ++i) {
        const uint64_t s = uint64_t{u[i + j]} + v[i] + c;
        u[i + j] = uint32_t(s);
        c = uint32_t(s >> 32);
      }
      u[j + nv] += c;
    }
    q[j] = uint32_t(qhat);
  }
}
#endif

// Whether x[0 .. n) + 2^e reaches 2^(32 n): with an error below 2^e units,
// the true value may then reach the next unit.
bool may_reach_next(const uint32_t *x, int n, int e) {
  const int limb = e / 32;
  if (limb >= n) return true;
  uint64_t carry = uint64_t{x[limb]} + (uint64_t{1} << (e % 32));
  for (int i = limb + 1; i < n && carry >> 32 != 0; ++i)
    carry = uint64_t{x[i]} + 1;
  return carry >> 32 != 0;
}

#if QEFGCVT_WIDE_MULTIPLY
// divide() on 64-bit words: q[0 .. nu - nv) = floor(u / v), u overwritten;
// v has its top bit set, u's top word is below v's, nv >= 2.
void divide_words(uint64_t *u, int nu, const uint64_t *v, int nv,
                  uint64_t *q) {
  const uint64_t vtop = v[nv - 1], vnext = v[nv - 2];
  // The 2-by-1 reciprocal of vtop (Moller & Granlund, as div_chunk):
  // floor((2^128 - 1) / vtop) - 2^64, one divq for the whole division.
  uint64_t unused;
  const uint64_t reciprocal = div_128_64(~vtop, ~uint64_t{0}, vtop, &unused);
  for (int j = nu - nv - 1; j >= 0; --j) {
    uint64_t qhat, rhat;
    bool rhat_fits = true;  // rhat < 2^64
    if (u[j + nv] >= vtop) {  // the estimate would be 2^64 or more
      // Then u[j + nv] == vtop (the running remainder stays below v), and
      // rhat = vtop * 2^64 + u[j + nv - 1] - qhat * vtop.
      qhat = ~uint64_t{0};
      const uint64_t sum = u[j + nv - 1] + vtop;
      rhat_fits = sum >= vtop;
      rhat = sum;
    } else {
      const uint64_t u1 = u[j + nv], u0 = u[j + nv - 1];
      const U128 e = mul_64x64(reciprocal, u1);
      uint64_t q0 = e.lo + u0;
      uint64_t q1 = e.hi + u1 + (q0 < u0 ? 1 : 0) + 1;
      uint64_t r = u0 - q1 * vtop;
      if (r > q0) {
        --q1;
        r += vtop;
      }
      if (r >= vtop) {  // rare
        ++q1;
        r -= vtop;
      }
      qhat = q1;
      rhat = r;
    }
    while (rhat_fits) {
      const U128 lhs = mul_64x64(qhat, vnext);
      if (lhs.hi < rhat || (lhs.hi == rhat && lhs.lo <= u[j + nv - 2])) break;
      --qhat;
      const uint64_t next = rhat + vtop;
      rhat_fits = next >= rhat;
      rhat = next;
    }
    // u[j .. j + nv] -= qhat * v.
    uint64_t borrow = 0, carry = 0;
    for (int i = 0; i < nv; ++i) {
      const U128 p = mul_64x64(qhat, v[i]);
      const uint64_t low = p.lo + carry;
      carry = p.hi + (low < carry ? 1 : 0);
      const uint64_t x = u[i + j];
      const uint64_t d = x - low - borrow;
      borrow = (x < low || x - low < borrow) ? 1 : 0;
      u[i + j] = d;
    }
    const uint64_t x = u[j + nv];
    const uint64_t d = x - carry - borrow;
    const bool negative = x < carry || x - carry < borrow;
    u[j + nv] = d;
    if (negative) {  // qhat was one too large (rare): add v back
      --qhat;
      uint64_t c = 0;
      for (int i = 0; i < nv; ++i) {
        const uint64_t s1 = u[i + j] + c;
        const uint64_t c1 = s1 < c ? 1 : 0;
        const uint64_t s2 = s1 + v[i];
        c = c1 + (s2 < v[i] ? 1 : 0);
        u[i + j] = s2;
      }
      u[j + nv] += c;
    }
    q[j] = qhat;
  }
}
#endif

// Digits of the fraction frac[0 .. L) (short of F by less than 2^-G of a
// unit of the last chunk, once all chunks are read) and the rounding.
// `scratch`, 8-byte aligned, holds L + 1 limbs.
bool finish_digits(uint32_t *frac, int L, int32_t dexp, uint64_t count,
                   MagRound dir, char *out, RoundedDigits *result,
                   uint32_t *scratch) {
  const uint64_t n = chunks_for(count);
  uint32_t chunk = 0;
  int error_bits = int(kInitialErrorBits + kChunkErrorBits * n);
  if constexpr (kWideMultiply) {
    // Two chunks per pass, times 10^18 on 64-bit words: the same exact
    // integers as the passes below.  An odd L gets a zero limb under it,
    // which leaves the fraction as it is and moves its unit down 32 bits.
    const int pad = L & 1;
    const int words = (L + pad) / 2;
    // The words live in the caller's scratch, which is free by now.
    using Word [[gnu::may_alias]] = uint64_t;
    Word *f = reinterpret_cast<Word *>(scratch);
    for (int i = 0; i < words; ++i) {
      const int low = 2 * i - pad;
      f[i] = uint64_t{frac[low + 1]} << 32 | (low >= 0 ? frac[low] : 0u);
    }
    for (uint64_t j = 0; j < n; j += 2) {
      const bool pair = j + 1 < n;
      const uint64_t factor = pair ? kChunkBase * uint64_t{kChunkBase}
                                   : uint64_t{kChunkBase};
      uint64_t carry = 0;
      for (int i = 0; i < words; ++i) {
        const U128 t = mul_64x64(f[i], factor);
        const uint64_t sum = t.lo + carry;
        f[i] = sum;
        carry = t.hi + (sum < carry ? 1 : 0);
      }
      if (!pair) {
        chunk = uint32_t(carry);
        break;
      }
      uint32_t second;
      const uint32_t first = div_chunk64(carry, &second);
      put_chunk(out + kChunkDigits * j, first);
      if (j + 2 < n)
        put_chunk(out + kChunkDigits * (j + 1), second);
      else
        chunk = second;
    }
    for (int i = 0; i < words; ++i) {
      frac[2 * i] = uint32_t(f[i]);
      frac[2 * i + 1] = uint32_t(f[i] >> 32);
    }
    L += pad;
    error_bits += 32 * pad;
  } else {
    for (uint64_t j = 0; j < n; ++j) {
      uint32_t carry = 0;
      for (int i = 0; i < L; ++i) {
        const uint64_t t = uint64_t{frac[i]} * kChunkBase + carry;
        frac[i] = uint32_t(t);
        carry = uint32_t(t >> 32);
      }
      chunk = carry;
      if (j + 1 < n) put_chunk(out + kChunkDigits * j, chunk);
    }
  }
  // The last chunk: `keep` digits of it are output, the `tail` ones below
  // them, with the fraction, decide the rounding.
  const int keep = int(count % kChunkDigits);
  uint32_t unit = 1;  // 10^(digits in the tail), at most 10^9
  for (int i = keep; i < kChunkDigits; ++i) unit *= 10;
  const uint32_t tail = chunk % unit;
  const uint32_t half = unit / 2;
  // The true tail lies in [tail + f, tail + f + 2^e units) with f the
  // fraction frac / 2^32L and e the error bits the chunks have grown.
  const bool near_next = may_reach_next(frac, L, error_bits);
  bool nonzero = false;
  for (int i = 0; i < L && !nonzero; ++i) nonzero = frac[i] != 0;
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
  if (keep != 0) {
    char last[kChunkDigits];
    put_chunk(last, chunk);
    memcpy(out + kChunkDigits * (n - 1), last, size_t(keep));
  }
  result->decimal_exponent = dexp;
  result->carry = round_up && increment_digits(out, count);
  return true;
}

}  // namespace

int wide_fraction_limbs(uint64_t count, int guard_bits) {
  const uint64_t n = chunks_for(count);
  const uint64_t bits = kInitialErrorBits + kChunkErrorBits * n +
                        uint64_t(guard_bits);
  if (bits > uint64_t{32} * kWideMaxLimbs) return 0;
  return int((bits + 31) / 32);
}

int32_t pow5_truncated(int32_t k, int limbs, uint32_t *p, uint32_t *scratch) {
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
    // 2^(32 (3 - limbs - guard)) of the product, below 2^-22 of one
    // truncation's share of the bound.
    const int low = n + nf - limbs - kShortProductGuard;
#if QEFGCVT_WIDE_MULTIPLY
    const uint32_t *product =
        scratch + multiply_top_words(p, n, f, nf, low > 0 ? low : 0, scratch);
#else
    multiply_top(p, n, f, nf, low > 0 ? low : 0, scratch);
    const uint32_t *product = scratch;
#endif
    int np = n + nf;
    if (product[np - 1] == 0) --np;
    const int drop = np > limbs ? np - limbs : 0;
    n = np - drop;
    q += 32 * drop;
    memcpy(p, product + drop, sizeof(uint32_t) * size_t(n));
  }
  // Normalise: top bit of limb `limbs - 1` set, exact.
  const int shift = __builtin_clz(p[n - 1]);
  const int pad = limbs - n;
  for (int i = limbs - 1; i >= 0; --i) {
    const int src = i - pad;
    const uint64_t hi = src >= 0 ? p[src] : 0;
    const uint64_t lo = src >= 1 ? p[src - 1] : 0;
    p[i] = uint32_t((((hi << 32) | lo) << shift) >> 32);
  }
  return q - 32 * pad - shift;
}

bool wide_round_digits(uint64_t m, int32_t e2, int32_t dexp, uint64_t count,
                       MagRound dir, char *out, RoundedDigits *result,
                       int guard_bits) {
  const int L = wide_fraction_limbs(count, guard_bits);
  const int32_t k = dexp < 0 ? -dexp : dexp;
  if (L == 0 || k > kPow5TableMaxExp) return false;
  const int Lw = L + kPowerExtraLimbs;
  alignas(uint64_t) uint32_t power[kMaxPowerLimbs];
  // The product, the dividend and the remainder: at most L + Lw + 2 limbs.
  alignas(uint64_t) uint32_t work[2 * kMaxPowerLimbs + 2];
  // The quotient: L + 1 limbs, one more on 64-bit words.
  alignas(uint64_t) uint32_t frac[kWideMaxLimbs + 2];
  const int32_t q = pow5_truncated(k, Lw, power, work);
  const uint32_t mp[2] = {uint32_t(m), uint32_t(m >> 32)};

  if (dexp <= 0) {
    // m * P * 2^s with s = e2 - dexp + q + 32L < 0: shift right.
    multiply(power, Lw, mp, 2, work);
    const int32_t r = -(e2 - dexp + q + 32 * L);
    if (r < 0) return false;  // cannot happen for F < 1; kept defensive
    for (int i = 0; i < L; ++i) frac[i] = bits32(work, Lw + 2, r + 32 * i);
    if (bits32(work, Lw + 2, r + 32 * L) != 0) return false;  // F >= 1
  } else {
    // D = P + 2t * 2^32, the upper bound of the power.
    uint64_t carry = 2 * kWideMaxTruncations;
    for (int i = 1; i < Lw && carry != 0; ++i) {
      const uint64_t s = uint64_t{power[i]} + carry;
      power[i] = uint32_t(s);
      carry = s >> 32;
    }
    if (carry != 0) return false;  // P within 2^-200 of 2^(32 Lw): give up
    const int32_t sx = e2 - dexp - q + 32 * L;
    const int nu = L + Lw + 1;
    const int mbits = bit_length64(m);
    if (sx < 0 || sx + mbits > 32 * (L + Lw)) return false;  // defensive
#if QEFGCVT_WIDE_MULTIPLY
    // On 64-bit words: an odd Lw gets a zero limb under the divisor and the
    // dividend both (the quotient stays), an odd dividend one on top.
    const int pad = Lw & 1;
    if (pad != 0) {
      memmove(power + 1, power, sizeof(uint32_t) * size_t(Lw));
      power[0] = 0;
    }
    const int top = (nu + pad) & 1;
    const int nu32 = nu + pad + top;
    for (int i = 0; i < nu32; ++i)
      work[i] = bits32(mp, 2, 32 * (i - pad) - sx);
    using Word [[gnu::may_alias]] = uint64_t;
    divide_words(reinterpret_cast<Word *>(work), nu32 / 2,
                 reinterpret_cast<const Word *>(power), (Lw + pad) / 2,
                 reinterpret_cast<Word *>(frac));
    if (frac[L] != 0 || (top != 0 && frac[L + 1] != 0)) return false;  // F >= 1
#else
    for (int i = 0; i < nu; ++i) work[i] = bits32(mp, 2, 32 * i - sx);
    divide(work, nu, power, Lw, frac);
    if (frac[L] != 0) return false;  // F >= 1
#endif
  }
  return finish_digits(frac, L, dexp, count, dir, out, result, work);
}

}  // namespace qefgcvt_detail
