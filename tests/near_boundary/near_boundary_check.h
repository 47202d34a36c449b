// The near-boundary tests' loop, whatever the format: every case of the
// list in both signs and all four rounding modes, the first few failures
// reported with the case's line as the list has it.
#ifndef QEFGCVT_TESTS_NEAR_BOUNDARY_CHECK_H
#define QEFGCVT_TESTS_NEAR_BOUNDARY_CHECK_H

#include <fenv.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace near_boundary {

// check(case, negative, mode) is empty when the call is right, else what
// was wrong; each case has its `line`.
template <class NearCase, class Check>
void check_every_case(const std::vector<NearCase> &cases, Check check) {
  constexpr int kModes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
  constexpr uint64_t kShown = 12;
  EXPECT_GT(cases.size(), 0u) << "no cases read";
  uint64_t checked = 0, failures = 0;
  for (const NearCase &nc : cases)
    for (const bool negative : {false, true})
      for (const int mode : kModes) {
        ++checked;
        const std::string why = check(nc, negative, mode);
        if (!why.empty() && ++failures <= kShown) ADD_FAILURE() << "[" << nc.line << "] " << why;
      }
  EXPECT_EQ(failures, 0u) << failures << " of " << checked << " calls wrong";
}

}  // namespace near_boundary

#endif
