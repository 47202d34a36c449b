// The speed and resource targets, each met or missed for this ABI.
#ifndef QEFGCVT_BENCH_TARGETS_H
#define QEFGCVT_BENCH_TARGETS_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "cells.h"
#include "checks.h"
#include "timing.h"

// kMeasured: a figure shown beside the targets, with no limit of its own.
struct Target {
  std::string name, value;
  enum State { kMet, kMissed, kNoData, kMeasured } state;
};
inline const char *const kTargetStates[] = {"met", "MISSED", "no data",
                                            "shown"};

struct Resources {
  StackDepth stack;
  HeapCalls heap;
  long code_bytes;  // text + read-only data of the shared library; < 0: unknown
  bool boundary_data;  // whether the near-boundary cases were found
  WorstCase worst;
};

std::vector<Target> targets(const std::vector<Cell> &cells,
                            const Resources &r);

// The targets as the tab-separated rows that bench/table.awk reads.
inline void write_target_rows(FILE *f, const std::vector<Target> &targets) {
  for (const Target &t : targets)
    std::fprintf(f, "target\t%s\t%s\t%s\n", t.name.c_str(), t.value.c_str(),
                 kTargetStates[t.state]);
}

#endif
