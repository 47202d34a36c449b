// qecvt_r, qfcvt_r and qgcvt on the target's binary128 long double against
// the platform's "%.*Le", "%.*Lf" and "%.*Lg" in all four rounding modes:
// the format's edges at many digit counts, random bit patterns, every
// buffer length, worked cases, the static forms, threads each in their own
// mode, and no heap.

#include <fenv.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "../allocation_counter.h"
#include "cases.h"
#include "qefgcvt.h"
#include "reference.h"

namespace {

using b128::Bits;
using b128::Case;
using b128::Fn;

constexpr int kModes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};

// Reports at most this many failures of a loop, then its count.
constexpr int kReported = 10;

class Failures {
 public:
  void add(const std::string &why) {
    if (why.empty()) return;
    if (++count_ <= kReported) ADD_FAILURE() << why;
  }
  ~Failures() {
    EXPECT_EQ(count_, 0) << "cases failed; QEFGCVT_SWEEP_SEED="
                         << b128::sweep_seed();
  }

 private:
  int count_ = 0;
};

// The ends of every range and values whose digits are well known.
std::vector<Bits> edge_values() {
  std::vector<Bits> v;
  for (const bool neg : {false, true}) {
    v.push_back(b128::make(neg, 0, 0, 0));                           // zero
    v.push_back(b128::make(neg, 0, 0, 1));                           // smallest
    v.push_back(b128::make(neg, 0, b128::kHighFraction, ~0ull));     // largest subnormal
    v.push_back(b128::make(neg, 1, 0, 0));                           // smallest normal
    v.push_back(b128::make(neg, 1, b128::kHighFraction, ~0ull));     // longest expansion
    v.push_back(b128::make(neg, 0x7FFE, b128::kHighFraction, ~0ull));  // largest
    v.push_back(b128::make(neg, b128::kExponentMask, 0, 0));         // infinity
    v.push_back(b128::make(neg, b128::kExponentMask, 1ull << 47, 0));  // quiet NaN
    v.push_back(b128::make(neg, b128::kExponentMask, 0, 1));         // signalling NaN
  }
  for (const long double x :
       {1.0L, 0.1L, 1.0L / 3, 2.0L / 3, 0.5L, 9.5L, 99.5L, 0.125L, 1e-5L,
        123456.789L, 9.999999999999999999999999999999999e30L, 1e4932L,
        1e-4950L, 5e-4966L, 6.02214076e23L})
    v.push_back(b128::bits_of(x));
  return v;
}

TEST(Binary128Conversions, EdgeValuesAtManyCounts) {
  const int counts[] = {INT_MIN, -4970, -5, -1, 0, 1, 2, 17, 33,
                        34, 35, 36, 40, 100, 4964, 4965, 5000, INT_MAX};
  Failures failures;
  std::vector<unsigned char> scratch;
  for (const Bits v : edge_values())
    for (const int mode : kModes)
      for (const int ndigit : counts) {
        for (const Fn fn : {Fn::Ecvt, Fn::Fcvt}) {
          const size_t full = b128::full_length(fn, v, ndigit, mode);
          // The whole text where it is short enough, else the static
          // buffer's length, which cuts it.
          const size_t len =
              full < b128::kMaxLen ? full + 1 : size_t{QEFGCVT_BUFFER_SIZE};
          failures.add(b128::check({fn, v, ndigit, len, mode}, scratch));
        }
        failures.add(b128::check_general(v, ndigit, mode));
      }
}

// Every bit pattern at random (so mostly huge and tiny exponents), in one
// mode per test: qgcvt at precisions of a few to 60 digits, sometimes
// hundreds, and qecvt_r and qfcvt_r with their whole text.
class Binary128RandomPatterns : public ::testing::TestWithParam<int> {};

TEST_P(Binary128RandomPatterns, AgreeWithThePrintedText) {
  const int mode = GetParam();
  b128::Gen gen(b128::sweep_seed() ^ static_cast<uint64_t>(mode));
  Failures failures;
  std::vector<unsigned char> scratch;
  for (int i = 0; i < 1500; ++i) {
    const Bits v = gen.pattern();
    const int precision =
        gen.below(10) == 0 ? gen.between(61, 700) : gen.between(-1, 60);
    failures.add(b128::check_general(v, precision, mode));
    Case c{Fn::Ecvt, v, gen.between(1, 40), 0, mode};
    c.len = b128::full_length(c.fn, v, c.ndigit, mode) + 1;
    failures.add(b128::check(c, scratch));
    // Places near the value's own scale keep the text short.
    c.fn = Fn::Fcvt;
    c.ndigit = gen.between(-3, 40) -
               (b128::finite_nonzero(v) ? b128::decimal_exponent(v) : 0);
    c.len = b128::full_length(c.fn, v, c.ndigit, mode) + 1;
    failures.add(b128::check(c, scratch));
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryMode, Binary128RandomPatterns, ::testing::ValuesIn(kModes),
    [](const ::testing::TestParamInfo<int> &info) {
      std::string name = b128::mode_name(info.param);
      return name.substr(3);  // without "FE_"
    });

// Every length from none to more than the text needs: the value rounded
// once to the digits that fit, whatever the length.
TEST(Binary128Conversions, EveryBufferLengthRoundsOnce) {
  const long double values[] = {1.0L / 3, 9.9999999999999999999999999999999999e-7L,
                                2.5L, 999.5L, 1e-4940L, 1.5e30L};
  Failures failures;
  std::vector<unsigned char> scratch;
  for (const long double x : values)
    for (const int mode : {FE_TONEAREST, FE_UPWARD})
      for (const bool neg : {false, true})
        for (const Fn fn : {Fn::Ecvt, Fn::Fcvt}) {
          const Bits v = b128::bits_of(neg ? -x : x);
          const int ndigit = fn == Fn::Ecvt ? 40 : 12;
          const size_t full = b128::full_length(fn, v, ndigit, mode);
          for (size_t len = 0; len <= full + 2; ++len)
            failures.add(b128::check({fn, v, ndigit, len, mode}, scratch));
        }
}

// The rules around the digits, with the answers written out: they hold the
// reference to the contract as much as the library.
TEST(Binary128Conversions, WorkedCases) {
  struct Worked {
    Fn fn;
    long double value;
    int ndigit;
    size_t len;
    int mode;
    const char *text;
    int decpt, ret;
  };
  const Worked worked[] = {
      {Fn::Ecvt, 9.99L, 2, 8, FE_TONEAREST, "10", 2, 0},      // a carry
      {Fn::Ecvt, 0.25L, 1, 8, FE_TONEAREST, "2", 0, 0},       // ties to even
      {Fn::Ecvt, 0.25L, 1, 8, FE_UPWARD, "3", 0, 0},
      {Fn::Ecvt, -0.25L, 1, 8, FE_UPWARD, "2", 0, 0},         // toward zero
      {Fn::Ecvt, 1.0L / 3, 36, 40, FE_TONEAREST,
       "333333333333333333333333333333333317", 0, 0},
      {Fn::Ecvt, 2.0L / 3, 4, 4, FE_TONEAREST, "667", 0, -1},  // cut, rounded once
      {Fn::Ecvt, 123.0L, 0, 1, FE_TONEAREST, "", 3, 0},        // no digits
      {Fn::Ecvt, 999.9L, -5, 8, FE_UPWARD, "", 3, 0},          // never a carry
      {Fn::Ecvt, 0.0L, 3, 8, FE_TONEAREST, "000", 1, 0},
      {Fn::Fcvt, 1234.5678L, 2, 16, FE_TONEAREST, "123457", 4, 0},
      {Fn::Fcvt, 0.0006L, 3, 8, FE_TONEAREST, "1", -2, 0},
      {Fn::Fcvt, 0.5L, 0, 8, FE_TONEAREST, "0", 1, 0},         // ties to even
      {Fn::Fcvt, 1.5L, 0, 8, FE_TONEAREST, "2", 1, 0},
      {Fn::Fcvt, 9.5L, 0, 1, FE_TONEAREST, "", 2, -1},         // decpt of "10"
      {Fn::Fcvt, 750.0L, -3, 8, FE_TONEAREST, "1", 4, 0},      // 0.75 thousands
      {Fn::Fcvt, 500.0L, -3, 8, FE_TONEAREST, "0", 1, 0},      // 0.5: to even
      {Fn::Fcvt, 500.00000000000000000000001L, -3, 8, FE_TONEAREST, "1", 4, 0},
      {Fn::Fcvt, 2.5L, -1, 8, FE_UPWARD, "1", 2, 0},           // away: 10
      {Fn::Fcvt, 2.5L, -1, 8, FE_DOWNWARD, "0", 1, 0},
      {Fn::Fcvt, 1e-30L, INT_MIN, 8, FE_UPWARD, "1", INT_MAX, 0},
      {Fn::Fcvt, 0.0L, 3, 3, FE_TONEAREST, "00", 1, -1},       // zeros cut
      {Fn::Fcvt, 1.0L / 3, 40, 20, FE_TONEAREST,
       "3333333333333333333", 0, -1},                          // cut: 19 digits
  };
  std::vector<unsigned char> scratch;
  for (const Worked &w : worked) {
    const Case c{w.fn, b128::bits_of(w.value), w.ndigit, w.len, w.mode};
    SCOPED_TRACE(b128::describe(c));
    const b128::Result want = b128::expected(c.fn, c.v, c.ndigit, c.len, c.mode);
    EXPECT_EQ(want.text, w.text) << "the reference";
    EXPECT_EQ(want.decpt, w.decpt) << "the reference";
    EXPECT_EQ(want.ret, w.ret) << "the reference";
    const b128::Observed got = b128::run(c, scratch);
    EXPECT_EQ(got.text, w.text);
    EXPECT_EQ(got.decpt, w.decpt);
    EXPECT_EQ(got.ret, w.ret);
  }
}

// A null pointer or len 0: -1 and nothing written.
TEST(Binary128Conversions, NullArgumentsAndZeroLengthWriteNothing) {
  using Conversion = int (*)(long double, int, int *, int *, char *, size_t);
  for (const Conversion convert : {Conversion{qecvt_r}, Conversion{qfcvt_r}}) {
    char buf[8] = "#######";
    int decpt = 7, sign = 7;
    EXPECT_EQ(convert(1.5L, 3, &decpt, &sign, buf, 0), -1);
    EXPECT_EQ(convert(1.5L, 3, nullptr, &sign, buf, sizeof buf), -1);
    EXPECT_EQ(convert(1.5L, 3, &decpt, nullptr, buf, sizeof buf), -1);
    EXPECT_EQ(convert(1.5L, 3, &decpt, &sign, nullptr, sizeof buf), -1);
    EXPECT_STREQ(buf, "#######");
    EXPECT_EQ(decpt, 7);
    EXPECT_EQ(sign, 7);
  }
}

// qecvt and qfcvt are their reentrant forms with a buffer of
// QEFGCVT_BUFFER_SIZE bytes.
TEST(Binary128Conversions, StaticFormsAreTheReentrantOnes) {
  b128::Gen gen(b128::sweep_seed() ^ 0x57a71c);
  static char buf[QEFGCVT_BUFFER_SIZE];
  for (int i = 0; i < 300; ++i) {
    const Case c = gen.random();
    const long double x = b128::to_long_double(c.v);
    int decpt = 0, sign = 0, own_decpt = 0, own_sign = 0;
    fesetround(c.mode);
    const std::string text =
        c.fn == Fn::Ecvt ? qecvt(x, c.ndigit, &decpt, &sign)
                         : qfcvt(x, c.ndigit, &decpt, &sign);
    if (c.fn == Fn::Ecvt)
      qecvt_r(x, c.ndigit, &own_decpt, &own_sign, buf, sizeof buf);
    else
      qfcvt_r(x, c.ndigit, &own_decpt, &own_sign, buf, sizeof buf);
    fesetround(FE_TONEAREST);
    SCOPED_TRACE(b128::describe(c));
    ASSERT_EQ(text, buf);
    ASSERT_EQ(decpt, own_decpt);
    ASSERT_EQ(sign, own_sign);
  }
}

// Threads, each with its own rounding mode (FPCR is per thread) and its own
// order through the cases, get the answers one thread gets.
TEST(Binary128Threads, EachInItsOwnRoundingMode) {
  constexpr unsigned kThreads = 8;
  b128::Gen gen(b128::sweep_seed() ^ 0x7123ad);
  std::vector<Case> cases;
  for (int i = 0; i < 300; ++i) cases.push_back(gen.random());
  // The same cases in each mode, answered by this thread.
  std::vector<std::vector<b128::Observed>> want(std::size(kModes));
  std::vector<unsigned char> scratch;
  for (size_t m = 0; m < std::size(kModes); ++m)
    for (Case c : cases) {
      c.mode = kModes[m];
      want[m].push_back(b128::run(c, scratch));
    }
  std::vector<int> wrong(kThreads, 0);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      std::vector<unsigned char> own;
      const size_t m = t % std::size(kModes), n = cases.size();
      start.arrive_and_wait();
      for (size_t i = 0; i < n; ++i) {
        const size_t k = (i + t * n / kThreads) % n;
        Case c = cases[k];
        c.mode = kModes[m];
        wrong[t] += b128::run(c, own) == want[m][k] ? 0 : 1;
      }
    });
  for (std::thread &thread : threads) thread.join();
  for (unsigned t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

TEST(Binary128Environment, NoHeapAllocation) {
  ASSERT_TRUE(alloc_counter::ready()) << "the allocation counter is not wired";
  b128::Gen gen(b128::sweep_seed() ^ 0xa110c);
  // The generators' lengths exceed kMaxLen by a few bytes at most.
  std::vector<char> buf(b128::kMaxLen + 64);
  std::vector<char> text(b128::kMaxLen + 64);
  for (int i = 0; i < 2000; ++i) {
    const Case c = gen.random();
    const long double x = b128::to_long_double(c.v);
    int decpt = 0, sign = 0;
    const int precision = c.ndigit < 0 ? c.ndigit : c.ndigit % 12000;
    fesetround(c.mode);
    alloc_counter::counting(true);
    (void)qecvt_r(x, c.ndigit, &decpt, &sign, buf.data(), c.len);
    (void)qfcvt_r(x, c.ndigit, &decpt, &sign, buf.data(), c.len);
    (void)qecvt(x, c.ndigit, &decpt, &sign);
    (void)qfcvt(x, c.ndigit, &decpt, &sign);
    (void)qgcvt(x, precision, text.data());
    alloc_counter::counting(false);
    fesetround(FE_TONEAREST);
    if (const long calls = alloc_counter::take(); calls != 0) {
      ADD_FAILURE() << b128::describe(c) << " allocated " << calls << " times";
      break;
    }
  }
}

}  // namespace
