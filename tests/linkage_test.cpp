// The library's own conversions are the ones that run, also where the host
// C library exports functions of the same names: the names resolve to the
// library, and qecvt/qfcvt reach its qecvt_r/qfcvt_r.  Built once against
// the static and once against the shared library.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "long_double_bits.h"
#include "qefgcvt.h"

namespace {

// Where the code at `address` lives: the file that defines it.
std::string defining_file(const void *address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return "?";
  return info.dli_fname;
}

TEST(Linkage, NamesResolveToTheLibrary) {
  const std::string expected = defining_file(
      reinterpret_cast<const void *>(&qecvt));
#ifdef QEFGCVT_LINKED_SHARED
  EXPECT_NE(expected.find("libqefgcvt.so"), std::string::npos) << expected;
#endif
  EXPECT_EQ(expected.find("libc.so"), std::string::npos) << expected;
  const void *functions[] = {
      reinterpret_cast<const void *>(&qecvt_r),
      reinterpret_cast<const void *>(&qfcvt_r),
      reinterpret_cast<const void *>(&qfcvt),
      reinterpret_cast<const void *>(&qgcvt),
  };
  for (const void *function : functions)
    EXPECT_EQ(defining_file(function), expected);
}

// Results only the library's own conversions give.
TEST(Linkage, StaticBufferCallsReachTheLibrarysConversions) {
  int decpt = -7;
  int sign = -7;
  EXPECT_STREQ(qecvt(encoding::infinity(true), 5, &decpt, &sign), "inf");
  EXPECT_EQ(sign, 1);  // -inf is negative
  EXPECT_EQ(decpt, 0);

  EXPECT_STREQ(qfcvt(1e-30L, 40, &decpt, &sign), "10000000000");
  EXPECT_EQ(decpt, -29);
  EXPECT_EQ(sign, 0);

#ifdef QEFGCVT_TEST_X87
  EXPECT_STREQ(qecvt(1.0L / 3.0L, 20, &decpt, &sign), "33333333333333333334");
#else
  EXPECT_STREQ(qecvt(1.0L / 3.0L, 36, &decpt, &sign),
               "333333333333333333333333333333333317");
#endif
  EXPECT_STREQ(qecvt(99.5L, 2, &decpt, &sign), "10");
  EXPECT_EQ(decpt, 3);
  EXPECT_STREQ(qecvt(9.99L, 1, &decpt, &sign), "1");
  EXPECT_EQ(decpt, 2);

  // The whole buffer is lent: its length less one digits, rounded where
  // they end.
  const char *text = qecvt(1.0L / 3.0L, 5000, &decpt, &sign);
  EXPECT_EQ(strlen(text), size_t{QEFGCVT_BUFFER_SIZE - 1});
}

}  // namespace
