// What the benchmarks measure besides time: heap calls, through the
// allocation counter (heap_count.h), and the deepest stack of a run.
#ifndef QEFGCVT_BENCH_PROBES_H
#define QEFGCVT_BENCH_PROBES_H

#include <cstddef>
#include <cstdint>

[[noreturn]] void fail(const char *what);

// Stops unless the heap counter counts (its 0 would mean nothing).
void check_heap_counter();

struct HeapCalls {
  unsigned long library = 0;  // inside qecvt_r, qfcvt_r, qecvt, qfcvt
  unsigned long qgcvt = 0;    // inside qgcvt
};

// Runs run(arg) on a thread whose stack is a freshly painted mapping (with
// a guard page below it) and returns the lowest address it touched: the
// same run with do-nothing functions in place of the measured ones marks
// the caller's own depth.
uintptr_t lowest_touched(void *(*run)(void *), void *arg);

// The deepest stack below the caller's frame, of the digit conversions and
// of qgcvt.
struct StackDepth {
  size_t digits = 0;  // qecvt_r, qfcvt_r, qecvt, qfcvt
  size_t qgcvt = 0;
};

#endif
