// The input sets: random values of everyday magnitudes, random bit patterns
// over the whole range, integers, the ends of the range with the
// neighbours of powers of ten, and the band grid's bands.  Seeded, so every
// run times the same values.
#include "input_sets.h"

#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

#include "bands.h"

namespace {

// floor(log10|v|) + 1, exactly: 41 digits decide it unless they rounded up
// to a power of ten, and then the exact expansion does.
int decimal_point(long double v) {
  static char text[kExactPrecision + 64];
  std::snprintf(text, sizeof text, "%.40Le", v);
  const char *p = text + (text[0] == '-');
  bool power = p[0] == '1';
  for (const char *q = p + 2; *q != 'e'; ++q) power = power && *q == '0';
  if (power) std::snprintf(text, sizeof text, "%.*Le", kExactPrecision, v);
  return std::atoi(std::strchr(text, 'e') + 1) + 1;
}

InputSet make_set(const std::string &name, std::vector<long double> values,
                  bool stride) {
  InputSet s{name, std::move(values), {}, stride};
  for (long double v : s.values) s.decpt.push_back(decimal_point(v));
  return s;
}

Cell make_cell(const InputSet &set, int count, Style style) {
  Cell c{&set, count, style, {}, {}};
  std::vector<size_t> eligible;
  for (size_t i = 0; i < set.values.size(); ++i)
    if (style != kF || set.band || set.decpt[i] <= count)
      eligible.push_back(i);
  const size_t cap = set.band ? set.values.size() : inputs_per_cell(count);
  const size_t n = eligible.size() < cap ? eligible.size() : cap;
  for (size_t j = 0; j < n; ++j) {
    const size_t i = eligible[set.stride ? j * eligible.size() / n : j];
    c.values.push_back(set.values[i]);
    c.arg.push_back(style == kF ? count - set.decpt[i] : count);
  }
  return c;
}

}  // namespace

size_t inputs_per_cell(int count) {
  if (count <= 40) return 512;
  if (count <= 100) return 256;
  if (count <= 1000) return 48;
  return 16;
}

long double from_bits(uint64_t significand, uint16_t sign_exponent) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &sign_exponent, 2);
  long double v;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

std::vector<InputSet> make_sets() {
  std::mt19937_64 rng(20240601);
  auto sign = [&](long double v) { return (rng() & 1) ? -v : v; };
  std::vector<InputSet> sets;

  // Random 64-bit significands; binary exponents uniform over the range of
  // 1e-30 ... 1e30, i.e. log-uniform magnitudes.
  std::vector<long double> typical;
  while (typical.size() < kRandomSetSize) {
    const uint64_t m = rng() | (uint64_t{1} << 63);
    const int e = int(rng() % 200) - 100;
    const long double v = std::ldexp(static_cast<long double>(m), e - 63);
    if (v >= 1e-30L && v <= 1e30L) typical.push_back(sign(v));
  }
  sets.push_back(make_set("typical", std::move(typical), false));

  // Uniform over the valid bit patterns of finite values: normals have the
  // explicit integer bit set, subnormals (and zero) have it clear.
  std::vector<long double> full;
  while (full.size() < kRandomSetSize) {
    const uint64_t m = rng();
    const auto se = static_cast<uint16_t>(rng());
    const unsigned exponent = se & 0x7fffu;
    const bool integer_bit = (m >> 63) != 0;
    if (exponent == 0x7fff || integer_bit != (exponent != 0)) continue;
    const long double v = from_bits(m, se);
    if (v != 0) full.push_back(v);
  }
  sets.push_back(make_set("full", std::move(full), false));

  // Integers of 1 to 64 bits, all exactly representable.
  std::vector<long double> integers;
  while (integers.size() < kRandomSetSize) {
    const unsigned bits = unsigned(rng() % 64) + 1;
    const uint64_t m = (rng() >> (64 - bits)) | (uint64_t{1} << (bits - 1));
    integers.push_back(sign(static_cast<long double>(m)));
  }
  sets.push_back(make_set("integers", std::move(integers), false));

  // The ends of the range and the neighbours of powers of ten across it.
  std::vector<long double> extremes = {
      LDBL_MAX, LDBL_TRUE_MIN, LDBL_MIN, std::nextafter(LDBL_MIN, 0.0L),
      std::nextafter(LDBL_MAX, 0.0L), 2 * LDBL_TRUE_MIN};
  std::vector<int> powers;
  for (int k = -4950; k <= 4932; k += 50) powers.push_back(k);
  for (int k = -30; k <= 30; ++k) powers.push_back(k);
  powers.push_back(4932);
  for (int k : powers) {
    char text[16];
    std::snprintf(text, sizeof text, "1e%d", k);
    const long double p = std::strtold(text, nullptr);
    if (p == 0 || std::isinf(p)) continue;
    extremes.push_back(std::nextafter(p, 0.0L));
    extremes.push_back(p);
    if (p < LDBL_MAX) extremes.push_back(std::nextafter(p, LDBL_MAX));
  }
  sets.push_back(make_set("extremes", std::move(extremes), true));

  // The longest exact expansion, a value whose expansion never ends, and
  // the largest value: what a huge precision costs.
  sets.push_back(
      make_set("g-huge", {LDBL_TRUE_MIN, 1.0L / 3, LDBL_MAX}, false));

  // The band grid's bands, each value checked to lie in its band.
  for (const Band &b : kBands) {
    std::vector<long double> values;
    for (const RawValue &r : band_values(b))
      values.push_back(from_bits(r.significand, r.sign_exponent));
    InputSet s = make_set(b.name, std::move(values), false);
    s.band = true;
    for (size_t i = 0; i < s.values.size(); ++i)
      if (s.decpt[i] <= b.from || s.decpt[i] > b.to) {
        std::fprintf(stderr, "qefgcvt_bench: %La is outside the band %s\n",
                     s.values[i], b.name);
        std::exit(1);
      }
    sets.push_back(std::move(s));
  }
  return sets;
}

std::vector<Cell> make_cells(const std::vector<InputSet> &sets) {
  std::vector<Cell> cells;
  for (const InputSet &s : sets) {
    if (s.name == "g-huge") {
      cells.push_back(make_cell(s, kHugePrecision, kG));
      continue;
    }
    if (s.band) {
      for (int count : kBandCounts)
        for (Style style : {kE, kF}) cells.push_back(make_cell(s, count, style));
      continue;
    }
    for (int count : kCounts)
      for (Style style : {kE, kF, kG})
        cells.push_back(make_cell(s, count, style));
  }
  return cells;
}

bool read_boundary_cases(const std::string &path,
                         std::vector<BoundaryCase> &out) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    unsigned se = 0;
    unsigned long long m = 0;
    int digits = 0;
    if (std::sscanf(line.c_str() + start, "0x%x:%llx %d", &se, &m,
                    &digits) != 3 ||
        se > 0xffffu || digits < 1)
      continue;
    // Finite numbers only: normals, subnormals and pseudo-denormals.
    const unsigned field = se & 0x7fffu;
    const bool integer_bit = (m >> 63) != 0;
    if (field == 0x7fffu || (field != 0 && !integer_bit)) continue;
    out.push_back({from_bits(m, static_cast<uint16_t>(se)), digits,
                   line.substr(start, line.find_first_of(" \t", start) -
                                          start)});
  }
  return true;
}
