// What every exact test shares, whatever the format: what one call of
// qecvt_r / qfcvt_r did against the oracle's result (observed_call.h), the
// random choices of the case generators and the sweeps' settings from the
// environment.  Nothing here calls the library.
#ifndef QEFGCVT_TESTS_CONVERSION_CHECK_H
#define QEFGCVT_TESTS_CONVERSION_CHECK_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "observed_call.h"
#include "oracle/exact_value.h"

namespace exact {

using oracle::Fn;

using observed_call::kCanary;
using observed_call::kIntSentinel;
using observed_call::kTail;
using observed_call::Observed;
using observed_call::observe;

// Empty when `got` is what `want` describes, else what differs.
inline std::string mismatch(const oracle::Result &want, const Observed &got) {
  return observed_call::mismatch(want, got);
}

// Largest len the generators produce.
constexpr size_t kMaxLen = 12000;

// The random choices every format's generators share.
class Random {
 public:
  explicit Random(uint64_t seed) : rng_(seed) {}

  uint64_t u64() { return rng_(); }
  uint64_t below(uint64_t n) { return rng_() % n; }
  int between(int lo, int hi) {  // inclusive
    return static_cast<int>(lo + static_cast<int64_t>(below(static_cast<uint64_t>(
                                     static_cast<int64_t>(hi) - lo + 1))));
  }
  bool coin() { return (rng_() & 1) != 0; }

  int mode();  // to nearest more often than each directed mode
  Fn fn() { return coin() ? Fn::Ecvt : Fn::Fcvt; }
  // Mostly a handful of digits, sometimes up to 40, sometimes one of
  // `extremes` (an array); qfcvt's places around the value's magnitude,
  // its decimal exponent dexp() (asked only then), so that the text stays
  // short.
  template <class Dexp, class Extremes>
  int ndigit(Fn f, Dexp dexp, const Extremes &extremes) {
    const uint64_t u = below(100);
    if (u < 75) {
      if (f == Fn::Ecvt) return between(1, u < 60 ? 20 : 40);
      return -dexp() + between(-3, u < 60 ? 22 : 40);
    }
    if (u < 90) return f == Fn::Ecvt ? between(1, 40) : between(-40, 40);
    return extremes[below(std::size(extremes))];
  }
  // For a text of `full` bytes: ample, exact fit, one short, tiny, or
  // `buffer` (the static buffers' size).
  size_t len(uint64_t full, size_t buffer);
  // The ndigit that rounds `places` after the point of a value of decimal
  // exponent dexp.
  static int ndigit_at(Fn f, int dexp, int64_t places) {
    if (f == Fn::Fcvt) return static_cast<int>(places);
    return static_cast<int>(std::max<int64_t>(dexp + places, 1));
  }
  // qgcvt's precisions: mostly a handful of digits, every one up to 45,
  // the defaults (-1, 0, 1), sometimes 100 or 1000, and now and then
  // `longest` or `longer`.
  int precision(int longest, int longer) {
    const uint64_t u = below(1000);
    if (u < 700) return between(1, 21);
    if (u < 880) return between(22, 45);
    if (u < 960) return static_cast<int>(below(3)) - 1;
    if (u < 992) return 100;
    if (u < 997) return 1000;
    return below(2) == 0 ? longest : longer;
  }
  // The len of a case cut at a place, for a text of `full` bytes: all of
  // it, sometimes any other.
  size_t len_at_cut(uint64_t full, size_t buffer);

 protected:
  // A case for a generator's value v: fn and mode at random, and the
  // generator's own ndigit and len for them.
  template <class C, class G, class V>
  static C case_for(G &g, const V &v) {
    C c;
    c.fn = g.fn();
    c.v = v;
    c.mode = g.mode();
    c.ndigit = g.ndigit(c.fn, v);
    c.len = g.len(c.fn, v, c.ndigit, c.mode);
    return c;
  }

  std::mt19937_64 rng_;
};

// QEFGCVT_SWEEP_CASES (default `fallback`) and QEFGCVT_SWEEP_SEED.
uint64_t sweep_cases(uint64_t fallback);
uint64_t sweep_seed();
// An unsigned number from the environment, or `fallback`.
uint64_t sweep_env(const char *name, uint64_t fallback);

}  // namespace exact

#endif
