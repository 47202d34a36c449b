// The library's decoding of binary128 encodings, byte order included: the
// kind, the sign and the significand and exponent it hands the engine, for
// every class of encoding and for random ones, the last against the
// platform's own arithmetic.  And the buffer size the format implies.

#include <float.h>
#include <gtest/gtest.h>
#include <math.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "../../src/ldbl_format.h"
#include "../long_double_bits.h"
#include "qefgcvt.h"

namespace {

using qefgcvt_detail::classify_ldbl;
using qefgcvt_detail::LdblKind;
using qefgcvt_detail::LdblValue;
using qefgcvt_detail::Significand;

static_assert(QEFGCVT_FORMAT == QEFGCVT_FORMAT_BINARY128);
// The static buffers hold the largest value's 4933 integer digits and 31
// places, or 4964 significant digits, and the NUL.
static_assert(LDBL_MAX_10_EXP == 4932 && LDBL_DIG == 33);
static_assert(QEFGCVT_BUFFER_SIZE == 4965);

constexpr uint64_t kUnit = uint64_t{1} << 48;  // the exponent field's 1
constexpr uint64_t kHighFraction = kUnit - 1;
constexpr uint64_t kSign = uint64_t{1} << 63;
constexpr uint64_t kOnes = ~uint64_t{0};
constexpr uint64_t kQuiet = kUnit >> 1;  // the fraction's top bit

Significand wide(uint64_t high, uint64_t low) {
  return Significand{high} << 64 | low;
}

std::string pattern(uint64_t high, uint64_t low) {
  char text[48];
  std::snprintf(text, sizeof text, "0x%016llx:%016llx",
                static_cast<unsigned long long>(high),
                static_cast<unsigned long long>(low));
  return text;
}

struct Encoding {
  const char *name;
  uint64_t high, low;
  LdblKind kind;
  bool negative;
  Significand m;  // for finite values
  int32_t e2;
};

// Normal values come normalised to the top of 128 bits: 2^127 for 1.0,
// the 113-bit significand shifted up by 15.  Subnormals keep their
// fraction, in units of 2^-16494.
const Encoding kEncodings[] = {
    {"+0", 0, 0, LdblKind::zero, false, 0, 0},
    {"-0", kSign, 0, LdblKind::zero, true, 0, 0},
    {"1", 0x3FFF * kUnit, 0, LdblKind::finite, false, wide(kSign, 0), -127},
    {"-1.5", kSign | 0x3FFF * kUnit | kQuiet, 0, LdblKind::finite, true,
     wide(0xC000'0000'0000'0000, 0), -127},
    {"smallest subnormal", 0, 1, LdblKind::finite, false, 1, -16494},
    {"largest subnormal", kHighFraction, kOnes, LdblKind::finite, false,
     wide(kHighFraction, kOnes), -16494},
    {"smallest normal", kUnit, 0, LdblKind::finite, false, wide(kSign, 0),
     -16382 - 127},
    {"largest", 0x7FFE * kUnit | kHighFraction, kOnes, LdblKind::finite,
     false, wide(kOnes, kOnes << 15), 16383 - 127},
    {"-largest", kSign | 0x7FFE * kUnit | kHighFraction, kOnes,
     LdblKind::finite, true, wide(kOnes, kOnes << 15), 16383 - 127},
    {"+inf", 0x7FFF * kUnit, 0, LdblKind::inf, false, 0, 0},
    {"-inf", kSign | 0x7FFF * kUnit, 0, LdblKind::inf, true, 0, 0},
    {"quiet NaN", 0x7FFF * kUnit | kQuiet, 0, LdblKind::nan, false, 0, 0},
    {"signalling NaN, low bit", 0x7FFF * kUnit, 1, LdblKind::nan, false, 0, 0},
    {"signalling NaN, high bit", 0x7FFF * kUnit | 1, 0, LdblKind::nan, false,
     0, 0},
    {"negative NaN, every payload bit", kSign | 0x7FFF * kUnit | kHighFraction,
     kOnes, LdblKind::nan, true, 0, 0},
};

TEST(Binary128Decode, EveryClassOfEncoding) {
  for (const Encoding &e : kEncodings) {
    SCOPED_TRACE(std::string(e.name) + " " + pattern(e.high, e.low));
    const long double x = from_bits(e.high, e.low);
    const LdblValue v = classify_ldbl(&x);
    EXPECT_EQ(v.kind, e.kind);
    EXPECT_EQ(v.negative, e.negative);
    if (e.kind != LdblKind::finite) continue;
    EXPECT_EQ(v.m, e.m);
    EXPECT_EQ(v.e2, e.e2);
  }
}

// Every exponent field with a random fraction and sign, then random bit
// patterns: the kind and sign the platform's classification gives, and a
// finite value equal to m * 2^e2 as the platform computes it (exact: m has
// at most 113 significant bits and the product is the value itself).
TEST(Binary128Decode, RandomEncodingsAgreeWithThePlatform) {
  std::mt19937_64 random(20270117);
  constexpr uint64_t kFields = 0x8000, kPatterns = 8000;
  int finite = 0;
  for (uint64_t i = 0; i < kFields + kPatterns; ++i) {
    uint64_t high = random();
    const uint64_t low = random();
    if (i < kFields) high = (high & (kSign | kHighFraction)) | i * kUnit;
    const long double x = from_bits(high, low);
    const LdblValue v = classify_ldbl(&x);
    SCOPED_TRACE(pattern(high, low));
    ASSERT_EQ(v.negative, signbit(x) != 0);
    switch (fpclassify(x)) {
      case FP_ZERO: ASSERT_EQ(v.kind, LdblKind::zero); break;
      case FP_INFINITE: ASSERT_EQ(v.kind, LdblKind::inf); break;
      case FP_NAN: ASSERT_EQ(v.kind, LdblKind::nan); break;
      default:
        ASSERT_EQ(v.kind, LdblKind::finite);
        ++finite;
        // Normalised to the top of 128 bits unless subnormal.
        if (fpclassify(x) == FP_NORMAL)
          ASSERT_EQ(v.m >> 127, 1u);
        else
          ASSERT_EQ(v.m >> 112, 0u);
        ASSERT_EQ(ldexpl(static_cast<long double>(v.m), v.e2), fabsl(x));
    }
  }
  EXPECT_GT(finite, 40000);
}

// The value lies in memory in the target's order, which the tests'
// from_bits follows: 1.0 is the high word 0x3fff000000000000.
TEST(Binary128Decode, ByteOrderOfTheTestsEncodings) {
  EXPECT_EQ(from_bits(0x3FFF * kUnit, 0), 1.0L);
  EXPECT_EQ(from_bits(0x4000 * kUnit | kQuiet, 0), 3.0L);
  EXPECT_EQ(from_bits(0x3FFF * kUnit, 1), 1.0L + LDBL_EPSILON);
  uint64_t high, low;
  bits_of(-2.0L, &high, &low);
  EXPECT_EQ(high, kSign | 0x4000 * kUnit);
  EXPECT_EQ(low, 0u);
}

// The size's reason: the largest value's integer digits and 31 places fill
// the static buffer exactly; a 32nd place is cut.
TEST(Binary128BufferSize, HoldsTheLargestValueWithItsPlaces) {
  const long double largest = LDBL_MAX;
  int decpt = 0, sign = 0;
  char room[QEFGCVT_BUFFER_SIZE + 1];
  const char *fits = qfcvt(largest, 31, &decpt, &sign);
  EXPECT_EQ(strlen(fits), size_t{QEFGCVT_BUFFER_SIZE - 1});
  EXPECT_EQ(decpt, LDBL_MAX_10_EXP + 1);
  EXPECT_EQ(qfcvt_r(largest, 31, &decpt, &sign, room, QEFGCVT_BUFFER_SIZE), 0);
  EXPECT_EQ(qfcvt_r(largest, 32, &decpt, &sign, room, QEFGCVT_BUFFER_SIZE), -1);
  EXPECT_EQ(qfcvt_r(largest, 32, &decpt, &sign, room, sizeof room), 0);
  EXPECT_EQ(strlen(qecvt(1.0L / 3, 5000, &decpt, &sign)),
            size_t{QEFGCVT_BUFFER_SIZE - 1});
}

}  // namespace
