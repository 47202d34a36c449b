// Everything checked before anything is timed: that the conversions are the
// library's own, every result of ours against snprintf (a wrong one stops
// the run), the peers against snprintf (a wrong one marks the cell), the
// heap calls and the deepest stack.
#ifndef QEFGCVT_BENCH_CHECKS_H
#define QEFGCVT_BENCH_CHECKS_H

#include <cstddef>
#include <vector>

#include "cells.h"
#include "input_sets.h"
#include "probes.h"

// Stops unless the conversions resolve into this program's own (statically
// linked) library code and the heap counter counts.
void check_setup();

// Checks every value of the cell for every contender that applies and sets
// the cell's outcomes; adds the library's heap calls to `heap`.
void verify(Cell &c, HeapCalls &heap);

// The near-boundary cases at up to `max_digits` digits against the exact
// digits (snprintf prints pseudo-denormals wrong, so it cannot be the
// oracle there).
void verify_boundary_cases(const std::vector<BoundaryCase> &cases,
                           int max_digits, HeapCalls &heap);

// The deepest stack below the caller's frame: over every e and f call of
// the cells (the wrappers included), and over every g call; counts their
// heap calls into `heap`.
StackDepth worst_stack(const std::vector<Cell> &cells, HeapCalls &heap);

#endif
