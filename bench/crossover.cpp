// The long-result routes side by side, for deciding where each should run:
// the route the library takes past its fast path, the wide path forced and
// the exact engine forced, in ns per call.
//   bands: over each band of the band grid (bench/bands.h, its very
//     values) at each of its counts, e style, nearest;
//   sweep: at each of a list of counts, over binary exponents across the
//     range (a few random significands each), the exponents where the two
//     cost the same, below one and above one.
// It calls the engine's internal entries in the static library (the
// ladder's round_digits, the wide path's and the exact engine's), so it
// measures today's routing as it stands; run it on an otherwise idle core.
// Usage: qefgcvt_crossover bands|sweep
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../src/decimal_exponent.h"
#include "../src/digit_engine.h"
#include "../src/digits.h"
#include "../src/ldbl_format.h"
#include "../src/wide_digits.h"
#include "bands.h"
#include "qefgcvt.h"

namespace {

using namespace qefgcvt_detail;

struct Value {
  Significand m;
  int32_t e2;
};

enum Route { kRouted, kWide, kExact, kRoutes };

char g_out[QEFGCVT_BUFFER_SIZE];
int g_sink;

// One pass of a route over the values; returns how many the wide path
// declined (too close to a boundary for its first guard bits, or a fraction
// wider than it takes).
int run(Route r, const std::vector<Value> &values, int count) {
  int declined = 0;
  for (const Value &v : values) {
    const MagRound dir = MagRound::nearest_even;
    RoundedDigits res{};
    switch (r) {
      case kRouted:
        res = round_digits(v.m, v.e2, uint64_t(count), dir, g_out);
        break;
      case kWide:
        if (!wide_round_digits(v.m, v.e2, decimal_exponent(v.m, v.e2),
                               uint64_t(count), dir, g_out, &res))
          ++declined;
        break;
      case kExact:
        res = exact_round_digits(v.m, v.e2, uint64_t(count), dir, g_out);
        break;
      case kRoutes: break;
    }
    g_sink += res.exponent + g_out[0];
    __asm__ volatile("" ::: "memory");
  }
  return declined;
}

// ns per call of each route over the values: passes of about kPassNs each,
// the routes taking turns, the fastest of kRounds kept.
constexpr int kRounds = 9;
constexpr double kPassNs = 1e6;
struct Times {
  double ns[kRoutes];
};
Times time_routes(const std::vector<Value> &values, int count) {
  Times t{};
  int reps[kRoutes];
  for (int r = 0; r < kRoutes; ++r) {
    const auto start = std::chrono::steady_clock::now();
    run(Route(r), values, count);
    const double ns = std::chrono::duration<double, std::nano>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    reps[r] = std::max(1, int(kPassNs / std::max(ns, 1.0)));
  }
  for (int round = 0; round < kRounds; ++round)
    for (int r = 0; r < kRoutes; ++r) {
      const auto start = std::chrono::steady_clock::now();
      for (int k = 0; k < reps[r]; ++k) run(Route(r), values, count);
      const double ns = std::chrono::duration<double, std::nano>(
                            std::chrono::steady_clock::now() - start)
                            .count() /
                        reps[r] / double(values.size());
      if (t.ns[r] == 0 || ns < t.ns[r]) t.ns[r] = ns;
    }
  return t;
}

// The routes over the values, and the wide path against the exact engine
// over the values the wide path decides (a declined value costs it little
// and the exact engine all of it, so a ratio over every value would
// flatter it).
struct Comparison {
  double routed_ns, exact_ns;  // over every value
  size_t declined;
  double wide_ns, exact_over_wide;  // over those it decides; 0 if none
};
Comparison compare(const std::vector<Value> &values, int count) {
  std::vector<Value> decided;
  for (const Value &v : values)
    if (run(kWide, {v}, count) == 0) decided.push_back(v);
  const Times all = time_routes(values, count);
  Comparison c{all.ns[kRouted], all.ns[kExact],
               values.size() - decided.size(), 0, 0};
  if (decided.empty()) return c;
  const Times some =
      decided.size() == values.size() ? all : time_routes(decided, count);
  c.wide_ns = some.ns[kWide];
  c.exact_over_wide = some.ns[kExact] / some.ns[kWide];
  return c;
}

Value value_of(const RawValue &r) {
  unsigned char bytes[kFormatBytes];
  std::memcpy(bytes, &r.significand, 8);
  std::memcpy(bytes + 8, &r.sign_exponent, 2);
  const LdblValue v = classify_ldbl(bytes);
  return {v.m, v.e2};
}

std::string ns_text(double ns) {
  char t[32];
  std::snprintf(t, sizeof t, "%.0f", ns);
  return ns > 0 ? t : "-";
}

void bands() {
  std::printf("%s: ns per call past the fast path, e style, nearest: "
              "route, the library's choice;\nwide, the wide path forced, "
              "exact, the exact engine forced; exact/wide over the values\n"
              "the wide path decides (\"(k)\": all but k, which it "
              "declines; \"-\": none)\n",
              sizeof(void *) == 8 ? "x86_64" : "i386");
  std::printf("%-16s %5s %9s %9s %9s %10s\n", "band", "count", "route",
              "exact", "wide", "exact/wide");
  for (const Band &b : kBands) {
    std::vector<Value> values;
    for (const RawValue &r : band_values(b)) values.push_back(value_of(r));
    for (int count : kBandCounts) {
      const Comparison c = compare(values, count);
      std::string wide = ns_text(c.wide_ns), ratio = "-";
      if (c.wide_ns > 0) {
        char t[32];
        std::snprintf(t, sizeof t, "%.2f", c.exact_over_wide);
        ratio = t;
        if (c.declined) ratio += "(" + std::to_string(c.declined) + ")";
      }
      std::printf("%-16s %5d %9s %9s %9s %10s\n", b.name, count,
                  ns_text(c.routed_ns).c_str(), ns_text(c.exact_ns).c_str(),
                  wide.c_str(), ratio.c_str());
      std::fflush(stdout);
    }
  }
}

// The sweep's grid: counts up to the wide path's widest fraction, binary
// exponents (of the significand's unit, e2) every kSweepStep bits, and
// kSweepValues random significands at each.
constexpr int kSweepCounts[] = {50,   100,  110,  150,  200,  250,  300,
                                400,  600,  800,  1000, 1500, 2000, 2400,
                                2450, 2700, 3000, 3500, 4000, 4500, 4949};
constexpr int32_t kSweepStart = 100;
constexpr int32_t kSweepStep = 128;
constexpr size_t kSweepValues = 8;
// Times within this log-ratio (15%) of each other are not told apart when
// finding which path the route took.
constexpr double kDistinct = 0.14;

void sweep() {
  std::printf("%s: the exact engine's time over the wide path's, e style, "
              "nearest, %zu random significands\na point, v = m 2^e2 with m "
              "in [2^63, 2^64), e2 every %d from one outwards: the e2 from\n"
              "which the wide path stays the cheaper (\"none\": nowhere it "
              "decides most values), the ratio\nat the end of the range, and "
              "the e2 from which the route takes it (its time the nearer\n"
              "the wide path's where the two differ by 15%% or more)\n",
              sizeof(void *) == 8 ? "x86_64" : "i386", kSweepValues,
              kSweepStep);
  std::printf("%5s | %-32s | %-32s\n", "", "below one", "above one");
  std::printf("%5s | %10s %10s %10s | %10s %10s %10s\n", "count", "wide from",
              "at end", "routed", "wide from", "at end", "routed");
  std::mt19937_64 rng(20261231);
  for (int count : kSweepCounts) {
    std::vector<uint64_t> sig(kSweepValues);
    for (uint64_t &m : sig) m = rng() | uint64_t{1} << 63;
    std::printf("%5d |", count);
    for (int side = 0; side < 2; ++side) {
      int32_t from = INT32_MIN, routed = INT32_MIN;
      double end_ratio = 0;
      for (int32_t a = kSweepStart;; a += kSweepStep) {
        const int32_t e2 = side == 0 ? -a - 63 : a;
        if (e2 < kMinE2 || e2 > kMaxE2) break;
        std::vector<Value> values;
        for (uint64_t m : sig) values.push_back({m, e2});
        const Comparison c = compare(values, count);
        // Where the wide path declines most values it is no choice.
        if (2 * c.declined > values.size()) {
          from = routed = INT32_MIN;
          end_ratio = 0;
          continue;
        }
        end_ratio = c.exact_over_wide;
        if (end_ratio < 1) from = INT32_MIN;
        else if (from == INT32_MIN) from = e2;
        // Which one the route took shows only where the two differ.
        if (std::fabs(std::log(end_ratio)) < kDistinct) continue;
        const bool took_wide = std::fabs(std::log(c.routed_ns / c.wide_ns)) <
                               std::fabs(std::log(c.routed_ns / c.exact_ns));
        if (!took_wide) routed = INT32_MIN;
        else if (routed == INT32_MIN) routed = e2;
      }
      const auto e2_text = [](int32_t e2) {
        return e2 == INT32_MIN ? std::string("none") : std::to_string(e2);
      };
      char end[32] = "-";
      if (end_ratio > 0) std::snprintf(end, sizeof end, "%.2f", end_ratio);
      std::printf(" %10s %10s %10s |", e2_text(from).c_str(), end,
                  e2_text(routed).c_str());
    }
    std::printf("\n");
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char **argv) {
  const std::string mode = argc == 2 ? argv[1] : "";
  if (mode == "bands") bands();
  else if (mode == "sweep") sweep();
  else {
    std::fprintf(stderr, "usage: %s bands|sweep\n", argv[0]);
    return 2;
  }
  return g_sink == 42 ? 1 : 0;  // keeps the calls
}
