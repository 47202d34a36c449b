// Seeded cases over the classes of binary128 values and of the conversions'
// arguments, for the tests against the reference.
#ifndef QEFGCVT_TESTS_BINARY128_CASES_H
#define QEFGCVT_TESTS_BINARY128_CASES_H

#include <cstdint>
#include <random>

#include "reference.h"

namespace b128 {

// Largest len the generators give: room for the longest exact expansion
// (11563 digits) and a few more.
constexpr size_t kMaxLen = 12000;

// The exact encoding of n * 2^e, which must be representable (n < 2^113,
// its last bit at 2^-16494 or above).
Bits exact(unsigned __int128 n, int e, bool is_negative = false);
// The encoding nearest to 10^p (in the directed modes too), moved by `ulps`
// units of the last place; 0 below the smallest subnormal's half.
Bits near_power_of_ten(int p, int ulps);

class Gen {
 public:
  explicit Gen(uint64_t seed) : rng_(seed) {}

  uint64_t u64() { return rng_(); }
  uint64_t below(uint64_t n) { return rng_() % n; }
  int between(int lo, int hi) {  // inclusive
    return static_cast<int>(lo + static_cast<int64_t>(below(
                                     static_cast<uint64_t>(int64_t{hi} - lo + 1))));
  }
  bool coin() { return (rng_() & 1) != 0; }

  int mode();  // to nearest more often than each directed mode
  Fn fn() { return coin() ? Fn::Ecvt : Fn::Fcvt; }

  Bits pattern();                 // every bit at random
  Bits at_field(unsigned field);  // a random fraction and sign
  Bits everyday();                // |v| within about 1e-30..1e30
  Bits short_decimal();           // nearest to d * 10^j, d of a few digits
  Bits subnormal();               // a fraction of 1 to 112 bits
  Bits special();                 // zeros, infinities, NaNs
  Bits extreme();                 // the ends of the range

  // Mostly a handful of digits, sometimes up to 40, sometimes an extreme.
  int ndigit(Fn fn, Bits v);
  // Ample, an exact fit, one short, tiny, or qecvt's own buffer's.
  size_t len(Fn fn, Bits v, int ndigit, int mode);
  Case with_value(Bits v);  // random fn, ndigit, len and mode

  // Exact ties, cut right before their last digit, a 5: n * 2^-j with n
  // odd (j places), and n * 5 * 10^k (an integer).
  Case fraction_tie();
  Case integer_tie();
  Case random();  // any class above

 private:
  std::mt19937_64 rng_;
};

// QEFGCVT_SWEEP_SEED, the seed of every generator (failures print it), and
// QEFGCVT_SWEEP_CASES, the random mix's size (else `fallback`).
uint64_t sweep_seed();
uint64_t sweep_cases(uint64_t fallback);

}  // namespace b128

#endif
