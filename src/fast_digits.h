// The fast path of the digit engine: up to kFastMaxDigits significant digits
// from the 64-bit significand times a truncated 192-bit power of ten.
#ifndef QEFGCVT_SRC_FAST_DIGITS_H
#define QEFGCVT_SRC_FAST_DIGITS_H

#include <stdint.h>

#include "decimal_digits.h"
#include "pow10_table.h"
#include "rounding_mode.h"

namespace qefgcvt_detail {

// 10^k as p * 2^q, p in [2^191, 2^192) rounded toward zero, for k in
// [kPow10MinExp, kPow10MaxExp]: a table entry times a power of five.
struct Pow10 {
  uint32_t p[kPow10Limbs];
  int32_t q;
  bool exact;
};
Pow10 pow10_truncated(int32_t k);

// Whether m * 2^e2 (m != 0) is at least 10^p, for 10^-1 <= m 2^e2 / 10^p
// < 10 and p in [kPow10MinExp, kPow10MaxExp]: 1 if so, 0 if not, -1 when
// the value is too close to the power for the truncated one to tell.
int fast_at_least_pow10(uint64_t m, int32_t e2, int32_t p);

// round_digits() for 1 <= count <= kFastMaxDigits, when the approximation
// decides the rounding.  Returns false, having written nothing reliable,
// when the value lies too close to a rounding boundary to tell; the exact
// engine then decides.
bool fast_round_digits(uint64_t m, int32_t e2, int count, MagRound dir,
                       char *out, RoundedDigits *result);

}  // namespace qefgcvt_detail

#endif
