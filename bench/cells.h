// What the benchmark measures: input sets, and cells (one set, one digit
// count, one style) with the time per call of every contender.
#ifndef QEFGCVT_BENCH_CELLS_H
#define QEFGCVT_BENCH_CELLS_H

#include <cstddef>
#include <string>
#include <vector>

// Styles:
//   e  count significant digits: qecvt_r(v, count); "%.*Le" with precision
//      count - 1; MPFR and {fmt} likewise.
//   f  qfcvt_r(v, places) with places = count - decpt, decpt =
//      floor(log10|v|) + 1, so that `count` digits come out; the peers take
//      the same places.  They cannot take a negative precision, so an f cell
//      keeps only the values of its set with decpt <= count, except in the
//      band grid, whose f cells keep every value (qfcvt_r takes negative
//      places; the check then reads snprintf's e-style text).
//   g  qgcvt(v, count) against "%.*Lg" (qgcvt is defined as that text).
enum Style { kE, kF, kG };
inline const char *const kStyleNames[] = {"e", "f", "g"};

// The columns of the table.  The wrapper is qecvt/qfcvt over the same
// cell (for the _r/wrapper ratio); the kernel is a lower bound, not a
// contender (see best_case_kernel.h).
enum Contender {
  kOurs,
  kSnprintf,
  kToChars,
  kMpfr,
  kFmt,
  kWrapper,
  kKernel,
  kContenders
};
inline const char *const kContenderNames[] = {
    "ours", "snprintf", "to_chars", "mpfr", "fmt", "wrapper", "kernel"};

struct InputSet {
  std::string name;
  std::vector<long double> values;
  std::vector<int> decpt;  // floor(log10|v|) + 1
  bool stride;             // take an even spread (not a prefix) when capping
  // A band of the band grid (bands.h): its cells take every value at every
  // count, f style with negative places too, and time ours and MPFR only.
  bool band = false;
};

// What became of one contender in one cell.
enum class Outcome { kNotApplicable, kTimed, kWrong };

struct Cell {
  const InputSet *set;
  int count;
  Style style;
  std::vector<long double> values;
  std::vector<int> arg;  // ndigit for ours: count (e, g) or places (f)
  Outcome outcome[kContenders] = {};
  double ns[kContenders] = {};  // fastest round, per call
};

// The ABI of this build, as the table and the targets name it.
inline const char *abi_name() {
  return sizeof(void *) == 8 ? "x86_64" : "i386";
}

#endif
