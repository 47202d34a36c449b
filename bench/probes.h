// What the benchmark programs share besides their timing: stopping with a
// message, reading their flags, and what they measure besides time, the
// heap calls (through the allocation counter, heap_count.h) and the deepest
// stack of a run.
#ifndef QEFGCVT_BENCH_PROBES_H
#define QEFGCVT_BENCH_PROBES_H

#include <cstddef>
#include <cstring>

[[noreturn]] void fail(const char *what);

// The value of a command-line argument "FLAG=VALUE" for flag "FLAG=", or
// nullptr for another argument.
inline const char *flag_value(const char *arg, const char *flag) {
  const size_t n = std::strlen(flag);
  return std::strncmp(arg, flag, n) == 0 ? arg + n : nullptr;
}

// Stops unless the heap counter counts (its 0 would mean nothing).
void check_heap_counter();

struct HeapCalls {
  unsigned long library = 0;  // inside qecvt_r, qfcvt_r, qecvt, qfcvt
  unsigned long qgcvt = 0;    // inside qgcvt
};

// How much deeper run(measured) reaches into its stack than run(idle), the
// same loop with do-nothing functions in place of the measured ones (which
// marks the caller's own depth), each on a thread whose stack is a freshly
// painted mapping with a guard page below it; adds the measured run's heap
// calls to *heap_calls.
size_t deepest_stack(void *(*run)(void *), void *idle, void *measured,
                     unsigned long *heap_calls);

// The deepest stack below the caller's frame, of the digit conversions and
// of qgcvt.
struct StackDepth {
  size_t digits = 0;  // qecvt_r, qfcvt_r, qecvt, qfcvt
  size_t qgcvt = 0;
};

#endif
