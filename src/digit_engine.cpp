// The ladder: the fast path's two tries, the wide path with its retries,
// then the exact engine; and the exact decimal exponent.
#include "digit_engine.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "decimal_exponent.h"
#include "digits.h"
#include "exact_engine.h"
#include "fast_digits.h"
#include "fast_widths.h"
#include "ldbl_format.h"
#include "pow5_table.h"
#include "small_powers.h"
#include "wide_digits.h"
#include "word_bignum.h"

namespace qefgcvt_detail {
namespace {

// How much the wide path's guard bits grow from one try to the next.
inline constexpr int kWideGuardGrowth = 4;
// The wide path's power of five takes two limbs more than its fraction
// (kPowerExtraLimbs in wide_digits.cpp); within kShortPow5Limbs it
// multiplies by a tabulated reciprocal instead of dividing.
inline constexpr int kWidePowerLimbs = 2;

// The ABI's words: 64-bit ones where products of two fit 128 bits.
#if QEFGCVT_WIDE_MULTIPLY
using EngineWords = Limb64;
#else
using EngineWords = Limb32;
#endif

// Chunks a large integer is cut to (the squares of 2^e2 kept to their top
// chunks: 114 of its up to 549 of nine digits for 1000 digits).  Of the
// digits of the chunks R handed out, the leading D (w - 1) - E are certain
// for a width of w chunks (exact_round_digits_cut), E the digits of the
// cuts' error bound 2 err, which the engine counts as it squares
// (DigitSource::convert_power): at most 4.  err stays 0 up to the first
// cut, that of a square of n >= w / 2 chunks (2n + 1 once doubled), so of
// 2^h0 with h0 >= D (n - 1) log2(10), where (w + 1) / (n - 1) <= 5 for w
// >= 3 (as count + 10 > D); each of the c squares from there adds at most
// w + 1 to err and doubles h, so err < (w + 1) 2^c <= (w + 1) e2 / h0 <= 5
// e2 / (D log2(10)) < 2800 for e2 < 2^14 and D >= 9: 2 err < 10^4.  So a
// width of ceil((count + 1 + kCutMarginDigits) / D) + 1 leaves at least
// kCutKnownDigits certain digits below the rounding one: they decide it
// unless they are all nines or zeros after a 4, 5 or 9, which a random
// value is at most about 3 10^-6 of the time (then the whole engine runs,
// a few dozen times the cost: well under 0.1 % on average).
inline constexpr int kCutErrorDigits = 4;
inline constexpr int kCutKnownDigits = 5;
inline constexpr int kCutMarginDigits = kCutErrorDigits + kCutKnownDigits;

// The exact engine on the ABI's words, for m * 2^e2 with m the `words`
// 64-bit words at m.
RoundedDigits exact_round_digits(const uint64_t *m, int words, int32_t e2,
                                 uint64_t count, MagRound dir, char *out) {
  int width = 0;
  // Past kMaxIntDigits no integer has digits to cut.  In 32 bits: a 64-bit
  // division is a library call on i386.
  if (e2 >= DigitSource<EngineWords>::kPowerMinE2 &&
      count <= uint64_t{kMaxIntDigits})
    width = int((uint32_t(count) + 1 + kCutMarginDigits +
                 EngineWords::kChunkDigits - 1) /
                uint32_t{EngineWords::kChunkDigits}) +
            1;
  // A cut integer left undecided is done again whole (width 0).
  RoundedDigits res;
  for (;; width = 0)
    if (exact_round_digits_cut<EngineWords>(m, words, e2, count, dir, out,
                                            width, &res))
      return res;
}

}  // namespace

RoundedDigits exact_round_digits(Significand m, int32_t e2, uint64_t count,
                                 MagRound dir, char *out) {
  uint64_t words[kSigWords];
  for (int i = 0; i < kSigWords; ++i) words[i] = sig_word(m, i);
  return exact_round_digits(words, kSigWords, e2, count, dir, out);
}

int32_t exact_decimal_exponent(Significand m, int32_t e2) {
  // The exact engine's digit source places the leading digit exactly; with
  // no digits asked for it produces only the first chunk.
  char unused;
  return exact_round_digits(m, e2, 0, MagRound::toward_zero, &unused)
      .exponent;
}

RoundedDigits round_digits(Significand m, int32_t e2, uint64_t count,
                           MagRound dir, char *out, int32_t dexp) {
  RoundedDigits res;
  // Rungs 1 and 2: the fast path's two tries.
  if (count - 1 < uint64_t{kFastMaxDigits}) [[likely]] {
    if (fast_round_digits(m, e2, int(count), dir, out, &res, dexp))
        [[likely]]
      return res;
    if (deep_round_digits(m, e2, int(count), dir, out, &res, dexp))
      return res;
  }
  // Rung 3, the wide path, and 4, the exact engine.
  // The exact engine works on numbers of about |e2| bits, the wide path on
  // ones of 32 * limbs bits: take the smaller.  A value too close to a
  // boundary for the wide path's guard bits is tried again with four times
  // as many, while that stays the smaller: each try is undecided about 2^-G
  // of the time, so the retries cost little, and the exact engine, which
  // works through the whole number, is left the values that sit (nearly)
  // on a boundary.  Only the first try's bound moves with the ABI, from the
  // measured crossovers of doc/routing.md:
  // - words (x86_64): below one, while the short table has the power (up
  //   to about 107 digits), the wide path from about 1.3 count + 200 bits
  //   of fraction; it can only decide a value with more digits than asked
  //   for (a tail of zeros looks like one of nines from below): m 2^e2 =
  //   m' 5^f / 10^f, m' odd, has at least 0.69897 f > count digits once
  //   f > 1.45 count, f the fraction bits of the odd part.  Past the short
  //   table, above one never (the cut integers are the cheaper), below
  //   one from 1400; past 2400 digits from 4 count - 2000 (none from
  //   about 4600).
  // - limbs (i386): below one from 3 count + 500 bits, past 1000 digits
  //   from 2 count + 1500; above one, as on words, only what the short
  //   tables cover (the wide path has no division).
  const int32_t magnitude = e2 < 0 ? -e2 : e2;
  bool dexp_known = dexp != kExponentUnknown;
  for (int guard = kWideGuardBits;; guard *= kWideGuardGrowth) {
    const int limbs = wide_fraction_limbs(count, guard);
    if (limbs == 0) break;
    // The early tries take only the first guard width.
    const bool first = guard == kWideGuardBits;
    int32_t above = 32 * limbs;
    bool early_wide = false;
    if (kWideMultiply && first) {
      // With limbs, count is within the wide path's (4964 digits at most).
      const int32_t c = int32_t(count);
      if (limbs <= kShortPow5Limbs - kWidePowerLimbs) {
        const int32_t f = magnitude - sig_ctz(m);
        early_wide = e2 < 0 && f > 13 * c / 10 + 200 && f > 29 * c / 20 + 32;
      } else {
        const int32_t from = e2 >= 0   ? INT32_MAX
                             : c <= 2400 ? 1400
                                         : 4 * c - 2000;
        above = from > above ? from : above;
      }
    }
    if (!kWideMultiply && first) {
      // With limbs, count is within the wide path's (4964 digits at most).
      const int32_t c = int32_t(count);
      if (e2 < 0)
        above = c <= 1000 ? 3 * c + 500 : 2 * c + 1500;
      else if (limbs > kShortPow5Limbs - kWidePowerLimbs)
        above = INT32_MAX;
    }
    if (magnitude <= above && !early_wide) break;
    // On 32-bit limbs, where the short tables have the power, the
    // exponent's guess from the significand's top bits, the true one or
    // one less (one value in 55), which the wide path corrects with a
    // second product: that costs less on average than the comparison with
    // a rebuilt power of ten (about a tenth of the call at 100 digits; on
    // 64-bit words a thirtieth, not worth the code).
    bool dexp_may_be_low = false;
    if (!dexp_known) {
      if (!kWideMultiply && limbs + kWidePowerLimbs <= kShortPow5Limbs) {
        const NormalisedValue n = normalise(m, e2);
        dexp = exponent_guess_from_bits(n.m, n.e2);
        dexp_may_be_low = true;
      } else {
        dexp = decimal_exponent(m, e2);
        dexp_known = true;
      }
    }
    if (wide_round_digits(m, e2, dexp, count, dir, out, &res, guard,
                          dexp_may_be_low))
      return res;
  }
  return exact_round_digits(m, e2, count, dir, out);
}

#if QEFGCVT_FORMAT == QEFGCVT_FORMAT_DOUBLE_DOUBLE
RoundedDigits round_wide_digits(const DoubleDoubleWide &wide, uint64_t count,
                                MagRound dir, char *out) {
  return exact_round_digits(wide.w, wide.n, wide.e2, count, dir, out);
}

int32_t wide_decimal_exponent(const DoubleDoubleWide &wide) {
  char unused;
  return exact_round_digits(wide.w, wide.n, wide.e2, 0, MagRound::toward_zero,
                            &unused)
      .exponent;
}
#endif

}  // namespace qefgcvt_detail
