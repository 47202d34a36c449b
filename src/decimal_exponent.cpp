#include "decimal_exponent.h"

#include <stdint.h>

#include "pow10.h"
#include "pow10_table.h"

namespace qefgcvt_detail {

int at_least_pow10_near(Significand m, int32_t p) {
  // Within four units of the power's top B bits: compare m * 2^(192 - B)
  // with the full 192-bit power, 10^p in [P6, P6 + 3) * 2^q6, q6 = q -
  // (192 - B).
  constexpr int kSigLimbs = kSigBits / 32;
  static_assert(kSigLimbs < kPow10Limbs);
  const TruncatedPow10<kPow10Limbs> wide = rebuilt_pow10_limbs<kPow10Limbs>(p);
  uint32_t v[kPow10Limbs] = {};
  for (int i = 0; i < kSigLimbs; ++i)
    v[kPow10Limbs - kSigLimbs + i] = uint32_t(m >> (32 * i));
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

}  // namespace qefgcvt_detail
