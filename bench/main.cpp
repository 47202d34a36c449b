// The library's conversions against the platform's snprintf,
// std::to_chars, MPFR and {fmt}, over four input sets and seven digit
// counts, and against MPFR over the band grid (bands.h), with every result
// checked before anything is timed.
//
// Usage: qefgcvt_bench [--tsv=FILE] [--code_bytes=N] [--near_boundary=FILE]
//                      [--min_time=SECONDS] [--rounds=N]
//                      [--band_min_time=SECONDS] [benchmark flags]
// Writes tab-separated rows (to FILE, or standard output): the ABI, each
// cell's time per call of every contender ("-" where it does not apply,
// "wrong" where its results are wrong; "band" rows for the band grid,
// "cell" rows for the rest), and the targets; bench/table.awk
// makes them a table, scripts/bench merges the two ABIs.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cells.h"
#include "checks.h"
#include "contenders.h"
#include "input_sets.h"
#include "targets.h"
#include "timing.h"

namespace {

void write_tsv(FILE *f, const std::vector<Cell> &cells,
               const std::vector<Target> &result) {
  std::fprintf(f, "abi\t%s\n", abi_name());
  for (const Cell &c : cells) {
    std::fprintf(f, "%s\t%s\t%d\t%s\t%zu", c.set->band ? "band" : "cell",
                 c.set->name.c_str(), c.count, kStyleNames[c.style],
                 c.values.size());
    for (int who = 0; who < kContenders; ++who) {
      if (c.outcome[who] == Outcome::kWrong)
        std::fprintf(f, "\twrong");
      else if (c.outcome[who] == Outcome::kTimed && c.ns[who] > 0)
        std::fprintf(f, "\t%.1f", c.ns[who]);
      else
        std::fprintf(f, "\t-");
    }
    std::fprintf(f, "\n");
  }
  write_target_rows(f, result);
}

}  // namespace

int main(int argc, char **argv) {
  std::string tsv_path, boundary_path;
  long code_bytes = -1;
  double min_time = 0.03;
  // A band cell's calls take microseconds, so 10 ms hold hundreds of
  // them: two such runs put the same cell's MPFR/ours within 1.5% of each
  // other (median; 4% at the 90th percentile), as close as at 30 ms, for a
  // third of the time (31 s per ABI for the grid, against 84).
  double band_min_time = 0.01;
  // Five rounds: with three, a single noisy round on a shared machine still
  // showed in the fastest one now and then.
  int rounds = 5;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const char *const a = argv[i];
    if (const char *v = flag_value(a, "--tsv="))
      tsv_path = v;
    else if (const char *v1 = flag_value(a, "--code_bytes="))
      code_bytes = std::atol(v1);
    else if (const char *v2 = flag_value(a, "--near_boundary="))
      boundary_path = v2;
    else if (const char *v3 = flag_value(a, "--min_time="))
      min_time = std::atof(v3);
    else if (const char *v4 = flag_value(a, "--rounds="))
      rounds = std::atoi(v4);
    else if (const char *v5 = flag_value(a, "--band_min_time="))
      band_min_time = std::atof(v5);
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  check_setup();
  contenders_init();

  const std::vector<InputSet> sets = make_sets();
  std::vector<Cell> cells = make_cells(sets);
  Resources res{};
  res.code_bytes = code_bytes;
  std::vector<BoundaryCase> boundary;
  res.boundary_data =
      !boundary_path.empty() && read_boundary_cases(boundary_path, boundary);

  std::fprintf(stderr, "checking %zu cells\n", cells.size());
  for (Cell &c : cells) verify(c, res.heap);
  verify_boundary_cases(boundary, kWorstCaseDigits, res.heap);
  std::fprintf(stderr, "measuring the stack\n");
  res.stack = worst_stack(cells, res.heap);

  time_cells(cells, rounds, min_time, band_min_time);
  if (res.boundary_data) {
    std::fprintf(stderr, "timing %zu near-boundary cases\n", boundary.size());
    const InputSet *full = nullptr;
    for (const InputSet &s : sets)
      if (s.name == "full") full = &s;
    res.worst = time_worst_case(boundary, *full);
  }

  const std::vector<Target> result = targets(cells, res);
  FILE *f = tsv_path.empty() ? stdout : std::fopen(tsv_path.c_str(), "w");
  if (!f) fail("cannot write the --tsv file");
  write_tsv(f, cells, result);
  if (f != stdout) std::fclose(f);
  return 0;
}
