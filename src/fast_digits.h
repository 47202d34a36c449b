// The fast path's two tries: up to kFastMaxDigits significant digits of
// m * 2^e2 from the significand times a truncated power of ten.
#ifndef QEFGCVT_SRC_FAST_DIGITS_H
#define QEFGCVT_SRC_FAST_DIGITS_H

#include <stdint.h>

#include "digits.h"
#include "ldbl_format.h"

namespace qefgcvt_detail {

// The first try: writes `count` (1 to kFastMaxDigits) significant digits
// of m * 2^e2 (m != 0) to out, no NUL, rounded once in direction `dir`,
// with the ABI's kernel for the count (fast_digits.cpp).  Returns false,
// having written nothing reliable, when the value lies too close to a
// rounding boundary to tell.  `dexp` is the decimal exponent if known.
// Where the ABI has no wide multiply (i386), for count <= kShortDigits,
// `places` (if not kExponentUnknown) fixes the last digit's place instead,
// as short_kernel<true>() does on words: `dexp` is then
// exponent_guess_from_bits()'s guess and count = dexp + places, and
// result->exponent the true exponent (count one more if it is one more
// than the guess).
bool fast_round_digits(Significand m, int32_t e2, int count, MagRound dir,
                       char *out, RoundedDigits *result,
                       int32_t dexp = kExponentUnknown,
                       int32_t places = kExponentUnknown);

// The second try: the 192-bit power with a 128-bit fraction window, for a
// value the first try left undecided.
[[gnu::noinline]] bool deep_round_digits(Significand m, int32_t e2, int count,
                                         MagRound dir, char *out,
                                         RoundedDigits *result,
                                         int32_t dexp = kExponentUnknown);

}  // namespace qefgcvt_detail

#endif
