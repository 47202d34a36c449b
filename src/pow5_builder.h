// Truncated powers of five of any width, for the wide path.
#ifndef QEFGCVT_SRC_POW5_BUILDER_H
#define QEFGCVT_SRC_POW5_BUILDER_H

#include <stdint.h>

#include "ldbl_format.h"

namespace qefgcvt_detail {

// 5^k for 0 <= k < 2^kPow5ExpBits as p * 2^q with p in
// [2^(32 limbs - 1), 2^(32 limbs)), limbs >= 2, and
// p * 2^q <= 5^k < p * 2^q * (1 + kPow5ErrorFactor * 2^(32 - 32 limbs)),
// from the short table (up to 16 limbs), the table of 5^(2^i) or truncated
// squaring (the bounds are argued in wide_digits.cpp).
// The wide path asks for k up to kMaxDecimalScale, below 2^13.  `p` and
// `scratch`, 8-byte aligned, hold limbs + 2 and limbs + kPow5ScratchExtra
// limbs: the squares and products keep only their top columns.
inline constexpr int kPow5ExpBits = 13;
static_assert(kMaxDecimalScale < 1 << kPow5ExpBits);
inline constexpr int kPow5ErrorFactor = 4096;
inline constexpr int kPow5ScratchExtra = 10;
int32_t pow5_truncated(int32_t k, int limbs, uint32_t *p, uint32_t *scratch);

}  // namespace qefgcvt_detail

#endif
