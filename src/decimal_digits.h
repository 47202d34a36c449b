// Exact decimal digits of m * 2^e2, correctly rounded once.
//
// Integer arithmetic only (see bignum.h); the result does not depend on the
// FPU state except through the rounding direction the caller passes in.
#ifndef QEFGCVT_SRC_DECIMAL_DIGITS_H
#define QEFGCVT_SRC_DECIMAL_DIGITS_H

#include <stdint.h>

#include "rounding_mode.h"

namespace qefgcvt_detail {

// Stack: the exact engine holds one array for its big integer and the
// integer chunks (exact_engine.h): 826 limbs (3304 bytes) on i386, 393
// words (3144 bytes) on x86_64, 3.5 KB with its frame; the wide path
// (wide_digits.h) about 4.3 KB; the exact decimal exponent is the exact
// engine's.  round_digits calls them one after the other, so a conversion
// needs under 5 KB of stack (-fstack-usage, both ABIs: at most
// 4352 + 128 + 192 bytes plus a leaf).

// floor(log10(2) * 2^32): floor(x * log10 2) == (x * this) >> 32 for every
// x in [kLog2RangeMin, kLog2RangeMax], which covers the binary exponents of
// all finite values with room to spare; a test checks the whole range.
inline constexpr int64_t kLog10Of2Q32 = 1292913986;
inline constexpr int32_t kLog2RangeMin = -20000;
inline constexpr int32_t kLog2RangeMax = 20000;

constexpr int32_t floor_log10_pow2(int32_t x) {
  // C++20 defines >> of a negative value as a floor division.
  return int32_t((int64_t{x} * kLog10Of2Q32) >> 32);
}

// decimal_exponent() (digit_engine.h) from the exact engine, for values the
// fast comparison cannot tell.  There are none: the test
// DecimalExponent.NextToEveryPowerOfTen tries the encodings nearest to every
// power of ten the comparison meets and finds each decided, and every other
// encoding lies a whole unit of its last bit away, far outside the
// truncated power's error.  Kept so that the engine stays exact by
// construction should the tables change.
int32_t exact_decimal_exponent(uint64_t m, int32_t e2);

struct RoundedDigits {
  int32_t decimal_exponent;  // of the value itself, before any carry
  bool carry;  // rounding overflowed the leading digit: out is "10...0"
               // (count digits) and the value is 10^(decimal_exponent)
};

// A decimal exponent not known yet.
inline constexpr int32_t kExponentUnknown = INT32_MIN;

// round_digits() (digit_engine.h) past the fast path: the wide path where it
// works on smaller numbers than the exact engine, then the exact engine,
// which decides every case.  `dexp` as for round_digits().
RoundedDigits round_digits_beyond_fast(uint64_t m, int32_t e2, uint64_t count,
                                       MagRound dir, char *out,
                                       int32_t dexp = kExponentUnknown);

}  // namespace qefgcvt_detail

#endif
