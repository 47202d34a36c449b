/*
 * Draws binary128 values and the arguments to convert them with, all from one seeded generator.
 * The value makers return encodings; with_value() adds a function, mode, digit count and length,
 * while the tie makers choose the value and its cut together. ndigit() and len() depend on what
 * was drawn before them, so their order matters. Adding or moving a draw changes the cases that
 * follow for the same seed.
 */
#include "cases.h"

#include <fenv.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "qefgcvt.h"

namespace b128 {
namespace {

constexpr int kFractionBits = 112;
constexpr int kBias = 16383;
constexpr int kMinE2 = 1 - kBias - kFractionBits;  // the smallest subnormal's
constexpr uint64_t kAllOnes = ~uint64_t{0};

Bits from_u128(unsigned __int128 x) {
  return {static_cast<uint64_t>(x >> 64), static_cast<uint64_t>(x)};
}
unsigned __int128 to_u128(Bits b) {
  return static_cast<unsigned __int128>(b.high) << 64 | b.low;
}

}  // namespace

Bits exact(unsigned __int128 n, int e, bool is_negative) {
  // Zero leaves here because the loop below needs a set bit to stop at.
  if (n == 0) return make(is_negative, 0, 0, 0);
  int top = 127;
  while ((n >> top) == 0) --top;
  // n * 2^e = 1.f * 2^(top + e); below 2^-16382 the field is 0 and the
  // fraction counts units of 2^-16494.
  const int field = top + e + kBias;
  Bits b;
  if (field >= 1) {
    // The shift puts the leading bit at bit 112, where the mask drops it as implicit. For n = 5, e
    // = -1: top = 2, field = 16384, and 1 << 110 remains, a quarter: 1.25 * 2 = 2.5.
    const unsigned __int128 f = n << (kFractionBits - top);
    b = from_u128(f & ((static_cast<unsigned __int128>(1) << kFractionBits) - 1));
    b.high |= uint64_t(unsigned(field)) << kFractionHighBits;
  } else {
    // Recounts n in units of 2^-16494, so e must not be below kMinE2; fraction_tie() caps j to
    // keep to that.
    b = from_u128(n << (e - kMinE2));
  }
  if (is_negative) b.high |= kSignBit;
  return b;
}

Bits near_power_of_ten(int p, int ulps) {
  char text[16];
  std::snprintf(text, sizeof text, "1e%d", p);
  const int saved = fegetround();
  fesetround(FE_TONEAREST);  // strtold rounds in the current mode
  const long double x = std::strtold(text, nullptr);
  fesetround(saved);
  // Positive encodings are ordered as integers, across binades too.
  const unsigned __int128 at = to_u128(bits_of(x));
  // A negative ulps, sign-extended to 128 bits, subtracts by wrapping around; the test first stops
  // at 0 what would pass below it.
  return from_u128(ulps < 0 && at < static_cast<unsigned>(-ulps)
                       ? 0
                       : at + static_cast<unsigned __int128>(
                                  static_cast<__int128>(ulps)));
}

int Gen::mode() {
  static const int directed[] = {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
  if (below(5) < 2) return FE_TONEAREST;
  return directed[below(3)];
}

Bits Gen::pattern() { return {u64(), u64()}; }

Bits Gen::at_field(unsigned f) {
  return make(coin(), f, u64(), u64());
}

Bits Gen::everyday() {
  // 2^±100 is about 10^±30.
  return at_field(static_cast<unsigned>(kBias + between(-100, 100)));
}

Bits Gen::short_decimal() {
  static const uint64_t powers[] = {10, 100, 1000, 100000, 10000000};
  const uint64_t d = 1 + below(powers[below(5)]);
  char text[48];
  std::snprintf(text, sizeof text, "%s%llue%d", coin() ? "-" : "",
                static_cast<unsigned long long>(d), between(-40, 40));
  return bits_of(std::strtold(text, nullptr));
}

Bits Gen::subnormal() {
  const int bits = between(1, kFractionBits);
  // The width is drawn first and its top bit forced, so short fractions come as often as long ones
  // and f is never 0.
  const unsigned __int128 f =
      (static_cast<unsigned __int128>(u64()) << 64 | u64()) >> (128 - bits) |
      static_cast<unsigned __int128>(1) << (bits - 1);
  Bits b = from_u128(f);
  if (coin()) b.high |= kSignBit;
  return b;
}

Bits Gen::special() {
  const bool neg = coin();
  switch (below(4)) {
    case 0: return make(neg, 0, 0, 0);                  // zero
    case 1: return make(neg, kExponentMask, 0, 0);      // infinity
    case 2: return make(neg, kExponentMask, uint64_t{1} << 47, u64());  // quiet NaN
    // The shift leaves 47 bits, so bit 47, the quiet bit, stays clear; the | 1 keeps the fraction
    // from being 0, which would encode an infinity.
    default: return make(neg, kExponentMask, u64() >> 17, u64() | 1);  // signalling
  }
}

Bits Gen::extreme() {
  const bool neg = coin();
  switch (below(5)) {
    case 0: return make(neg, 0, 0, 1);                         // smallest
    case 1: return make(neg, 0, kHighFraction, kAllOnes);      // largest subnormal
    case 2: return make(neg, 1, 0, 0);                         // smallest normal
    case 3: return make(neg, kExponentMask - 1, kHighFraction, kAllOnes);  // largest
    default: return make(neg, 1, kHighFraction, kAllOnes);     // longest expansion
  }
}

int Gen::ndigit(Fn f, Bits v) {
  static const int extremes[] = {0,    -1,      -30,     100,         1000,
                                 4964, 4965,    5000,    INT_MIN,     INT_MAX,
                                 -INT_MAX, 1 - INT_MAX, 2 - INT_MAX, INT_MAX - 1};
  const uint64_t u = below(100);
  if (u < 75) {
    if (f == Fn::Ecvt) return between(1, u < 60 ? 20 : 40);
    // Places around the value's magnitude, so that the text stays short.
    const int e = finite_nonzero(v) ? decimal_exponent(v) : 0;
    // Fcvt keeps about e + ndigit digits: for 1234.5, e = 4, and a draw of 2 gives ndigit = -2,
    // which leaves 12 hundreds.
    return -e + between(-3, u < 60 ? 22 : 40);
  }
  if (u < 90) return f == Fn::Ecvt ? between(1, 40) : between(-40, 40);
  return extremes[below(sizeof extremes / sizeof extremes[0])];
}

size_t Gen::len(Fn f, Bits v, int nd, int m) {
  const size_t full = full_length(f, v, nd, m);
  const uint64_t u = below(100);
  if (full + 1 <= kMaxLen) {
    if (u < 55) return full + 1 + below(8);
    if (u < 70) return full + 1;  // an exact fit
    // len counts the terminator, so this loses the last digit. Empty text gets 1, as len 0 is
    // refused.
    if (u < 85) return full > 0 ? full : 1;  // one short
  } else if (u < 85) {
    return 1 + below(kMaxLen);
  }
  if (u < 95) return 1 + below(4);
  return QEFGCVT_BUFFER_SIZE;
}

Case Gen::with_value(Bits v) {
  Case c;
  c.fn = fn();
  c.v = v;
  c.mode = mode();
  c.ndigit = ndigit(c.fn, v);
  c.len = len(c.fn, v, c.ndigit, c.mode);
  return c;
}

Case Gen::fraction_tie() {
  // n odd of 1 to 113 bits; j mostly a few places, sometimes thousands.
  const int bits = between(1, 113);
  const unsigned __int128 n =
      ((static_cast<unsigned __int128>(u64()) << 64 | u64()) >> (128 - bits)) |
      1 | static_cast<unsigned __int128>(1) << (bits - 1);
  const uint64_t u = below(100);
  const int j = between(1, u < 80 ? 120 : u < 97 ? 2000 : -kMinE2);
  Case c;
  c.v = exact(n, -j, coin());
  c.mode = mode();
  // j places, the last a 5; E + j significant digits.
  const int digits = decimal_exponent(c.v) + j;
  // 3 * 2^-2 = 0.75 has j = 2 and digits = 2: one digit, or one place, cuts before the 5. Below
  // two digits Ecvt would be asked for none, so Fcvt takes the case.
  c.fn = digits >= 2 && coin() ? Fn::Ecvt : Fn::Fcvt;
  c.ndigit = c.fn == Fn::Ecvt ? digits - 1 : j - 1;
  // Room for the whole text: a smaller len would cut it sooner, away from the tie.
  c.len = full_length(c.fn, c.v, c.ndigit, c.mode) + 1 + below(4);
  return c;
}

Case Gen::integer_tie() {
  // n * 5 * 10^k below 2^113 (about 1.04e34), n odd.
  const int k = between(0, 30);
  unsigned __int128 scale = 5;
  for (int i = 0; i < k; ++i) scale *= 10;
  const unsigned __int128 limit = (static_cast<unsigned __int128>(1) << 113) / scale;
  // Odd and below limit, so n * scale fits the 113 bits exact() takes. For k = 30, limit is 2076
  // and n at most 2075.
  const unsigned __int128 n =
      ((static_cast<unsigned __int128>(u64()) << 64 | u64()) % (limit / 2)) * 2 + 1;
  Case c;
  c.v = exact(n * scale, 0, coin());
  c.mode = mode();
  const int digits = decimal_exponent(c.v);
  c.fn = digits - k >= 2 && coin() ? Fn::Ecvt : Fn::Fcvt;
  // For n = 3, k = 1 the value is 150: one digit, or ndigit = -2, cuts halfway between 100 and
  // 200.
  c.ndigit = c.fn == Fn::Ecvt ? digits - k - 1 : -(k + 1);
  c.len = full_length(c.fn, c.v, c.ndigit, c.mode) + 1 + below(4);
  return c;
}

Case Gen::random() {
  const uint64_t u = below(100);
  if (u < 30) return with_value(pattern());
  if (u < 45) return with_value(everyday());
  if (u < 55) return with_value(short_decimal());
  // 1e4932 is the highest power of ten in range; 1e-4966 rounds to 0, and a positive ulps then
  // gives the smallest subnormals.
  if (u < 63) return with_value(near_power_of_ten(between(-4966, 4932),
                                                  between(-2, 2)));
  if (u < 70) return with_value(subnormal());
  if (u < 75) return with_value(special());
  if (u < 80) return with_value(extreme());
  if (u < 90) return fraction_tie();
  return integer_tie();
}

namespace {
// An unset or empty variable gives the fallback. Base 0 also takes 0x hexadecimal and leading-zero
// octal; text with no number gives 0.
uint64_t from_environment(const char *name, uint64_t fallback) {
  const char *s = std::getenv(name);
  return s != nullptr && *s != '\0' ? std::strtoull(s, nullptr, 0) : fallback;
}
}  // namespace

uint64_t sweep_seed() { return from_environment("QEFGCVT_SWEEP_SEED", 20270117); }
uint64_t sweep_cases(uint64_t fallback) {
  return from_environment("QEFGCVT_SWEEP_CASES", fallback);
}

}  // namespace b128
