// The inputs: four sets of values and the band grid's bands, the cells made
// from them, and the project's near-boundary cases for the worst-case
// target.
#ifndef QEFGCVT_BENCH_INPUT_SETS_H
#define QEFGCVT_BENCH_INPUT_SETS_H

#include <cstdint>
#include <string>
#include <vector>

#include "cells.h"

// The digit counts of the table.
inline constexpr int kCounts[] = {6, 17, 21, 40, 100, 1000, 4949};
// The g cell at a huge precision, far past any value's exact expansion.
inline constexpr int kHugePrecision = 1000000;
// Enough precision for the exact expansion of every long double (at most
// about 11500 significant digits, for the subnormals).
inline constexpr int kExactPrecision = 12000;

// Values in each random set.
inline constexpr size_t kRandomSetSize = 2048;
// Inputs of a cell at `count` digits: fewer for the slow cells keep the run
// short; every contender of a cell gets the same inputs.
size_t inputs_per_cell(int count);

long double from_bits(uint64_t significand, uint16_t sign_exponent);

// typical, full, integers, extremes, the three values of the huge g cell,
// and the band grid's bands (bands.h).
std::vector<InputSet> make_sets();
// Every cell of every set in table order: e, f and g, and e and f at the
// band grid's counts for a band.
std::vector<Cell> make_cells(const std::vector<InputSet> &sets);

struct BoundaryCase {
  long double value;
  int digits;
  std::string text;  // the line's raw pattern, for the report
};
// Lines "0xSSSS:MMMMMMMMMMMMMMMM DIGITS" ('#' comments and blank lines
// skipped); only encodings of finite numbers are kept.  False when the file cannot be read.
bool read_boundary_cases(const std::string &path,
                         std::vector<BoundaryCase> &out);

#endif
