// qgcvt renders exactly what the platform's "%.*Lg" does, into the caller's
// buffer, and the header's room rule holds.

#include <gtest/gtest.h>
#include <limits.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "long_double_bits.h"
#include "qefgcvt.h"

namespace {

std::string reference(long double value, int precision) {
  int length = snprintf(nullptr, 0, "%.*Lg", precision, value);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  snprintf(text.data(), text.size(), "%.*Lg", precision, value);
  text.pop_back();
  return text;
}

// The header's rule: max(ndigit, 1) + 9 bytes, 6 + 9 for a negative ndigit.
size_t room_for(int precision) {
  if (precision < 0) return 6 + 9;
  return static_cast<size_t>(precision < 1 ? 1 : precision) + 9;
}

const long double sample_values[] = {
    0.0L,
    -0.0L,
    1.0L,
    -1.5L,
    0.1L,
    1.0L / 3.0L,
    123456.789L,
    1e-5L,
    0.0001L,
    9.9999999L,
    1e21L,
    -2.5e-300L,
    from_bits(0x0000, 1),                      // smallest subnormal
    from_bits(0x0000, 0x7FFF'FFFF'FFFF'FFFF),  // largest subnormal
    from_bits(0x0001, 0x8000'0000'0000'0000),  // smallest normal
    from_bits(0x7FFE, 0xFFFF'FFFF'FFFF'FFFF),  // largest value
    from_bits(0xFFFE, 0xFFFF'FFFF'FFFF'FFFF),  // its negative
    from_bits(0x7FFF, 0x8000'0000'0000'0000),  // +inf
    from_bits(0xFFFF, 0x8000'0000'0000'0000),  // -inf
    from_bits(0x7FFF, 0xC000'0000'0000'0000),  // NaN
    from_bits(0xFFFF, 0xC000'0000'0000'0001),  // negative NaN with payload
};
const int sample_precisions[] = {0, -1, -100, INT_MIN, 1, 2, 6, 17, 18,
                                 21, 30, 100};

TEST(Qgcvt, EqualsFormattedOutputAndReturnsBuf) {
  for (long double value : sample_values) {
    for (int precision : sample_precisions) {
      std::string expected = reference(value, precision);
      std::vector<char> buf(expected.size() + 1, '#');
      char *result = qgcvt(value, precision, buf.data());
      EXPECT_EQ(result, buf.data());
      EXPECT_EQ(std::string(result), expected)
          << "precision " << precision << ", " << expected;
    }
  }
}

TEST(Qgcvt, SpellsSpecialValuesInLowerCase) {
  char buf[32];
  EXPECT_STREQ(qgcvt(from_bits(0x7FFF, 0x8000'0000'0000'0000), 6, buf), "inf");
  EXPECT_STREQ(qgcvt(from_bits(0xFFFF, 0x8000'0000'0000'0000), 6, buf),
               "-inf");
  EXPECT_STREQ(qgcvt(from_bits(0x7FFF, 0xC000'0000'0000'0000), 6, buf), "nan");
}

TEST(Qgcvt, PrecisionIsTakenAsTheStandardConversionDoes) {
  char buf[64];
  EXPECT_STREQ(qgcvt(2.75L, 0, buf), "3");  // 0 counts as 1
  EXPECT_STREQ(qgcvt(1.0L / 3.0L, -1, buf), "0.333333");  // negative: 6
  EXPECT_STREQ(qgcvt(1.0L / 3.0L, 30, buf),
               "0.333333333333333333342368351437");
  EXPECT_STREQ(qgcvt(1e-5L, 3, buf), "1e-05");
  EXPECT_STREQ(qgcvt(123456.0L, 3, buf), "1.23e+05");
  EXPECT_STREQ(qgcvt(-0.0L, 6, buf), "-0");
}

TEST(Qgcvt, TextFitsTheRoomTheHeaderPromises) {
  std::mt19937_64 random(20261230);
  std::vector<long double> values(std::begin(sample_values),
                                  std::end(sample_values));
  for (int i = 0; i < 2000; ++i) {
    auto sign_exponent = static_cast<uint16_t>(random());
    uint64_t significand = random() | 0x8000'0000'0000'0000u;
    values.push_back(from_bits(sign_exponent, significand));
  }
  for (int precision = -2; precision <= 40; ++precision) {
    for (long double value : values) {
      // Exactly the promised room; the address sanitizer sees any overrun.
      std::vector<char> buf(room_for(precision));
      qgcvt(value, precision, buf.data());
      ASSERT_LT(strlen(buf.data()), buf.size())
          << "precision " << precision << ": " << buf.data();
    }
  }
}

TEST(Qgcvt, UsesTheLocaleDecimalPoint) {
  const char *locale_name = "de_DE.UTF-8";
  if (setlocale(LC_NUMERIC, locale_name) == nullptr) {
    const char *required = getenv("QEFGCVT_REQUIRE_LOCALES");
    if (required != nullptr && *required != '\0')
      FAIL() << locale_name << " is not installed";
    GTEST_SKIP() << locale_name << " is not installed";
  }
  char buf[64];
  const std::string comma = qgcvt(-1234.5L, 10, buf);
  const std::string exponent = qgcvt(1.25e-7L, 3, buf);
  const std::string expected_comma = reference(-1234.5L, 10);
  const std::string expected_exponent = reference(1.25e-7L, 3);
  setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(comma, "-1234,5");
  EXPECT_EQ(comma, expected_comma);
  EXPECT_EQ(exponent, "1,25e-07");
  EXPECT_EQ(exponent, expected_exponent);
}

}  // namespace
