// The limb kernel: up to kShortDigits significant digits from the 64-bit
// significand times a 96- or 128-bit power of ten in 32-bit limbs, for the
// ABIs without a 64x64-bit multiply (i386), where the short kernel's 64-bit
// shifts and compositions cost more than the limb loops save.
#ifndef QEFGCVT_SRC_LIMB_KERNEL_H
#define QEFGCVT_SRC_LIMB_KERNEL_H

#include <stdint.h>

#include "decimal_division.h"
#include "decimal_exponent.h"
#include "digit_writers.h"
#include "digits.h"
#include "fast_widths.h"
#include "ldbl_format.h"
#include "limb_arith.h"
#include "pow10.h"
#include "round_window.h"
#include "small_powers.h"

namespace qefgcvt_detail {

static_assert(kSigWords == 1, "a one-word significand in two limbs");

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

// The first try up to kShortDigits digits where the ABI has no wide
// multiply (i386), the short kernel's steps in 32-bit limbs: the exponent guessed from the binary one where it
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
  if (exponent == kExponentUnknown) exponent = exponent_guess_from_bits(m, e2);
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
    const TruncatedPow10<W::kPowLimbs> power = pow10_limbs<W::kPowLimbs>(k);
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
  result->exponent = exponent;
  result->carry = carry;
  return true;
}

}  // namespace qefgcvt_detail

#endif
