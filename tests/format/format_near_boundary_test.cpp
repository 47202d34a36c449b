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
#include "near_boundary/near_boundary_check.h"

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

// `fn` at the case's rounding place: qecvt_r at its count of significant
// digits, qfcvt_r at as many places after the point.
std::string check(Fn fn, const NearCase &nc, bool negative, int mode,
                  std::vector<unsigned char> &scratch) {
  Case c;
  c.fn = fn;
  c.v = formats::with_sign(nc.v, negative);
  const oracle::Value v = formats::value(c.v);
  c.ndigit = fn == Fn::Ecvt ? nc.count : nc.count - static_cast<int>(v.decimal_exponent());
  c.mode = mode;
  c.len = static_cast<size_t>(oracle::full_length(c.fn, v, c.ndigit, c.mode) + 1);
  return format_sweep::check(c, v, scratch);
}

void check_all(Fn fn) {
  static const std::vector<NearCase> cases = load_cases();
  std::vector<unsigned char> scratch;
  near_boundary::check_every_case(cases, [&](const NearCase &nc, bool negative, int mode) {
    return check(fn, nc, negative, mode, scratch);
  });
}

TEST(FormatNearBoundary, EcvtAtEveryCount) { check_all(Fn::Ecvt); }

TEST(FormatNearBoundary, FcvtAtTheSamePlaces) { check_all(Fn::Fcvt); }

}  // namespace
