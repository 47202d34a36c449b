// The small powers of ten and five, exact, and the decimal chunk the
// engine writes digits in.
#ifndef QEFGCVT_SRC_SMALL_POWERS_H
#define QEFGCVT_SRC_SMALL_POWERS_H

#include <stdint.h>

#include "word_arith.h"

namespace qefgcvt_detail {

// Decimal digits are produced in chunks of nine: 10^9 is the largest power
// of ten below 2^32, so a chunk is one limb-sized remainder.
inline constexpr int kChunkDigits = 9;
inline constexpr uint32_t kChunkBase = 1000000000u;  // 10^kChunkDigits
// 5^9: multiplying a fraction numerator by 10^9 = 5^9 * 2^9 is done as a
// multiply by 5^9 and lowering the binary point by 9 bits.
inline constexpr uint32_t kPow5Chunk = 1953125u;
static_assert(kChunkBase == pow_u64(10, kChunkDigits), "10^9");
static_assert(kPow5Chunk == pow_u64(5, kChunkDigits), "5^9");

// 10^i for i <= 19, every power of ten in 64 bits: the digit counts of
// chunks and words are read from it.
inline constexpr uint64_t kPow10U64[20] = {
    1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u,
    100000000u, 1000000000u, 10000000000u, 100000000000u,
    1000000000000u, 10000000000000u, 100000000000000u,
    1000000000000000u, 10000000000000000u, 100000000000000000u,
    1000000000000000000u, 10000000000000000000u};
static_assert(kPow10U64[19] == pow_u64(10, 19));

// 10^19, 10^20, 10^21 as {low, high} 64-bit words: the bounds of 19 to 21
// digits.
inline constexpr U128 kPow10U128[3] = {{10000000000000000000u, 0},
                                       {0x6bc75e2d63100000u, 5},
                                       {0x35c9adc5dea00000u, 0x36}};

// The largest powers of five in a 32-bit limb and a 64-bit word: the
// steps of scaling by powers of five.
inline constexpr int kLimbPow5MaxExp = 13;
inline constexpr uint32_t kLimbPow5Max = 1220703125u;
static_assert(kLimbPow5Max == pow_u64(5, kLimbPow5MaxExp) &&
                  pow_u64(5, kLimbPow5MaxExp + 1) > UINT32_MAX,
              "5^13 is the largest power of five in a limb");
inline constexpr int kWordPow5MaxExp = 27;

// 5^i for i <= kWordPow5MaxExp.
inline constexpr uint64_t kPow5[kWordPow5MaxExp + 1] = {
    1u, 5u, 25u, 125u, 625u, 3125u, 15625u, 78125u, 390625u, 1953125u,
    9765625u, 48828125u, 244140625u, 1220703125u, 6103515625u,
    30517578125u, 152587890625u, 762939453125u, 3814697265625u,
    19073486328125u, 95367431640625u, 476837158203125u, 2384185791015625u,
    11920928955078125u, 59604644775390625u, 298023223876953125u,
    1490116119384765625u, 7450580596923828125u};
static_assert(kPow5[kWordPow5MaxExp] == pow_u64(5, kWordPow5MaxExp) &&
                  kPow5[kWordPow5MaxExp] > UINT64_MAX / 5,
              "5^27 is the largest power of five in a word");

}  // namespace qefgcvt_detail

#endif
