#include "format_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace {

constexpr int kX87FractionBits = 63;  // below the explicit integer bit
constexpr int kBinary128FractionBits = 112;
constexpr int kExtraBits = kBinary128FractionBits - kX87FractionBits;  // 49
constexpr int32_t kExponentBias = 16383;
constexpr uint16_t kFieldMask = 0x7fff;

// Binary64's significand and the exponent of its last place's unit, from
// hi's leading bit (subnormals: fixed at 2^-1074).
constexpr int kDoubleBits = 53;
constexpr int kDoubleMinUnit = -1074;
int unit_exponent(double x) {
  const int unit = std::ilogb(x) - (kDoubleBits - 1);
  return unit > kDoubleMinUnit ? unit : kDoubleMinUnit;
}

FormatBytes pair_bytes(double hi, double lo) {
  FormatBytes out{};
  std::memcpy(out.b, &hi, 8);
  std::memcpy(out.b + 8, &lo, 8);
  return out;
}

// The typical double-double of an x87 value of everyday magnitude: its 64
// bits and 42 of `low` make a 106-bit significand S (unit 2^e), split as
// hi = S rounded to its top 53 bits (ties to even) and lo = S - hi.
constexpr int kPairBits = 2 * kDoubleBits;
FormatBytes split_pair(const RawValue &v, uint64_t low) {
  __extension__ typedef unsigned __int128 U128;
  constexpr int kLowBits = kPairBits - 64;
  const U128 s = U128{v.significand} << kLowBits |
                 (low & ((uint64_t{1} << kLowBits) - 1));
  const int e = int(v.sign_exponent & kFieldMask) - kExponentBias -
                kX87FractionBits - kLowBits;
  uint64_t hi_m = uint64_t(s >> kDoubleBits);
  int64_t rest = int64_t(uint64_t(s) & ((uint64_t{1} << kDoubleBits) - 1));
  constexpr int64_t kHalf = int64_t{1} << (kDoubleBits - 1);
  if (rest > kHalf || (rest == kHalf && (hi_m & 1) != 0)) {
    ++hi_m;  // 2^53 at most, still exact in a double
    rest -= int64_t{1} << kDoubleBits;
  }
  const double sign = (v.sign_exponent >> 15) != 0 ? -1.0 : 1.0;
  return pair_bytes(sign * std::ldexp(double(hi_m), e + kDoubleBits),
                    sign * std::ldexp(double(rest), e));
}

// Random 53-bit integers in [2^52, 2^53) with a random sign.
double random_significand(std::mt19937_64 &rng) {
  const uint64_t m = (rng() >> (64 - kDoubleBits)) | uint64_t{1}
                                                         << (kDoubleBits - 1);
  return (rng() & 1) != 0 ? -double(m) : double(m);
}

double random_finite_double(std::mt19937_64 &rng) {
  for (;;) {
    const uint64_t bits = rng();
    double x;
    std::memcpy(&x, &bits, 8);
    if (std::isfinite(x) && x != 0) return x;
  }
}

constexpr int kMaxGap = 1000;

}  // namespace

RawValue raw_of(const void *x87_bytes) {
  RawValue v;
  std::memcpy(&v.significand, x87_bytes, 8);
  std::memcpy(&v.sign_exponent, static_cast<const char *>(x87_bytes) + 8, 2);
  return v;
}

FormatBytes x87_bytes(const RawValue &v) {
  FormatBytes out{};
  std::memcpy(out.b, &v.significand, 8);
  std::memcpy(out.b + 8, &v.sign_exponent, 2);
  return out;
}

FormatBytes binary128_of(const RawValue &v, uint64_t low) {
  // The fraction: the x87 one (without its integer bit, which binary128
  // keeps implicit) on top, low's bits below; the sign and exponent field
  // unchanged, as both formats share the bias and the normal range.
  const uint64_t fraction = v.significand & ~(uint64_t{1} << kX87FractionBits);
  const uint64_t lo = fraction << kExtraBits |
                      (low & ((uint64_t{1} << kExtraBits) - 1));
  const uint64_t hi = uint64_t{v.sign_exponent} << 48 |
                      fraction >> (64 - kExtraBits);
  FormatBytes out{};
  std::memcpy(out.b, &lo, 8);
  std::memcpy(out.b + 8, &hi, 8);
  return out;
}

std::vector<FormatBytes> double_double_set(const std::string &name,
                                           const std::vector<RawValue> &typical,
                                           size_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<FormatBytes> out;
  for (size_t i = 0; out.size() < n; ++i) {
    if (name == "full") {
      const double hi = random_finite_double(rng);
      const int below = unit_exponent(hi) - kDoubleBits - 1;
      out.push_back(pair_bytes(hi, std::ldexp(random_significand(rng), below)));
      continue;
    }
    const FormatBytes pair = split_pair(typical[i % typical.size()], rng());
    if (name == "typical") {
      out.push_back(pair);
      continue;
    }
    double hi;
    std::memcpy(&hi, pair.b, 8);
    const int gap = int(rng() % (kMaxGap + 1));
    const int below = unit_exponent(hi) - kDoubleBits - 1 - gap;
    out.push_back(pair_bytes(hi, std::ldexp(random_significand(rng), below)));
  }
  return out;
}

mpfr_prec_t mpfr_format_precision(Format f) {
  switch (f) {
    case Format::kX87Extended: return 64;
    case Format::kBinary128: return kBinary128FractionBits + 1;
    case Format::kDoubleDouble: break;
  }
  return 2100;
}

void mpfr_set_format(mpfr_t x, Format f, const FormatBytes &v) {
  if (f == Format::kDoubleDouble) {
    double hi, lo;
    std::memcpy(&hi, v.b, 8);
    std::memcpy(&lo, v.b + 8, 8);
    // The sum's span: from the higher leading bit to the lower last place,
    // and a bit for a carry.
    mpfr_prec_t span = kDoubleBits;
    if (lo != 0 && hi != 0) {
      const int top = std::ilogb(std::fabs(hi) > std::fabs(lo) ? hi : lo);
      const int unit = std::min(unit_exponent(hi), unit_exponent(lo));
      span = top - unit + 2;
    }
    mpfr_set_prec(x, span);
    mpfr_set_d(x, hi, MPFR_RNDN);
    mpfr_add_d(x, x, lo, MPFR_RNDN);  // exact at the span
    return;
  }
  if (f == Format::kX87Extended) {
    const RawValue r = raw_of(v.b);
    const long field = r.sign_exponent & kFieldMask;
    mpfr_set_uj(x, r.significand, MPFR_RNDN);
    // A zero field scales like field 1 (subnormals, pseudo-denormals).
    mpfr_mul_2si(x, x, (field != 0 ? field : 1) - kExponentBias -
                           kX87FractionBits, MPFR_RNDN);
    if ((r.sign_exponent >> 15) != 0) mpfr_neg(x, x, MPFR_RNDN);
    return;
  }
  uint64_t high, low;
  std::memcpy(&low, v.b, 8);
  std::memcpy(&high, v.b + 8, 8);
  const long field = long(high >> 48) & kFieldMask;
  const bool negative = (high >> 63) != 0;
  high &= (uint64_t{1} << 48) - 1;
  if (field != 0) high |= uint64_t{1} << 48;  // the implicit integer bit
  // Exact: 113 bits at most.
  mpfr_set_uj(x, high, MPFR_RNDN);
  mpfr_mul_2ui(x, x, 64, MPFR_RNDN);
  mpfr_add_ui(x, x, low, MPFR_RNDN);
  mpfr_mul_2si(x, x, (field != 0 ? field : 1) - kExponentBias -
                         kBinary128FractionBits, MPFR_RNDN);
  if (negative) mpfr_neg(x, x, MPFR_RNDN);
}
