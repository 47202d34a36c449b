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
#include "near_boundary_check.h"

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

// `fn` at the case's rounding place: qecvt_r at its count of significant
// digits, qfcvt_r at as many places after the point.
std::string check(Fn fn, const NearCase &nc, bool negative, int mode,
                  std::vector<unsigned char> &scratch) {
  Case c;
  c.fn = fn;
  c.v = ld80::make(negative, ld80::exponent(nc.v), nc.v.mant);
  c.ndigit = fn == Fn::Ecvt ? nc.count : nc.count - ld80::decimal_exponent(c.v);
  c.mode = mode;
  c.len = static_cast<size_t>(ld80::full_length(c.fn, c.v, c.ndigit, c.mode) + 1);
  return exact::check(c, scratch);
}

void check_all(Fn fn) {
  static const std::vector<NearCase> cases = load_cases();
  std::vector<unsigned char> scratch;
  near_boundary::check_every_case(cases, [&](const NearCase &nc, bool negative, int mode) {
    return check(fn, nc, negative, mode, scratch);
  });
}

TEST(NearBoundary, EcvtAtEveryCount) { check_all(Fn::Ecvt); }

TEST(NearBoundary, FcvtAtTheSamePlaces) { check_all(Fn::Fcvt); }

}  // namespace
