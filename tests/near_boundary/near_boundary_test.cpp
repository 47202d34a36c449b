// qecvt_r and qfcvt_r on the values closest to a rounding boundary of their
// last digit (tests/data/near_boundary_cases.txt, made by
// tools/gen_near_boundary_cases.cpp): the cases an approximation with too
// narrow an error window gets wrong, while random values almost never do.
// Every case in all four rounding modes and both signs, qecvt_r at its digit
// count and qfcvt_r at the same rounding place, against the exact oracle.
#include <fenv.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exact_harness.h"

#ifndef QEFGCVT_NEAR_BOUNDARY_STRIDE
#define QEFGCVT_NEAR_BOUNDARY_STRIDE 1  // every case
#endif

namespace {

using exact::Case;
using ld80::Bits;
using ld80::Fn;

struct NearCase {
  Bits v;
  int count = 0;
  std::string line;  // as in the file, for the report
};

std::vector<NearCase> load_cases() {
  std::vector<NearCase> cases;
  std::ifstream in(QEFGCVT_NEAR_BOUNDARY_CASES);
  std::string line;
  uint64_t index = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (index++ % QEFGCVT_NEAR_BOUNDARY_STRIDE != 0) continue;
    unsigned se = 0;
    unsigned long long mant = 0;
    int count = 0;
    if (std::sscanf(line.c_str(), "%x:%llx %d", &se, &mant, &count) != 3) {
      ADD_FAILURE() << "unreadable line: " << line;
      continue;
    }
    cases.push_back({Bits{mant, static_cast<uint16_t>(se)}, count, line});
  }
  return cases;
}

// Checks `fn` at the case's rounding place in every mode and sign; returns
// the number of failures, reporting the first few.
uint64_t check_all(Fn fn, uint64_t *checked) {
  static const std::vector<NearCase> cases = load_cases();
  EXPECT_GT(cases.size(), 0u) << "no cases read from " << QEFGCVT_NEAR_BOUNDARY_CASES;
  constexpr int kModes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
  constexpr uint64_t kShown = 12;
  std::vector<unsigned char> scratch;
  uint64_t failures = 0;
  for (const NearCase &nc : cases) {
    for (const bool negative : {false, true}) {
      Case c;
      c.fn = fn;
      c.v = ld80::make(negative, ld80::exponent(nc.v), nc.v.mant);
      // The same place for both: count significant digits, or as many
      // places after the point.
      c.ndigit = fn == Fn::Ecvt ? nc.count : nc.count - ld80::decimal_exponent(c.v);
      for (const int mode : kModes) {
        c.mode = mode;
        c.len = static_cast<size_t>(ld80::full_length(c.fn, c.v, c.ndigit, c.mode) + 1);
        ++*checked;
        const std::string why = exact::check(c, scratch);
        if (why.empty()) continue;
        if (++failures <= kShown) ADD_FAILURE() << "[" << nc.line << "] " << why;
      }
    }
  }
  return failures;
}

TEST(NearBoundary, EcvtAtEveryCount) {
  uint64_t checked = 0;
  const uint64_t failures = check_all(Fn::Ecvt, &checked);
  EXPECT_EQ(failures, 0u) << failures << " of " << checked << " calls wrong";
}

TEST(NearBoundary, FcvtAtTheSamePlaces) {
  uint64_t checked = 0;
  const uint64_t failures = check_all(Fn::Fcvt, &checked);
  EXPECT_EQ(failures, 0u) << failures << " of " << checked << " calls wrong";
}

}  // namespace
