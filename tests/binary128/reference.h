// What the conversions must give for the target's binary128 long double,
// read off the platform's snprintf, which prints binary128 exactly in every
// rounding mode (printf_exact_test holds it to MPFR): "%.*Le" and "%.*Lf"
// with the contract's rules around them for qecvt_r / qfcvt_r (ndigit <= 0,
// buffers too short, zeros, infinities and NaNs), "%.*Lg" for qgcvt.
// expected() and expected_general() set the rounding mode: call them from
// one thread only.
#ifndef QEFGCVT_TESTS_BINARY128_REFERENCE_H
#define QEFGCVT_TESTS_BINARY128_REFERENCE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../observed_call.h"

namespace b128 {

// An encoding as two words, as tests/long_double_bits.h lays them out: the
// sign, the exponent field and the fraction's top 48 bits in `high`.
struct Bits {
  uint64_t high = 0;
  uint64_t low = 0;
  bool operator==(const Bits &) const = default;
};

constexpr int kFractionHighBits = 48;
constexpr uint64_t kHighFraction = (uint64_t{1} << kFractionHighBits) - 1;
constexpr unsigned kExponentMask = 0x7FFF;
constexpr uint64_t kSignBit = uint64_t{1} << 63;

inline Bits make(bool negative, unsigned field, uint64_t fraction_high,
                 uint64_t low) {
  return {(negative ? kSignBit : 0) |
              uint64_t{field & kExponentMask} << kFractionHighBits |
              (fraction_high & kHighFraction),
          low};
}
inline unsigned field(Bits b) {
  return unsigned(b.high >> kFractionHighBits) & kExponentMask;
}
inline bool negative(Bits b) { return (b.high & kSignBit) != 0; }
inline bool finite_nonzero(Bits b) {
  return field(b) != kExponentMask && ((b.high & ~kSignBit) | b.low) != 0;
}

long double to_long_double(Bits b);
Bits bits_of(long double x);
// The raw pattern, as qcvt shows it, and what kind of value it is.
std::string describe(Bits b);
const char *mode_name(int mode);

enum class Fn { Ecvt, Fcvt };
const char *name(Fn fn);

struct Result {
  std::string text;
  int decpt = 0;
  int sign = 0;
  int ret = 0;
  // false: the call must leave buf, *decpt and *sign untouched.
  bool written = true;
};

// qecvt_r / qfcvt_r(value, ndigit, &decpt, &sign, buf, len) under `mode`
// (FE_TONEAREST, FE_UPWARD, FE_DOWNWARD or FE_TOWARDZERO).
Result expected(Fn fn, Bits v, int ndigit, size_t len, int mode);
// The length of the whole text, without its NUL.
size_t full_length(Fn fn, Bits v, int ndigit, int mode);
// qgcvt(value, ndigit, buf) under `mode`.
std::string expected_general(Bits v, int ndigit, int mode);
// floor(log10 |v|) + 1 of a finite nonzero value.
int decimal_exponent(Bits v);

struct Case {
  Fn fn = Fn::Ecvt;
  Bits v;
  int ndigit = 0;
  size_t len = 0;
  int mode = 0;
};
std::string describe(const Case &c);

// What one call did, in a buffer with canaries (observed_call.h).
using observed_call::Observed;
// Runs the case under its mode (and restores FE_TONEAREST): safe in any
// thread, each with its own scratch.
Observed run(const Case &c, std::vector<unsigned char> &scratch);
// Both together: empty when right, else the case and what differs.
std::string check(const Case &c, std::vector<unsigned char> &scratch);
// qgcvt's text under `mode` against expected_general(), in a buffer of
// exactly the text and its NUL, with canaries after it.
std::string check_general(Bits v, int ndigit, int mode);

}  // namespace b128

#endif
