// The values the benchmark and the profiler give the engines of the other
// long double formats, and MPFR's exact reading of each from its bits.
// binary128 values are x87 ones with 49 more fraction bits, so that the two
// engines are timed at the same magnitudes; double-doubles are everyday
// x87 values split into hi + lo, or pairs over the whole binary64 range,
// or pairs whose lo lies far below hi.  Built with integer arithmetic and
// SSE doubles only: a long double never passes through the x87, which
// valgrind (the profiler) carries at double precision.
#ifndef QEFGCVT_BENCH_FORMAT_VALUES_H
#define QEFGCVT_BENCH_FORMAT_VALUES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <mpfr.h>

#include "bands.h"

enum class Format { kX87Extended, kBinary128, kDoubleDouble };

// A value's bytes as its format stores them on x86_64 (little-endian): x87
// in the first ten, binary128 in sixteen, a double-double hi then lo.
struct FormatBytes {
  alignas(16) unsigned char b[16];
};

RawValue raw_of(const void *x87_bytes);
FormatBytes x87_bytes(const RawValue &v);
// The x87 value with its fraction extended by the lowest 49 bits of `low`:
// the same sign and binary exponent, the x87 fraction leading (a subnormal,
// m 2^-16445, becomes m 2^49 + low's bits times 2^-16494, binary128's unit
// there).
FormatBytes binary128_of(const RawValue &v, uint64_t low);

// Double-double sets of n values, seeded:
//   typical: the values of `typical` (x87 values of everyday magnitudes),
//     their significand extended to 106 bits by random bits, split into hi
//     (rounded to nearest) + lo, as arithmetic on double-doubles leaves them;
//   full: hi any finite non-zero binary64 bit pattern, lo its 53 bits
//     below, |lo| under half of hi's last place;
//   gapped: hi as in typical, lo 53 bits whose leading one lies 1 to 1001
//     places below hi's last (1 + 2^-200, say), so that the exact sum
//     mostly needs more than the engine's 128-bit significand.
inline const char *const kDoubleDoubleSets[] = {"typical", "full", "gapped"};
std::vector<FormatBytes> double_double_set(const std::string &name,
                                           const std::vector<RawValue> &typical,
                                           size_t n, uint64_t seed);

// A precision that holds every value of the format exactly: x87 64 bits,
// binary128 113; a double-double's sum spans up to 2098 bits, and
// mpfr_set_format() narrows a variable of 2100 to the value's own span,
// which never reallocates it.
mpfr_prec_t mpfr_format_precision(Format f);
// x = the value exactly, set from its bits; x was initialised at
// mpfr_format_precision(f).
void mpfr_set_format(mpfr_t x, Format f, const FormatBytes &v);

#endif
