#include "timing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "contenders.h"
#include "rounds.h"
#include "qefgcvt.h"

namespace {

// One call's time: the fastest of a few tries of a few calls each, as the
// clock's own cost is a few tens of ns.
constexpr int kCallsPerTry = 8;
constexpr int kTries = 3;
char g_digits[QEFGCVT_BUFFER_SIZE];

double ns_per_call(long double v, int digits) {
  int decpt, sign;
  double best = 0;
  for (int t = 0; t < kTries; ++t) {
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kCallsPerTry; ++k) {
      qecvt_r(v, digits, &decpt, &sign, g_digits, sizeof g_digits);
      benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::nano> d =
        std::chrono::steady_clock::now() - start;
    const double ns = d.count() / kCallsPerTry;
    if (t == 0 || ns < best) best = ns;
  }
  return best;
}

constexpr size_t kMedianValues = 512;

}  // namespace

void time_cells(std::vector<Cell> &cells, int rounds, double min_time,
                double band_min_time) {
  // Rounds outermost: a cell's rounds are spread over the whole run, so
  // that the fastest of them escapes a disturbance lasting longer than one
  // cell (several seconds on a shared machine), while one round still times
  // every contender of a cell back to back.
  std::vector<TimedRound> timed;
  for (int round = 1; round <= rounds; ++round)
    for (Cell &c : cells)
      for (int who = 0; who < kContenders; ++who) {
        if (c.outcome[who] != Outcome::kTimed) continue;
        const std::string name = c.set->name + "/" + std::to_string(c.count) +
                                 "/" + kStyleNames[c.style] + "/" +
                                 kContenderNames[who] + "/" +
                                 std::to_string(round);
        const Cell *cell = &c;
        timed.push_back({name, c.set->band ? band_min_time : min_time,
                         c.values.size(), &c.ns[who],
                         [cell, who](benchmark::State &state) {
                           time_contender(state, *cell, Contender(who));
                         }});
      }
  run_rounds(timed);
}

WorstCase time_worst_case(const std::vector<BoundaryCase> &cases,
                          const InputSet &full) {
  WorstCase worst;
  std::map<int, double> median;  // per digit count
  for (const BoundaryCase &k : cases) {
    if (k.digits > kWorstCaseDigits) continue;
    auto it = median.find(k.digits);
    if (it == median.end()) {
      std::vector<double> ns;
      for (size_t i = 0; i < full.values.size() && i < kMedianValues; ++i)
        ns.push_back(ns_per_call(full.values[i], k.digits));
      std::nth_element(ns.begin(), ns.begin() + long(ns.size() / 2), ns.end());
      it = median.emplace(k.digits, ns[ns.size() / 2]).first;
    }
    const double ns = ns_per_call(k.value, k.digits);
    const double ratio = ns / it->second;
    if (!worst.measured || ratio > worst.ratio)
      worst = {true, ratio, ns, it->second, k.digits, k.text};
  }
  return worst;
}
