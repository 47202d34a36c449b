// Seeded sweeps of qgcvt against the platform's "%.*Lg", byte for byte, over
// the value classes of the exact sweep, every rounding mode and three
// decimal points ("." and "," and the two-byte U+066B of ps_AF).
// Pseudo-denormals, which the platform's printf misreads, are checked
// against the exact oracle's digits instead.  Each call gets a buffer of
// exactly the reference's length + 1 with canaries around it.
// QEFGCVT_SWEEP_SEED sets the seed (printed by every test),
// QEFGCVT_SWEEP_CASES the size of each random-mix shard.
#include <fenv.h>
#include <gtest/gtest.h>
#include <locale.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "exact_harness.h"
#include "qefgcvt.h"
#include "sweep_report.h"
#include "test_locales.h"

namespace {

using exact::Case;
using exact::Gen;
using ld80::Bits;
using ld80::Fn;

#ifdef QEFGCVT_SANITIZED_BUILD
// The sanitizers slow every call several times over: a tenth of the cases.
constexpr uint64_t kScale = 10;
#else
constexpr uint64_t kScale = 1;
#endif

// The longest text: 11514 digits, sign, point and "e-4932", with room for
// a multi-byte point.
constexpr size_t kMaxText = 11600;
constexpr unsigned char kCanary = 0xA5;
constexpr size_t kGuard = 16;

constexpr int kModes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};

using test_locales::locales;

std::string show(const std::string &s) {
  if (s.size() <= 90) return '"' + s + '"';
  return '"' + s.substr(0, 40) + "..." + s.substr(s.size() - 40) + "\" (" +
         std::to_string(s.size()) + " bytes)";
}

// Checks cases, collecting the failures.
class Sweep {
 public:
  explicit Sweep(uint64_t salt)
      : report_(exact::sweep_seed(), kShown), gen_(report_.seed() ^ salt), want_(kMaxText),
        area_(kMaxText + 2 * kGuard) {
    test_locales::require_locales();
  }
  Gen &gen() { return gen_; }

  // %g precisions; the longest 4949 and 12000, past every value's 11514
  // digits.
  int precision() { return gen_.precision(4949, 12000); }

  void check(Bits v, int ndigit, int mode) {
    const test_locales::Locales &l = locales();
    check(v, ndigit, mode, l.loc[gen_.below(static_cast<uint64_t>(l.available))]);
  }

  void check(Bits v, int ndigit, int mode, locale_t loc) {
    const long double x = ld80::to_long_double(v);
    const locale_t old = uselocale(loc);
    std::string want;
    if (ld80::is_pseudo_denormal(v)) {
      want = oracle::general_text(ld80::value(v), ndigit, mode, test_locales::point_of(loc));
    } else {
      fesetround(mode);
      const int n = std::snprintf(want_.data(), want_.size(), "%.*Lg", ndigit, x);
      fesetround(FE_TONEAREST);
      ASSERT_TRUE(n >= 0 && static_cast<size_t>(n) < want_.size()) << n;
      want.assign(want_.data(), static_cast<size_t>(n));
    }
    // Exactly the reference's bytes, with canaries before and after.
    const size_t room = want.size() + 1;
    std::memset(area_.data(), kCanary, room + 2 * kGuard);
    char *buf = reinterpret_cast<char *>(area_.data() + kGuard);
    fesetround(mode);
    char *result = qgcvt(x, ndigit, buf);
    fesetround(FE_TONEAREST);
    uselocale(old);
    const char *end = static_cast<const char *>(std::memchr(buf, '\0', room));
    std::string why;
    if (result != buf) why += " returned another pointer;";
    const std::string got = end ? std::string(buf, static_cast<size_t>(end - buf)) : "";
    if (!end) why += " no NUL within the text's length;";
    else if (got != want) why += " text " + show(got) + ", expected " + show(want) + ";";
    const auto canary = [](unsigned char b) { return b == kCanary; };
    if (!std::all_of(area_.begin(), area_.begin() + kGuard, canary) ||
        !std::all_of(area_.begin() + static_cast<ptrdiff_t>(kGuard + room),
                     area_.begin() + static_cast<ptrdiff_t>(2 * kGuard + room), canary))
      why += " wrote outside the text;";
    if (!why.empty())
      why = "qgcvt(" + ld80::describe(v) + ", " + std::to_string(ndigit) + ") under " +
            ld80::mode_name(mode) + " in " + test_locales::name_of(loc) + ":" + why;
    report_.add(why);
  }

  // A Case of the exact generators as a %g case: the same value, mode and
  // rounding position, as a count of significant digits.
  void check(const Case &c) {
    int64_t p = c.ndigit;
    if (c.fn == Fn::Fcvt && ld80::classify(c.v) == ld80::Class::Finite)
      p += ld80::decimal_exponent(c.v);
    if (p < 1) p = gen_.between(-1, 6);
    if (p > 12000) p = 12000;
    check(c.v, static_cast<int>(p), c.mode);
  }

 private:
  static constexpr uint64_t kShown = 12;
  exact::SweepReport report_;
  Gen gen_;
  std::vector<char> want_;
  std::vector<unsigned char> area_;
};

TEST(QgcvtSweep, EveryBinaryExponent) {
  Sweep s(0x9e7e0);
  Gen &g = s.gen();
  const int per_exponent = kScale == 1 ? 4 : 1;
  for (unsigned ex = 0; ex < 0x7fff; ++ex) {
    for (int i = 0; i < per_exponent; ++i) {
      uint64_t m = g.u64();
      if (ex != 0) m |= ld80::kIntBit;
      else if (i < 2) m >>= 1 + g.below(63);  // subnormal; else pseudo-denormal
      if (m == 0) m = 1;
      s.check(ld80::make(i & 1, ex, m), s.precision(), g.mode());
    }
  }
}

TEST(QgcvtSweep, TiesAtEveryCut) {
  Sweep s(0x971e5);
  Gen &g = s.gen();
  // Deep cuts mean thousands of digits, which the platform prints slowly:
  // every cut near the point, a sample of the rest.
  for (long k = -1; k >= -16445; --k)
    if (k > -200 || g.below(8 * kScale) == 0) s.check(g.exact_tie(k));
  for (uint64_t i = 0; i < 20000 / kScale; ++i) s.check(g.integer_tie());
  for (uint64_t i = 0; i < 40000 / kScale; ++i) s.check(g.near_tie());
}

TEST(QgcvtSweep, PowersOfTenAndNeighbours) {
  Sweep s(0x91e10);
  Gen &g = s.gen();
  for (int j = -4951; j <= 4932; j += static_cast<int>(kScale)) {
    const Bits p = ld80::nearest_decimal(1, j, g.coin());
    for (const Bits v : {p, ld80::next_up(p), ld80::next_down(p)}) {
      if (v.mant == 0) continue;
      // Few digits: a neighbour below a power rounds up to it, which moves
      // the exponent and may switch the notation.
      s.check(v, g.between(1, 21), g.mode());
    }
  }
}

// Every class of encoding against every extreme precision, mode and point.
TEST(QgcvtSweep, EncodingGrid) {
  Sweep s(0x96e1d);
  std::vector<Bits> values = ld80::encoding_classes();
  for (const Bits v : {ld80::from_long_double(9.5L), ld80::from_long_double(-999999.5L),
                       ld80::from_long_double(0.000099999L), ld80::from_long_double(1.0L / 3),
                       ld80::from_long_double(123456789.0L), ld80::nearest_decimal(1, -5),
                       ld80::nearest_decimal(1, 21), ld80::nearest_decimal(1, -4950)})
    values.push_back(v);
  const int precisions[] = {INT_MIN, -1, 0, 1, 2, 6, 17, 18, 21, 45,
                            100, 1000, 4949, 11513, 11514, 12000};
  for (const Bits v : values)
    for (const int p : precisions)
      for (const int mode : kModes)
        for (int l = 0; l < locales().available; ++l) s.check(v, p, mode, locales().loc[l]);
}

class QgcvtSweepMix : public ::testing::TestWithParam<int> {};

TEST_P(QgcvtSweepMix, RandomMix) {
  Sweep s(0x95eed + static_cast<uint64_t>(GetParam()));
  Gen &g = s.gen();
  const uint64_t n = exact::sweep_cases(200000 / kScale);
  for (uint64_t i = 0; i < n; ++i) {
    const Case c = g.random();
    // Half with the generator's rounding position, half with any precision;
    // deep cuts, thousands of digits that the platform prints slowly, are
    // TiesAtEveryCut's, so few of them here.
    const int64_t digits = c.fn == Fn::Ecvt
                               ? c.ndigit
                               : int64_t{c.ndigit} + ld80::decimal_exponent(c.v);
    const bool deep = digits > 100;
    if (g.coin() && (!deep || g.below(4) == 0)) s.check(c);
    else s.check(c.v, s.precision(), c.mode);
  }
}

INSTANTIATE_TEST_SUITE_P(Shard, QgcvtSweepMix, ::testing::Range(0, 4));

}  // namespace
