// The rounding mode as the library reads it from the control register, in
// each of fesetround()'s four modes: the same mode as fegetround() reports,
// and the magnitude rounding that follows for each sign.

#include <gtest/gtest.h>

#include <cfenv>

#include "../src/rounding_mode.h"

namespace {

using qefgcvt_detail::MagRound;

struct ModeCase {
  int mode;
  const char *name;
  MagRound positive, negative;
};

constexpr ModeCase kModes[] = {
    {FE_TONEAREST, "to nearest", MagRound::nearest_even,
     MagRound::nearest_even},
    {FE_UPWARD, "upward", MagRound::away, MagRound::toward_zero},
    {FE_DOWNWARD, "downward", MagRound::toward_zero, MagRound::away},
    {FE_TOWARDZERO, "toward zero", MagRound::toward_zero,
     MagRound::toward_zero},
};

TEST(RoundingMode, RegisterFollowsFesetround) {
  using namespace qefgcvt_detail;
  // Twice round, so that each mode is also read after a different one.
  for (int pass = 0; pass < 2; ++pass) {
    for (const ModeCase &c : kModes) {
      SCOPED_TRACE(c.name);
      ASSERT_EQ(std::fesetround(c.mode), 0);
      const unsigned rc = rounding_control();
      EXPECT_EQ(rc, fenv_rounding_control());
      EXPECT_EQ(magnitude_rounding(rc, false), c.positive);
      EXPECT_EQ(magnitude_rounding(rc, true), c.negative);
      EXPECT_EQ(current_magnitude_rounding(false), c.positive);
      EXPECT_EQ(current_magnitude_rounding(true), c.negative);
    }
  }
  std::fesetround(FE_TONEAREST);
}

}  // namespace
