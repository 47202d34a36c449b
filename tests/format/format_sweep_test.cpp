// Seeded sweeps of one format's qecvt_r / qfcvt_r and qgcvt, in the library
// built for it, against the exact oracle: every binary exponent, ties at
// every cut, the powers of ten and their neighbours, every class of
// encoding against every extreme parameter, for double-double pairs of
// every gap, and a random mix; qgcvt in three locales.  The oracle itself
// against references outside it first.
// QEFGCVT_SWEEP_SEED sets the seed (printed by every test),
// QEFGCVT_SWEEP_CASES the size of the e/f random mix.
#include <fenv.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "format_sweep.h"
#include "test_locales.h"

namespace {

using format_sweep::Case;
using format_sweep::Gen;
using format_sweep::kScale;
using format_sweep::Sweep;
using formats::Class;
using formats::Encoded;
using formats::Format;
using oracle::Fn;

constexpr int kModes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};

bool is_double_double() { return format_sweep::format() == Format::double_double; }

// The oracle against references outside it: snprintf (binary64),
// strfromf128 (binary128) and MPFR's formatted output (double-double),
// which print the exact value rounded in the current mode.
TEST(FormatOracle, AgreesWithReferences) {
  Gen g(exact::sweep_seed() ^ 0x04ac1e, format_sweep::format());
  uint64_t compared = 0;
  std::string text;
  int decpt = 0;
  for (int i = 0; i < 30000; ++i) {
    Case c = g.random();
    if (c.fn == Fn::Ecvt ? c.ndigit < 1 : c.ndigit < 0) c.ndigit = g.between(1, 30);
    if (c.ndigit > 12000) c.ndigit = 12000;  // the references print every place
    const oracle::Value v = formats::value(c.v);
    const uint64_t full = oracle::full_length(c.fn, v, c.ndigit, c.mode);
    // Long outputs are slow to print: few of them.
    if (full > 12000 || (full > 600 && g.below(10) != 0)) continue;
    ASSERT_TRUE(formats::reference_digits(c.fn, c.v, c.ndigit, c.mode, text, decpt))
        << format_sweep::describe(c);
    const oracle::Result r =
        oracle::expected(c.fn, v, c.ndigit, static_cast<size_t>(full + 1), c.mode);
    ++compared;
    ASSERT_EQ(r.ret, 0) << format_sweep::describe(c);
    ASSERT_EQ(r.text, text) << format_sweep::describe(c);
    ASSERT_EQ(r.decpt, decpt) << format_sweep::describe(c);
    const int p = g.coin() ? g.between(-1, 40) : c.ndigit;
    if (p > 2000) continue;
    ASSERT_TRUE(formats::reference_general(c.v, p, c.mode, text)) << format_sweep::describe(c);
    ASSERT_EQ(oracle::general_text(v, p, c.mode, "."), text)
        << "%." << p << "g of " << format_sweep::describe(c);
  }
  EXPECT_GT(compared, 20000u);
}

// The encodings the generators build are the values they are meant to be.
TEST(FormatOracle, EncodingHelpers) {
  const Format f = format_sweep::format();
  const formats::Traits &t = format_sweep::traits();
  const auto exponent = [](const Encoded &x) { return formats::value(x).decimal_exponent(); };
  EXPECT_EQ(exponent(formats::nearest_decimal(f, 1, 0)), 1);
  EXPECT_EQ(exponent(formats::nearest_decimal(f, 1, t.max_10_exp)), t.max_10_exp + 1);
  EXPECT_EQ(formats::value(formats::nearest_decimal(f, 1, t.max_10_exp + 1)).cls(), Class::Inf);
  EXPECT_EQ(formats::value(formats::nearest_decimal(f, 1, -6000)).cls(), Class::Zero);
  if (f == Format::double_double) {
    // 0.1 to 106 bits, split: hi is the double 0.1, lo the rest.
    const Encoded tenth = formats::nearest_decimal(f, 1, -1);
    EXPECT_EQ(formats::hi_bits(tenth), formats::double_bits(0.1));
    EXPECT_EQ(formats::lo_bits(tenth), formats::double_bits(-5.551115123125783e-18));
    return;
  }
  const Encoded tiny = formats::ieee(f, false, 0, 0, 1);
  EXPECT_EQ(formats::next_down(tiny), formats::ieee(f, false, 0, 0, 0));
  const Encoded min_normal = formats::ieee(f, false, 1, 0, 0);
  EXPECT_EQ(formats::next_up(formats::next_down(min_normal)), min_normal);
  EXPECT_EQ(formats::value(formats::next_down(min_normal)).cls(), Class::Finite);
  const Encoded max = formats::ieee(f, false, t.max_field() - 1, ~uint64_t{0}, ~uint64_t{0});
  EXPECT_EQ(formats::value(formats::next_up(max)).cls(), Class::Inf);
  EXPECT_EQ(exponent(max), t.max_10_exp + 1);
  EXPECT_EQ(exponent(formats::ieee(f, false, static_cast<uint32_t>(t.bias), 0, 0)), 1);
  EXPECT_EQ(exponent(formats::next_down(formats::nearest_decimal(f, 1000, 0))), 3);
}

TEST(FormatSweep, EveryBinaryExponent) {
  Sweep s(0xe7e0);
  Gen &g = s.gen();
  const formats::Traits &t = format_sweep::traits();
  if (is_double_double()) {
    // hi of every exponent, subnormal ones too, with lo of many gaps.
    for (int e = -1074; e <= 1023; ++e)
      for (int i = 0; i < 12 / static_cast<int>(std::min<uint64_t>(kScale, 4)); ++i)
        s.check(g.with_value(g.pair_at(e, i < 4 ? g.between(53, 60) : g.between(-60, 2100))));
    return;
  }
  // binary64's exponents are few: more values of each.
  const int per_exponent =
      (format_sweep::format() == Format::binary64 ? 32 : 4) / static_cast<int>(std::min<uint64_t>(kScale, 4));
  for (uint32_t field = 0; field < t.max_field(); ++field)
    for (int i = 0; i < per_exponent; ++i) {
      Encoded v = formats::ieee(g.format(), i & 1, field, g.u64(), g.u64());
      if (field == 0 && i < 2) v = g.subnormal();
      if (formats::value(v).cls() == Class::Zero) v = formats::ieee(g.format(), false, 0, 0, 1);
      s.check(g.with_value(v));
    }
}

TEST(FormatSweep, ExactTiesAtEveryCut) {
  Sweep s(0x71e5);
  Gen &g = s.gen();
  for (long k = -1; k >= format_sweep::traits().min_scale; --k) {
    if (k > -200 || g.below(kScale) == 0) s.check(g.exact_tie(k));
    if (k > -200 || g.below(4 * kScale) == 0) s.check(g.exact_tie(k));
  }
  for (uint64_t i = 0; i < 20000 / kScale; ++i) s.check(g.integer_tie());
  for (uint64_t i = 0; i < 40000 / kScale; ++i) s.check(g.near_tie());
}

TEST(FormatSweep, PowersOfTenAndNeighbours) {
  Sweep s(0x1e10);
  Gen &g = s.gen();
  // The shorter ranges take each power several times, with other modes.
  const int rounds = is_double_double() || format_sweep::format() == Format::binary64 ? 8 : 1;
  const int step = kScale == 1 ? 1 : 4;
  for (int round = 0; round < rounds; round += step)
    for (int j = g.lowest_power() + round / step % step; j <= g.highest_power(); j += step) {
      const Encoded p = formats::nearest_decimal(g.format(), 1, j, g.coin());
      for (const Encoded &v : {p, g.neighbour(p, true), g.neighbour(p, false)}) {
        const oracle::Value x = formats::value(v);
        if (x.cls() != Class::Finite) continue;
        // Few digits: a neighbour below a power rounds up to it and carries.
        Case c;
        c.v = v;
        c.mode = g.mode();
        c.fn = Fn::Ecvt;
        c.ndigit = g.between(1, 21);
        c.len = static_cast<size_t>(c.ndigit + 1 + g.between(0, 1));
        s.check(c);
        c.fn = Fn::Fcvt;
        c.ndigit = static_cast<int>(-x.decimal_exponent()) + g.between(-1, 21);
        c.len = g.coin() ? 1 : g.len(c.fn, c.v, c.ndigit, c.mode);  // len 1: the carry's decpt
        s.check(c);
      }
    }
}

// Every class of encoding against every extreme parameter.
TEST(FormatSweep, EncodingGrid) {
  Sweep s(0x6e1d);
  Gen &g = s.gen();
  const Format f = format_sweep::format();
  const formats::Traits &t = format_sweep::traits();
  std::vector<Encoded> values = formats::encoding_classes(f);
  for (const auto &[d, j] : {std::pair{5, -1}, {-95, -1}, {9999995, -1}, {1, -5}, {123456789, 0}})
    values.push_back(formats::nearest_decimal(f, static_cast<uint64_t>(d < 0 ? -d : d), j, d < 0));
  values.push_back(formats::nearest_decimal(f, 1, t.max_10_exp));
  values.push_back(formats::nearest_decimal(f, 1, g.lowest_power() + 1));
  for (int i = 0; i < 4; ++i) values.push_back(g.normal());
  const int b = t.buffer_size(), x = t.max_exact_digits, e10 = t.max_10_exp;
  const int ndigits[] = {1,       2,        3,       15,          16,        17,       18,
                         19,      21,       22,      40,          41,        100,      b - 2,
                         b - 1,   b,        b + 1,   x,           x + 1,     0,        -1,
                         -2,      -30,      1 - e10, -e10,        -e10 - 1,  INT_MIN,  INT_MAX,
                         1 - INT_MAX, -INT_MAX, 2 - INT_MAX};
  for (const Encoded &v : values) {
    const oracle::Value xv = formats::value(v);
    for (const int nd : ndigits)
      for (const Fn fn : {Fn::Ecvt, Fn::Fcvt})
        for (const int mode : kModes) {
          const uint64_t full = oracle::full_length(fn, xv, nd, mode);
          std::vector<size_t> lens = {0, 1, 2, 3, 4, 5, static_cast<size_t>(b)};
          if (full + 1 <= exact::kMaxLen) {
            lens.push_back(static_cast<size_t>(full));
            lens.push_back(static_cast<size_t>(full + 1));
          }
          for (const size_t len : lens)
            s.check(Case{fn, v, nd, len, mode});
        }
  }
}


TEST(FormatSweep, RandomMix) {
  Sweep s(0x5eed);
  Gen &g = s.gen();
  const uint64_t n = exact::sweep_cases(600000 / kScale);
  for (uint64_t i = 0; i < n; ++i) s.check(g.random());
}

TEST(FormatQgcvt, EveryBinaryExponent) {
  Sweep s(0x9e7e0);
  Gen &g = s.gen();
  const formats::Traits &t = format_sweep::traits();
  if (is_double_double()) {
    for (int gap = -60; gap <= 2100; gap += static_cast<int>(kScale))
      for (int i = 0; i < 4; ++i) s.general(g.with_gap(gap), s.precision(), g.mode());
    return;
  }
  const int per_exponent = format_sweep::format() == Format::binary64 ? 16 : 2;
  for (uint32_t field = 0; field < t.max_field(); field += static_cast<uint32_t>(kScale))
    for (int i = 0; i < per_exponent; ++i) {
      Encoded v = field == 0 ? g.subnormal() : formats::ieee(g.format(), i & 1, field, g.u64(), g.u64());
      s.general(v, s.precision(), g.mode());
    }
}

TEST(FormatQgcvt, TiesAtEveryCut) {
  Sweep s(0x971e5);
  Gen &g = s.gen();
  // Deep cuts mean thousands of digits: every cut near the point, a
  // sample of the rest.
  for (long k = -1; k >= format_sweep::traits().min_scale; --k)
    if (k > -200 || g.below(8 * kScale) == 0) s.general(g.exact_tie(k));
  for (uint64_t i = 0; i < 20000 / kScale; ++i) s.general(g.integer_tie());
  for (uint64_t i = 0; i < 40000 / kScale; ++i) s.general(g.near_tie());
}

TEST(FormatQgcvt, PowersOfTenAndNeighbours) {
  Sweep s(0x91e10);
  Gen &g = s.gen();
  for (int j = g.lowest_power(); j <= g.highest_power(); j += static_cast<int>(kScale)) {
    const Encoded p = formats::nearest_decimal(g.format(), 1, j, g.coin());
    // Few digits: a neighbour below a power rounds up to it, which moves
    // the exponent and may switch the notation.
    for (const Encoded &v : {p, g.neighbour(p, true), g.neighbour(p, false)})
      s.general(v, g.between(1, 21), g.mode());
  }
}

// Every class of encoding against every extreme precision, mode and point.
TEST(FormatQgcvt, EncodingGrid) {
  Sweep s(0x96e1d);
  const Format f = format_sweep::format();
  std::vector<Encoded> values = formats::encoding_classes(f);
  for (const auto &[d, j] : {std::pair{95, -1}, {-9999995, -1}, {99999, -9}, {1, 21}, {123456789, 0}})
    values.push_back(formats::nearest_decimal(f, static_cast<uint64_t>(d < 0 ? -d : d), j, d < 0));
  const int x = format_sweep::traits().max_exact_digits;
  const int precisions[] = {INT_MIN, -1, 0, 1, 2, 6, 15, 16, 17, 21, 33, 34, 45, 100, x - 1, x, INT_MAX};
  const test_locales::Locales &l = test_locales::locales();
  test_locales::require_locales();
  for (const Encoded &v : values)
    for (const int p : precisions)
      for (const int mode : kModes)
        for (int i = 0; i < l.available; ++i) s.general(v, p, mode, l.loc[i]);
}

class FormatQgcvtMix : public ::testing::TestWithParam<int> {};

TEST_P(FormatQgcvtMix, RandomMix) {
  Sweep s(0x95eed + static_cast<uint64_t>(GetParam()));
  Gen &g = s.gen();
  const uint64_t n = 100000 / kScale;
  for (uint64_t i = 0; i < n; ++i) {
    const Case c = g.random();
    if (g.coin()) s.general(c);
    else s.general(c.v, s.precision(), c.mode);
  }
}

INSTANTIATE_TEST_SUITE_P(Shard, FormatQgcvtMix, ::testing::Range(0, 3));

}  // namespace
