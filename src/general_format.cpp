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
// memcpy of variable length would be a call (up to 32 bytes: every text of
// the everyday path); never a byte outside [to, to + n), as the text may
// end there.
inline void copy_bytes(char *to, const char *from, size_t n) {
  constexpr size_t kPair = 2, kHalf = 4, kWord = 8, kBlock = 16;
  if (n >= kWord) {
    if (n > 2 * kBlock) {
      memcpy(to, from, n);
    } else if (n >= kBlock) {  // two overlapping blocks
      memcpy(to, from, kBlock);
      memcpy(to + n - kBlock, from + n - kBlock, kBlock);
    } else {
      memcpy(to, from, kWord);
      memcpy(to + n - kWord, from + n - kWord, kWord);
    }
  } else if (n >= kHalf) {
    memcpy(to, from, kHalf);
    memcpy(to + n - kHalf, from + n - kHalf, kHalf);
  } else if (n >= kPair) {
    memcpy(to, from, kPair);
    memcpy(to + n - kPair, from + n - kPair, kPair);
  } else if (n == 1) {
    to[0] = from[0];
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

// The point's bytes: one in every locale but a few.
char *put_point(char *out, const Point &point) {
  if (point.length == 1) [[likely]]
    out[0] = point.text[0];
  else
    copy_bytes(out, point.text, point.length);
  return out + point.length;
}

// "e+XX" / "e-XXXX" and the NUL.
[[gnu::always_inline]] inline void write_exponent(char *out, int32_t x) {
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

// kLowestFixedExponent <= x < precision, as one unsigned comparison in 32
// bits (one register on i386): the notation follows the value, so this
// branch is the one a run of random values mispredicts.  precision <=
// INT_MAX, so precision + 4 does not wrap, and an x below -4 (at least
// kMinDecimalExponent) wraps to above 2^31 + 4.
bool fixed_notation(int32_t x, uint32_t precision) {
  constexpr uint32_t kOffset = uint32_t(-kLowestFixedExponent);
  return uint32_t(x) + kOffset < precision + kOffset;
}
static_assert(uint32_t(kMinDecimalExponent - 1 + 4) > uint32_t{INT32_MAX} + 4,
              "the lowest exponent wraps above every precision");

// Exponent notation is certain, whatever the digits turn out to be, for
// |v| < 2^kExponentBelow <= 10^-5 (rounded up, 10^-5 at most: exponent -5
// or less) and for |v| >= 2^pow10_bits(precision) >= 10^precision.
inline constexpr int32_t kExponentBelow = -17;
static_assert((uint64_t{1} << -kExponentBelow) >= 100000 &&
                  kLowestFixedExponent - 1 == -5,
              "derivation");
// A binary exponent T with 2^T >= 10^precision: ceil(precision * 3402 /
// 1024), 3402 / 1024 exceeding log2(10) by 3.4e-4 (checked up to
// kShortDigits).
constexpr int32_t pow10_bits(uint32_t precision) {
  return int32_t((precision * 3402 + 1023) >> 10);
}
constexpr bool pow10_bits_hold() {
  for (uint32_t p = 1; p <= uint32_t{kShortDigits}; ++p)
    if (floor_log10_pow2(pow10_bits(p)) < int32_t(p)) return false;
  return true;
}
static_assert(pow10_bits_hold(), "2^pow10_bits(p) >= 10^p");

// Whether v is printed in exponent notation at `precision` <= kShortDigits,
// known from its binade [2^(top - 1), 2^top) before its digits are.  The
// layout's branch on the notation then resolves at once, where a branch on
// the exponent the kernel returns is settled only when the kernel ends,
// and costs that whole wait each time random values mispredict it.
inline bool exponent_notation_known(const LdblValue &v, uint32_t precision) {
  if (is_wide(v)) return false;
  const int32_t top = v.e2 + kSigBits - sig_clz(v.m);
  return top <= kExponentBelow || top - 1 >= pow10_bits(precision);
}

// The text of `count` digits (the first non-zero, the last non-zero unless
// it is in the integer part) with exponent x, copied from `digits`;
// `exponent_known` if exponent_notation_known() said so.
[[gnu::always_inline]] inline void write_from_digits(char *out,
                                                     const char *digits,
                                                     uint32_t count, int32_t x,
                                                     uint32_t precision,
                                                     const Point &point,
                                                     bool exponent_known) {
  const size_t n = size_t(count);
  const bool fixed = !exponent_known && fixed_notation(x, precision);
  // The digits before the point: x + 1 in fixed notation from one, else
  // the lead digit (or, fixed below one, the "0" written for it).
  const size_t integer = fixed && x >= 0 ? size_t(x) + 1 : 1;
  if (n <= integer && (x >= 0 || !fixed)) {  // no point: "ddd000", "de+XX"
    copy_bytes(out, digits, n);
    if (!fixed) {
      write_exponent(out + 1, x);
      return;
    }
    memset(out + n, '0', integer - n);
    out[integer] = '\0';
    return;
  }
  if (fixed && x < 0) {  // 0.000ddd, up to three zeros
    static_assert(kLowestFixedExponent == -4, "three zeros at most");
    const size_t zeros = size_t(-1 - x);
    out[0] = '0';
    char *const tail = put_point(out + 1, point);
    if (zeros >= 2) {  // two overlapping pairs
      memcpy(tail, "00", 2);
      memcpy(tail + zeros - 2, "00", 2);
    } else if (zeros == 1) {
      tail[0] = '0';
    }
    copy_bytes(tail + zeros, digits, n);
    tail[zeros + n] = '\0';
    return;
  }
  copy_bytes(out, digits, integer);
  char *const tail = put_point(out + integer, point);
  copy_bytes(tail, digits + integer, n - integer);
  if (fixed)
    tail[n - integer] = '\0';
  else
    write_exponent(tail + n - integer, x);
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
  // Read first: its call then overlaps the digits' arithmetic instead of
  // adding to it (a text without a point reads it for nothing).
  const Point point = decimal_point();
  const MagRound dir = magnitude_rounding(rc, v.negative);
  uint32_t count = precision;
  RoundedDigits r;
  bool exponent_known = false;
  if (precision <= kEverydayPrecision) [[likely]] {
    exponent_known = exponent_notation_known(v, precision);
    r = round_significant(v, precision, dir, digits);
  } else {
    // The exact expansion has dexp - min(e2, 0) digits, e2 that of the odd
    // significand.  v lies in [2^(e2 + bits - 1), 2^(e2 + bits)), so dexp
    // is floor((e2 + bits - 1) log10 2) + 1 or one more: a precision above
    // the length with the smaller one reaches the end of the expansion, and
    // only then is dexp needed exactly.  The whole expansion is then the
    // text's digits (count <= precision, nothing rounded, so in any
    // direction); count > dexp unless the value is an integer, whose
    // digits are all printed.
    const OddSignificand odd = odd_significand(v);
    const int32_t e2 = odd.e2, bits = odd.bits;
    const int32_t fraction_digits = e2 < 0 ? -e2 : 0;
    // At least 0: dexp + fraction_digits >= 1.
    const int32_t shortest =
        floor_log10_pow2(e2 + bits - 1) + 1 + fraction_digits;
    if (precision > uint32_t(shortest)) {
      const int32_t dexp = decimal_exponent(v);
      count = uint32_t(dexp + fraction_digits);
      r = round_digits(v, count, MagRound::toward_zero, digits, dexp);
    } else {
      r = round_digits_fast_first(v, precision, dir, digits,
                                  kExponentUnknown);
    }
  }
  const int32_t x = r.exponent + (r.carry ? 1 : 0) - 1;
  while (count > 1 && digits[count - 1] == '0') --count;
  write_from_digits(out, digits, count, x, precision, point, exponent_known);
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
