// The engine built for another long double format, as the benchmark and
// the profiler reach it: each format's library (qefgcvt::format_NAME) is
// linked into a shared module of its own, since the libraries share their
// internal names, and the module exports one function that returns its
// conversions.
#ifndef QEFGCVT_BENCH_FORMAT_MODULE_H
#define QEFGCVT_BENCH_FORMAT_MODULE_H

#include <cstddef>

// qecvt_r, qfcvt_r and qgcvt of one format, the value given as its bytes
// (tests/format/format_conversions.h).
struct FormatEngine {
  const char *name;  // as in qefgcvt::format_NAME
  int value_bytes;
  int (*ecvt_r)(const void *value, int ndigit, int *decpt, int *sign,
                char *buf, size_t len);
  int (*fcvt_r)(const void *value, int ndigit, int *decpt, int *sign,
                char *buf, size_t len);
  char *(*gcvt)(const void *value, int ndigit, char *buf);
};

extern "C" {
const FormatEngine *qefgcvt_bench_x87_extended();
const FormatEngine *qefgcvt_bench_binary128();
const FormatEngine *qefgcvt_bench_double_double();
}

#endif
