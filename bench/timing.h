// Timing: each cell's contenders take turns, `rounds` times over, and each
// keeps its fastest round, so that a passing disturbance spoils no
// comparison.  And the near-boundary cases, one call at a time.
#ifndef QEFGCVT_BENCH_TIMING_H
#define QEFGCVT_BENCH_TIMING_H

#include <string>
#include <vector>

#include "cells.h"
#include "input_sets.h"

// Registers and runs every timed contender of every cell, each round for at
// least min_time seconds (band_min_time in the band grid); fills cell.ns.
void time_cells(std::vector<Cell> &cells, int rounds, double min_time,
                double band_min_time);

// The slowest near-boundary case against the median call of its digit count
// over the full-range set (both e style, one call at a time).
struct WorstCase {
  bool measured = false;  // false: no cases at up to kWorstCaseDigits
  double ratio = 0, slowest_ns = 0, median_ns = 0;
  int digits = 0;
  std::string which;
};
inline constexpr int kWorstCaseDigits = 40;
WorstCase time_worst_case(const std::vector<BoundaryCase> &cases,
                          const InputSet &full);

#endif
