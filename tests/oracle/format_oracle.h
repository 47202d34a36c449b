// Every long double format the library serves, as raw bytes: the exact
// value of any encoding (exact_value.h then gives the expected results),
// the encodings the tests build, and references from outside the oracle to
// check it by.  Not thread-safe: call it from one thread only.
#ifndef QEFGCVT_TESTS_FORMAT_ORACLE_H
#define QEFGCVT_TESTS_FORMAT_ORACLE_H

#include <gmp.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exact_value.h"

namespace formats {

using oracle::Class;
using oracle::Fn;

// QEFGCVT_FORMAT's numbers (src/ldbl_format.h).
enum class Format { x87_extended = 1, binary128 = 2, double_double = 3, binary64 = 4 };

struct Traits {
  Format format;
  const char *name;  // that of the library qefgcvt::format_NAME
  int bytes;         // stored size
  int precision;     // LDBL_MANT_DIG
  // The IEEE fields (double-double's halves are binary64 values): exponent
  // bits and bias, the unit of the smallest subnormal 2^min_scale.
  int exponent_bits;
  int bias;
  long min_scale;
  int max_10_exp;  // LDBL_MAX_10_EXP
  int dig;         // LDBL_DIG
  // The most significant digits of any finite value's exact expansion.
  int max_exact_digits;
  int buffer_size() const { return max_10_exp + dig; }
  uint32_t max_field() const { return (uint32_t{1} << exponent_bits) - 1; }
};
const Traits &traits(Format f);

// A value as x86_64 stores it, in its first traits(format).bytes bytes:
// binary64 a double's 8 bytes, binary128 a __float128's 16 (both
// little-endian), double-double hi's 8 bytes then lo's, x87 its 10.
struct Encoded {
  Format format = Format::binary64;
  unsigned char b[16] = {};
  bool operator==(const Encoded &) const = default;
};

// The value exactly, decoded from the bytes: x87 as ld80::value does;
// binary64 through the double itself; binary128 from its fields;
// double-double as hi + lo summed by MPFR at a precision that holds any
// such sum (hi decides infinities, NaNs and zeros, a lo that is infinite
// or NaN makes a NaN, a zero sum is a zero of hi's sign).
oracle::Value value(const Encoded &x);
oracle::Value decode(const Encoded &x);  // the same without value()'s memory

std::string describe(const Encoded &x);

// An encoding from 64-bit words, as one writes them down: binary64 its
// bits in `low` (`high` 0), binary128 its high and low halves,
// double-double hi's bits and lo's.
Encoded from_words(Format f, uint64_t high, uint64_t low);

// ---- IEEE binary64 and binary128 --------------------------------------------
// The encoding of sign, exponent field and fraction (the bits below the
// implicit one: frac_hi holds binary128's top 48, binary64 uses frac_lo).
Encoded ieee(Format f, bool negative, uint32_t field, uint64_t frac_hi, uint64_t frac_lo);
bool negative(const Encoded &x);  // the sign bit (double-double: hi's)
uint32_t field(const Encoded &x);  // the exponent field (double-double: hi's)
Encoded with_sign(Encoded x, bool negative);
// The neighbours of a finite encoding in the order of magnitudes, keeping
// the sign: next_up of the largest finite is infinity, next_down of the
// smallest subnormal zero.
Encoded next_up(const Encoded &x);
Encoded next_down(const Encoded &x);
// q * 2^scale (q < 2^precision, normalised unless scale is min_scale) as
// the format stores it; infinity past the largest finite.  For
// double-double q may have up to 106 bits: hi is q rounded to 53 bits
// (ties to even), lo the rest.
Encoded from_binary(Format f, bool negative, const mpz_t q, long scale);
// The encoding nearest to d * 10^j (double-double: to 106 bits, split as
// above), saturating to infinity and to zero.
Encoded nearest_decimal(Format f, uint64_t d, int j, bool negative = false);

// ---- double-double ----------------------------------------------------------
Encoded pair(uint64_t hi, uint64_t lo);  // the two doubles' bits
uint64_t hi_bits(const Encoded &x);
uint64_t lo_bits(const Encoded &x);
uint64_t double_bits(double d);
double bits_double(uint64_t bits);

// One or two of every class of encoding and the edges of each range: zeros,
// infinities, quiet, signalling and negative NaNs, the smallest and largest
// subnormals, the smallest normal, the largest finite values, the longest
// exact expansion; for double-double also the pairs hi decides, a lo that
// makes a NaN, sums of zero, a lo above hi, the largest sum (over 2^1024)
// and sums of every width.
std::vector<Encoded> encoding_classes(Format f);

// ---- references outside the oracle ------------------------------------------
// qecvt_r / qfcvt_r's digits and decpt for an unlimited buffer read off
// "%.*e" / "%.*f" under `mode`: snprintf of the double (binary64),
// strfromf128 (binary128; x86_64's C library prints it exactly), and
// MPFR's mpfr_sprintf of the exact sum (double-double, for which no C
// library prints exact digits).  For qecvt with ndigit >= 1 and qfcvt
// with ndigit >= 0 only; false otherwise, and for x87 (ld80_oracle.h).
bool reference_digits(Fn fn, const Encoded &x, int ndigit, int mode, std::string &text,
                      int &decpt);
// "%.*g" the same way, in the C locale.
bool reference_general(const Encoded &x, int ndigit, int mode, std::string &text);

}  // namespace formats

#endif
