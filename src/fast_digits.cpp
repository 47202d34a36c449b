// The fast path of the digit engine: up to kFastMaxDigits significant
// digits from the significand times a truncated power of ten.
//
// For n significant digits of v = m * 2^e2 take k = n - d, d the decimal
// exponent of v, so that v * 10^k lies in [10^(n-1), 10^n).  With
// 10^k ~ p * 2^q (pow10.h: p short by under 4 units, a relative
// 4 * 2^(1 - 32 Limbs)) the exact product m * p is v * 10^k less a small
// error: below 10^n at most 10^n * 2^(3 - 32 Limbs) of the last digit.
// That decides the rounding except when the value sits that close to a
// rounding boundary (a tie, or an exact result in a directed mode); such
// values go to the next rung of the ladder.  When p is the power itself
// nothing is approximate and every case is decided here.
//
// The power's width grows with the digit count (fast_widths.h): 128 bits
// up to kShortDigits (the short kernel where the ABI multiplies words,
// else the limb kernel, with 96 bits up to 9 digits), 192 up to
// kFastMaxDigits (the long kernel on words, else scaled_round_digits() on
// limbs).  What a width leaves undecided the deep try takes at 192 bits
// with a 128-bit fraction window.

#include "fast_digits.h"

#include <stdint.h>
#include <string.h>

#include "decimal_division.h"
#include "decimal_exponent.h"
#include "digit_writers.h"
#include "fast_widths.h"
#include "ldbl_format.h"
#include "limb_arith.h"
#if !QEFGCVT_WIDE_MULTIPLY
#include "limb_kernel.h"
#endif
#include "long_kernel.h"
#include "pow10.h"
#include "round_window.h"
#include "short_kernel.h"
#include "small_powers.h"

namespace qefgcvt_detail {

namespace {

// The five chunks of nine digits of an integer part in five limbs, lowest
// first, for scaled_round_digits(); false from 2^133 > 10^40 up, which
// has a digit too many.  Out of line: one copy for both widths.
[[gnu::noinline]] bool split_chunks(const uint32_t integer[5],
                                    uint32_t chunk_values[5]) {
  if (integer[4] >> 5 != 0) return false;
  // Below 2^37 < 10^18, the first remainder; then integer = Q * 10^18 +
  // bottom, Q < 2^133 / 10^18 < 2^74, and Q = lead * 10^18 + high, where
  // Q's top limbs are below 2^42 < 10^18.
  uint64_t bottom = uint64_t{integer[4]} << 32 | integer[3];
  uint32_t quotient[3];
  for (int i = 2; i >= 0; --i)
    quotient[i] = div_pow10_18_step(&bottom, integer[i]);
  uint64_t high = uint64_t{quotient[2]} << 32 | quotient[1];
  chunk_values[4] = div_pow10_18_step(&high, quotient[0]);
  chunk_values[1] = div_chunk_below_2_60(bottom, &chunk_values[0]);
  chunk_values[3] = div_chunk_below_2_60(high, &chunk_values[2]);
  return true;
}

template <class W>
bool scaled_round_digits(Significand m, int32_t e2, int count, MagRound dir,
                         char *out, RoundedDigits *result, int32_t exponent) {
  // The first try guesses an unknown exponent (exponent_guess_from_bits:
  // the true one or one less) and corrects it from the product, as the
  // limb kernel does: finding it first would take a second power, rebuilt to 64
  // bits for most of the range, ahead of this one.  The second try
  // (kDeep), rarely run, finds it.
  bool guessed = !W::kDeep && exponent == kExponentUnknown;
  if (guessed) {
    exponent = exponent_guess_from_bits(m, e2);
  } else if (exponent == kExponentUnknown) {
    exponent = fast_decimal_exponent_normalised(m, e2);
    if (exponent == kExponentUnknown) return false;
  }
  static_assert(W::kIntLimbs == 5 && W::kMaxDigits <= 5 * kChunkDigits);
  const int chunks = (count + kChunkDigits - 1) / kChunkDigits;
  const int top_digits = count - kChunkDigits * (chunks - 1);
  // Zero limbs above the product let the reads of the wider width run
  // unchecked.
  constexpr int kPadding = W::kIntLimbs + 1;
  uint32_t product[size_t{W::kProductLimbs + kPadding}];
  TruncatedPow10<W::kPowLimbs> power;
  int point;
  uint64_t fraction;
  uint32_t window[2];
  uint32_t chunk_values[5];
  for (;;) {  // at most twice
    // v * 10^k in [10^(count-1), 10^count).
    const int32_t k = count - exponent;
    if (k < kPow10MinExp || k > kPow10MaxExp) return false;
    power = pow10_limbs<W::kPowLimbs>(k);
    if constexpr (kSigWords == 1)
      multiply_limbs_u64<W::kPowLimbs>(power.p, uint64_t(m), product);
    else
      multiply_limbs_u128<W::kPowLimbs>(
          power.p, U128{sig_word(m, 0), sig_word(m, 1)}, product);
    for (int i = W::kProductLimbs; i < W::kProductLimbs + kPadding; ++i)
      product[i] = 0;
    // v * 10^k = product * 2^(e2 + q): `point` fraction bits, and the
    // integer part must fit its limbs.
    point = -(e2 + power.q);
    if (point < 64 || point > 32 * W::kProductLimbs ||
        32 * W::kProductLimbs - point > 32 * W::kIntLimbs)
      return false;
    uint32_t integer[size_t{W::kIntLimbs}];
    read_bits<W::kIntLimbs>(product, point, integer);
    read_bits<2>(product, point - 64, window);
    fraction = uint64_t{window[1]} << 32 | window[0];

    // count digits, nine at a time from the bottom; the top chunk holds
    // the rest.  All five chunks of the at most 40 digits come from two
    // long divisions by 10^18, four steps deep where long division by 10^9
    // takes ten, then two independent splits of the remainders by 10^9.
    // An integer part of 2^133 > 10^40 or more has a digit too many, as
    // has one with a chunk above the top: with the exponent guessed, the
    // truncated product reaching 10^count means v reaches 10^exponent, one
    // digit more before the point (a v there whose product falls just
    // short has its fraction within the slack of the next unit and is left
    // undecided below, never wrong); known, it is undecided.
    bool too_many = !split_chunks(integer, chunk_values);
    for (int c = chunks; c < 5 && !too_many; ++c)
      too_many = chunk_values[c] != 0;
    // The bounds of a chunk's digit count, below 2^32.
    if (!too_many)
      too_many = chunk_values[chunks - 1] >= uint32_t(kPow10U64[top_digits]);
    if (!too_many) break;
    if (!guessed) return false;
    ++exponent;
    guessed = false;
  }
  // A product just short of 10^(count-1) (an inexact power of ten and a
  // value at or next to one) has a digit too few: undecided.
  const uint32_t top = chunk_values[chunks - 1];
  if (top < uint32_t(kPow10U64[top_digits - 1])) return false;
  put_leading_digits(out, top, top_digits, chunks > 1);
  for (int c = chunks - 2, at = top_digits; c >= 0; --c, at += kChunkDigits)
    put_chunk(out + at, chunk_values[c]);

  bool round_up;
  if constexpr (W::kDeep) {
    // fraction * 2^64 + low is the 128-bit window; the value's integer
    // part takes at most ceil(40 log2 10) = 133 of the product's 256 bits,
    // so the window lies within it up to 38 digits (10^38 < 2^127).
    if (point < 128) return false;
    read_bits<2>(product, point - 128, window);
    const uint64_t low = uint64_t{window[1]} << 32 | window[0];
    if (power.exact) {
      const bool sticky = low != 0 || any_bits_below(product, point - 128);
      round_up = round_window(fraction, 0, sticky,
                              (out[count - 1] - '0') % 2 != 0, dir)
                     .round_up;
    } else {
      // The true fraction lies in [F, F + 2^s), F the window, as for the
      // first try but with the 128-bit window.
      const int s = deep_slack_bits(count);
      if (below_pow2(~fraction, ~low, s)) return false;
      switch (dir) {
        case MagRound::nearest_even: {
          // Undecided for half - F in [0, 2^s), modulo 2^128.
          const uint64_t d_low = 0 - low;
          const uint64_t d_high = kFractionHalf - fraction - (low != 0 ? 1 : 0);
          if (below_pow2(d_high, d_low, s)) return false;
          round_up = fraction >= kFractionHalf;  // F == half was undecided
          break;
        }
        case MagRound::away:
          if (below_pow2(fraction, low, s)) return false;
          round_up = true;
          break;
        default:
          round_up = false;
          break;
      }
    }
  } else {
    // With an exact power the product is v * 10^k itself and the bits
    // below the window are the rest of it; with a truncated one the true
    // fraction lies in [fraction, fraction + slack).
    const bool sticky = power.exact && any_bits_below(product, point - 64);
    const WindowRounding decision =
        round_window(fraction, power.exact ? 0 : W::kSlack, sticky,
                     (out[count - 1] - '0') % 2 != 0, dir);
    if (decision.near_boundary) return false;
    round_up = decision.round_up;
  }

  result->exponent = exponent;
  result->carry = round_up && increment_digits(out, uint64_t(count));
  return true;
}

}  // namespace

// Out of line: rarely needed, and it keeps the first try's code compact.
bool deep_round_digits(Significand m, int32_t e2, int count, MagRound dir,
                       char *out, RoundedDigits *result, int32_t dexp) {
  const NormalisedValue n = normalise(m, e2);
  return scaled_round_digits<DeepWidth>(n.m, n.e2, count, dir, out, result,
                                        dexp);
}

// On a cache line of its own start, as is the power it rebuilds
// (rebuilt_pow10_limbs): wherever the code before them happened to end,
// their time moved by up to a sixth between builds of the same
// instructions (binary128 at 40 digits).
[[gnu::aligned(kCodeLineBytes)]] bool fast_round_digits(
    Significand m, int32_t e2, int count, MagRound dir, char *out,
    RoundedDigits *result, int32_t dexp, [[maybe_unused]] int32_t places) {
  // On i386 only subnormals take the shift, a double-word one there with a
  // count from two words, which stood ahead of everything else.
  if (__builtin_expect(kWideMultiply || !is_normalised(m), kWideMultiply)) {
    const int lead_zeros = sig_clz(m);
    m <<= lead_zeros;
    e2 -= lead_zeros;
  }
  bool decided;
  if (count <= kShortDigits) {
    // The kernel in 64-bit words where the ABI multiplies them; on i386 its
    // 64-bit shifts and compositions cost more than the limb loops save.
#if QEFGCVT_WIDE_MULTIPLY
    decided = short_kernel(m, e2, count, dir, out, result, dexp);
#else
    // 10 to 21 digits share one width: a width of their own for up to 18
    // would save a limb of the integer part but cost 2 KB of code, the room
    // i386 lacks within 56 KB of code and tables.
    if (count <= NineWidth::kMaxDigits)
      decided = limb_kernel<NineWidth>(m, e2, count, dir, out, result, dexp,
                                       places);
    else
      decided = limb_kernel<ShortWidth>(m, e2, count, dir, out, result, dexp,
                                        places);
#endif
  } else {
#if QEFGCVT_WIDE_MULTIPLY
    decided = long_kernel(m, e2, count, dir, out, result, dexp);
#else
    decided =
        scaled_round_digits<LongWidth>(m, e2, count, dir, out, result, dexp);
#endif
  }
  return decided;
}

}  // namespace qefgcvt_detail
