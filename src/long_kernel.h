// The long kernel: 22 to kFastMaxDigits significant digits from the
// 192-bit power of ten in 64-bit words, for the ABIs that multiply words
// (x86_64).  The same power, product and decisions as LongWidth computes
// from 32-bit limbs (so the same slack), with the integer part split by
// 10^19 through a reciprocal instead of limb-wise division by 10^9.
#ifndef QEFGCVT_SRC_LONG_KERNEL_H
#define QEFGCVT_SRC_LONG_KERNEL_H

#include <stdint.h>
#include <string.h>

#include "decimal_division.h"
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

#if QEFGCVT_WIDE_MULTIPLY
[[gnu::always_inline]] inline bool long_kernel(Significand m, int32_t e2,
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
  const Pow10Words<3> power = pow10_words<3>(k);
  // The product of S + 3 words (S the significand's), and zero words above
  // it for the reads below (the highest reads bits up to point + 192 <=
  // 64 (S + 3) + 192).
  constexpr int kProductWords = kSigWords + 3;
  uint64_t w[kProductWords + 4] = {};
  if constexpr (kSigWords == 1) {
    const U128 t0 = mul_64x64(uint64_t(m), power.p[0]),
               t1 = mul_64x64(uint64_t(m), power.p[1]),
               t2 = mul_64x64(uint64_t(m), power.p[2]);
    w[0] = t0.lo;
    WideWord acc = WideWord{t0.hi} + t1.lo;
    w[1] = uint64_t(acc);
    acc = (acc >> 64) + t1.hi + t2.lo;
    w[2] = uint64_t(acc);
    w[3] = t2.hi + uint64_t(acc >> 64);
  } else {
    for (int j = 0; j < kSigWords; ++j) {
      const uint64_t mj = sig_word(m, j);
      uint64_t carry = 0;
      for (int i = 0; i < 3; ++i) {
        const WideWord t = WideWord{mj} * power.p[i] + w[i + j] + carry;
        w[i + j] = uint64_t(t);
        carry = uint64_t(t >> 64);
      }
      w[j + 3] = carry;
    }
  }
  // v * 10^k = w * 2^-point, its integer part below 10^count <= 10^40 <
  // 2^133: three words.
  const int point = -(e2 + power.q);
  if (point < 64 || point > 64 * kProductWords) return false;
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
  result->exponent = exponent;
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
