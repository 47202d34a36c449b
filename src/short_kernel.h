// The short kernel: up to kShortDigits significant digits from the
// significand (one or two words) times a 128-bit power of ten, in 64-bit
// words and straight-line code, for the ABIs that multiply words (x86_64).
// A header, so that the entry points inline it on their everyday path.
#ifndef QEFGCVT_SRC_SHORT_KERNEL_H
#define QEFGCVT_SRC_SHORT_KERNEL_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "decimal_exponent.h"
#include "digit_writers.h"
#include "digits.h"
#include "fast_widths.h"
#include "ldbl_format.h"
#include "pow10.h"
#include "round_window.h"
#include "small_powers.h"
#include "word_arith.h"

namespace qefgcvt_detail {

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

// Whether v = m * 2^e2, m normalised, is certainly above 10^g for g =
// exponent_guess_from_e2(e2), which makes its exponent g + 1: 10^g's top B
// bits T are in v's binade and m > T (10^g < (T + 1) * 2^e2, the entry
// being short by under a unit).  False where it is not (m < T, or 10^g in
// the binade above), where it cannot tell (m = T, v a power of ten) and
// where the short table lacks 10^g; the product tells those.  Read ahead
// of the power: from e2 alone the guess is one short for about one
// everyday value in six, each of which would otherwise take a second pass.
[[gnu::always_inline]] inline bool above_guessed_power(Significand m,
                                                       int32_t e2, int32_t g) {
  const uint32_t at = uint32_t(g - kShortPow10MinExp);
  if (at >= uint32_t{kShortPow10Count}) return false;
  const ShortPow10Entry &entry = kShortPow10Table[at];
  constexpr int kDropped = kShortPow10Limbs - 2 * kSigWords;
  Significand top = 0;
  for (int i = kSigWords - 1; i >= 0; --i)
    top = top << 32 << 32 | limb_pair(&entry.p[kDropped + 2 * i]);
  return pow10_entry_q(g) + 32 * kDropped == e2 && m > top;
}

// m * p, p = p1 2^64 + p0: kSigWords + 2 words, least significant first.
[[gnu::always_inline]] inline void multiply_by_two_words(Significand m,
                                                         uint64_t p0,
                                                         uint64_t p1,
                                                         uint64_t *w) {
  if constexpr (kSigWords == 1) {
    const U128 low = mul_64x64(uint64_t(m), p0),
               high = mul_64x64(uint64_t(m), p1);
    w[0] = low.lo;
    w[1] = low.hi + high.lo;
    w[2] = high.hi + (w[1] < low.hi ? 1 : 0);
  } else {
#if QEFGCVT_WIDE_MULTIPLY
    const uint64_t m0 = sig_word(m, 0), m1 = sig_word(m, 1);
    const WideWord a = WideWord{m0} * p0, b = WideWord{m0} * p1,
                   c = WideWord{m1} * p0, d = WideWord{m1} * p1;
    // Each column sums under 2^66: no carry is lost.
    WideWord t = (a >> 64) + uint64_t(b) + uint64_t(c);
    w[0] = uint64_t(a);
    w[1] = uint64_t(t);
    t = (t >> 64) + (b >> 64) + (c >> 64) + uint64_t(d);
    w[2] = uint64_t(t);
    w[3] = uint64_t((t >> 64) + (d >> 64));
#endif
  }
}

// Whether any of the bits below bit `at` (at >= 1) of w is set.
[[gnu::always_inline]] inline bool any_bits_below_word(const uint64_t *w,
                                                       int at) {
  if constexpr (kSigWords == 1) {
    // at < 128: one or two words.
    return at >= 64 ? (w[0] != 0 || (w[1] << 1 << (127 - at)) != 0)
                    : (w[0] << 1 << (63 - at)) != 0;
  } else {
    bool any = false;
    for (int i = 0; i < at / 64; ++i) any |= w[i] != 0;
    return any || (w[at / 64] << 1 << (63 - at % 64)) != 0;
  }
}

// Called only where the ABI has the wide multiply (kWideMultiply): on i386
// the limb loops are quicker.
// With FixedPlaces the digits end at a given place instead (qfcvt_r): the
// power is 10^places, `exponent` exponent_guess_from_e2()'s and `count`
// exponent + places; a value that reaches 10^exponent gets one digit more
// from the same product (result->exponent tells), and one that
// would need more than kShortDigits is left undecided.
// With `corrected` (qecvt_r's inline copy) a guess one short is not retried
// here: the kernel returns false with the true exponent in *corrected, for
// the caller's out-of-line pass (the loop's state, kept live for a retry,
// would take the binary exponent through the stack on every call).
template <bool FixedPlaces = false>
[[maybe_unused, gnu::always_inline]] inline bool short_kernel(
    Significand m, int32_t e2, int count, MagRound dir, char *out,
    RoundedDigits *result, int32_t exponent, int32_t places = 0,
    int32_t guess = kExponentUnknown, int32_t *corrected = nullptr) {
  // An unknown exponent is guessed (exponent_guess_from_e2, or `guess` if
  // the caller has it): the true one or one less, one less settled from
  // 10^guess's top word where it can be (above_guessed_power), the rest by
  // the product itself.
  bool guessed = FixedPlaces || exponent == kExponentUnknown;
  if (exponent == kExponentUnknown)
    exponent = guess != kExponentUnknown ? guess : exponent_guess_from_e2(e2);
  if constexpr (!FixedPlaces) {
    if (guessed && above_guessed_power(m, e2, exponent)) [[unlikely]] {
      ++exponent;
      guessed = false;
    }
  }
  uint64_t w[kSigWords + 2], fraction, lo, hi;
  int point;
  Pow10Words<2> power;
  for (;;) {  // at most twice
    // With the places fixed the power is known from the start, ahead of
    // the exponent's guess.
    const int32_t k = FixedPlaces ? places : count - exponent;
    if (k < kPow10MinExp || k > kPow10MaxExp) return false;
    power = pow10_words<2>(k);
    multiply_by_two_words(m, power.p[0], power.p[1], w);
    // v * 10^k = w * 2^-point; the integer part is below 10^count with the
    // exponent known (the power is truncated and v < 10^exponent), below
    // 2 * 10^count with it guessed (v < 2^(e2+B) <= 2 * 10^exponent): so
    // below 2^65 up to 19 digits and 2^71 up to 21.  It and the window
    // lie in the top three words.
    point = -(e2 + power.q);
    const int top_point = point - 64 * (kSigWords - 1);
    if (top_point < 64 || top_point >= 192) return false;
    const ProductWindows windows =
        read_windows(w + kSigWords - 1, top_point - 64);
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
  if (fraction == kFractionHalf || fraction == 0) [[unlikely]]
    sticky = any_bits_below_word(w, point - 64);
  // The same 128-bit powers as EighteenWidth and ShortWidth, so their bounds.
  const uint64_t slack = count <= EighteenWidth::kMaxDigits
                             ? EighteenWidth::kSlack
                             : ShortWidth::kSlack;
  const WindowRounding decision =
      round_window(fraction, slack, sticky, (lo & 1) != 0, dir);
  if (decision.near_boundary && !power.exact) return false;
  const bool round_up = decision.round_up;

  result->exponent = exponent;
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
      // the caller's: in every writer it would cost 0.9 KB of code.
      const uint64_t digits = ascii_pairs<3>(uint32_t(lo)) >> (8 * (6 - count));
      const uint32_t head = uint32_t(digits);
      const uint32_t tail = uint32_t(digits >> (8 * (count - 4)));
      memcpy(out, &head, 4);
      memcpy(out + count - 4, &tail, 4);
    } else if (count > 6 && count < kChunkDigits) {
      // Inline: a call would cost these everyday counts a twentieth.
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

}  // namespace qefgcvt_detail

#endif
