// The contenders, each as the call that is timed and as the text that is
// checked: the library (qecvt_r, qfcvt_r, qgcvt, and the qecvt/qfcvt
// wrappers), the platform's snprintf, std::to_chars, MPFR and {fmt}; and
// the best-case kernel as a bound.
#ifndef QEFGCVT_BENCH_CONTENDERS_H
#define QEFGCVT_BENCH_CONTENDERS_H

#include <benchmark/benchmark.h>

#include <string>

#include "cells.h"

// Room for any text a contender writes: "%.*Lf" of a tiny value with
// places up to 4949 + 4951, or 4949 digits and an exponent.
inline constexpr size_t kTextSize = 16384;

// Sets up MPFR and the kernel's table; call once before anything else here.
void contenders_init();

// Whether the contender takes part in the cell at all.
bool applies(Contender who, const Cell &c);

// What a peer makes of value i of the cell, as digits and decpt in the
// library's terms (digits without sign or point, decpt the position of the
// point), or false when it gave no result.
struct Digits {
  std::string digits;
  int decpt = 0;
  bool negative = false;
};
bool peer_digits(Contender who, const Cell &c, size_t i, Digits &out);
// The exact digits: n significant digits of v from its raw bits (MPFR).
Digits exact_digits(long double v, int n);
// snprintf's text for value i (the "%.*Le", "%.*Lf" or "%.*Lg" of the cell).
std::string snprintf_text(const Cell &c, size_t i);
// A peer's own text for value i, to be compared with snprintf's
// (to_chars and {fmt}: the same format).
std::string peer_text(Contender who, const Cell &c, size_t i);

// One round of the contender over the cell's values.
void time_contender(benchmark::State &state, const Cell &c, Contender who);

#endif
