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

// Bits [pos, pos + 32) of x[0 .. n), zeros outside.
uint32_t bits32(const uint32_t *x, int n, int32_t pos) {
  const int32_t w = pos >= 0 ? pos / 32 : (pos - 31) / 32;
  const int b = int(pos - 32 * w);
  const uint64_t lo = w >= 0 && w < n ? x[w] : 0;
  const uint64_t hi = w + 1 >= 0 && w + 1 < n ? x[w + 1] : 0;
  return uint32_t(((hi << 32) | lo) >> b);
}

// Knuth's algorithm D (TAOCP 4.3.1): q[0 .. nu - nv) = floor(u / v),
// u overwritten by the remainder; v has its top bit set, u's top limb is
// below v's, nv >= 2.
void divide(uint32_t *u, int nu, const uint32_t *v, int nv, uint32_t *q) {
  const uint64_t vtop = v[nv - 1], vnext = v[nv - 2];
  constexpr uint64_t kBase = uint64_t{1} << 32;
  for (int j = nu - nv - 1; j >= 0; --j) {
    const uint64_t num = (uint64_t{u[j + nv]} << 32) | u[j + nv - 1];
    uint64_t qhat = num / vtop, rhat = num % vtop;
    while (qhat >= kBase ||
           qhat * vnext > ((rhat << 32) | u[j + nv - 2])) {
      --qhat;
      rhat += vtop;
      if (rhat >= kBase) break;
    }
    // u[j .. j + nv] -= qhat * v, with the borrow in a signed word.
    int64_t borrow = 0;
    uint32_t carry = 0;
    for (int i = 0; i < nv; ++i) {
      const uint64_t p = qhat * v[i] + carry;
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

// Digits of the fraction frac[0 .. L) (short of F by less than 2^-G of a
// unit of the last chunk, once all chunks are read) and the rounding.
bool finish_digits(uint32_t *frac, int L, int32_t dexp, uint64_t count,
                   MagRound dir, char *out, RoundedDigits *result) {
  const uint64_t n = chunks_for(count);
  uint32_t chunk = 0;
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
  // The last chunk: `keep` digits of it are output, the `tail` ones below
  // them, with the fraction, decide the rounding.
  const int keep = int(count % kChunkDigits);
  uint32_t unit = 1;  // 10^(digits in the tail), at most 10^9
  for (int i = keep; i < kChunkDigits; ++i) unit *= 10;
  const uint32_t tail = chunk % unit;
  const uint32_t half = unit / 2;
  // The true tail lies in [tail + f, tail + f + 2^e units) with f the
  // fraction frac / 2^32L and e the error bits the chunks have grown.
  const int error_bits = int(kInitialErrorBits + kChunkErrorBits * n);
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
    multiply(p, n, f, nf, scratch);
    int np = n + nf;
    if (scratch[np - 1] == 0) --np;
    const int drop = np > limbs ? np - limbs : 0;
    n = np - drop;
    q += 32 * drop;
    memcpy(p, scratch + drop, sizeof(uint32_t) * size_t(n));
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
  uint32_t power[kMaxPowerLimbs];
  // The product, the dividend and the remainder: at most L + Lw + 1 limbs.
  uint32_t work[2 * kMaxPowerLimbs];
  uint32_t frac[kWideMaxLimbs + 1];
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
    for (int i = 0; i < nu; ++i) work[i] = bits32(mp, 2, 32 * i - sx);
    divide(work, nu, power, Lw, frac);
    if (frac[L] != 0) return false;  // F >= 1
  }
  return finish_digits(frac, L, dexp, count, dir, out, result);
}

}  // namespace qefgcvt_detail
