// "%.*Lg" from the digit engine: P significant digits rounded once in the
// current rounding mode, fixed or exponent notation by the exponent after
// rounding, trailing zeros of the fraction dropped, the calling thread's
// decimal point.
//
// Only C headers that do not declare the public names (see cvt_common.h).
#include "general_format.h"

#include <langinfo.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "cvt_common.h"
#include "decimal_exponent.h"
#include "digit_engine.h"
#include "digit_writers.h"
#include "fast_widths.h"

namespace qefgcvt_detail {
namespace {

// "%g" without a usable precision prints six digits; zero counts as one.
inline constexpr int kDefaultPrecision = 6;
// Fixed notation for exponents X with kLowestFixedExponent <= X < P.
inline constexpr int32_t kLowestFixedExponent = -4;
// The exponent has at least two digits ("1e-05"), at most four here.
inline constexpr int kMinExponentDigits = 2;
// m * 2^e2 with m odd has, for e2 < 0, exactly dexp - e2 significant digits
// (m * 5^-e2 ends in a 5); for e2 >= 0 it is an integer of dexp digits.  A
// value of the format's precision P below 2^(e2 + P) has dexp <=
// floor((e2 + P) log10 2) + 1, and that bound minus e2 does not grow with
// e2, so the smallest binary exponent gives the longest exact expansion of
// any value.  A double-double has no fixed precision: its longest is the
// largest value's integer digits and lo's fraction digits.
#if QEFGCVT_FORMAT == QEFGCVT_FORMAT_DOUBLE_DOUBLE
inline constexpr int32_t kMaxExactDigits = kMaxIntDigits - kMinE2;
#else
constexpr int32_t exact_digits_bound(int32_t e2) {
  return floor_log10_pow2(e2 + kPrecisionBits) + 1 - (e2 < 0 ? e2 : 0);
}
inline constexpr int32_t kMaxExactDigits = exact_digits_bound(kMinE2);
static_assert(exact_digits_bound(kMinE2 + 1) <= kMaxExactDigits &&
                  exact_digits_bound(-1) <= kMaxExactDigits &&
                  exact_digits_bound(kMaxE2) <= kMaxExactDigits,
              "the smallest exponent is the worst case");
#endif
#if QEFGCVT_FORMAT == QEFGCVT_FORMAT_X87_EXTENDED
static_assert(kMaxExactDigits == 11514, "derivation");
#endif

// The value as an odd significand's bit count and the exponent of its last
// bit.
struct OddSignificand {
  int32_t bits;
  int32_t e2;
};
inline OddSignificand odd_significand(const LdblValue &v) {
#if QEFGCVT_FORMAT == QEFGCVT_FORMAT_DOUBLE_DOUBLE
  if (is_wide(v)) {
    int low = 0;
    while (v.wide.w[low] == 0) ++low;
    const int shift = 64 * low + __builtin_ctzll(v.wide.w[low]);
    const int32_t top = 64 * v.wide.n - __builtin_clzll(v.wide.w[v.wide.n - 1]);
    return {top - shift, v.wide.e2 + shift};
  }
#endif
  const int shift = sig_ctz(v.m);
  return {kSigBits - sig_clz(v.m) - shift, v.e2 + shift};
}

// n bytes with fixed-size moves, which the compiler inlines, where a short
// memcpy of variable length would be a call; never a byte outside
// [to, to + n), as the text may end there.
inline void copy_bytes(char *to, const char *from, size_t n) {
  constexpr size_t kWord = 8, kHalf = 4;
  if (n >= 2 * kWord) {
    memcpy(to, from, n);
  } else if (n >= kWord) {  // two overlapping words
    memcpy(to, from, kWord);
    memcpy(to + n - kWord, from + n - kWord, kWord);
  } else if (n >= kHalf) {
    memcpy(to, from, kHalf);
    memcpy(to + n - kHalf, from + n - kHalf, kHalf);
  } else {
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

struct Point {
  const char *text;
  size_t length;
};

// LC_NUMERIC of the calling thread's locale (uselocale, else the global
// one); nl_langinfo reads it without the races of localeconv.
Point decimal_point() {
  const char *text = nl_langinfo(RADIXCHAR);
  return Point{text, text[0] != '\0' && text[1] == '\0' ? 1 : strlen(text)};
}

char *put_point(char *out, const Point &point) {
  copy_bytes(out, point.text, point.length);
  return out + point.length;
}

// "e+XX" / "e-XXXX" and the NUL.
void write_exponent(char *out, int32_t x) {
  constexpr uint32_t kThreeDigits = 100;
  static_assert(kMinExponentDigits == 2, "two digits at least");
  *out++ = 'e';
  *out++ = x < 0 ? '-' : '+';
  uint32_t magnitude = uint32_t(x < 0 ? -x : x);
  if (magnitude >= kThreeDigits) {  // three or four digits: the leading ones
    const uint32_t high = div100(magnitude);
    if (high >= 10) {
      memcpy(out, kDigitPairs + 2 * high, 2);
      out += 2;
    } else {
      *out++ = char('0' + high);
    }
    magnitude -= 100 * high;
  }
  memcpy(out, kDigitPairs + 2 * magnitude, 2);
  out[2] = '\0';
}

// kLowestFixedExponent <= x < precision, as one unsigned comparison: the
// notation follows the value, so this branch is the one a run of random
// values mispredicts.
bool fixed_notation(int32_t x, uint32_t precision) {
  constexpr int64_t kOffset = -int64_t{kLowestFixedExponent};
  return uint64_t(int64_t{x} + kOffset) < uint64_t{precision} + kOffset;
}

// The text of `count` digits (the first non-zero, the last non-zero unless
// it is in the integer part) with exponent x, copied from `digits`.
void write_from_digits(char *out, const char *digits, uint32_t count,
                       int32_t x, uint32_t precision) {
  const size_t n = size_t(count);
  if (!fixed_notation(x, precision)) {
    *out++ = digits[0];
    if (n > 1) {
      out = put_point(out, decimal_point());
      copy_bytes(out, digits + 1, n - 1);
      out += n - 1;
    }
    write_exponent(out, x);
    return;
  }
  if (x < 0) {  // 0.000ddd
    *out++ = '0';
    out = put_point(out, decimal_point());
    const size_t zeros = size_t(-1 - x);
    for (size_t i = 0; i < zeros; ++i) out[i] = '0';
    out += zeros;
    copy_bytes(out, digits, n);
    out[n] = '\0';
    return;
  }
  const size_t integer = size_t(x) + 1;
  if (n <= integer) {  // the kept digits and the integer part's zeros
    copy_bytes(out, digits, n);
    memset(out + n, '0', integer - n);
    out[integer] = '\0';
    return;
  }
  copy_bytes(out, digits, integer);
  out = put_point(out + integer, decimal_point());
  copy_bytes(out, digits + integer, n - integer);
  out[n - integer] = '\0';
}

// The whole exact expansion of `count` digits and decimal exponent `dexp`,
// with count <= P: no rounding and no zero to drop, so the engine writes
// the digits where the text has them.  count > dexp unless the value is an
// integer, whose digits are all printed.
void write_exact(char *out, const LdblValue &v, uint32_t count, int32_t dexp,
                 uint32_t precision) {
  const MagRound exact_anyway = MagRound::toward_zero;
  const int32_t x = dexp - 1;
  const size_t n = size_t(count);
  if (!fixed_notation(x, precision) || x < 0) {
    // The digits after the point land behind it; the lead digit (exponent
    // notation) or the "0.000" (fixed) goes in front.
    const Point point = decimal_point();
    const bool exponent = !fixed_notation(x, precision);
    // Never taken, as no value reaches it: a one-digit expansion is a digit
    // 1..9 or 0.5, both fixed (m * 5^k has more digits for every k > 1).
    // Kept because the layout below puts a point after a lone digit.
    if (exponent && n == 1) {
      (void)round_digits(v, 1, exact_anyway, out, dexp);
      write_exponent(out + 1, x);
      return;
    }
    const size_t zeros = exponent ? 0 : size_t(-1 - x);
    char *digits = out + 1 + point.length + zeros - (exponent ? 1 : 0);
    (void)round_digits(v, count, exact_anyway, digits, dexp);
    if (exponent) {
      out[0] = digits[0];
      memcpy(out + 1, point.text, point.length);
      write_exponent(digits + n, x);
      return;
    }
    out[0] = '0';
    memcpy(out + 1, point.text, point.length);
    memset(out + 1 + point.length, '0', zeros);
    digits[n] = '\0';
    return;
  }
  const size_t integer = size_t(dexp);
  if (n == integer) {
    (void)round_digits(v, count, exact_anyway, out, dexp);
    out[n] = '\0';
    return;
  }
  // Written one point length on, then the integer part moves to the front.
  const Point point = decimal_point();
  (void)round_digits(v, count, exact_anyway, out + point.length, dexp);
  memmove(out, out + point.length, integer);
  memcpy(out + integer, point.text, point.length);
  out[n + point.length] = '\0';
}

// A precision up to this takes the kernels' everyday path at once: the
// digits rounded to it and their trailing zeros dropped are the text of an
// exact expansion shorter than the precision too (nothing is rounded then),
// so only a longer precision needs the expansion's length first.
inline constexpr uint32_t kEverydayPrecision = kShortDigits;

[[gnu::always_inline]] inline void write_finite(char *out, const LdblValue &v,
                                             uint32_t precision,
                                             unsigned rc) {
  // precision <= kMaxExactDigits below.  The digits go to the side first:
  // the text drops their trailing zeros, and no byte is written past it.
  char digits[kMaxExactDigits];
  const MagRound dir = magnitude_rounding(rc, v.negative);
  RoundedDigits r;
  if (precision <= kEverydayPrecision) [[likely]] {
    r = round_significant(v, precision, dir, digits);
  } else {
    // The exact expansion has dexp - min(e2, 0) digits, e2 that of the odd
    // significand.  v lies in [2^(e2 + bits - 1), 2^(e2 + bits)), so dexp
    // is floor((e2 + bits - 1) log10 2) + 1 or one more: a precision above
    // the length with the smaller one reaches the end of the expansion, and
    // only then is dexp needed exactly.
    const OddSignificand odd = odd_significand(v);
    const int32_t e2 = odd.e2, bits = odd.bits;
    const int32_t fraction_digits = e2 < 0 ? -e2 : 0;
    // At least 0: dexp + fraction_digits >= 1.
    const int32_t shortest =
        floor_log10_pow2(e2 + bits - 1) + 1 + fraction_digits;
    if (precision > uint32_t(shortest)) {
      const int32_t dexp = decimal_exponent(v);
      write_exact(out, v, uint32_t(dexp + fraction_digits), dexp, precision);
      return;
    }
    r = round_digits(v, precision, dir, digits);
  }
  uint32_t count = precision;
  while (count > 1 && digits[count - 1] == '0') --count;
  const int32_t x = r.exponent + (r.carry ? 1 : 0) - 1;
  write_from_digits(out, digits, count, x, precision);
}

}  // namespace
}  // namespace qefgcvt_detail

extern "C" void qefgcvt_format_general(const void *value, int ndigit,
                                       char *buf) noexcept {
  using namespace qefgcvt_detail;
  const unsigned rc = entry_rounding_control();
  const LdblValue v = classify_ldbl(value);
  // "-0", "-inf" and "-nan" too.  Without a branch, which the signs of
  // random values would mispredict half the time: the text has at least
  // two bytes, so buf[0] is the text's either way.
  buf[0] = '-';
  char *out = buf + (v.negative ? 1 : 0);
  switch (v.kind) {
    case LdblKind::nan:
      memcpy(out, "nan", kSpecialTextSize);
      break;
    case LdblKind::inf:
      memcpy(out, "inf", kSpecialTextSize);
      break;
    case LdblKind::zero:
      out[0] = '0';
      out[1] = '\0';
      break;
    case LdblKind::finite: {
      const uint32_t precision =
          ndigit < 0 ? uint32_t{kDefaultPrecision}
                     : ndigit == 0 ? 1 : uint32_t(ndigit);
      write_finite(out, v, precision, rc);
      break;
    }
  }
}
