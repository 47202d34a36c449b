/*
 * Generates conversion cases for x87 extended values, runs them and judges the results against an
 * oracle. A generator first builds an encoding; with_value or at_cut then completes it into a
 * case, choosing ndigit before len because the length of the full answer depends on it. check
 * computes the expected result, lets run perform the conversion under the case's rounding mode,
 * and returns the difference as text. The generators share one random stream, so adding or
 * removing a draw changes the cases that follow for the same seed.
 */
#include "exact_harness.h"

#include <fenv.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qefgcvt.h"

namespace exact {

using ld80::Result;

std::string describe(const Case &c) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%s(%s, ndigit=%d, len=%zu) under %s",
                ld80::name(c.fn), ld80::describe(c.v).c_str(), c.ndigit, c.len,
                ld80::mode_name(c.mode));
  return buf;
}

Observed run(const Case &c, std::vector<unsigned char> &scratch) {
  const long double x = ld80::to_long_double(c.v);
  fesetround(c.mode);
  const Observed o = observe(c.len, scratch, [&](int *decpt, int *sign, char *buf, size_t len) {
    return c.fn == Fn::Ecvt ? qecvt_r(x, c.ndigit, decpt, sign, buf, len)
                            : qfcvt_r(x, c.ndigit, decpt, sign, buf, len);
  });
  // Sets to-nearest rather than the mode found on entry, so a caller working in another mode must
  // set it again.
  fesetround(FE_TONEAREST);
  return o;
}

// The oracle takes the rounding mode as an argument, so it is called outside the changed
// environment. An empty string means agreement.
std::string check(const Case &c, std::vector<unsigned char> &scratch) {
  const Result want = ld80::expected(c.fn, c.v, c.ndigit, c.len, c.mode);
  const Observed got = run(c, scratch);
  const std::string why = mismatch(want, got);
  if (why.empty()) return why;
  return describe(c) + ":" + why;
}

// ---- generators -----------------------------------------------------------

// The static buffers' size, and ndigit's extremes about it.
constexpr size_t kBufferSize = 4950;

int Gen::ndigit(Fn f, Bits v) {
  static constexpr int kExtremes[] = {0,       -1,      -30,         100,      1000,
                                      4949,    4950,    5000,        4951,     INT_MIN,
                                      INT_MAX, 1 - INT_MAX, -INT_MAX, 2 - INT_MAX, INT_MAX - 1};
  // The exponent is passed as a callable, so it is computed only if the chooser asks for it.
  return Random::ndigit(f, [&] { return ld80::decimal_exponent(v); }, kExtremes);
}

size_t Gen::len(Fn f, Bits v, int nd, int m) {
  // The mode matters to the length: 9.99 at one place gives "100" to nearest but "99" toward zero.
  return Random::len(ld80::full_length(f, v, nd, m), kBufferSize);
}

Bits Gen::normal() {
  // Exponent fields 0 and 0x7fff are left out, and the explicit integer bit is set, without which
  // the encoding would be an unnormal.
  return ld80::make(coin(), static_cast<unsigned>(between(1, 0x7ffe)), u64() | ld80::kIntBit);
}

Bits Gen::everyday() {
  return ld80::make(coin(), static_cast<unsigned>(16383 + between(-70, 70)),
                    u64() | ld80::kIntBit);
}

Bits Gen::short_decimal() {
  uint64_t d = 1 + below(1000000000ull);
  if (coin()) d %= 10000;
  // The remainder can be zero, as for 20000, and zero has no digits to test.
  if (d == 0) d = 7;
  return ld80::nearest_decimal(d, between(-25, 25), coin());
}

Bits Gen::power_of_ten() {
  Bits p = ld80::nearest_decimal(1, between(-4951, 4932), coin());
  // 10^-4951 is below half the smallest subnormal, about 3.6e-4951, so it rounds to zero; the
  // smallest subnormal stands in for it.
  if (p.mant == 0) p.mant = 1;
  const uint64_t u = below(3);
  if (u == 1) return ld80::next_up(p);
  if (u == 2 && p.mant > 1) return ld80::next_down(p);
  return p;
}

Bits Gen::subnormal() {
  // Drawing the width first makes short significands as likely as long ones. For 3 bits the shift
  // leaves 0 to 7 and the forced top bit makes it 4 to 7; 63 bits at most keep the integer bit
  // clear.
  const int bits = between(1, 63);
  uint64_t m = u64() >> (64 - bits);
  m |= uint64_t{1} << (bits - 1);
  return ld80::make(coin(), 0, m);
}

Bits Gen::pseudo_denormal() { return ld80::make(coin(), 0, u64() | ld80::kIntBit); }

Bits Gen::extreme() {
  const bool neg = coin();
  switch (below(8)) {
    case 0: return ld80::make(neg, 0, 1);                           // smallest subnormal
    case 1: return ld80::make(neg, 0, ld80::kIntBit - 1);           // largest subnormal
    case 2: return ld80::make(neg, 1, ld80::kIntBit);               // smallest normal
    case 3: return ld80::make(neg, 0x7ffe, ~uint64_t{0});           // largest finite
    case 4: return ld80::make(neg, 0x7ffe, ld80::kIntBit);
    case 5: return ld80::make(neg, 16383, ld80::kIntBit);           // 1.0
    case 6: return ld80::make(neg, static_cast<unsigned>(between(1, 0x7ffe)), ld80::kIntBit);
    default: return ld80::make(neg, static_cast<unsigned>(between(1, 0x7ffe)), ~uint64_t{0});
  }
}

Bits Gen::special() {
  const bool neg = coin();
  const uint64_t payload = u64() & ((ld80::kIntBit - 1) >> 1);  // below the quiet bit
  switch (below(10)) {
    case 0: return ld80::make(neg, 0, 0);                                  // zero
    case 1: return ld80::make(neg, 0x7fff, ld80::kIntBit);                 // infinity
    case 2: return ld80::make(neg, 0x7fff, ld80::kIntBit | uint64_t{1} << 62 | payload);  // quiet
    // The low bit keeps the payload nonzero; with a zero payload this would be infinity.
    case 3: return ld80::make(neg, 0x7fff, ld80::kIntBit | (payload | 1)); // signalling
    case 4: return ld80::make(neg, 0x7fff, 0);                             // pseudo-infinity
    case 5: return ld80::make(neg, 0x7fff, (u64() >> 1) | 1);              // pseudo-NaN
    case 6: return ld80::make(neg, static_cast<unsigned>(between(1, 0x7ffe)), 0);  // pseudo-zero
    case 7: return ld80::make(neg, 16383, u64() >> 1);                      // unnormal near 1
    case 8: return ld80::make(neg, static_cast<unsigned>(between(1, 0x7ffe)), u64() >> 1);
    default: return ld80::make(neg, 0x7fff, ld80::kIntBit | uint64_t{1} << 62);  // default NaN
  }
}

Case Gen::at_cut(Bits v, int64_t places) {
  Case c;
  c.fn = fn();
  c.v = v;
  c.mode = mode();
  // For qfcvt_r ndigit already counts places, so the offset is 0. For qecvt_r it counts from the
  // first digit: 12.5 cut at 0 places has decimal exponent 2 and needs 2 digits.
  c.ndigit = ndigit_at(c.fn, c.fn == Fn::Fcvt ? 0 : ld80::decimal_exponent(v), places);
  c.len = len_at_cut(ld80::full_length(c.fn, c.v, c.ndigit, c.mode), kBufferSize);
  return c;
}

Case Gen::exact_tie(long k) {
  // m * 2^k with m odd ends in a 5 exactly -k places after the point.
  Bits v;
  // A normal with exponent field e has its lowest bit worth 2^(e - 16446). At k = -16445 that is
  // field 1, and subnormals share the same unit, so either form will do.
  if (k == -16445 && coin())
    v = ld80::make(coin(), 0, (u64() >> 1) | 1);
  else
    v = ld80::make(coin(), static_cast<unsigned>(k + 16446), u64() | ld80::kIntBit | 1);
  // With k = -3 the last digit is a 5 in the third place, so a cut at 2 places leaves exactly half
  // a unit.
  return at_cut(v, -k - 1);
}

Case Gen::integer_tie() {
  // (2c+1) * 5^(j+1) * 2^j = (2c+1) * 5 * 10^j, exact while the odd factor fits.
  const int j = between(0, 25);
  uint64_t p = 5;
  for (int i = 0; i < j; ++i) p *= 5;
  // Keeps odd * 5^(j+1) within 64 bits, so the significand holds it exactly. At j = 25 the limit
  // is 12 and odd runs from 1 to 11.
  const uint64_t limit = ~uint64_t{0} / p;
  const uint64_t odd = below((limit + 1) / 2) * 2 + 1;
  // For j = 0 and odd = 7 the value is 35, cut at -1 places: a tie between 30 and 40.
  return at_cut(ld80::nearest_decimal(odd * 5, j, coin()), -j - 1);
}

Case Gen::near_tie() {
  // The encodings nearest to (2D+1) * 5 * 10^-(c+1), a tie for the cut at c
  // places, are a hair above or below it.
  const int digits = between(1, 18);
  uint64_t d = 1;
  for (int i = 0; i < digits; ++i) d *= 10;
  // For 3 digits this draws 100 to 999, and setting the low bit cannot add a digit. With d = 37
  // and c = 0 the target is 18.5.
  d = (below(d / 10 * 9) + d / 10) | 1;  // odd, with `digits` digits
  const int c = below(4) == 0 ? between(-4900, 4900) : between(-25, 25);
  Bits v = ld80::nearest_decimal(d * 5, -(c + 1), coin());
  if (ld80::classify(v) != ld80::Class::Finite) return with_value(v);
  const uint64_t u = below(3);
  // The guards keep the step up from reaching infinity and the step down from reaching zero.
  if (u == 1 && ld80::exponent(v) < 0x7ffe) v = ld80::next_up(v);
  if (u == 2 && v.mant > 1) v = ld80::next_down(v);
  return at_cut(v, c);
}

Case Gen::with_value(Bits v) { return case_for<Case>(*this, v); }

Case Gen::random() {
  // The thresholds are cumulative percentages, so moving one also changes the share of the next
  // class; ties of the three kinds take the last 25.
  const uint64_t u = below(100);
  if (u < 22) return with_value(normal());
  if (u < 34) return with_value(everyday());
  if (u < 44) return with_value(short_decimal());
  if (u < 54) return with_value(power_of_ten());
  if (u < 60) return with_value(subnormal());
  if (u < 63) return with_value(pseudo_denormal());
  if (u < 69) return with_value(extreme());
  if (u < 75) return with_value(special());
  if (u < 86) {
    // Mostly cuts near the point, so the digits stay few.
    const long k = below(10) == 0 ? -between(1, 16445) : -between(1, 70);
    return exact_tie(k);
  }
  if (u < 90) return integer_tie();
  return near_tie();
}

}  // namespace exact
