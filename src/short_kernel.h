// The fast path's widths and its x86_64 short kernel, kept in a header so
// that the entry points can inline the kernel: called through
// fast_round_digits() the everyday conversion paid about forty instructions
// in the call, its argument checks and a result passed through memory.
#ifndef QEFGCVT_SRC_SHORT_KERNEL_H
#define QEFGCVT_SRC_SHORT_KERNEL_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "bignum.h"
#include "decimal_digits.h"
#include "fast_digits.h"
#include "rounding_mode.h"

namespace qefgcvt_detail {

inline constexpr uint64_t kFractionHalf = uint64_t{1} << 63;

struct WindowRounding {
  bool round_up;       // as if the window were the value's exact fraction
  bool near_boundary;  // a boundary lies within the slack: undecided
};

// The rounding of digits whose fraction below the last digit is read as the
// 64-bit window `fraction`, with the bits below it `sticky` and the last
// digit odd or not.  With a truncated power the true fraction lies in
// [fraction, fraction + slack), and only a boundary inside that interval
// leaves the digits undecided; with an exact one round_up is the answer.
// One decision for both, without a branch on which (about half of everyday
// values meet an exact power).
[[gnu::always_inline]] inline WindowRounding round_window(uint64_t fraction,
                                                          uint64_t slack,
                                                          bool sticky,
                                                          bool last_odd,
                                                          MagRound dir) {
  WindowRounding r;
  switch (dir) {
    case MagRound::nearest_even:
      // Undecided for (half - slack, half], where the truncation may hide a
      // crossing of the half or a tie.
      r.near_boundary = fraction - (kFractionHalf - slack + 1) < slack;
      r.round_up = fraction > kFractionHalf ||
                   (fraction == kFractionHalf && (sticky || last_odd));
      break;
    case MagRound::away:
      r.near_boundary = fraction < slack;  // it may be exactly zero
      r.round_up = fraction != 0 || sticky;
      break;
    default:
      r.near_boundary = false;
      r.round_up = false;
      break;
  }
  // Close to the next unit the digits themselves may be one short.
  r.near_boundary |= fraction > ~uint64_t{0} - slack;
  return r;
}

// round_window() from the top half of the window alone, for a slack
// below 2^32: every interval where a boundary may lie, (half - slack,
// half] and (-slack, slack) modulo 2^64, has a top half of 0x7fffffff,
// 0x80000000, 0xffffffff or 0.  Any other top half leaves the digits
// decided whatever the power's exactness, the bits below and the last
// digit: rounded up by its top bit (nearest), always (away) or never
// (toward zero).  False for those four, which round_window() decides.
[[gnu::always_inline]] inline bool round_clear_window(uint32_t top,
                                                      MagRound dir,
                                                      bool *round_up) {
  if (((top + 1) & 0x7fffffffu) <= 1) return false;
  *round_up = dir == MagRound::nearest_even ? top >> 31 != 0
                                            : dir == MagRound::away;
  return true;
}

// One width of the path: powers of PowLimbs limbs for up to MaxDigits digits,
// the scaled value's integer part in IntLimbs limbs.
// The error of the 64-bit fraction window below the point, in units of
// 2^-64 of the last digit (the scaling's, see above, plus one for the
// window's own truncation, rounded up to a power of two), is 2^SlackBits.
// A deep width reads a 128-bit window instead, with a slack that follows
// the digit count (deep_slack_bits).
template <int PowLimbs, int MaxDigits, int IntLimbs, int SlackBits,
          bool Deep = false>
struct Width {
  static constexpr int kPowLimbs = PowLimbs;
  static constexpr int kMaxDigits = MaxDigits;
  static constexpr int kIntLimbs = IntLimbs;
  static constexpr int kProductLimbs = PowLimbs + 2;  // times 64 bits
  static constexpr uint64_t kSlack = uint64_t{1} << SlackBits;
  static constexpr bool kDeep = Deep;
};

// Up to 9 digits: 10^9 < 2^29.9 fits one limb; 10^9 * 2^(3 - 96) < 2^-63.1
// of the last digit, 1.9 units: 2^2.
using NineWidth = Width<3, 9, 1, 2>;
// Up to 18 digits: 10^18 < 2^59.8 fits two limbs; 10^18 * 2^(3 - 128) <
// 2^-65.2 of the last digit, under a unit: 2^2.
using EighteenWidth = Width<4, 18, 2, 2>;
// 10^21 < 2^69.8 needs three limbs; 10^21 * 2^(3 - 128) < 2^-55.2 of the
// last digit, 2^8.8 units: 2^10.
using ShortWidth = Width<4, kShortDigits, 3, 10>;
// 10^40 < 2^132.9 needs five limbs; 10^40 * 2^(3 - 192) < 2^-56.1 of the
// last digit, 2^7.9 units: 2^9.
using LongWidth = Width<6, kFastMaxDigits, 5, 9>;

// The n <= 4 digits of x < 10^n, by pairs.
[[gnu::always_inline]] inline void put_short_digits(char *out, uint32_t x,
                                                    int n) {
  const uint32_t high = div100(x), low = x - 100 * high;
  if (n > 2) {
    if (n == 4)
      memcpy(out, kDigitPairs + 2 * high, 2);
    else
      out[0] = char('0' + high);
    out += n - 2;
  }
  if (n == 1)
    out[0] = char('0' + low);
  else
    memcpy(out, kDigitPairs + 2 * low, 2);
}

// The n <= 9 digits of x < 10^n.  Five to eight: on x86_64 the last n
// bytes of the eight-digit word, stored as eight bytes when `room` says
// nine bytes follow (the bytes past n are overwritten afterwards), else as
// two overlapping four-byte stores; on i386 the last four digits as one
// word and the rest by pairs, in 32-bit arithmetic.
[[gnu::always_inline]] inline void put_leading_digits(char *out, uint32_t x,
                                                      int n, bool room) {
  if (n <= 4) {
    put_short_digits(out, x, n);
    return;
  }
  if (n == kChunkDigits) {
    put_chunk(out, x);
    return;
  }
  if constexpr (kWideMultiply) {
    const uint64_t digits = ascii8(x) >> (8 * (8 - n));
    if (room) {
      memcpy(out, &digits, sizeof digits);
      return;
    }
    const uint32_t head = uint32_t(digits);
    const uint32_t tail = uint32_t(digits >> (8 * (n - 4)));
    memcpy(out, &head, 4);
    memcpy(out + n - 4, &tail, 4);
  } else {
    const uint32_t high = div10000(x);
    const uint32_t tail = ascii4(x - 10000 * high);
    put_short_digits(out, high, n - 4);
    memcpy(out + n - 4, &tail, 4);
  }
}

// The short kernel: up to kShortDigits digits from a 128-bit power (direct
// for everyday magnitudes, else rebuilt; short by under four units either
// way, as the slacks above allow), in 64-bit words and straight-line code.

// The guessed decimal exponent of v = m * 2^e2, m in [2^63, 2^64): that of
// 2^(e2+63), the true one or one less.  A closer guess from the top bits of
// m (one short for 2% of everyday values instead of 17%) was slower: it
// puts m's load and a few operations ahead of the power's.  The short
// kernel settles most of the one-short cases by a branch instead
// (above_guessed_power), which the power's load does not wait for.
inline int32_t guess_decimal_exponent(int32_t e2) {
  return floor_log10_pow2(e2 + 63) + 1;
}

// The 192-bit product w read at bit s in [0, 128): bits [s, s + 64) and the
// two words above, selected rather than indexed, which would take the
// product through memory on the conversion's critical path.
struct ProductWindows {
  uint64_t fraction, lo, hi;
};
[[gnu::always_inline]] inline ProductWindows read_windows(const uint64_t *w,
                                                          int s) {
  const bool upper = s >= 64;
  const unsigned shift = unsigned(s & 63);
  const uint64_t a = upper ? w[1] : w[0];
  const uint64_t b = upper ? w[2] : w[1];
  const uint64_t c = upper ? 0 : w[2];
  // The upper word moves by 64 - shift in two steps (64 when shift is 0).
  return {a >> shift | b << 1 << (63 - shift),
          b >> shift | c << 1 << (63 - shift), c >> shift};
}

// 10^19, 10^20, 10^21 as {low, high} 64-bit words.
inline constexpr U128 kPow10U128[3] = {{10000000000000000000u, 0},
                                {0x6bc75e2d63100000u, 5},
                                {0x35c9adc5dea00000u, 0x36}};

inline bool below_u128(uint64_t hi, uint64_t lo, U128 limit) {
  return hi < limit.hi || (hi == limit.hi && lo < limit.lo);
}

// Writes the `count` digits of x < 10^count, for count <= 18.
inline void put_u64_digits(char *out, uint64_t x, int count) {
  if (count <= kChunkDigits) {
    put_leading_digits(out, uint32_t(x), count, false);
    return;
  }
  uint32_t low;
  const uint32_t high = div_chunk64(x, &low);
  put_leading_digits(out, high, count - kChunkDigits, true);
  put_chunk(out + count - kChunkDigits, low);
}

// Writes the 19 digits of x < 10^19 (x86_64: a 64-bit division by a
// constant is a multiplication there): two divisions by 10^9 in a row
// rather than put_u128_digits()'s three, the last digit's chain being the
// conversion's.
inline void put_u64_19_digits(char *out, uint64_t x) {
  const uint64_t upper = x / kChunkBase;  // below 10^10
  const uint32_t low = uint32_t(x - upper * kChunkBase);
  const uint32_t first = uint32_t(upper / kChunkBase);  // below 10
  const uint32_t middle = uint32_t(upper - uint64_t{first} * kChunkBase);
  out[0] = char('0' + first);
  put_chunk(out + 1, middle);
  put_chunk(out + 1 + kChunkDigits, low);
}

// Writes the `count` digits (19 to 21) of x = hi * 2^64 + lo < 10^count.
// x / 10^9 is floor(x / 2^9) / 5^9, and x / 2^9 < 2^61 fits a word: a
// division of a word by a constant (a multiplication) instead of long
// division in 32-bit steps, then one more for the leading digits.  The
// remainders are below 10^9, so the low words give them.
inline void put_u128_digits(char *out, uint64_t hi, uint64_t lo, int count) {
  constexpr int kChunkTwos = kChunkDigits;  // 10^9 = 2^9 * 5^9
  constexpr uint64_t kChunkFives = pow_u64(5, kChunkDigits);
  static_assert(kChunkFives << kChunkTwos == kChunkBase);
  // hi < 2^6 (x < 10^21 < 2^70), so hi << 55 and lo >> 9 do not overlap.
  const uint64_t upper = (hi << (64 - kChunkTwos) | lo >> kChunkTwos) /
                         kChunkFives;  // below 10^12
  const uint32_t c0 = uint32_t(lo - upper * kChunkBase);
  const uint64_t top = upper / kChunkBase;  // below 10^3
  const uint32_t c1 = uint32_t(upper - top * kChunkBase);
  put_leading_digits(out, uint32_t(top), count - 2 * kChunkDigits, true);
  put_chunk(out + count - 2 * kChunkDigits, c1);
  put_chunk(out + count - kChunkDigits, c0);
}

// 10^k as {lo, hi} * 2^q, the top 128 bits of power_of_ten<4>(k) (the
// same truncation, so the same bounds), in words: read from the direct
// entry as two 64-bit loads, where composing the 32-bit limbs took a shift
// and an or on the way to the multiply.
struct ShortPowWords {
  uint64_t lo, hi;
  int32_t q;
  bool exact;
};
[[gnu::always_inline]] inline ShortPowWords short_entry_words(
    const ShortPow10Entry &entry, int32_t k) {
  static_assert(kShortPow10Limbs == 6);
  ShortPowWords r;
  memcpy(&r.lo, &entry.p[2], sizeof r.lo);  // limbs least significant first
  memcpy(&r.hi, &entry.p[4], sizeof r.hi);
  r.q = entry.q + 64;  // two limbs dropped
  r.exact = pow10_exact_at<4>(k);
  return r;
}
[[gnu::always_inline]] inline ShortPowWords short_pow_words(int32_t k) {
  if (k >= kShortPow10MinExp && k <= kShortPow10MaxExp)
    return short_entry_words(kShortPow10Table[k - kShortPow10MinExp], k);
  const TruncatedPow10<4> entry = truncated_pow10<4>(k);
  return {uint64_t{entry.p[1]} << 32 | entry.p[0],
          uint64_t{entry.p[3]} << 32 | entry.p[2], entry.q, entry.exact};
}

// Whether v = m * 2^e2, m in [2^63, 2^64), is certainly above 10^g for g
// = guess_decimal_exponent(e2), which makes its exponent g + 1: 10^g's top
// word T is in v's binade and m > T (10^g < (T + 1) * 2^e2, the entry being
// short by under a unit).  False where it is not (m < T, or 10^g in the
// binade above), where it cannot tell (m = T, v a power of ten) and where
// the short table lacks 10^g; the product tells those.  Read ahead of the
// power: from e2 alone the guess was one short for 17% of everyday values,
// and each took a second pass through fast_round_digits().
[[gnu::always_inline]] inline bool above_guessed_power(uint64_t m, int32_t e2,
                                                       int32_t g) {
  const uint32_t at = uint32_t(g - kShortPow10MinExp);
  if (at >= uint32_t{kShortPow10Count}) return false;
  const ShortPow10Entry &entry = kShortPow10Table[at];
  uint64_t top;
  memcpy(&top, &entry.p[4], sizeof top);
  // The top word's exponent: four limbs dropped.
  return entry.q + 128 == e2 && m > top;
}

// Called only where the ABI has the wide multiply (kWideMultiply): on i386
// the limb loops are quicker.
// With FixedPlaces the digits end at a given place instead (qfcvt_r): the
// power is 10^places, `exponent` guess_decimal_exponent()'s and `count`
// exponent + places; a value that reaches 10^exponent gets one digit more
// from the same product (result->decimal_exponent tells), and one that
// would need more than kShortDigits is left undecided.
// With `corrected` (qecvt_r's inline copy) a guess one short is not retried
// here: the kernel returns false with the true exponent in *corrected, for
// the caller's out-of-line pass.  The loop's state, kept live for the
// retry, took the binary exponent through the stack on every call.
template <bool FixedPlaces = false>
[[maybe_unused, gnu::always_inline]] inline bool short_kernel(
    uint64_t m, int32_t e2, int count, MagRound dir, char *out,
    RoundedDigits *result, int32_t exponent, int32_t places = 0,
    int32_t guess = kExponentUnknown, int32_t *corrected = nullptr) {
  // An unknown exponent is guessed (guess_decimal_exponent, or `guess` if
  // the caller has it): the true one or one less, one less settled from
  // 10^guess's top word where it can be (above_guessed_power), the rest by
  // the product itself.
  bool guessed = FixedPlaces || exponent == kExponentUnknown;
  if (exponent == kExponentUnknown)
    exponent = guess != kExponentUnknown ? guess : guess_decimal_exponent(e2);
  if constexpr (!FixedPlaces) {
    if (guessed && above_guessed_power(m, e2, exponent)) [[unlikely]] {
      ++exponent;
      guessed = false;
    }
  }
  uint64_t w[3], fraction, lo, hi;
  int point;
  ShortPowWords power;
  for (;;) {  // at most twice
    // With the places fixed the power is known from the start, ahead of
    // the exponent's guess.
    const int32_t k = FixedPlaces ? places : count - exponent;
    if (k < kPow10MinExp || k > kPow10MaxExp) return false;
    power = short_pow_words(k);
    const uint64_t p_lo = power.lo, p_hi = power.hi;
    const U128 low = mul_64x64(m, p_lo), high = mul_64x64(m, p_hi);
    w[0] = low.lo;
    w[1] = low.hi + high.lo;
    w[2] = high.hi + (w[1] < low.hi ? 1 : 0);
    // v * 10^k = w * 2^-point; the integer part is below 10^count with the
    // exponent known (the power is truncated and v < 10^exponent), below
    // 2 * 10^count with it guessed (v < 2^(e2+64) <= 2 * 10^exponent): so
    // below 2^65 up to 19 digits and 2^71 up to 21.
    point = -(e2 + power.q);
    if (point < 64 || point >= 192) return false;
    const ProductWindows windows = read_windows(w, point - 64);
    fraction = windows.fraction;
    lo = windows.lo;
    hi = windows.hi;
    // The truncated product reaching 10^count means v does reach
    // 10^exponent: one digit more before the point.  A v at or above it
    // whose product falls just short is left undecided below (its fraction
    // lies within the slack of the next unit), never wrong.
    if (!guessed || (count < 19 ? lo < kPow10U64[count]
                                : below_u128(hi, lo, kPow10U128[count - 19])))
      break;
    ++exponent;
    guessed = false;
    if (corrected != nullptr) {
      *corrected = exponent;
      return false;
    }
    if constexpr (FixedPlaces) {
      // The same power, so the same product, has the digit more: below
      // 2 * 10^count as guessed, so below 10^(count + 1).
      if (++count > kShortDigits) return false;
      break;
    }
  }
  // A product just short of 10^(count-1) has a digit too few.
  if (count < 20 ? lo < kPow10U64[count - 1]
                 : below_u128(hi, lo, kPow10U128[count - 20]))
    return false;

  // With an exact power the bits below the window are the rest of the
  // value (round_window); they count only for a window of exactly a half
  // or zero, seldom met, so they are read only then.
  bool sticky = false;
  if (fraction == kFractionHalf || fraction == 0) [[unlikely]] {
    const int below = point - 64;
    sticky = below >= 64 ? (w[0] != 0 || (w[1] << 1 << (127 - below)) != 0)
                         : (w[0] << 1 << (63 - below)) != 0;
  }
  // The same 128-bit powers as EighteenWidth and ShortWidth, so their bounds.
  const uint64_t slack = count <= EighteenWidth::kMaxDigits
                             ? EighteenWidth::kSlack
                             : ShortWidth::kSlack;
  const WindowRounding decision =
      round_window(fraction, slack, sticky, (lo & 1) != 0, dir);
  if (decision.near_boundary && !power.exact) return false;
  const bool round_up = decision.round_up;

  result->decimal_exponent = exponent;
  result->carry = false;
  if (count < 20) {
    lo += round_up ? 1 : 0;
    if (lo == kPow10U64[count]) {  // 99...9 rounded up: "10...0"
      out[0] = '1';
      memset(out + 1, '0', size_t(count - 1));
      result->carry = true;
    } else if (count > 4 && count <= 6) {
      // Five or six digits (six the everyday default) from three pairs: a
      // multiply and a table read fewer on the conversion's last chain
      // than put_leading_digits() takes.  Only here, where the count is
      // the caller's: in every writer it cost 0.9 KB of code.
      const uint64_t digits = ascii_pairs<3>(uint32_t(lo)) >> (8 * (6 - count));
      const uint32_t head = uint32_t(digits);
      const uint32_t tail = uint32_t(digits >> (8 * (count - 4)));
      memcpy(out, &head, 4);
      memcpy(out + count - 4, &tail, 4);
    } else if (count > 6 && count < kChunkDigits) {
      // Inline: the call cost these everyday counts a twentieth.
      put_leading_digits(out, uint32_t(lo), count, false);
    } else if (count <= 18) {
      put_u64_digits(out, lo, count);
    } else {
      put_u64_19_digits(out, lo);
    }
  } else {
    const uint64_t rounded = lo + (round_up ? 1 : 0);
    const uint64_t rounded_hi = hi + (rounded < lo ? 1 : 0);
    const U128 limit = kPow10U128[count - 19];
    if (rounded == limit.lo && rounded_hi == limit.hi) {
      out[0] = '1';
      memset(out + 1, '0', size_t(count - 1));
      result->carry = true;
    } else {
      put_u128_digits(out, rounded_hi, rounded, count);
    }
  }
  return true;
}

#if QEFGCVT_WIDE_MULTIPLY
// The long kernel: 22 to kFastMaxDigits digits from the 192-bit power in
// 64-bit words, as LongWidth computes them from 32-bit limbs (the same
// power, product and decisions, so the same slack), with the integer part
// split by 10^19 through a reciprocal instead of limb-wise division by 10^9.


// 10^k as p * 2^q, p in [2^191, 2^192) in three words: the same truncated
// power as power_of_ten<6>(k) (a test compares every k), direct where the
// short table has it, else rebuilt on words as truncated_pow10() does.
struct Pow10Words {
  uint64_t p[3];
  int32_t q;
  bool exact;
};
inline Pow10Words pow10_words(int32_t k) {
  Pow10Words result;
  if (k >= kShortPow10MinExp && k <= kShortPow10MaxExp) {
    // The direct entry, whole.
    static_assert(kShortPow10Limbs == kPow10Limbs);
    const ShortPow10Entry &entry = kShortPow10Table[k - kShortPow10MinExp];
    for (int i = 0; i < 3; ++i)
      result.p[i] = uint64_t{entry.p[2 * i + 1]} << 32 | entry.p[2 * i];
    result.q = entry.q;
    result.exact = pow10_exact_at<6>(k);
    return result;
  }
  truncated_pow10_words<3>(k, result.p, &result.q, &result.exact);
  return result;
}

[[gnu::always_inline]] inline bool long_kernel(uint64_t m, int32_t e2,
                                               int count, MagRound dir,
                                               char *out,
                                               RoundedDigits *result,
                                               int32_t exponent) {
  if (exponent == kExponentUnknown) {
    exponent = fast_decimal_exponent_normalised(m, e2);
    if (exponent == kExponentUnknown) return false;
  }
  const int32_t k = count - exponent;
  if (k < kPow10MinExp || k > kPow10MaxExp) return false;
  const Pow10Words power = pow10_words(k);
  const U128 t0 = mul_64x64(m, power.p[0]), t1 = mul_64x64(m, power.p[1]),
             t2 = mul_64x64(m, power.p[2]);
  // The 256-bit product, and zero words above it for the reads below (the
  // highest reads bits up to point + 192 <= 448, word 7).
  uint64_t w[8] = {};
  w[0] = t0.lo;
  WideWord acc = WideWord{t0.hi} + t1.lo;
  w[1] = uint64_t(acc);
  acc = (acc >> 64) + t1.hi + t2.lo;
  w[2] = uint64_t(acc);
  w[3] = t2.hi + uint64_t(acc >> 64);
  // v * 10^k = w * 2^-point, its integer part below 10^count <= 10^40 <
  // 2^133: three words.
  const int point = -(e2 + power.q);
  if (point < 64 || point > 256) return false;
  auto bits = [&](int at) {
    const int word = at >> 6;
    const unsigned shift = unsigned(at & 63);
    return w[word] >> shift | w[word + 1] << 1 << (63 - shift);
  };
  const uint64_t fraction = bits(point - 64);
  const uint64_t i0 = bits(point), i1 = bits(point + 64),
                 i2 = bits(point + 128);
  // integer = Q * 10^19 + low: Q has the count - 19 leading digits (3 to
  // 21), below 10^21 < 2^70; i2 < 2^5 is a valid first high word.
  uint64_t r1, low;
  const uint64_t q_hi = div_pow10_word(i2, i1, &r1);
  const uint64_t q_lo = div_pow10_word(r1, i0, &low);
  const int lead = count - 19;
  // A product just short of 10^(count-1) has a digit too few.
  if (lead < 20 ? q_lo < kPow10U64[lead - 1]
                : below_u128(q_hi, q_lo, kPow10U128[lead - 20]))
    return false;

  const int below = point - 64;
  bool sticky = (w[below >> 6] << 1 << (63 - (below & 63))) != 0;
  for (int i = 0; i < (below >> 6); ++i) sticky |= w[i] != 0;
  constexpr uint64_t slack = LongWidth::kSlack;
  const WindowRounding decision =
      round_window(fraction, slack, sticky, (low & 1) != 0, dir);
  if (decision.near_boundary && !power.exact) return false;
  const bool round_up = decision.round_up;

  // Rounded in the words rather than in the text, which would read back
  // the digits just stored.
  result->decimal_exponent = exponent;
  result->carry = false;
  uint64_t rounded = low + (round_up ? 1 : 0);
  uint64_t q_lo_rounded = q_lo, q_hi_rounded = q_hi;
  if (rounded == kPow10Word) [[unlikely]] {
    rounded = 0;
    q_lo_rounded = q_lo + 1;
    q_hi_rounded = q_hi + (q_lo_rounded == 0 ? 1 : 0);
    const bool all_nines =
        lead < 20 ? q_lo_rounded == kPow10U64[lead]
                  : q_lo_rounded == kPow10U128[lead - 19].lo &&
                        q_hi_rounded == kPow10U128[lead - 19].hi;
    if (all_nines) {  // 99...9 rounded up: "10...0"
      out[0] = '1';
      memset(out + 1, '0', size_t(count - 1));
      result->carry = true;
      return true;
    }
  }
  if (lead <= 18)
    put_u64_digits(out, q_lo_rounded, lead);
  else
    put_u128_digits(out, q_hi_rounded, q_lo_rounded, lead);
  put_u64_19_digits(out + lead, rounded);
  return true;
}
#endif

}  // namespace qefgcvt_detail

#endif
