// Shared by the exact tests: runs qecvt_r / qfcvt_r on one case inside a
// buffer with canaries, compares with the oracle, and generates cases.
#ifndef QEFGCVT_TESTS_EXACT_HARNESS_H
#define QEFGCVT_TESTS_EXACT_HARNESS_H

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "oracle/ld80_oracle.h"

namespace exact {

using ld80::Bits;
using ld80::Fn;

struct Case {
  Fn fn = Fn::Ecvt;
  Bits v;
  int ndigit = 0;
  size_t len = 0;
  int mode = 0;
};

std::string describe(const Case &c);

// What one call did.  Buffers are filled with kCanary before the call.
struct Observed {
  int ret = 0;
  int decpt = 0;
  int sign = 0;
  std::string text;    // up to the first NUL within len
  bool nul = false;    // a NUL within len
  bool buffer_untouched = false;   // every byte still the canary
  bool tail_intact = false;        // bytes after the NUL (and after len) kept
  bool operator==(const Observed &) const = default;
};

constexpr unsigned char kCanary = 0xA5;
constexpr int kIntSentinel = 0x5A5A5A5A;
// Canary bytes checked past the end of len.
constexpr size_t kTail = 32;

// Calls the conversion under c.mode with a scratch buffer of at least
// c.len + kTail bytes, restoring FE_TONEAREST after.
Observed run(const Case &c, std::vector<unsigned char> &scratch);

// Empty when `got` is what `want` describes, else what differs.
std::string mismatch(const ld80::Result &want, const Observed &got);

// Runs, compares with the oracle; empty when right, else a full report.
std::string check(const Case &c, std::vector<unsigned char> &scratch);

// Largest len the generators produce.
constexpr size_t kMaxLen = 12000;

// Seeded case generators covering the classes of values and parameters.
class Gen {
 public:
  explicit Gen(uint64_t seed) : rng_(seed) {}

  uint64_t u64() { return rng_(); }
  uint64_t below(uint64_t n) { return rng_() % n; }
  int between(int lo, int hi) {  // inclusive
    return static_cast<int>(lo + static_cast<int64_t>(below(static_cast<uint64_t>(
                                     static_cast<int64_t>(hi) - lo + 1))));
  }
  bool coin() { return (rng_() & 1) != 0; }

  int mode();  // to nearest more often than each directed mode
  Fn fn() { return coin() ? Fn::Ecvt : Fn::Fcvt; }
  // Mostly a handful of digits, sometimes up to 40, sometimes an extreme.
  int ndigit(Fn fn, Bits v);
  // Ample, exact fit, one short, tiny, or the static-buffer size.
  size_t len(Fn fn, Bits v, int ndigit, int mode);

  Bits normal();          // any binary exponent, random significand
  Bits everyday();        // exponent near 0
  Bits short_decimal();   // nearest to d * 10^j with few digits
  Bits power_of_ten();    // nearest to 10^j or a neighbour, anywhere
  Bits subnormal();
  Bits pseudo_denormal();
  Bits extreme();         // smallest/largest significands and values
  Bits special();         // zeros, infinities, NaNs, invalid encodings

  // Cases whose rounding position is an exact tie, or a near tie.
  Case exact_tie(long k);  // odd multiple of 2^k, cut at the 5
  Case integer_tie();      // odd * 5 * 10^j, cut before the 5
  Case near_tie();         // nearest encoding to a decimal tie

  Case with_value(Bits v);  // random fn, ndigit, len, mode for v
  Case random();            // any of the above

 private:
  Case at_cut(Bits v, int64_t places);  // rounding `places` after the point
  std::mt19937_64 rng_;
};

// QEFGCVT_SWEEP_CASES (default `fallback`) and QEFGCVT_SWEEP_SEED.
uint64_t sweep_cases(uint64_t fallback);
uint64_t sweep_seed();
// An unsigned number from the environment, or `fallback`.
uint64_t sweep_env(const char *name, uint64_t fallback);

}  // namespace exact

#endif
