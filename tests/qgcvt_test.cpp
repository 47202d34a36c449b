// qgcvt renders exactly what the platform's "%.*Lg" does, into the caller's
// buffer, and the header's room rule holds.

#include <gtest/gtest.h>
#include <limits.h>
#include <locale.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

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
    encoding::smallest_subnormal(),
    encoding::largest_subnormal(),
    encoding::smallest_normal(),
    encoding::largest(),
    encoding::largest(true),
    encoding::infinity(),
    encoding::infinity(true),
    encoding::quiet_nan(),
    encoding::nan_with_payload(),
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
  EXPECT_STREQ(qgcvt(encoding::infinity(), 6, buf), "inf");
  EXPECT_STREQ(qgcvt(encoding::infinity(true), 6, buf), "-inf");
  EXPECT_STREQ(qgcvt(encoding::quiet_nan(), 6, buf), "nan");
  EXPECT_STREQ(qgcvt(encoding::nan_with_payload(), 6, buf), "-nan");
}

TEST(Qgcvt, PrecisionIsTakenAsTheStandardConversionDoes) {
  char buf[64];
  EXPECT_STREQ(qgcvt(2.75L, 0, buf), "3");  // 0 counts as 1
  EXPECT_STREQ(qgcvt(1.0L / 3.0L, -1, buf), "0.333333");  // negative: 6
#ifdef QEFGCVT_TEST_X87
  EXPECT_STREQ(qgcvt(1.0L / 3.0L, 30, buf),
               "0.333333333333333333342368351437");
#else
  EXPECT_STREQ(qgcvt(1.0L / 3.0L, 40, buf),
               "0.3333333333333333333333333333333333172839");
#endif
  EXPECT_STREQ(qgcvt(1e-5L, 3, buf), "1e-05");
  EXPECT_STREQ(qgcvt(123456.0L, 3, buf), "1.23e+05");
  EXPECT_STREQ(qgcvt(-0.0L, 6, buf), "-0");
}

// The notation is the rounded value's, next to 10^P (fixed below, exponent
// from it) and next to the powers of two from which the layout takes
// exponent notation as given before the digits are known.
TEST(Qgcvt, NotationNextToPowersOfTenAndTwo) {
  char buf[64];
  std::vector<long double> below_one;
  for (int k = 1; k <= 20; ++k) below_one.push_back(ldexpl(1.0L, -k));
  below_one.insert(below_one.end(), {1e-6L, 1e-5L, 1e-4L, 1e-3L});
  long double power = 1;
  for (int precision = 1; precision <= 21; ++precision) {
    power *= 10;  // exact: 5^21 < 2^64
    int bits = 0;  // the first power of two from 10^precision
    while (ldexpl(1.0L, bits) < power) ++bits;
    std::vector<long double> values = below_one;
    for (int k = 0; k <= 4; ++k) values.push_back(ldexpl(1.0L, bits - k));
    values.insert(values.end(), {power - 1, power});
    for (long double v : std::vector<long double>(values)) {
      values.push_back(nextafterl(v, 0));
      values.push_back(nextafterl(v, HUGE_VALL));
    }
    for (long double v : values)
      EXPECT_EQ(std::string(qgcvt(v, precision, buf)), reference(v, precision))
          << "precision " << precision;
  }
}

TEST(Qgcvt, TextFitsTheRoomTheHeaderPromises) {
  std::mt19937_64 random(20261230);
  std::vector<long double> values(std::begin(sample_values),
                                  std::end(sample_values));
  for (int i = 0; i < 2000; ++i) {
    const uint64_t a = random();
    values.push_back(encoding::random_valid(a, random()));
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

#ifdef QEFGCVT_TEST_X87
// The one deliberate difference from the platform's printf: an encoding with
// exponent field 0 and the integer bit set has the x87's value, that of the
// same significand with field 1.
TEST(Qgcvt, GivesPseudoDenormalsTheirX87Value) {
  char buf[64];
  EXPECT_STREQ(qgcvt(from_bits(0x0000, 0x8000'0000'0000'0001), 5, buf),
               "3.3621e-4932");
  const long double twin = from_bits(0x8001, 0xFFFF'FFFF'FFFF'FFFF);
  EXPECT_EQ(std::string(qgcvt(from_bits(0x8000, 0xFFFF'FFFF'FFFF'FFFF), 30,
                              buf)),
            reference(twin, 30));
}
#endif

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

namespace {

// The point snprintf prints in the current locale.
std::string printed_point() {
  char text[16];
  snprintf(text, sizeof text, "%.1f", 0.5);
  return std::string(text + 1, strlen(text) - 2);  // between "0" and "5"
}

// Buffers that end where an inaccessible page begins: a write past the end
// faults.
class QgcvtGuardPage : public ::testing::Test {
 protected:
  void SetUp() override {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void *p = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(p, MAP_FAILED);
    base_ = static_cast<char *>(p);
    ASSERT_EQ(mprotect(base_ + page_, page_, PROT_NONE), 0);
  }
  void TearDown() override {
    if (base_) munmap(base_, 2 * page_);
  }
  // qgcvt's text in the last `size` bytes before the guard.
  std::string at_the_guard(long double value, int precision, size_t size) {
    char *buf = base_ + page_ - size;
    memset(base_, '#', page_);
    qgcvt(value, precision, buf);
    return std::string(buf, strnlen(buf, size));
  }
  size_t page_ = 0;
  char *base_ = nullptr;
};

// Every case of the table, with one- and two-byte points, in a buffer of
// exactly the header's room and in one of exactly the text's length.
TEST_F(QgcvtGuardPage, TableFitsTheHeadersRoomAndTheTextsOwn) {
  for (const char *locale_name : {"C", "ps_AF.UTF-8"}) {
    if (setlocale(LC_NUMERIC, locale_name) == nullptr) {
      const char *required = getenv("QEFGCVT_REQUIRE_LOCALES");
      if (required != nullptr && *required != '\0')
        ADD_FAILURE() << locale_name << " is not installed";
      continue;
    }
    const size_t extra_point_bytes = printed_point().size() - 1;
    for (long double value : sample_values) {
      for (int precision : sample_precisions) {
        const std::string expected = reference(value, precision);
        const size_t header_room = room_for(precision) + extra_point_bytes;
        ASSERT_LE(expected.size() + 1, header_room) << expected;
        for (size_t size : {header_room, expected.size() + 1})
          EXPECT_EQ(at_the_guard(value, precision, size), expected)
              << locale_name << ", precision " << precision << ", " << size
              << " bytes";
      }
    }
  }
  setlocale(LC_NUMERIC, "C");
}

}  // namespace
