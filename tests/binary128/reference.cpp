#include "reference.h"

#include <fenv.h>
#include <math.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../long_double_bits.h"
#include "qefgcvt.h"

namespace b128 {
namespace {

// No binary128 value has more significant digits ((2^113 - 1) * 2^-16494
// has these): printed with more, every digit is exact.
constexpr int kMaxExactDigits = 11563;
// The binary exponent of a subnormal's last bit, 2^(1 - 16383 - 112), and
// the bias that makes a normal value's from its field.
constexpr int kMinE2 = -16494;
constexpr int kFieldToE2 = -16383 - 112;

// snprintf under `mode`, into a buffer kept for the next call.
std::string print(const char *format, int precision, long double x, int mode) {
  static std::vector<char> buf(16384);
  const int saved = fegetround();
  fesetround(mode);
  int n = std::snprintf(buf.data(), buf.size(), format, precision, x);
  if (n >= 0 && static_cast<size_t>(n) >= buf.size()) {
    buf.resize(static_cast<size_t>(n) + 1);
    n = std::snprintf(buf.data(), buf.size(), format, precision, x);
  }
  fesetround(saved);
  if (n < 0) std::abort();
  return std::string(buf.data(), static_cast<size_t>(n));
}

// The digits of "[-]d.ddde[+-]X" and X + 1.
void digits_and_decpt(const std::string &s, Result &r) {
  size_t i = s[0] == '-' ? 1 : 0;
  r.text.clear();
  for (; s[i] != 'e'; ++i)
    if (s[i] != '.') r.text += s[i];
  r.decpt = std::atoi(s.c_str() + i + 1) + 1;
}

// |x| rounded to n >= 1 significant digits under `mode`: a carry keeps the
// count and raises decpt.
void significant(long double x, size_t n, int mode, Result &r) {
  digits_and_decpt(print("%.*Le", static_cast<int>(n - 1), x, mode), r);
}

int decimal_exponent(long double x) {
  // Rounded toward zero the leading digit never carries.
  Result r;
  digits_and_decpt(print("%.0Le", 0, x, FE_TOWARDZERO), r);
  return r.decpt;
}

// Does `mode` round an inexact magnitude up, away from zero?  (Nearest mode
// decides by the discarded part instead.)
bool rounds_away(int mode, bool is_negative) {
  return mode == FE_UPWARD ? !is_negative : mode == FE_DOWNWARD && is_negative;
}

// Whether |x| > 5 * 10^(E - 1), E its decimal exponent: its exact digits
// read toward zero, a first 5 deciding only with a later nonzero digit.
bool above_half_of_its_decade(long double x) {
  for (int digits : {60, kMaxExactDigits}) {
    Result r;
    digits_and_decpt(print("%.*Le", digits - 1, x, FE_TOWARDZERO), r);
    if (r.text[0] != '5') return r.text[0] > '5';
    if (r.text.find_first_not_of('0', 1) != std::string::npos) return true;
  }
  return false;  // exactly 5 * 10^(E - 1)
}

// R = |x| * 10^nd rounded to an integer under `mode`: its digits, empty
// for 0.  x is finite and nonzero with decimal exponent E.
std::string scaled_integer(long double x, int64_t nd, int E, int mode) {
  if (nd >= 0) {
    const std::string s = print("%.*Lf", static_cast<int>(nd), x, mode);
    std::string digits;
    for (char c : s)
      if (c >= '0' && c <= '9') digits += c;
    const size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string() : digits.substr(first);
  }
  // Rounding at 10^-nd keeps k = E + nd significant digits.
  const int64_t k = E + nd;
  if (k >= 1) {
    Result r;
    significant(x, static_cast<size_t>(k), mode, r);
    // A carry to the next power of ten adds a zero.
    return r.text + std::string(static_cast<size_t>(r.decpt - E), '0');
  }
  // |x| * 10^nd < 1: R is 1 or 0.
  bool one = rounds_away(mode, signbit(x) != 0);
  if (mode == FE_TONEAREST) one = k == 0 && above_half_of_its_decade(x);
  return one ? "1" : "";
}

// The binary exponent of the last bit of a finite value's significand.
int last_bit_exponent(Bits v) {
  return field(v) == 0 ? kMinE2 : static_cast<int>(field(v)) + kFieldToE2;
}

bool special(long double x, size_t len, Result &r) {
  if (!isinf(x) && !isnan(x)) return false;
  r.decpt = 0;
  if (len >= 4) {
    r.text = isinf(x) ? "inf" : "nan";
    r.ret = 0;
  } else {
    r.text.clear();
    r.ret = -1;
  }
  return true;
}

Result expected_ecvt(long double x, int ndigit, size_t len, int mode) {
  Result r;
  r.sign = signbit(x) != 0 ? 1 : 0;
  if (special(x, len, r)) return r;
  const bool zero = x == 0;
  if (ndigit <= 0) {
    r.decpt = zero ? 1 : decimal_exponent(x);
    return r;
  }
  const size_t room = len - 1;
  const size_t n = std::min(static_cast<size_t>(ndigit), room);
  r.ret = static_cast<size_t>(ndigit) <= room ? 0 : -1;
  if (zero) {
    r.text.assign(n, '0');
    r.decpt = 1;
  } else if (n == 0) {
    r.decpt = decimal_exponent(x);
  } else {
    significant(x, n, mode, r);
  }
  return r;
}

Result expected_fcvt(Bits v, long double x, int ndigit, size_t len, int mode) {
  Result r;
  r.sign = signbit(x) != 0 ? 1 : 0;
  if (special(x, len, r)) return r;
  const int64_t nd = std::max<int64_t>(ndigit, 1 - int64_t{INT_MAX});
  const size_t room = len - 1;
  const size_t zeros_len = static_cast<size_t>(1 + std::max<int64_t>(nd, 0));
  const auto zeros = [&] {
    r.text.assign(std::min(zeros_len, room), '0');
    r.decpt = 1;
    r.ret = zeros_len <= room ? 0 : -1;
    return r;
  };
  const auto cut = [&] {  // the value rounded to the room's digits
    significant(x, room, mode, r);
    r.ret = -1;
    return r;
  };
  if (x == 0) return zeros();
  const int E = decimal_exponent(x);
  const int64_t P = E + nd;  // R has P or P + 1 digits when P >= 1
  if (room != 0 && P >= 1 && static_cast<uint64_t>(P) > room) return cut();
  if (room == 0 && P >= 1 && nd >= 0 && nd + last_bit_exponent(v) >= 0) {
    // R = |x| * 10^nd exactly, an integer of P digits (nd may be huge).
    r.decpt = static_cast<int>(P - nd);
    r.ret = -1;
    return r;
  }
  const std::string R = scaled_integer(x, nd, E, mode);
  if (R.empty()) return zeros();
  r.decpt = static_cast<int>(static_cast<int64_t>(R.size()) - nd);
  if (room == 0) {  // the decpt of the whole text, a carry included
    r.ret = -1;
    return r;
  }
  if (R.size() > room) return cut();
  r.text = R;
  r.ret = 0;
  return r;
}

const char *kind(Bits v) {
  const long double x = to_long_double(v);
  if (isnan(x)) return "nan";
  if (isinf(x)) return "inf";
  if (x == 0) return "zero";
  return field(v) == 0 ? "subnormal" : "normal";
}

}  // namespace

long double to_long_double(Bits b) { return from_bits(b.high, b.low); }

Bits bits_of(long double x) {
  Bits b;
  ::bits_of(x, &b.high, &b.low);
  return b;
}

std::string describe(Bits b) {
  char buf[120];
  std::snprintf(buf, sizeof buf, "0x%04x:%012llx%016llx (%s%s)",
                static_cast<unsigned>(b.high >> kFractionHighBits),
                static_cast<unsigned long long>(b.high & kHighFraction),
                static_cast<unsigned long long>(b.low),
                negative(b) ? "negative " : "", kind(b));
  return buf;
}

const char *mode_name(int mode) {
  switch (mode) {
    case FE_TONEAREST: return "FE_TONEAREST";
    case FE_UPWARD: return "FE_UPWARD";
    case FE_DOWNWARD: return "FE_DOWNWARD";
    case FE_TOWARDZERO: return "FE_TOWARDZERO";
    default: return "an unknown mode";
  }
}

const char *name(Fn fn) { return fn == Fn::Ecvt ? "qecvt_r" : "qfcvt_r"; }

int decimal_exponent(Bits v) { return decimal_exponent(to_long_double(v)); }

Result expected(Fn fn, Bits v, int ndigit, size_t len, int mode) {
  if (len == 0) {
    Result r;
    r.ret = -1;
    r.written = false;
    return r;
  }
  const long double x = to_long_double(v);
  return fn == Fn::Ecvt ? expected_ecvt(x, ndigit, len, mode)
                        : expected_fcvt(v, x, ndigit, len, mode);
}

size_t full_length(Fn fn, Bits v, int ndigit, int mode) {
  const long double x = to_long_double(v);
  if (isinf(x) || isnan(x)) return 3;
  if (fn == Fn::Ecvt) return ndigit <= 0 ? 0 : static_cast<size_t>(ndigit);
  const int64_t nd = std::max<int64_t>(ndigit, 1 - int64_t{INT_MAX});
  const size_t zeros_len = static_cast<size_t>(1 + std::max<int64_t>(nd, 0));
  if (x == 0) return zeros_len;
  const int E = decimal_exponent(x);
  // Long results are only sized, never printed: P digits or one more.
  constexpr int64_t kPrintedDigits = 20000;
  if (E + nd > kPrintedDigits) return static_cast<size_t>(E + nd);
  const std::string R = scaled_integer(x, nd, E, mode);
  return R.empty() ? zeros_len : R.size();
}

std::string expected_general(Bits v, int ndigit, int mode) {
  // From kMaxExactDigits on every digit is exact and "%g" drops the
  // trailing zeros: a larger precision prints the same text.
  return print("%.*Lg", std::min(ndigit, kMaxExactDigits), to_long_double(v),
               mode);
}

std::string describe(const Case &c) {
  char buf[200];
  std::snprintf(buf, sizeof buf, "%s(%s, ndigit=%d, len=%zu) under %s",
                name(c.fn), describe(c.v).c_str(), c.ndigit, c.len,
                mode_name(c.mode));
  return buf;
}

using observed_call::kCanary;
using observed_call::kTail;
using observed_call::shown;

Observed run(const Case &c, std::vector<unsigned char> &scratch) {
  const long double x = to_long_double(c.v);
  fesetround(c.mode);
  const Observed o = observed_call::observe(
      c.len, scratch, [&](int *decpt, int *sign, char *buf, size_t len) {
        return c.fn == Fn::Ecvt ? qecvt_r(x, c.ndigit, decpt, sign, buf, len)
                                : qfcvt_r(x, c.ndigit, decpt, sign, buf, len);
      });
  fesetround(FE_TONEAREST);
  return o;
}

std::string check(const Case &c, std::vector<unsigned char> &scratch) {
  const std::string why = observed_call::mismatch(
      expected(c.fn, c.v, c.ndigit, c.len, c.mode), run(c, scratch));
  return why.empty() ? why : describe(c) + ":" + why;
}

std::string check_general(Bits v, int ndigit, int mode) {
  const std::string want = expected_general(v, ndigit, mode);
  std::vector<char> buf(want.size() + 1 + kTail, static_cast<char>(kCanary));
  fesetround(mode);
  qgcvt(to_long_double(v), ndigit, buf.data());
  fesetround(FE_TONEAREST);
  const std::string got(buf.data(), strnlen(buf.data(), want.size() + 1));
  std::string why;
  if (got != want) why = "text " + shown(got) + ", expected " + shown(want);
  if (!std::all_of(buf.begin() + static_cast<long>(want.size()) + 1, buf.end(),
                   [](char b) { return b == static_cast<char>(kCanary); }))
    why += (why.empty() ? "" : "; ") + std::string("wrote past the text");
  if (why.empty()) return why;
  return "qgcvt(" + describe(v) + ", " + std::to_string(ndigit) + ") under " +
         mode_name(mode) + ": " + why;
}

}  // namespace b128
