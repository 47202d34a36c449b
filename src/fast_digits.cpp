// Scaling by a truncated power of ten.
//
// For n significant digits of v = m * 2^e2 take k = n - d, where d is the
// decimal exponent estimated from the binary one, so that v * 10^k lies in
// [10^(n-1), 10^(n+1)).  10^k ~ p * 2^q with p short of 10^k * 2^-q by less
// than 3 units (one from the table, under two from scaling that error by
// 5^r / 2^drop, one from the final truncation), a relative 3 * 2^-191; the
// product m * p is exact.  Below 10^41 the scaled value is thus low by less
// than 10^41 * 3 * 2^-191 < 2^-53 of its last digit: plenty to round
// correctly except when the value sits that close to a rounding boundary (a
// tie, or an exact result in a directed mode); such values go to the exact
// engine.  When p is the power itself nothing is approximate and every case
// is decided here.

#include "fast_digits.h"

#include <string.h>

#include "bignum.h"

namespace qefgcvt_detail {

namespace {

constexpr int kProductLimbs = 2 + kPow10Limbs;  // 64 x 192 bits
constexpr int kProductBits = 32 * kProductLimbs;
// v * 10^k < 10^(kFastMaxDigits + 1) < 2^137: the integer part fits in five
// limbs; the fraction is read as a 64-bit window below the point.
constexpr int kIntegerLimbs = 5;
constexpr int kMaxIntegerBits = 137;
static_assert(kMaxIntegerBits <= 32 * kIntegerLimbs);
// Error of the fraction window, in units of 2^-64 of the last digit: the
// scaling's 2^-53 (2^11 units) plus one for the window's own truncation,
// rounded up to a power of two.
constexpr uint64_t kFractionSlack = uint64_t{1} << 12;
constexpr uint64_t kHalf = uint64_t{1} << 63;

// floor(log10(2^x)) + 1 is the decimal exponent of 2^x; a test checks the
// whole range against exact arithmetic.
int32_t decimal_exponent_of_pow2(int32_t x) { return floor_log10_pow2(x) + 1; }

// 5^r for r < kPow10Stride.
uint64_t pow5(int r) {
  uint64_t result = 1;
  while (r-- > 0) result *= 5;
  return result;
}

// out[i] = bits [pos + 32 i, pos + 32 i + 32) of x[0 .. limbs), pos >= 0,
// zeros above the top: one shift for all the limbs.
void extract_limbs(const uint32_t *x, int limbs, int pos, uint32_t *out,
                   int n) {
  const int w = pos / 32, b = pos % 32;
  for (int i = 0; i < n; ++i) {
    const uint64_t lo = w + i < limbs ? x[w + i] : 0;
    const uint64_t hi = w + i + 1 < limbs ? x[w + i + 1] : 0;
    out[i] = uint32_t(((hi << 32) | lo) >> b);
  }
}

bool any_bits_below(const uint32_t *x, int pos) {
  for (int limb = 0; limb < pos / 32; ++limb)
    if (x[limb] != 0) return true;
  return pos % 32 != 0 && (x[pos / 32] & ((uint32_t{1} << (pos % 32)) - 1)) != 0;
}

// Divides (top * 2^64 + *fraction) by 10, top < 10, in 16-bit steps that
// need no 64-bit division (a libcall on i386).
void fold_digit_into_fraction(uint32_t top, uint64_t *fraction) {
  uint64_t quotient = 0;
  uint32_t remainder = top;
  for (int shift = 48; shift >= 0; shift -= 16) {
    const uint32_t part =
        remainder << 16 | uint32_t(*fraction >> shift & 0xffff);
    quotient |= uint64_t{part / 10} << shift;
    remainder = part % 10;
  }
  *fraction = quotient;
}

// out = p * f, exactly.
void multiply_by_u64(const uint32_t p[kPow10Limbs], uint64_t f,
                     uint32_t out[kProductLimbs]) {
  const uint32_t f_limbs[2] = {uint32_t(f), uint32_t(f >> 32)};
  for (int i = 0; i < kProductLimbs; ++i) out[i] = 0;
  for (int i = 0; i < 2; ++i) {
    uint32_t carry = 0;
    for (int j = 0; j < kPow10Limbs; ++j) {
      const uint64_t t = uint64_t{f_limbs[i]} * p[j] + out[i + j] + carry;
      out[i + j] = uint32_t(t);
      carry = uint32_t(t >> 32);
    }
    out[i + kPow10Limbs] = carry;
  }
}

// Adds one to the decimal digits out[0..n); true if all were nines.
bool increment_digits(char *out, int n) {
  for (int i = n - 1; i >= 0; --i) {
    if (out[i] != '9') {
      ++out[i];
      return false;
    }
    out[i] = '0';
  }
  out[0] = '1';
  return true;
}

}  // namespace

Pow10 pow10_truncated(int32_t k) {
  const int index = (k - kPow10MinExp) / kPow10Stride;
  const int r = (k - kPow10MinExp) % kPow10Stride;
  const Pow10Entry &base = kPow10Table[index];
  Pow10 result;
  if (r == 0) {
    memcpy(result.p, base.p, sizeof result.p);
    result.q = base.q;
    result.exact = base.exact;
    return result;
  }
  // 10^k = 10^(k - r) * 5^r * 2^r: multiply by 5^r, keep the top 192 bits.
  uint32_t wide[kProductLimbs];
  multiply_by_u64(base.p, pow5(r), wide);
  int top = kProductLimbs - 1;
  while (wide[top] == 0) --top;
  const int bits = top * 32 + bit_length32(wide[top]);
  const int drop = bits - kPow10Bits;
  extract_limbs(wide, kProductLimbs, drop, result.p, kPow10Limbs);
  result.q = base.q + r + drop;
  result.exact = base.exact && !any_bits_below(wide, drop);
  return result;
}

int fast_at_least_pow10(uint64_t m, int32_t e2, int32_t p) {
  const int lead_zeros = __builtin_clzll(m);
  m <<= lead_zeros;
  e2 -= lead_zeros;
  // v = m * 2^(q + sh) with m in [2^63, 2^64); 10^p in [P, P + 3) * 2^q with
  // P in [2^191, 2^192) (a test checks the 3 units).
  const Pow10 power = pow10_truncated(p);
  const int32_t sh = e2 - power.q;
  // v < 2^(q + sh + 64) <= 2^(q + 191) <= P * 2^q: below.
  if (sh + 64 <= kPow10Bits - 1) return 0;
  // v >= 2^(q + sh + 63) >= 2^(q + 193) > (P + 3) * 2^q: at least.
  if (sh + 63 >= kPow10Bits + 1) return 1;
  // sh is 128 or 129: compare m * 2^sh with P limb by limb, from the top.
  constexpr int kLimbs = kPow10Limbs + 1;  // m * 2^129 < 2^193
  uint32_t v[kLimbs] = {};
  const uint64_t lo = m << (sh - 128), hi = sh > 128 ? m >> 63 : 0;
  v[4] = uint32_t(lo);
  v[5] = uint32_t(lo >> 32);
  v[6] = uint32_t(hi);
  // d = v - P as a signed multi-limb comparison against 0 and 3.
  uint32_t diff[kLimbs];
  int64_t borrow = 0;
  for (int i = 0; i < kLimbs; ++i) {
    const int64_t t = int64_t{v[i]} - (i < kPow10Limbs ? int64_t{power.p[i]} : 0) +
                      borrow;
    diff[i] = uint32_t(t);
    borrow = t >> 32;
  }
  if (borrow < 0) return 0;  // v < P * 2^q <= 10^p
  if (power.exact) return 1;
  bool big = diff[0] >= 3;
  for (int i = 1; i < kLimbs && !big; ++i) big = diff[i] != 0;
  return big ? 1 : -1;  // v >= (P + 3) * 2^q > 10^p, or undecided
}

bool fast_round_digits(uint64_t m, int32_t e2, int count, MagRound dir,
                       char *out, RoundedDigits *result) {
  // Normalise the significand so that v lies in [2^(e2+63), 2^(e2+64)).
  const int lead_zeros = __builtin_clzll(m);
  m <<= lead_zeros;
  e2 -= lead_zeros;
  const int32_t estimate = decimal_exponent_of_pow2(e2 + 63);
  const int32_t k = count - estimate;
  if (k < kPow10MinExp || k > kPow10MaxExp) return false;
  const Pow10 power = pow10_truncated(k);

  uint32_t product[kProductLimbs];
  multiply_by_u64(power.p, m, product);
  // v * 10^k = product * 2^(e2 + q): `point` fraction bits.
  const int point = -(e2 + power.q);
  if (point < 64 || point > kProductBits ||
      kProductBits - point > kMaxIntegerBits)
    return false;

  uint32_t integer[kIntegerLimbs];
  extract_limbs(product, kProductLimbs, point, integer, kIntegerLimbs);
  uint32_t fraction_limbs[2];
  extract_limbs(product, kProductLimbs, point - 64, fraction_limbs, 2);
  uint64_t fraction = uint64_t{fraction_limbs[1]} << 32 | fraction_limbs[0];
  const bool sticky = any_bits_below(product, point - 64);

  // The integer's decimal digits, nine at a time from the bottom.
  char digits[kIntegerLimbs * kChunkDigits + 1];
  int chunks = 0;
  uint32_t chunk_values[kIntegerLimbs + 1];
  int limbs = kIntegerLimbs;
  while (limbs > 0 && integer[limbs - 1] == 0) --limbs;
  while (limbs > 0) {
    uint32_t remainder = 0;
    for (int i = limbs - 1; i >= 0; --i)
      integer[i] = div_chunk(remainder, integer[i], &remainder);
    chunk_values[chunks++] = remainder;
    while (limbs > 0 && integer[limbs - 1] == 0) --limbs;
  }
  if (chunks == 0) return false;
  int length = 0;
  char top_digits[kChunkDigits];
  put_chunk(top_digits, chunk_values[chunks - 1]);
  const int top_length = chunk_length(chunk_values[chunks - 1]);
  memcpy(digits, top_digits + kChunkDigits - top_length, size_t(top_length));
  length = top_length;
  for (int c = chunks - 2; c >= 0; --c, length += kChunkDigits)
    put_chunk(digits + length, chunk_values[c]);

  // The estimate is the decimal exponent of 2^(e2+63); v may reach the next
  // decade, leaving one digit too many.  Fewer than count digits means the
  // product fell just short of a power of ten: undecided.
  int32_t exponent = estimate;
  if (length == count + 1) {
    fold_digit_into_fraction(uint32_t(digits[count] - '0'), &fraction);
    ++exponent;
  } else if (length != count) {
    return false;
  }

  bool round_up;
  if (power.exact) {
    // The product is v * 10^k itself: decide exactly.
    const bool above_zero = fraction != 0 || sticky;
    switch (dir) {
      case MagRound::nearest_even:
        round_up = fraction > kHalf || (fraction == kHalf && sticky) ||
                   (fraction == kHalf && !sticky &&
                    (digits[count - 1] - '0') % 2 != 0);
        break;
      case MagRound::away:
        round_up = above_zero;
        break;
      default:
        round_up = false;
        break;
    }
  } else {
    // The true fraction lies in [fraction, fraction + slack): decide only
    // when no boundary falls in that interval.
    if (fraction < kFractionSlack || fraction > ~uint64_t{0} - kFractionSlack)
      return false;
    switch (dir) {
      case MagRound::nearest_even:
        if (fraction > kHalf - kFractionSlack && fraction <= kHalf) return false;
        round_up = fraction > kHalf;
        break;
      case MagRound::away:
        round_up = true;
        break;
      default:
        round_up = false;
        break;
    }
  }

  memcpy(out, digits, size_t(count));
  result->decimal_exponent = exponent;
  result->carry = round_up && increment_digits(out, count);
  return true;
}

}  // namespace qefgcvt_detail
