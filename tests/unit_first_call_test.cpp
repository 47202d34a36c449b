// Before their first call the result buffers are zero-filled static storage:
// a conversion that writes nothing leaves the empty string.  This must run in
// a process that has not called qecvt or qfcvt yet, hence its own program.

#include <gtest/gtest.h>

#include "qefgcvt.h"
#include "recording_conversions.h"

namespace {

bool all_zero(const char *buf, size_t len) {
  for (size_t i = 0; i < len; ++i)
    if (buf[i] != '\0') return false;
  return true;
}

TEST(UnitFirstCall, BuffersStartEmpty) {
  stand_in = stand_in_behaviour{};  // writes nothing
  int decpt = 0;
  int sign = 0;
  const char *e = qecvt(1.5L, 3, &decpt, &sign);
  const char *f = qfcvt(1.5L, 3, &decpt, &sign);
  EXPECT_STREQ(e, "");
  EXPECT_STREQ(f, "");
  EXPECT_TRUE(all_zero(e, QEFGCVT_BUFFER_SIZE));
  EXPECT_TRUE(all_zero(f, QEFGCVT_BUFFER_SIZE));
}

}  // namespace
