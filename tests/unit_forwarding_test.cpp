// qecvt, qfcvt and qgcvt over a recording stand-in: what they pass to the
// reentrant conversion or the formatter, which buffer they lend it, and what
// reaches their caller.

#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>

#include <cstdint>
#include <string>

#include "long_double_bits.h"
#include "qefgcvt.h"
#include "recording_conversions.h"

namespace {

using static_conversion = char *(*)(long double, int, int *, int *);

// Pairs a function under test with the conversion it must reach, so that one test body serves both
// and a swap of the two conversions would show.
struct entry_point {
  const char *name;
  // Called through a pointer: the platform's declarations of these names
  // carry nonnull attributes, and the null pointers below are deliberate.
  static_conversion call;
  which_conversion reaches;
};

const entry_point entry_points[] = {
    {"qecvt", qecvt, which_conversion::ecvt_r},
    {"qfcvt", qfcvt, which_conversion::fcvt_r},
};

class UnitForwarding : public ::testing::TestWithParam<entry_point> {
 protected:
  // The recorder's state is global and outlives a test, so it is reset here; tests that count
  // calls rely on starting from 0.
  void SetUp() override {
    stand_in = stand_in_behaviour{};
    last_call = recorded_call{};
    conversion_calls = 0;
  }
};

TEST_P(UnitForwarding, PassesArgumentsUnchangedWithItsOwnBuffer) {
  const entry_point &entry = GetParam();
  const long double values[] = {
      1.0L,
      -0.0L,
      encoding::nan_with_payload(),
      encoding::smallest_subnormal(),
      encoding::largest(),
#ifdef QEFGCVT_TEST_X87
      from_bits(0x0000, 0x8000'0000'0000'0001),  // pseudo-denormal
      from_bits(0x4000, 0x4000'0000'0000'0000),  // unnormal
#else
      encoding::signalling_nan(),
#endif
  };
  // The counts go far beyond any sensible request, so that clamping or adjusting ndigit on the way
  // would show, as would a special case for zero or negative counts.
  const int ndigits[] = {0, 1, -1, 17, 5000, INT_MIN, INT_MAX};
  int decpt = 0;
  int sign = 0;
  // Null is paired with a real pointer in both positions, giving four combinations per value and
  // count; each must arrive as it was given.
  int *const decpts[] = {&decpt, nullptr};
  int *const signs[] = {&sign, nullptr};

  const char *own_buffer = nullptr;
  int expected_calls = 0;
  for (long double value : values) {
    unsigned char value_bytes[kValueBytes];
    value_bytes_of(value, value_bytes);
    for (int ndigit : ndigits) {
      for (int *decpt_ptr : decpts) {
        for (int *sign_ptr : signs) {
          char *result = entry.call(value, ndigit, decpt_ptr, sign_ptr);
          ++expected_calls;
          SCOPED_TRACE(std::string(entry.name) +
                       " ndigit=" + std::to_string(ndigit));
          // Stops the test on a mismatch, because last_call would then describe an earlier call,
          // or only the last of several, and the checks below would mislead.
          ASSERT_EQ(conversion_calls, expected_calls);
          EXPECT_EQ(last_call.conversion, entry.reaches);
          // Compares bytes, since == would fail for a NaN even when unchanged and would accept 0.0
          // for -0.0.
          EXPECT_EQ(memcmp(last_call.value_bytes, value_bytes, kValueBytes), 0);
          EXPECT_EQ(last_call.ndigit, ndigit);
          EXPECT_EQ(last_call.decpt, decpt_ptr);
          EXPECT_EQ(last_call.sign, sign_ptr);
          EXPECT_EQ(last_call.len, size_t{QEFGCVT_BUFFER_SIZE});
          EXPECT_EQ(last_call.buf, result);
          // The first result fixes the expected address; every later call, whatever its arguments,
          // must return the same one.
          if (own_buffer == nullptr) own_buffer = result;
          EXPECT_EQ(result, own_buffer) << "the address changed";
        }
      }
    }
  }
}

TEST_P(UnitForwarding, ReturnsTheBufferWhateverTheConversionReports) {
  const entry_point &entry = GetParam();
  const int results[] = {0, -1, 1, INT_MIN};
  int decpt = 0;
  int sign = 0;
  for (int result : results) {
    // A failure code such as -1 must neither turn the returned pointer into null nor disturb the
    // text, as the static forms have no other way to pass the code on.
    stand_in.result = result;
    stand_in.text = "123";
    const char *text = entry.call(0.123L, 3, &decpt, &sign);
    EXPECT_EQ(text, last_call.buf) << "result " << result;
    EXPECT_STREQ(text, "123");
  }
}

TEST_P(UnitForwarding, LeavesDecptAndSignToTheConversion) {
  const entry_point &entry = GetParam();
  // Arbitrary starting values, so that a store of 0 or of a computed exponent or sign by the
  // wrapper itself would be noticed.
  int decpt = 12345;
  int sign = 678;
  entry.call(-2.5L, 4, &decpt, &sign);  // the stand-in stores neither
  EXPECT_EQ(decpt, 12345);
  EXPECT_EQ(sign, 678);
}

TEST_P(UnitForwarding, LaterCallReplacesTheText) {
  const entry_point &entry = GetParam();
  int decpt = 0;
  int sign = 0;
  stand_in.text = "25";
  char *first = entry.call(2.5L, 2, &decpt, &sign);
  stand_in.text = "75";
  char *second = entry.call(7.5L, 2, &decpt, &sign);
  // Both calls return one address, so the "25" behind first is gone once the second call has
  // written "75".
  EXPECT_EQ(first, second);
  EXPECT_STREQ(second, "75");
}

TEST_P(UnitForwarding, BufferHoldsTheWholeLength) {
  // The stand-in writes all the bytes it is offered; a smaller buffer would
  // show up under the address sanitizer.
  const entry_point &entry = GetParam();
  int decpt = 0;
  int sign = 0;
  stand_in.fill_whole_length = true;
  const char *text = entry.call(1.0L, 5000, &decpt, &sign);
  // With len equal to QEFGCVT_BUFFER_SIZE the recorder writes len - 1 fill characters and a NUL,
  // so a shorter text means that less than the full length was offered.
  EXPECT_EQ(strlen(text), size_t{QEFGCVT_BUFFER_SIZE - 1});
}

INSTANTIATE_TEST_SUITE_P(
    EntryPoints, UnitForwarding, ::testing::ValuesIn(entry_points),
    [](const ::testing::TestParamInfo<entry_point> &param_info) {
      // Names each instance after its function, as in
      // EntryPoints/UnitForwarding.LaterCallReplacesTheText/qecvt. GoogleTest needs these names to
      // be unique and made of letters, digits or underscores.
      return std::string(param_info.param.name);
    });

// qgcvt hands the value's bytes, ndigit and the caller's buffer to the
// formatter and returns that buffer.
TEST(UnitForwardingQgcvt, PassesArgumentsUnchangedAndReturnsBuf) {
  // This test has no fixture, so it resets the state itself. last_call can be left alone because
  // the formatter replaces it whole.
  stand_in = stand_in_behaviour{};
  conversion_calls = 0;
  const long double values[] = {
      -0.0L,
      encoding::nan_with_payload(),
      encoding::smallest_subnormal(),
#ifdef QEFGCVT_TEST_X87
      from_bits(0x0000, 0x8000'0000'0000'0001),  // pseudo-denormal
      from_bits(0x4000, 0x4000'0000'0000'0000),  // unnormal
#else
      encoding::signalling_nan(),
#endif
  };
  const int ndigits[] = {0, -1, 17, INT_MIN, INT_MAX};
  // Room for "formed" and its NUL, 7 bytes; ndigit, even INT_MAX, has no effect on how much is
  // written here.
  char buf[8];
  int expected_calls = 0;
  for (long double value : values) {
    unsigned char value_bytes[kValueBytes];
    value_bytes_of(value, value_bytes);
    for (int ndigit : ndigits) {
      stand_in.text = "formed";
      char *result = qgcvt(value, ndigit, buf);
      SCOPED_TRACE("ndigit=" + std::to_string(ndigit));
      ASSERT_EQ(conversion_calls, ++expected_calls);
      EXPECT_EQ(last_call.conversion, which_conversion::general_format);
      EXPECT_EQ(memcmp(last_call.value_bytes, value_bytes, kValueBytes), 0);
      EXPECT_EQ(last_call.ndigit, ndigit);
      EXPECT_EQ(last_call.buf, buf);
      EXPECT_EQ(result, buf);
      EXPECT_STREQ(result, "formed");
    }
  }
}

TEST(UnitBuffers, EachFunctionKeepsItsOwn) {
  stand_in = stand_in_behaviour{};
  int decpt = 0;
  int sign = 0;
  stand_in.fill_whole_length = true;
  stand_in.fill = 'f';
  const char *f = qfcvt(1.0L, 3, &decpt, &sign);
  stand_in.fill = 'e';
  const char *e = qecvt(1.0L, 3, &decpt, &sign);
  ASSERT_NE(e, f);
  // Neither call wrote into the other's buffer, anywhere in its length.
  EXPECT_EQ(std::string(f), std::string(QEFGCVT_BUFFER_SIZE - 1, 'f'));
  // Upper case tells this second write from the first: f must still hold 'f' throughout after
  // qecvt has written again.
  stand_in.fill = 'E';
  qecvt(1.0L, 3, &decpt, &sign);
  EXPECT_EQ(std::string(f), std::string(QEFGCVT_BUFFER_SIZE - 1, 'f'));
  stand_in.fill = 'F';
  qfcvt(1.0L, 3, &decpt, &sign);
  // The same check the other way round: e holds the 'E' of its latest call, not the 'F' just
  // written by qfcvt.
  EXPECT_EQ(std::string(e), std::string(QEFGCVT_BUFFER_SIZE - 1, 'E'));
  // The buffers do not overlap.
  EXPECT_TRUE(e + QEFGCVT_BUFFER_SIZE <= f || f + QEFGCVT_BUFFER_SIZE <= e);
}

}  // namespace
