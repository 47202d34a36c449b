// The digit engine's vocabulary: a rounding direction, a rounded result,
// the decimal logarithm of a power of two and the binary one of a power of
// ten.  Every file of the engine
// includes this one; it includes nothing of ours.
#ifndef QEFGCVT_SRC_DIGITS_H
#define QEFGCVT_SRC_DIGITS_H

#include <stdint.h>

namespace qefgcvt_detail {

// How the magnitude of a value is rounded once the sign is known.
enum class MagRound : uint8_t { nearest_even, away, toward_zero };

// Digits rounded at a given position: `exponent` is the value's decimal
// exponent (the position of its leading digit, as in 0.d1d2... *
// 10^exponent), before any carry.  With `carry` the rounding overflowed
// the leading digit: the digits are "10...0" and the rounded value is
// 10^exponent.
struct RoundedDigits {
  int32_t exponent;
  bool carry;
};

// A decimal exponent not known yet.
inline constexpr int32_t kExponentUnknown = INT32_MIN;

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

// floor(log2(10) * 2^29): floor(k * log2 10) == (k * this) >> 29 for every
// k in [kLog10RangeMin, kLog10RangeMax], which covers the powers of ten of
// every format's tables (k * log2 10 stays over 9e-5 from an integer there,
// the product's error under 1.2e-5); a test checks the whole range.  Below
// 2^31, so that the product is one 32-bit multiply on i386 too.
inline constexpr int32_t kLog2Of10Q29 = 1783446565;
inline constexpr int32_t kLog10RangeMin = -6000;
inline constexpr int32_t kLog10RangeMax = 6000;

constexpr int32_t floor_log2_pow10(int32_t k) {
  return int32_t((int64_t{k} * kLog2Of10Q29) >> 29);
}

}  // namespace qefgcvt_detail

#endif
