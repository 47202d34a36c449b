// One format's qecvt_r and qfcvt_r on the values closest to a rounding
// boundary of their last digit (near_boundary_FORMAT.txt in
// QEFGCVT_TEST_DATA, made by tools/gen_near_boundary_cases.cpp): binary128 significands of 113
// bits, double-double sums of 106.  Every case in all four rounding modes
// and both signs, qecvt_r at its digit count and qfcvt_r at the same
// rounding place, against the exact oracle.
#include <fenv.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "format_harness.h"

#ifndef QEFGCVT_NEAR_BOUNDARY_STRIDE
#define QEFGCVT_NEAR_BOUNDARY_STRIDE 1  // every case
#endif

namespace {

using format_sweep::Case;
using formats::Encoded;
using formats::Format;
using oracle::Fn;

struct NearCase {
  Encoded v;
  int count = 0;
  std::string line;  // as in the file, for the report
};

// binary128 "0xSSSS:" and 28 hex digits of fraction; double-double the
// bits of hi and lo, "HHHHHHHHHHHHHHHH:LLLLLLLLLLLLLLLL".
bool parse(const std::string &line, NearCase *c) {
  const Format f = format_sweep::format();
  if (f == Format::binary128) {
    unsigned se = 0;
    char frac[29] = {};
    if (std::sscanf(line.c_str(), "%x:%28[0-9a-f] %d", &se, frac, &c->count) != 3) return false;
    const std::string digits(frac);
    if (digits.size() != 28) return false;
    const uint64_t high = std::stoull(digits.substr(0, 12), nullptr, 16);
    const uint64_t low = std::stoull(digits.substr(12), nullptr, 16);
    c->v = formats::from_words(f, uint64_t{se} << 48 | high, low);
    return true;
  }
  unsigned long long hi = 0, lo = 0;
  if (std::sscanf(line.c_str(), "%llx:%llx %d", &hi, &lo, &c->count) != 3) return false;
  c->v = formats::pair(hi, lo);
  return true;
}

std::string cases_file() {
  return std::string(QEFGCVT_TEST_DATA) + "/near_boundary_" + format_sweep::traits().name + ".txt";
}

std::vector<NearCase> load_cases() {
  std::vector<NearCase> cases;
  std::ifstream in(cases_file());
  std::string line;
  uint64_t index = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (index++ % QEFGCVT_NEAR_BOUNDARY_STRIDE != 0) continue;
    NearCase c;
    c.line = line;
    if (!parse(line, &c)) {
      ADD_FAILURE() << "unreadable line: " << line;
      continue;
    }
    cases.push_back(c);
  }
  return cases;
}

// Checks `fn` at the case's rounding place in every mode and sign; returns
// the number of failures, reporting the first few.
uint64_t check_all(Fn fn, uint64_t *checked) {
  static const std::vector<NearCase> cases = load_cases();
  EXPECT_GT(cases.size(), 0u) << "no cases read from " << cases_file();
  constexpr int kModes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
  constexpr uint64_t kShown = 12;
  std::vector<unsigned char> scratch;
  uint64_t failures = 0;
  for (const NearCase &nc : cases) {
    for (const bool negative : {false, true}) {
      Case c;
      c.fn = fn;
      c.v = formats::with_sign(nc.v, negative);
      const oracle::Value v = formats::value(c.v);
      // The same place for both: count significant digits, or as many
      // places after the point.
      c.ndigit = fn == Fn::Ecvt ? nc.count : nc.count - static_cast<int>(v.decimal_exponent());
      for (const int mode : kModes) {
        c.mode = mode;
        c.len = static_cast<size_t>(oracle::full_length(c.fn, v, c.ndigit, c.mode) + 1);
        ++*checked;
        const std::string why = format_sweep::check(c, v, scratch);
        if (why.empty()) continue;
        if (++failures <= kShown) ADD_FAILURE() << "[" << nc.line << "] " << why;
      }
    }
  }
  return failures;
}

TEST(FormatNearBoundary, EcvtAtEveryCount) {
  uint64_t checked = 0;
  const uint64_t failures = check_all(Fn::Ecvt, &checked);
  EXPECT_EQ(failures, 0u) << failures << " of " << checked << " calls wrong";
}

TEST(FormatNearBoundary, FcvtAtTheSamePlaces) {
  uint64_t checked = 0;
  const uint64_t failures = check_all(Fn::Fcvt, &checked);
  EXPECT_EQ(failures, 0u) << failures << " of " << checked << " calls wrong";
}

}  // namespace
