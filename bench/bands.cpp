#include "bands.h"

#include <cstring>
#include <random>

namespace {

// floor(x * log2 10) == (x * this) >> 32 for every integer x in [-5000,
// 5000] (floor(log2 10 * 2^32); checked against exact arithmetic when the
// constant was chosen, and the benchmark checks every band value's decimal
// exponent against its band).
constexpr int64_t kLog2Of10Q32 = 14267572527;
constexpr int32_t floor_log2_pow10(int32_t x) {
  return int32_t((int64_t{x} * kLog2Of10Q32) >> 32);
}

// The leading bit's binary exponent: the smallest subnormal is 2^-16445,
// the largest finite value below 2^16384; normal values from 2^-16382.
constexpr int32_t kSmallestLeadingBit = -16445;
constexpr int32_t kLargestLeadingBit = 16383;
constexpr int32_t kSmallestNormalLeadingBit = -16382;
constexpr int32_t kExponentBias = 16383;

// The binades [2^e, 2^(e + 1)) that lie within [10^from, 10^to): e from
// ceil(from log2 10) (irrational for from != 0, so the floor plus one) to
// floor(to log2 10) - 1.
int32_t lowest_binade(const Band &b) {
  return b.from == kSmallestDecimalExponent ? kSmallestLeadingBit
                                            : floor_log2_pow10(b.from) + 1;
}
int32_t highest_binade(const Band &b) {
  return b.to == kLargestDecimalExponent ? kLargestLeadingBit
                                         : floor_log2_pow10(b.to) - 1;
}

constexpr uint64_t kBandSeed = 20261231;

}  // namespace

std::vector<RawValue> band_values(const Band &band) {
  const size_t index = size_t(&band - kBands);
  std::mt19937_64 rng(kBandSeed + index);
  const int32_t low = lowest_binade(band), high = highest_binade(band);
  std::vector<RawValue> out;
  while (out.size() < kBandValues) {
    const uint64_t m = rng() | uint64_t{1} << 63;
    const int32_t e = low + int32_t(rng() % uint64_t(high - low + 1));
    const uint16_t sign = (rng() & 1) != 0 ? 0x8000 : 0;
    if (e >= kSmallestNormalLeadingBit) {
      out.push_back({m, uint16_t(sign | (e + kExponentBias))});
    } else {
      // Field zero: m 2^-16445 with the leading bit at e.
      const int lead = int(e - kSmallestLeadingBit);  // 0 .. 62
      out.push_back({m >> (63 - lead), sign});
    }
  }
  return out;
}

const Band *find_band(const char *name) {
  for (const Band &b : kBands)
    if (std::strcmp(b.name, name) == 0) return &b;
  return nullptr;
}
