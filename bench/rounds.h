// Timed rounds: each contender's loop run by Google Benchmark for a
// minimum time, its fastest round kept.
#ifndef QEFGCVT_BENCH_ROUNDS_H
#define QEFGCVT_BENCH_ROUNDS_H

#include <benchmark/benchmark.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// One round of one contender in one place: a loop over its values that
// Google Benchmark runs for at least min_time seconds, whose fastest time
// per call over all its rounds is kept in *best_ns (calls: the calls one
// iteration of the loop makes).
struct TimedRound {
  std::string name;  // unique
  double min_time;
  size_t calls;
  double *best_ns;
  std::function<void(benchmark::State &)> loop;
};
// Runs the rounds in their order and fills every *best_ns.  A contender's
// rounds are best spread over the whole run, so that the fastest escapes a
// disturbance that lasts longer than one of them.
void run_rounds(const std::vector<TimedRound> &rounds);

#endif
