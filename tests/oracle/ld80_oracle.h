// Exact reference results for qecvt_r / qfcvt_r, computed from the raw bits
// of an 80-bit x87 value (decoded here, rounded by exact_value.h), plus a
// second reference from the platform's formatted output.  Not thread-safe:
// call it from one thread only.
#ifndef QEFGCVT_TESTS_LD80_ORACLE_H
#define QEFGCVT_TESTS_LD80_ORACLE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exact_value.h"

namespace ld80 {

// The 10 bytes of the format: a 64-bit significand (bit 63 is the explicit
// integer bit) and 16 bits of sign (bit 15) and biased exponent.
struct Bits {
  uint64_t mant = 0;
  uint16_t se = 0;
  bool operator==(const Bits &) const = default;
};

constexpr uint64_t kIntBit = uint64_t{1} << 63;
constexpr uint16_t kSignBit = 0x8000;
constexpr uint16_t kExpMask = 0x7fff;

inline Bits make(bool neg, unsigned exp, uint64_t mant) {
  return Bits{mant, static_cast<uint16_t>((neg ? kSignBit : 0u) | (exp & kExpMask))};
}
inline unsigned exponent(Bits b) { return b.se & kExpMask; }
inline bool negative(Bits b) { return (b.se & kSignBit) != 0; }

using oracle::Class;
using oracle::Fn;
using oracle::mode_name;
using oracle::name;
using oracle::Result;

// Unnormals, pseudo-infinities and pseudo-NaNs are NaN; pseudo-denormals are
// finite with the value significand * 2^-16445.
Class classify(Bits b);
bool is_pseudo_denormal(Bits b);
// Unnormal (including pseudo-zero), pseudo-infinity or pseudo-NaN.
bool is_invalid(Bits b);

long double to_long_double(Bits b);
Bits from_long_double(long double x);

// Neighbours of a valid positive finite (or zero, for next_up) encoding in
// the order of values, keeping the sign; next_down of the smallest subnormal
// gives zero, next_up of the largest finite gives infinity.
Bits next_up(Bits b);
Bits next_down(Bits b);

// The encoding nearest (ties to even) to d * 10^j for d > 0, as a
// correctly rounded decimal-to-binary conversion would give it; saturates
// to infinity above the largest finite value and gives zero far below the
// smallest subnormal.
Bits nearest_decimal(uint64_t d, int j, bool neg = false);

// One or two of every class of encoding, the edges of each range and the
// encodings the x87 rejects: zeros, infinities, quiet, signalling and
// negative NaNs, pseudo-infinities, pseudo-NaNs, unnormals, pseudo-zeros,
// the smallest and largest subnormals, pseudo-denormals (the smallest, one
// with a low bit, the largest), the smallest normal, the largest finite
// values and the longest exact expansion.
std::vector<Bits> encoding_classes();

// The exact value of an encoding, as the x87 takes it.
oracle::Value value(Bits b);

// floor(log10 |value|) + 1 for a finite nonzero value, 1 for zero.
int decimal_exponent(Bits b);

// What qecvt_r / qfcvt_r(value, ndigit, &decpt, &sign, buf, len) must give
// with buf, decpt and sign non-null, when called under the rounding mode
// `mode` (FE_TONEAREST, FE_UPWARD, FE_DOWNWARD or FE_TOWARDZERO).
Result expected(Fn fn, Bits b, int ndigit, size_t len, int mode);

// The length of the whole text (without the NUL) for an unlimited buffer.
// Exact up to 20000; a larger result is only a lower bound above 20000.
uint64_t full_length(Fn fn, Bits b, int ndigit, int mode);

// The same conversion read off snprintf("%.*Le") / ("%.*Lf") under `mode`,
// as (text, decpt) for an unlimited buffer.  Applies to every encoding but
// pseudo-denormals (which the platform's printf mishandles), to qecvt with
// ndigit >= 1 and to qfcvt with ndigit >= 0; returns false otherwise.
bool printf_reference(Fn fn, Bits b, int ndigit, int mode, std::string &text,
                      int &decpt);

std::string describe(Bits b);

}  // namespace ld80

#endif
