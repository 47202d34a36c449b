// The band grid: magnitude bands of values far from one (and the band
// around one, and the whole range) times long digit counts.  A band's
// values are log-uniform within it and built from their bits with integer
// arithmetic only, so that the profiler, whose values must never pass
// through the x87 under valgrind, builds the very values the benchmark
// times.
#ifndef QEFGCVT_BENCH_BANDS_H
#define QEFGCVT_BENCH_BANDS_H

#include <cstddef>
#include <cstdint>
#include <vector>

// The digit counts of the grid, e style (f style: the places that give as
// many digits), closely spaced from 2400 to 2700, where the wide path's
// widest fraction (kWideMaxLimbs) ends and a change of route would show as
// a step.
inline constexpr int kBandCounts[] = {300,  400,  600,  800,  1000,
                                      2000, 2400, 2450, 2500, 2700,
                                      3000, 4000, 4949};

// |value| in [10^from, 10^to), named "1e<from>..1e<to>".  The whole range
// is the band from the smallest subnormal (3.6e-4951) to past the largest
// finite value (1.19e4932).
struct Band {
  const char *name;
  int from, to;  // decimal exponents
};
inline constexpr int kSmallestDecimalExponent = -4951;
inline constexpr int kLargestDecimalExponent = 4933;
inline constexpr Band kBands[] = {
    {"1e-4951..1e-1000", kSmallestDecimalExponent, -1000},
    {"1e-1000..1e-100", -1000, -100},
    {"1e-100..1e100", -100, 100},
    {"1e100..1e1000", 100, 1000},
    {"1e1000..1e4933", 1000, kLargestDecimalExponent},
    {"1e-4951..1e4933", kSmallestDecimalExponent, kLargestDecimalExponent},
};

// Values per band: every cell of a band times the same ones, so that one
// count compares with the next on equal terms.
inline constexpr size_t kBandValues = 32;

// A long double by its fields: the 64-bit significand (explicit integer
// bit) and the sign bit with the 15-bit exponent field.
struct RawValue {
  uint64_t significand;
  uint16_t sign_exponent;
};

// The band's kBandValues values, seeded by its place in kBands: random
// 64-bit significands and signs, the leading bit's binary exponent uniform
// over those whose whole binade lies within the band (so the band loses at
// most a factor of two at either end), subnormals below the normal range.
std::vector<RawValue> band_values(const Band &band);

// The band named `name`, or nullptr.
const Band *find_band(const char *name);

#endif
