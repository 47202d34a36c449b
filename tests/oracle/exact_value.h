// The exact results of qecvt_r / qfcvt_r and the text of qgcvt for a value
// given exactly, |v| = z * 2^e, whatever format it was decoded from: the
// rules of the contract (include/qefgcvt.h) on GMP integers, in each of the
// four rounding modes.  The format oracles (ld80_oracle.h, format_oracle.h)
// decode the raw bits into a Value and ask here.  Not thread-safe: call it
// from one thread only.
#ifndef QEFGCVT_TESTS_EXACT_VALUE_H
#define QEFGCVT_TESTS_EXACT_VALUE_H

#include <gmp.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace oracle {

enum class Class { Zero, Finite, Inf, NaN };
enum class Fn { Ecvt, Fcvt };
const char *name(Fn fn);
const char *mode_name(int mode);

// A GMP integer that frees itself.
struct Z {
  mpz_t v;
  Z() { mpz_init(v); }
  ~Z() { mpz_clear(v); }
  Z(const Z &) = delete;
  Z &operator=(const Z &) = delete;
};

// An exact value: its class and sign and, for a finite one, |v| = z * 2^e
// with z > 0, and its decimal exponent floor(log10 |v|) + 1.
class Value {
 public:
  Value();
  ~Value();
  Value(const Value &other);
  Value &operator=(const Value &other);

  static Value special(Class c, bool negative);  // a zero, infinity or NaN
  static Value finite(bool negative, const mpz_t z, long e);  // z > 0

  Class cls() const { return cls_; }
  bool negative() const { return neg_; }
  const __mpz_struct *z() const { return z_; }
  long e() const { return e_; }
  // floor(log10 |v|) + 1 for a finite value, 1 for the others.
  long decimal_exponent() const { return E_; }

 private:
  Class cls_ = Class::Zero;
  bool neg_ = false;
  mpz_t z_;
  long e_ = 0;
  long E_ = 1;
};

struct Result {
  std::string text;
  int decpt = 0;
  int sign = 0;
  int ret = 0;
  // false: the call must leave buf, *decpt and *sign untouched.
  bool written = true;
  bool operator==(const Result &) const = default;
};

// What qecvt_r / qfcvt_r(value, ndigit, &decpt, &sign, buf, len) must give
// with buf, decpt and sign non-null, when called under the rounding mode
// `mode` (FE_TONEAREST, FE_UPWARD, FE_DOWNWARD or FE_TOWARDZERO).
Result expected(Fn fn, const Value &v, int ndigit, size_t len, int mode);

// The length of the whole text (without the NUL) for an unlimited buffer.
// Exact up to 20000; a larger result is only a lower bound above 20000.
uint64_t full_length(Fn fn, const Value &v, int ndigit, int mode);

// The text of "%.*Lg" for the exact value under `mode`, with `point` as
// the decimal-point character: `ndigit` significant digits (0 counts as 1,
// a negative count as 6), any count however large.
std::string general_text(const Value &v, int ndigit, int mode, const std::string &point);

// The significant digits of the exact value's whole decimal expansion
// (1 for zero); only a finite value has one.
uint64_t exact_digit_count(const Value &v);

// qecvt_r's / qfcvt_r's digits and decpt for an unlimited buffer, read
// off a "%.*e" / "%.*f" text `s` of ndigit - 1 / ndigit places: false when
// it is neither a number nor "inf" / "nan" (with a sign or not).
bool digits_from_printf(Fn fn, const std::string &s, int ndigit, std::string &text,
                        int &decpt);

// The binary value nearest (ties to even) to d * 10^j for d > 0 with a
// significand of `precision` bits: q * 2^scale with q < 2^precision and
// scale >= min_scale, q normalised (its top bit set) unless scale is
// min_scale; q may be 0 far below.  No upper limit: the caller saturates.
void nearest_binary(uint64_t d, int j, int precision, long min_scale, mpz_t q,
                    long *scale);

}  // namespace oracle

#endif
