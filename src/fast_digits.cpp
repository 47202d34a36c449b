// Scaling by a truncated power of ten.
//
// For n significant digits of v = m * 2^e2 take k = n - d, d the decimal
// exponent of v, so that v * 10^k lies in [10^(n-1), 10^n).  With
// 10^k ~ p * 2^q (fast_digits.h: p short by under 4 units, a relative
// 4 * 2^(1 - 32 Limbs)) the exact product m * p is v * 10^k less a small
// error: below 10^n at most 10^n * 2^(3 - 32 Limbs) of the last digit.
// That decides the rounding except when the value sits that close to a
// rounding boundary (a tie, or an exact result in a directed mode); such
// values go to the exact engine.  When p is the power itself nothing is
// approximate and every case is decided here.
//
// The power's width grows with the digit count: 128 bits up to kShortDigits
// (the short kernel on x86_64; on i386 the limb kernel, with 96 bits up to
// 9 digits), 192 up to kFastMaxDigits (on x86_64 the long kernel, in
// 64-bit words; on i386 limb loops).  What a width leaves undecided is
// tried once more at 192 bits with a 128-bit fraction window (DeepWidth)
// before the wide path.

#include "fast_digits.h"
#include "short_kernel.h"

#include <string.h>

namespace qefgcvt_detail {

namespace {

// The second try for whatever a first one leaves undecided (a value within
// about 2^-62 of a boundary): the 192-bit power again, but with the 128
// fraction bits below the point.  The scaling's error is under 10^n *
// 2^(3 - 192) of the last digit, 10^n 2^-61 units of 2^-128, which is far
// below one unit for few digits: such values are settled here unless they
// lie within about 2^-126 of the boundary, instead of by the wide path's
// power building and division.
using DeepWidth = Width<6, kFastMaxDigits, 5, 0, true>;

// Whether hi * 2^64 + lo < 2^s, for 0 < s < 128.
inline bool below_pow2(uint64_t hi, uint64_t lo, int s) {
  return s >= 64 ? hi < uint64_t{1} << (s - 64)
                 : hi == 0 && lo < uint64_t{1} << s;
}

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
bool scaled_round_digits(uint64_t m, int32_t e2, int count, MagRound dir,
                         char *out, RoundedDigits *result, int32_t exponent) {
  // The first try guesses an unknown exponent (guessed_decimal_exponent:
  // the true one or one less) and corrects it from the product, as the
  // limb kernel does: finding it first took a second power, rebuilt to 64
  // bits for most of the range, ahead of this one.  The second try
  // (kDeep), rarely run, finds it.
  bool guessed = !W::kDeep && exponent == kExponentUnknown;
  if (guessed) {
    exponent = guessed_decimal_exponent(m, e2);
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
    power = power_of_ten<W::kPowLimbs>(k);
    multiply_limbs_u64<W::kPowLimbs>(power.p, m, product);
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
      // The true fraction lies in [F, F + 2^s), F the window: as below.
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
  } else if (power.exact) {
    // The product is v * 10^k itself: decide exactly.
    const bool sticky = any_bits_below(product, point - 64);
    round_up = round_window(fraction, 0, sticky,
                            (out[count - 1] - '0') % 2 != 0, dir)
                   .round_up;
  } else {
    // The true fraction lies in [fraction, fraction + slack): decide only
    // when no boundary falls in that interval.
    const uint64_t slack = W::kSlack;
    if (fraction > ~uint64_t{0} - slack) return false;
    switch (dir) {
      case MagRound::nearest_even:
        if (fraction > kFractionHalf - slack && fraction <= kFractionHalf)
          return false;
        round_up = fraction > kFractionHalf;
        break;
      case MagRound::away:
        if (fraction < slack) return false;  // it may be exactly zero
        round_up = true;
        break;
      default:
        round_up = false;
        break;
    }
  }

  result->decimal_exponent = exponent;
  result->carry = round_up && increment_digits(out, uint64_t(count));
  return true;
}

// Whether hi * 2^64 + lo < 10^n, for the integer part of a limb kernel's
// width and n up to its digit count: in one limb up to 9 digits.
template <class W>
inline bool below_pow10(uint32_t hi, uint64_t lo, int n) {
  if constexpr (W::kIntLimbs == 1)
    return uint32_t(lo) < uint32_t(kPow10U64[n]);
  else
    return n < 20 ? hi == 0 && lo < kPow10U64[n]
                  : below_u128(hi, lo, kPow10U128[n - 19]);
}

// The first try on i386 up to kShortDigits digits, the short kernel's
// steps in 32-bit limbs: the exponent guessed from the binary one where it
// is unknown and corrected from the product (as short_kernel()), the
// exactness of the power read from k, and the rounding done on the integer
// before its digits are written, not on the text after.
// With `places` (not kExponentUnknown) the digits end at that place, as
// short_kernel<true>(): the power is 10^places, `exponent` the guess and
// `count` exponent + places, and a value that reaches 10^exponent gets one
// digit more from the same product, within the width's digits.  A run-time
// argument, not a template one: a second copy of each width would not fit
// i386's code.
template <class W>
[[gnu::always_inline]] inline bool limb_kernel(uint64_t m, int32_t e2,
                                               int count, MagRound dir,
                                               char *out,
                                               RoundedDigits *result,
                                               int32_t exponent,
                                               int32_t places) {
  static_assert(W::kIntLimbs == 1 || W::kIntLimbs == 3);
  const bool fixed_places = places != kExponentUnknown;
  bool guessed = fixed_places || exponent == kExponentUnknown;
  if (exponent == kExponentUnknown) exponent = guessed_decimal_exponent(m, e2);
  // Zero limbs above the product let the reads below run unchecked.
  constexpr int kPadding = W::kIntLimbs + 1;
  uint32_t product[size_t{W::kProductLimbs + kPadding}];
  // The 64-bit window below the point, then the integer part (the lower
  // half of the window read only where round_clear_window() needs it).
  uint32_t bits[size_t{W::kIntLimbs + 2}];
  int32_t k;
  int point;
  uint64_t lo;
  uint32_t hi;
  for (;;) {  // at most twice
    k = fixed_places ? places : count - exponent;
    if (k < kPow10MinExp || k > kPow10MaxExp) return false;
    const TruncatedPow10<W::kPowLimbs> power = power_of_ten<W::kPowLimbs>(k);
    multiply_limbs_u64<W::kPowLimbs>(power.p, m, product);
    // v * 10^k = product * 2^-point; the integer part must fit its limbs
    // and, at least 1 where it has digits enough, lies above the point.
    point = -(e2 + power.q);
    if (point < 64 || point >= 32 * W::kProductLimbs ||
        32 * W::kProductLimbs - point > 32 * W::kIntLimbs)
      return false;
    if constexpr (W::kIntLimbs == 1) {
      // The checks above put the point within the top limb: the window
      // and the integer are read from fixed limbs, by one shift.
      constexpr int kTop = W::kProductLimbs - 1;
      const unsigned shift = unsigned(point - 32 * kTop);
      bits[1] = product[kTop - 1] >> shift | product[kTop] << 1 << (31 - shift);
      bits[2] = product[kTop] >> shift;
      lo = bits[2];
      hi = 0;
    } else {
      for (int i = W::kProductLimbs; i < W::kProductLimbs + kPadding; ++i)
        product[i] = 0;
      read_bits<W::kIntLimbs + 1>(product, point - 32, bits + 1);
      lo = uint64_t{bits[3]} << 32 | bits[2];
      hi = bits[4];
    }
    // A truncated product reaching 10^count means v reaches 10^exponent:
    // one digit more before the point.  A v there whose product falls
    // just short has its fraction within the slack of the next unit and
    // is left undecided below, never wrong.
    if (!guessed || below_pow10<W>(hi, lo, count)) break;
    ++exponent;
    guessed = false;
    if (fixed_places) {
      // The same product has the digit more: below 2 * 10^count as
      // guessed, so below 10^(count + 1), which the width must hold.
      if (++count > W::kMaxDigits) return false;
      break;
    }
  }
  // A product just short of 10^(count-1) has a digit too few.
  if (below_pow10<W>(hi, lo, count - 1)) return false;

  bool round_up;
  if (!round_clear_window(bits[1], dir, &round_up)) [[unlikely]] {
    // With an exact power the bits below the window are the rest of the
    // value (round_window): the whole limbs below it, and the low bits of
    // the one it starts in (none when it starts on a limb).
    const int below = point - 64;
    read_bits<1>(product, below, bits);
    uint32_t rest = product[below / 32] << 1 << (31 - below % 32);
    for (int i = 0; i < W::kProductLimbs - 2; ++i)
      rest |= i < below / 32 ? product[i] : 0;
    const uint64_t fraction = uint64_t{bits[1]} << 32 | bits[0];
    const WindowRounding decision =
        round_window(fraction, W::kSlack, rest != 0, (lo & 1) != 0, dir);
    if (decision.near_boundary && !pow10_exact_at<W::kPowLimbs>(k))
      return false;
    round_up = decision.round_up;
  }

  // 99...9 rounded up is 10^count, whose leading chunk is 10^(its digit
  // count): written as 10^(count-1), "10...0", the text of a carry.
  const uint64_t rounded = lo + (round_up ? 1 : 0);
  uint32_t lead;
  int lead_digits = count;
  if constexpr (W::kIntLimbs == 1) {
    lead = uint32_t(rounded);
  } else {
    // Chunks of nine from the bottom: below 10^18 by one division;
    // above, the leading digits first as a quotient by 10^18, then one
    // division of the rest, two steps deep where long division by 10^9
    // takes three.  Both quotients come from the top 32 bits, no long
    // division.
    const uint32_t rounded_hi = hi + (rounded < lo ? 1 : 0);
    uint32_t low, middle = 0;
    const bool three = count > 2 * kChunkDigits;
    uint64_t rest = rounded;
    if (three) {
      lead = div_pow10_18(rounded_hi, rounded, &rest);
      middle = div_chunk_below_2_60(rest, &low);
    } else {
      lead = div_chunk_below_2_60(rest, &low);
    }
    lead_digits = count - kChunkDigits * (three ? 2 : 1);
    if (three) put_chunk(out + lead_digits, middle);
    put_chunk(out + count - kChunkDigits, low);
  }
  const bool carry = lead == uint32_t(kPow10U64[lead_digits]);
  put_leading_digits(out, carry ? lead / 10 : lead, lead_digits, false);
  result->decimal_exponent = exponent;
  result->carry = carry;
  return true;
}

}  // namespace

int at_least_pow10_near(uint64_t m, int32_t p) {
  // Within four units of the power's top 64 bits: compare m * 2^64 with the
  // full 192-bit power, 10^p in [P6, P6 + 3) * 2^q6, q6 = q - 128.
  const Pow10 wide = pow10_truncated(p);
  uint32_t v[kPow10Limbs] = {0, 0, 0, 0, uint32_t(m), uint32_t(m >> 32)};
  uint32_t difference[kPow10Limbs];
  int64_t borrow = 0;
  for (int i = 0; i < kPow10Limbs; ++i) {
    const int64_t t = int64_t{v[i]} - int64_t{wide.p[i]} + borrow;
    difference[i] = uint32_t(t);
    borrow = t >> 32;
  }
  if (borrow < 0) return 0;  // v < P6 * 2^q6 <= 10^p
  if (wide.exact) return 1;
  bool clear = difference[0] >= 3;
  for (int i = 1; i < kPow10Limbs && !clear; ++i) clear = difference[i] != 0;
  return clear ? 1 : -1;  // v >= (P6 + 3) * 2^q6 > 10^p, or undecided
}

// Out of line: rarely needed, and it keeps the first try's code compact.
bool deep_round_digits(uint64_t m, int32_t e2, int count, MagRound dir,
                       char *out, RoundedDigits *result, int32_t dexp) {
  return scaled_round_digits<DeepWidth>(m, e2, count, dir, out, result, dexp);
}

bool fast_round_digits(uint64_t m, int32_t e2, int count, MagRound dir,
                       char *out, RoundedDigits *result, int32_t dexp,
                       [[maybe_unused]] int32_t places) {
  // On i386 only subnormals take the shift, a double-word one there with a
  // count from two words, which stood ahead of everything else.
  if (__builtin_expect(kWideMultiply || m >> 63 == 0, kWideMultiply)) {
    const int lead_zeros = __builtin_clzll(m);
    m <<= lead_zeros;
    e2 -= lead_zeros;
  }
  bool decided;
  if (count <= kShortDigits) {
    // The kernel in 64-bit words where the ABI multiplies them; on i386 its
    // 64-bit shifts and compositions cost more than the limb loops save.
    if constexpr (kWideMultiply) {
      decided = short_kernel(m, e2, count, dir, out, result, dexp);
    } else {
      // 10 to 21 digits share one width: a width of their own for up to
      // 18 would save a limb of the integer part but cost 2 KB of code, the
      // room i386 lacks within 56 KB of code and tables.
      if (count <= NineWidth::kMaxDigits)
        decided = limb_kernel<NineWidth>(m, e2, count, dir, out, result, dexp,
                                          places);
      else
        decided = limb_kernel<ShortWidth>(m, e2, count, dir, out, result,
                                          dexp, places);
    }
  } else {
#if QEFGCVT_WIDE_MULTIPLY
    decided = long_kernel(m, e2, count, dir, out, result, dexp);
#else
    decided =
        scaled_round_digits<LongWidth>(m, e2, count, dir, out, result, dexp);
#endif
  }
  if (decided) [[likely]]
    return true;
  // With the places fixed count was a guess: the caller's general path.
  if (!kWideMultiply && places != kExponentUnknown) return false;
  return deep_round_digits(m, e2, count, dir, out, result, dexp);
}

}  // namespace qefgcvt_detail
