/*
 * Runs each round as a Google Benchmark benchmark and, through a reporter that finds its slot by
 * name, lowers the caller's best time whenever a round was faster.
 */
#include "rounds.h"

#include <unistd.h>

#include <cstdio>
#include <map>

namespace {

// Collects CPU time per call into the rounds' slots; prints progress to
// stderr.
class Collector : public benchmark::BenchmarkReporter {
 public:
  struct Slot {
    double *best_ns;
    size_t calls;
  };
  std::map<std::string, Slot> slots;
  bool ReportContext(const Context &) override { return true; }
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      // function_name lacks the min_time suffix of the full run name, so it matches the registered
      // key.
      const auto it = slots.find(run.run_name.function_name);
      if (it == slots.end() || run.error_occurred || run.iterations == 0)
        continue;
      double &best = *it->second.best_ns;
      // Seconds to ns per call: 0.5 s over 1000 iterations of 500 calls gives 1000 ns.
      const double ns = run.cpu_accumulated_time * 1e9 /
                        double(run.iterations) / double(it->second.calls);
      // Zero means no time yet; rounds sharing one best_ns keep their minimum.
      if (best <= 0 || ns < best) best = ns;
      if (tty_)
        std::fprintf(stderr, "\r%-40s", run.run_name.function_name.c_str());
    }
  }
  void Finalize() override {
    if (tty_) std::fprintf(stderr, "\r%-40s\r", "");
  }

 private:
  bool tty_ = isatty(2) != 0;
};

}  // namespace

void run_rounds(const std::vector<TimedRound> &rounds) {
  Collector collector;
  for (const TimedRound &r : rounds) {
    benchmark::RegisterBenchmark(r.name.c_str(), r.loop)->MinTime(r.min_time);
    collector.slots[r.name] = {r.best_ns, r.calls};
  }
  benchmark::RunSpecifiedBenchmarks(&collector);
  // Otherwise a later call would run these rounds again.
  benchmark::ClearRegisteredBenchmarks();
}

