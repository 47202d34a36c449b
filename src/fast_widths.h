// The fast path's widths: for each range of digit counts, the power of
// ten's width, the scaled value's integer part and the error bound (the
// slack) of the fraction window that decides the rounding.
#ifndef QEFGCVT_SRC_FAST_WIDTHS_H
#define QEFGCVT_SRC_FAST_WIDTHS_H

#include <stdint.h>

#include "ldbl_format.h"
#include "pow10_table.h"

namespace qefgcvt_detail {

// The digit counts up to which the 96- and 128-bit powers serve; beyond, up
// to kFastMaxDigits, the 192-bit one.
inline constexpr int kShortDigits = 21;

// log2 of the deep window's slack in units of 2^-128 of the last digit for n
// digits: at least 1 + 10^n 2^-61 (the scaling's error plus the window's
// truncation).  2^s with s = max(1, ceil(n log2 10) - 60) is: for
// 10^n 2^-61 >= 1 it is at least 2 * 10^n 2^-61, else 2.  217706 / 2^16
// exceeds log2 10 (by under 2^-18), so the quotient below is at least the
// ceiling; at 40 digits s = 73.
inline int deep_slack_bits(int count) {
  constexpr int kLog2Of10Q16 = 217706;
  constexpr int kQ16 = 1 << 16;
  const int s = (count * kLog2Of10Q16 + kQ16 - 1) / kQ16 - 60;
  return s > 1 ? s : 1;
}
static_assert(217706.0 / 65536 > 3.321928094887362 &&
                  217706.0 / 65536 < 3.321928094887362 + 1.0 / (1 << 18),
              "log2 10 rounded up");

// One width of the path: powers of PowLimbs limbs for up to MaxDigits digits,
// the scaled value's integer part in IntLimbs limbs.
// The error of the 64-bit fraction window below the point, in units of
// 2^-64 of the last digit (the scaling's, see above, plus one for the
// window's own truncation, rounded up to a power of two), is 2^SlackBits.
// A deep width reads a 128-bit window instead, with a slack that follows
// the digit count (deep_slack_bits).
template <int PowLimbs, int MaxDigits, int IntLimbs, int SlackBits,
          bool Deep = false>
struct Width {
  static constexpr int kPowLimbs = PowLimbs;
  static constexpr int kMaxDigits = MaxDigits;
  static constexpr int kIntLimbs = IntLimbs;
  // Times the significand.
  static constexpr int kProductLimbs = PowLimbs + kSigBits / 32;
  static constexpr uint64_t kSlack = uint64_t{1} << SlackBits;
  static constexpr bool kDeep = Deep;
};

// Up to 9 digits: 10^9 < 2^29.9 fits one limb; 10^9 * 2^(3 - 96) < 2^-63.1
// of the last digit, 1.9 units: 2^2.
using NineWidth = Width<3, 9, 1, 2>;
// Up to 18 digits: 10^18 < 2^59.8 fits two limbs; 10^18 * 2^(3 - 128) <
// 2^-65.2 of the last digit, under a unit: 2^2.
using EighteenWidth = Width<4, 18, 2, 2>;
// 10^21 < 2^69.8 needs three limbs; 10^21 * 2^(3 - 128) < 2^-55.2 of the
// last digit, 2^8.8 units: 2^10.
using ShortWidth = Width<4, kShortDigits, 3, 10>;
// 10^40 < 2^132.9 needs five limbs; 10^40 * 2^(3 - 192) < 2^-56.1 of the
// last digit, 2^7.9 units: 2^9.
using LongWidth = Width<6, kFastMaxDigits, 5, 9>;

// The second try for whatever a first one leaves undecided (a value within
// about 2^-62 of a boundary): the 192-bit power again, but with the 128
// fraction bits below the point.  The scaling's error is under 10^n *
// 2^(3 - 192) of the last digit, 10^n 2^-61 units of 2^-128, which is far
// below one unit for few digits: such values are settled here unless they
// lie within about 2^-126 of the boundary, instead of by the wide path's
// power building and division.
using DeepWidth = Width<6, kFastMaxDigits, 5, 0, true>;

}  // namespace qefgcvt_detail

#endif
