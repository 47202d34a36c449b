// Worked examples of qecvt_r / qfcvt_r, argument checks, and buffer bounds
// checked against a PROT_NONE page.
#include <fenv.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "exact_harness.h"
#include "qefgcvt.h"

namespace {

using exact::Case;
using ld80::Bits;
using ld80::Fn;

using Conv = int (*)(long double, int, int *, int *, char *, size_t) noexcept;
// Through variables, so null arguments reach the code unseen by the
// compiler's (and the sanitizer's) knowledge of the platform declarations.
Conv volatile ecvt_r = qecvt_r;
Conv volatile fcvt_r = qfcvt_r;
Conv conv(Fn fn) { return fn == Fn::Ecvt ? ecvt_r : fcvt_r; }

struct Example {
  Fn fn;
  long double v;
  int ndigit;
  size_t len;
  int mode;
  const char *text;
  int decpt;
  int sign;
  int ret;
};

constexpr int kSentinel = exact::kIntSentinel;
constexpr Fn E = Fn::Ecvt;
constexpr Fn F = Fn::Fcvt;
constexpr int N = FE_TONEAREST, U = FE_UPWARD, D = FE_DOWNWARD, Z = FE_TOWARDZERO;

const Example kExamples[] = {
    // Significant digits; a carry keeps the count and moves the point.
    {E, 9.99L, 2, 16, N, "10", 2, 0, 0},
    {E, 99.5L, 2, 16, N, "10", 3, 0, 0},
    {E, 0.125L, 2, 16, N, "12", 0, 0, 0},   // tie to even
    {E, 0.375L, 2, 16, N, "38", 0, 0, 0},
    // Above a tie or an exact digit by less than 2^-64 of the last digit:
    // 0.025L is 0.025 + 2.7e-22, 0.2L is 0.2 + 2.7e-21.
    {E, 0.025L, 1, 16, N, "3", -1, 0, 0},
    {E, 0.2L, 1, 16, U, "3", 0, 0, 0},
    {E, -0.2L, 1, 16, D, "3", 0, 1, 0},
    // 1/3 is 0.33333333333333333334236...: exact digits, no double rounding.
    {E, 1.0L / 3, 18, 32, N, "333333333333333333", 0, 0, 0},
    {E, 1.0L / 3, 20, 32, N, "33333333333333333334", 0, 0, 0},
    {F, 1.0L / 3, 20, 32, N, "33333333333333333334", 0, 0, 0},
    {E, 0.0L, 3, 16, N, "000", 1, 0, 0},
    {E, -0.0L, 3, 16, N, "000", 1, 1, 0},
    {E, 1234.5L, 0, 16, N, "", 4, 0, 0},
    {E, 1234.5L, -1, 16, N, "", 4, 0, 0},
    {E, 0.002L, -30, 16, N, "", -2, 0, 0},
    {E, 0.001L, -30, 16, N, "", -3, 0, 0},  // 0.001L is just below 10^-3
    {E, 999.0L, INT_MIN, 16, N, "", 3, 0, 0},
    {E, 0.0L, 0, 16, N, "", 1, 0, 0},
    {E, 1.5L, INT_MAX, 10, N, "150000000", 1, 0, -1},
    {E, 123456.0L, 9, 4, N, "123", 6, 0, -1},  // cut to what fits
    {E, 99999.0L, 9, 4, N, "100", 6, 0, -1},   // cut, rounded once there
    // Places after the point.
    {F, 1234.5678L, 2, 16, N, "123457", 4, 0, 0},
    {F, 0.0006L, 3, 16, N, "1", -2, 0, 0},
    {F, 12345.678L, -2, 16, N, "123", 5, 0, 0},
    {F, 9.99L, 1, 16, N, "100", 2, 0, 0},
    {F, 0.0001L, 2, 16, N, "000", 1, 0, 0},
    {F, 0.0L, 3, 16, N, "0000", 1, 0, 0},
    {F, -0.0L, -3, 16, N, "0", 1, 1, 0},
    {F, 0.5L, 0, 16, N, "0", 1, 0, 0},  // tie to even
    {F, 1.5L, 0, 16, N, "2", 1, 0, 0},
    {F, 2.5L, 0, 16, N, "2", 1, 0, 0},
    {F, 1e-10L, 2, 16, U, "1", -1, 0, 0},
    {F, 1e-10L, 2, 16, Z, "000", 1, 0, 0},
    {F, 1.5L, INT_MIN, 16, N, "0", 1, 0, 0},  // clamped to 1 - INT_MAX places
    {F, 1.5L, INT_MIN, 16, U, "1", INT_MAX, 0, 0},
    {F, 1.5L, 1 - INT_MAX, 16, U, "1", INT_MAX, 0, 0},
    {F, 1.5L, INT_MAX, 10, N, "150000000", 1, 0, -1},
    {F, 1234.5678L, 2, 5, N, "1235", 4, 0, -1},  // cut to significant digits
    {F, 9.99L, 1, 3, N, "10", 2, 0, -1},
    // 12.5 lies above 10 in the binade of 8: one digit more than the
    // binade's exponent says, when it fits.
    {F, 12.5L, 1, 4, N, "125", 2, 0, 0},
    {F, 12.5L, 1, 3, N, "12", 2, 0, -1},
    {F, 12.5L, 19, 32, N, "125000000000000000000", 2, 0, 0},
    {F, 12.5L, 20, 32, N, "1250000000000000000000", 2, 0, 0},
    // Directed modes act on the signed value.
    {E, -1.25L, 2, 16, N, "12", 1, 1, 0},
    {E, -1.25L, 2, 16, U, "12", 1, 1, 0},
    {E, -1.25L, 2, 16, D, "13", 1, 1, 0},
    {E, -1.25L, 2, 16, Z, "12", 1, 1, 0},
    {E, 1.25L, 2, 16, U, "13", 1, 0, 0},
    {E, -9.99L, 2, 16, D, "10", 2, 1, 0},
    {E, -9.99L, 2, 16, U, "99", 1, 1, 0},
    {F, -0.5L, 0, 16, D, "1", 1, 1, 0},
    {F, -0.5L, 0, 16, U, "0", 1, 1, 0},
    {F, -1e-10L, 2, 16, D, "1", -1, 1, 0},
    {F, -1e-10L, 2, 16, U, "000", 1, 1, 0},
    // Infinities and NaNs, whatever ndigit says.
    {E, -__builtin_infl(), 5, 16, N, "inf", 0, 1, 0},
    {F, __builtin_infl(), 5, 16, N, "inf", 0, 0, 0},
    {E, __builtin_nanl(""), 5, 16, N, "nan", 0, 0, 0},
    {F, -__builtin_nanl(""), -3, 16, N, "nan", 0, 1, 0},
    {E, __builtin_infl(), 0, 16, N, "inf", 0, 0, 0},
    {E, __builtin_infl(), 5, 4, N, "inf", 0, 0, 0},
    {E, -__builtin_infl(), 5, 3, N, "", 0, 1, -1},
    {F, __builtin_nanl(""), 5, 1, N, "", 0, 0, -1},
    // len 1 holds only the NUL.
    {E, 1.5L, 3, 1, N, "", 1, 0, -1},
    {F, 0.0L, 0, 1, N, "", 1, 0, -1},
    {E, 1.5L, 0, 1, N, "", 1, 0, 0},  // the empty text fits
    // With len 1 qecvt_r gives the value's decpt, and qfcvt_r that of the
    // whole answer, a carry included: the room it needs is decpt + ndigit
    // + 1 ("10" for 9.5 with no places).
    {E, 9.99L, 2, 1, N, "", 1, 0, -1},
    {F, 9.5L, 0, 1, N, "", 2, 0, -1},
    {F, 9.4L, 0, 1, N, "", 1, 0, -1},
    {F, 0.96L, 0, 1, N, "", 1, 0, -1},  // "1"
    {F, 0.4L, 0, 1, N, "", 1, 0, -1},   // "0"
    {F, 9.99L, 1, 1, N, "", 2, 0, -1},  // "100"
    {F, 9.01L, 0, 1, U, "", 2, 0, -1},
    {F, 9.01L, 0, 1, D, "", 1, 0, -1},
    {F, -9.01L, 0, 1, D, "", 2, 1, -1},
    {F, -9.01L, 0, 1, U, "", 1, 1, -1},
    {F, 9.99L, 0, 1, Z, "", 1, 0, -1},
    {F, 950.0L, -2, 1, N, "", 4, 0, -1},  // "10" at the hundreds
    {F, 949.0L, -2, 1, N, "", 3, 0, -1},
    {F, 50.0L, -2, 1, N, "", 1, 0, -1},   // "0": a tie to even
    {F, 50.0L, -2, 1, U, "", 3, 0, -1},   // "1" at the hundreds
    // 1 - 2^-64 has nineteen nines: a carry through all of them at 18
    // places, none at 19 unless rounded up.
    {F, 1.0L - 0x1p-64L, 18, 1, N, "", 1, 0, -1},
    {F, 1.0L - 0x1p-64L, 19, 1, N, "", 0, 0, -1},
    {F, 1.0L - 0x1p-64L, 19, 1, U, "", 1, 0, -1},
    {F, 1.0L - 0x1p-64L, 60, 1, U, "", 0, 0, -1},
};

std::string show(const Example &x) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s(%.21Lg, %d, len %zu) under %s", ld80::name(x.fn), x.v,
                x.ndigit, x.len, ld80::mode_name(x.mode));
  return buf;
}

TEST(ExactCases, WorkedExamples) {
  std::vector<unsigned char> scratch;
  for (const Example &x : kExamples) {
    const Case c{x.fn, ld80::from_long_double(x.v), x.ndigit, x.len, x.mode};
    const exact::Observed o = exact::run(c, scratch);
    EXPECT_EQ(o.ret, x.ret) << show(x);
    EXPECT_EQ(o.text, x.text) << show(x);
    EXPECT_EQ(o.decpt, x.decpt) << show(x);
    EXPECT_EQ(o.sign, x.sign) << show(x);
    EXPECT_TRUE(o.tail_intact) << show(x);
  }
}

// Invalid encodings are NaN with their sign; pseudo-denormals are values.
TEST(ExactCases, UnusualEncodings) {
  std::vector<unsigned char> scratch;
  const Bits nans[] = {ld80::make(true, 0x7fff, 0),                   // pseudo-infinity
                       ld80::make(false, 0x7fff, 0x4000000000000001u), // pseudo-NaN
                       ld80::make(true, 16383, 0x4000000000000000u),   // unnormal
                       ld80::make(false, 200, 0)};                     // pseudo-zero
  for (const Bits b : nans)
    for (const Fn fn : {Fn::Ecvt, Fn::Fcvt}) {
      const exact::Observed o = exact::run(Case{fn, b, 6, 8, N}, scratch);
      EXPECT_EQ(o.text, "nan") << ld80::describe(b);
      EXPECT_EQ(o.decpt, 0) << ld80::describe(b);
      EXPECT_EQ(o.sign, ld80::negative(b) ? 1 : 0) << ld80::describe(b);
      EXPECT_EQ(o.ret, 0) << ld80::describe(b);
    }
  // Significand 2^63 with exponent field 0 is the smallest normal's value.
  const Bits pseudo = ld80::make(false, 0, ld80::kIntBit);
  const Bits min_normal = ld80::from_long_double(LDBL_MIN);
  for (const Fn fn : {Fn::Ecvt, Fn::Fcvt})
    for (const int nd : {1, 25, 4960}) {
      const size_t len = 6000;
      EXPECT_EQ(exact::run(Case{fn, pseudo, nd, len, N}, scratch),
                exact::run(Case{fn, min_normal, nd, len, N}, scratch))
          << ld80::name(fn) << " ndigit " << nd;
    }
  const exact::Observed top = exact::run(Case{Fn::Ecvt, ld80::make(false, 0, ~uint64_t{0}), 5, 8, N}, scratch);
  EXPECT_EQ(top.text, "67242");  // (2^64 - 1) * 2^-16445 = 6.7242...e-4932
  EXPECT_EQ(top.decpt, -4931);
}

TEST(ExactCases, NullArgumentsAndZeroLengthWriteNothing) {
  for (const Fn fn : {Fn::Ecvt, Fn::Fcvt}) {
    char buf[8];
    int decpt = kSentinel, sign = kSentinel;
    auto reset = [&] {
      std::memset(buf, 'x', sizeof buf);
      decpt = sign = kSentinel;
    };
    auto untouched = [&] {
      return decpt == kSentinel && sign == kSentinel &&
             std::string(buf, sizeof buf) == std::string(sizeof buf, 'x');
    };
    reset();
    EXPECT_EQ(conv(fn)(1.5L, 3, &decpt, &sign, nullptr, 8), -1);
    EXPECT_TRUE(untouched());
    EXPECT_EQ(conv(fn)(1.5L, 3, nullptr, &sign, buf, 8), -1);
    EXPECT_TRUE(untouched());
    EXPECT_EQ(conv(fn)(1.5L, 3, &decpt, nullptr, buf, 8), -1);
    EXPECT_TRUE(untouched());
    EXPECT_EQ(conv(fn)(-__builtin_infl(), 3, &decpt, &sign, buf, 0), -1);
    EXPECT_TRUE(untouched());
    EXPECT_EQ(conv(fn)(1.5L, 3, nullptr, nullptr, nullptr, 0), -1);
  }
}

// A buffer ending exactly at an inaccessible page: a write past len faults.
class GuardPage : public ::testing::Test {
 protected:
  void SetUp() override {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    usable_ = (8192 / page_ + 1) * page_;
    void *p = mmap(nullptr, usable_ + page_, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(p, MAP_FAILED);
    base_ = static_cast<unsigned char *>(p);
    ASSERT_EQ(mprotect(base_ + usable_, page_, PROT_NONE), 0);
  }
  void TearDown() override {
    if (base_) munmap(base_, usable_ + page_);
  }
  // Runs the case in the last c.len bytes before the guard.
  void expect_bounded(const Case &c) {
    ASSERT_LE(c.len, usable_);
    unsigned char *buf = base_ + usable_ - c.len;
    std::memset(base_, exact::kCanary, usable_);
    int decpt = kSentinel, sign = kSentinel;
    fesetround(c.mode);
    const int ret = conv(c.fn)(ld80::to_long_double(c.v), c.ndigit, &decpt, &sign,
                               reinterpret_cast<char *>(buf), c.len);
    fesetround(FE_TONEAREST);
    const ld80::Result want = ld80::expected(c.fn, c.v, c.ndigit, c.len, c.mode);
    EXPECT_EQ(ret, want.ret) << exact::describe(c);
    if (c.len == 0) return;
    const std::string text(reinterpret_cast<char *>(buf), strnlen(reinterpret_cast<char *>(buf), c.len));
    ASSERT_LT(text.size(), c.len) << "no NUL: " << exact::describe(c);
    EXPECT_EQ(text, want.text) << exact::describe(c);
    EXPECT_EQ(decpt, want.decpt) << exact::describe(c);
    for (unsigned char *q = base_; q < base_ + usable_; ++q) {
      if (q >= buf && q <= buf + text.size()) continue;
      ASSERT_EQ(*q, exact::kCanary) << "byte " << (q - buf) << " of the buffer changed: "
                                    << exact::describe(c);
    }
  }
  size_t page_ = 0, usable_ = 0;
  unsigned char *base_ = nullptr;
};

TEST_F(GuardPage, TextEndsAtTheBoundary) {
  const Bits max = ld80::from_long_double(LDBL_MAX);
  const Bits third = ld80::from_long_double(-1.0L / 3);
  const Bits tiny = ld80::make(false, 0, 1);
  const Case cases[] = {
      {Fn::Ecvt, third, 20, 21, N},      {Fn::Ecvt, third, 20, 20, N},
      {Fn::Ecvt, third, 5000, 4950, N},  {Fn::Ecvt, tiny, 8000, 8001, U},
      {Fn::Fcvt, max, 10, 4944, N},      {Fn::Fcvt, max, 10, 4943, N},
      {Fn::Fcvt, max, 20, 4950, D},      {Fn::Fcvt, tiny, 5000, 5001, N},
      {Fn::Fcvt, tiny, 4951, 4952, U},   {Fn::Fcvt, third, INT_MAX, 64, Z},
      {Fn::Ecvt, max, 1, 1, N},          {Fn::Fcvt, max, 1, 2, N},
      {Fn::Ecvt, ld80::from_long_double(__builtin_infl()), 3, 3, N},
      {Fn::Fcvt, ld80::from_long_double(__builtin_infl()), 3, 4, N},
      {Fn::Fcvt, ld80::from_long_double(9.99L), 1, 3, N},
      {Fn::Fcvt, ld80::from_long_double(0.0L), 6, 7, N},
  };
  for (const Case &c : cases) expect_bounded(c);
}

// The limits that the static 4950-byte forms live with.
TEST(ExactCases, LargestResults) {
  std::vector<unsigned char> scratch;
  char ref[5000];
  std::snprintf(ref, sizeof ref, "%.0Lf", LDBL_MAX);
  const std::string integer = ref;
  ASSERT_EQ(integer.size(), 4933u);

  const Bits max = ld80::from_long_double(LDBL_MAX);
  exact::Observed o = exact::run(Case{Fn::Fcvt, max, 10, 4950, N}, scratch);
  EXPECT_EQ(o.ret, 0);
  EXPECT_EQ(o.decpt, 4933);
  EXPECT_EQ(o.text, integer + std::string(10, '0'));

  o = exact::run(Case{Fn::Fcvt, max, 20, 4950, N}, scratch);
  EXPECT_EQ(o.ret, -1);
  EXPECT_EQ(o.decpt, 4933);
  EXPECT_EQ(o.text, integer + std::string(16, '0'));

  std::snprintf(ref, sizeof ref, "%.4948Le", 1.0L / 3);
  std::string third(ref + 2, ref + 2 + 4948);
  third.insert(third.begin(), ref[0]);
  o = exact::run(Case{Fn::Ecvt, ld80::from_long_double(1.0L / 3), 5000, 4950, N}, scratch);
  EXPECT_EQ(o.ret, -1);
  EXPECT_EQ(o.decpt, 0);
  EXPECT_EQ(o.text, third);

  int decpt = 0, sign = 0;
  EXPECT_EQ(std::string(qecvt(1.0L / 3, 5000, &decpt, &sign)), third);
  EXPECT_EQ(std::string(qfcvt(LDBL_MAX, 20, &decpt, &sign)), integer + std::string(16, '0'));
  EXPECT_EQ(decpt, 4933);
}

}  // namespace
