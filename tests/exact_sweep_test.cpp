// Seeded sweeps of qecvt_r / qfcvt_r against the exact oracle.
// QEFGCVT_SWEEP_CASES sets the size of the random mix (default 700000; the
// fixed sweeps add about 330000 more),
// QEFGCVT_SWEEP_SEED the seed (printed by every test).
#include <fenv.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "exact_harness.h"
#include "sweep_report.h"

namespace {

using exact::Case;
using exact::Gen;
using ld80::Bits;
using ld80::Fn;

constexpr int kModes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};

// Checks cases, collecting the failures.
class Sweep {
 public:
  explicit Sweep(uint64_t salt)
      : report_(exact::sweep_seed(), exact::sweep_env("QEFGCVT_SWEEP_SHOW", 12)),
        gen_(report_.seed() ^ salt) {}
  Gen &gen() { return gen_; }
  void check(const Case &c) { report_.add(exact::check(c, scratch_)); }

 private:
  exact::SweepReport report_;
  Gen gen_;
  std::vector<unsigned char> scratch_;
};

// The oracle itself, against the platform's formatted output wherever that
// is a reference (every encoding but pseudo-denormals; ndigit in range).
TEST(ExactOracle, AgreesWithPrintf) {
  Gen g(exact::sweep_seed() ^ 0x04ac1e);
  uint64_t compared = 0;
  for (int i = 0; i < 60000; ++i) {
    Case c = g.random();
    if (c.fn == Fn::Ecvt ? c.ndigit < 1 : c.ndigit < 0) c.ndigit = g.between(1, 30);
    if (c.ndigit > 6000) c.ndigit = 6000;
    const uint64_t full = ld80::full_length(c.fn, c.v, c.ndigit, c.mode);
    // The platform's output is quadratic in the digits: few long ones.
    if (full > 20000 || (full > 600 && g.below(10) != 0)) continue;
    std::string text;
    int decpt = 0;
    if (!ld80::printf_reference(c.fn, c.v, c.ndigit, c.mode, text, decpt)) continue;
    const ld80::Result r =
        ld80::expected(c.fn, c.v, c.ndigit, static_cast<size_t>(full + 1), c.mode);
    ++compared;
    ASSERT_EQ(r.ret, 0) << exact::describe(c);
    ASSERT_EQ(r.text, text) << exact::describe(c);
    ASSERT_EQ(r.decpt, decpt) << exact::describe(c);
  }
  EXPECT_GT(compared, 30000u);
}

// The oracle's neighbours and decimal encodings, on values known by heart.
TEST(ExactOracle, EncodingHelpers) {
  EXPECT_EQ(ld80::from_long_double(1.0L), ld80::nearest_decimal(1, 0));
  EXPECT_EQ(ld80::from_long_double(0.1L), ld80::nearest_decimal(1, -1));
  EXPECT_EQ(ld80::from_long_double(1e4932L), ld80::nearest_decimal(1, 4932));
  EXPECT_EQ(ld80::from_long_double(1e-4950L), ld80::nearest_decimal(1, -4950));
  EXPECT_EQ(ld80::from_long_double(__LDBL_DENORM_MIN__), ld80::make(false, 0, 1));
  const Bits min_normal = ld80::from_long_double(__LDBL_MIN__);
  EXPECT_EQ(ld80::next_down(min_normal), ld80::make(false, 0, ld80::kIntBit - 1));
  EXPECT_EQ(ld80::next_up(ld80::next_down(min_normal)), min_normal);
  EXPECT_EQ(ld80::next_up(ld80::from_long_double(__LDBL_MAX__)),
            ld80::from_long_double(__builtin_infl()));
  EXPECT_EQ(ld80::decimal_exponent(ld80::from_long_double(1000.0L)), 4);
  EXPECT_EQ(ld80::decimal_exponent(ld80::next_down(ld80::from_long_double(1000.0L))), 3);
  EXPECT_EQ(ld80::decimal_exponent(ld80::make(false, 0, 1)), -4950);
  EXPECT_EQ(ld80::decimal_exponent(ld80::from_long_double(__LDBL_MAX__)), 4933);
}

TEST(ExactSweep, EveryBinaryExponent) {
  Sweep s(0xe7e0);
  Gen &g = s.gen();
  for (unsigned ex = 0; ex < 0x7fff; ++ex) {
    for (int i = 0; i < 4; ++i) {
      uint64_t m = g.u64();
      if (ex != 0) m |= ld80::kIntBit;
      else if (i < 2) m >>= 1 + g.below(63);  // subnormal
      if (m == 0) m = 1;
      s.check(g.with_value(ld80::make(i & 1, ex, m)));
    }
  }
}

TEST(ExactSweep, ExactTiesAtEveryCut) {
  Sweep s(0x71e5);
  Gen &g = s.gen();
  for (long k = -1; k >= -16445; --k) {
    s.check(g.exact_tie(k));
    if (k > -200 || g.below(4) == 0) s.check(g.exact_tie(k));
  }
  for (int i = 0; i < 20000; ++i) s.check(g.integer_tie());
  for (int i = 0; i < 40000; ++i) s.check(g.near_tie());
}

TEST(ExactSweep, PowersOfTenAndNeighbours) {
  Sweep s(0x1e10);
  Gen &g = s.gen();
  for (int j = -4951; j <= 4932; ++j) {
    const Bits p = ld80::nearest_decimal(1, j, g.coin());
    for (const Bits v : {p, ld80::next_up(p), ld80::next_down(p)}) {
      if (v.mant == 0) continue;
      // Few digits: a neighbour below a power rounds up to it and carries.
      Case c;
      c.v = v;
      c.mode = g.mode();
      c.fn = Fn::Ecvt;
      c.ndigit = g.between(1, 21);
      c.len = static_cast<size_t>(c.ndigit + 1 + g.between(0, 1));
      s.check(c);
      c.fn = Fn::Fcvt;
      c.ndigit = -ld80::decimal_exponent(v) + g.between(-1, 21);
      c.len = g.len(c.fn, c.v, c.ndigit, c.mode);
      s.check(c);
    }
  }
}

// Every class of encoding against every extreme parameter.
TEST(ExactSweep, EncodingGrid) {
  Sweep s(0x6e1d);
  Gen &g = s.gen();
  std::vector<Bits> values = ld80::encoding_classes();
  for (const Bits v : {ld80::from_long_double(0.5L), ld80::from_long_double(-9.5L),
                       ld80::from_long_double(999999.5L), ld80::from_long_double(1e-5L),
                       ld80::from_long_double(-1.0L / 3), ld80::from_long_double(123456789.0L),
                       ld80::nearest_decimal(1, 4932), ld80::nearest_decimal(1, -4950)})
    values.push_back(v);
  for (int i = 0; i < 6; ++i) values.push_back(g.normal());
  const int ndigits[] = {1,    2,    3,       17,      18,          19,          20,
                         21,   40,   100,     1000,    4949,        4950,        4951,
                         5000, 0,    -1,      -2,      -30,         -4931,       -4932,
                         -4933, INT_MIN, INT_MAX, 1 - INT_MAX, -INT_MAX, 2 - INT_MAX, 4943};
  for (const Bits v : values)
    for (const int nd : ndigits)
      for (const Fn fn : {Fn::Ecvt, Fn::Fcvt})
        for (const int mode : kModes) {
          const uint64_t full = ld80::full_length(fn, v, nd, mode);
          std::vector<size_t> lens = {0, 1, 2, 3, 4, 5, 4950};
          if (full + 1 <= exact::kMaxLen) {
            lens.push_back(static_cast<size_t>(full));
            lens.push_back(static_cast<size_t>(full + 1));
          }
          for (const size_t len : lens) s.check(Case{fn, v, nd, len, mode});
        }
}

#ifdef QEFGCVT_EXPECT_PC64
// Linked with -mpc64: the x87 starts with its precision control at 53 bits.
// The fixed sweeps all run again; a smaller random mix is enough on top.
constexpr uint64_t kRandomMixCases = 200000;

TEST(ExactSweep, RunsAtDoublePrecision) {
  uint16_t control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  constexpr unsigned kPrecisionShift = 8, kPrecisionMask = 3, kDouble = 2;
  EXPECT_EQ((control >> kPrecisionShift) & kPrecisionMask, kDouble);
}
#else
constexpr uint64_t kRandomMixCases = 700000;
#endif

TEST(ExactSweep, RandomMix) {
  Sweep s(0x5eed);
  Gen &g = s.gen();
  const uint64_t n = exact::sweep_cases(kRandomMixCases);
  for (uint64_t i = 0; i < n; ++i) s.check(g.random());
}

}  // namespace
