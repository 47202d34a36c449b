// Division by the powers of ten that split numbers into decimal chunks:
// 10^9 and 10^18 on 32-bit limbs, 10^19 on 64-bit words, each by a
// reciprocal (a plain 64-bit division is a library call on i386, and a
// divq's latency would serialise the chains of them on x86_64).
#ifndef QEFGCVT_SRC_DECIMAL_DIVISION_H
#define QEFGCVT_SRC_DECIMAL_DIVISION_H

#include <stdint.h>

#include "small_powers.h"
#include "word_arith.h"

namespace qefgcvt_detail {

// Division of a two-limb value (hi < 10^9) by 10^9 with a precomputed
// reciprocal (Moller & Granlund, "Improved division by invariant
// integers", 2011, algorithm 4): on i386 a plain uint64 division would be
// a slow libcall. The divisor is normalised to have its top bit set.
inline constexpr int kChunkNormShift = 2;  // 2^29 < 10^9 < 2^30
inline constexpr uint32_t kChunkBaseNorm = kChunkBase << kChunkNormShift;
static_assert((kChunkBaseNorm >> 31) == 1, "normalised divisor");
// floor((2^64 - 1) / d) - 2^32, the 2-by-1 reciprocal of d.
inline constexpr uint32_t kChunkRecip =
    uint32_t(UINT64_MAX / kChunkBaseNorm - (uint64_t{1} << 32));

// Returns (hi * 2^32 + lo) / 10^9 and stores the remainder; needs hi < 10^9.
inline uint32_t div_chunk(uint32_t hi, uint32_t lo, uint32_t *rem) {
  const uint32_t u1 = (hi << kChunkNormShift) | (lo >> (32 - kChunkNormShift));
  const uint32_t u0 = lo << kChunkNormShift;
  const uint64_t q = uint64_t{kChunkRecip} * u1 +
                     ((uint64_t{u1} << 32) | u0);  // modulo 2^64 by design
  uint32_t q1 = uint32_t(q >> 32) + 1;
  const uint32_t q0 = uint32_t(q);
  uint32_t r = u0 - q1 * kChunkBaseNorm;
  // Taken about half the time at random: a mask, not a branch.
  const uint32_t back = 0u - uint32_t(r > q0);
  q1 += back;
  r += back & kChunkBaseNorm;
  if (r >= kChunkBaseNorm) {  // rare
    ++q1;
    r -= kChunkBaseNorm;
  }
  *rem = r >> kChunkNormShift;
  return q1;
}

#if defined(__i386__) || defined(__x86_64__)
// (hi * 2^32 + lo) / 10^9 with the remainder in *rem, for hi < 10^9, by the
// machine's divl: on the cores measured (AMD Zen 5) two of them split a
// square's column in less time than the reciprocal's multiplies.
inline uint32_t div_chunk_divl(uint32_t hi, uint32_t lo, uint32_t *rem) {
  uint32_t q, r;
  __asm__("divl %4" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), "rm"(kChunkBase));
  *rem = r;
  return q;
}
#endif

// x / 10^9 with the remainder in *rem, for x < 2^60 (10^18 < 2^60): as
// div_chunk() but shorter in latency, from the top 32 bits.  y = floor(x /
// 2^28) < 2^32 and R = floor(2^61 / 10^9) (below 2^32) falls short of
// 2^61 / 10^9 by under 1, so floor(y R / 2^33) is the quotient or one
// less (short by under 2^28 / 10^9 + 2^32 / 2^33 < 0.77), which the
// remainder, then below 2 * 10^9 < 2^32, shows.  A test checks the edges.
inline uint32_t div_chunk_below_2_60(uint64_t x, uint32_t *rem) {
  constexpr int kDrop = 28;
  constexpr uint32_t kRecip = uint32_t((uint64_t{1} << 61) / kChunkBase);
  const uint32_t y = uint32_t(x >> kDrop);
  uint32_t q = uint32_t((uint64_t{y} * kRecip) >> 33);
  uint32_t r = uint32_t(x) - q * kChunkBase;  // modulo 2^32: below 2^32
  const bool short_by_one = r >= kChunkBase;
  q += short_by_one ? 1 : 0;
  r -= short_by_one ? kChunkBase : 0;
  *rem = r;
  return q;
}

// x / 10^9 with the remainder in *rem, for x < 2^61: as
// div_chunk_below_2_60() from y = floor(x / 2^29) < 2^32, with R as there
// (y R < 2^64; R falls short of 2^61 / 10^9 by under 0.22).  y R / 2^32
// falls short of x / 10^9 by under 2^29 / 10^9 + 0.22 < 0.76, so its floor
// is the quotient or one less, which the remainder, then below 2 * 10^9,
// shows.  A test checks the edges.
inline uint32_t div_chunk_below_2_61(uint64_t x, uint32_t *rem) {
  constexpr int kDrop = 29;
  constexpr uint32_t kRecip = uint32_t((uint64_t{1} << 61) / kChunkBase);
  const uint32_t y = uint32_t(x >> kDrop);
  uint32_t q = uint32_t((uint64_t{y} * kRecip) >> 32);
  uint32_t r = uint32_t(x) - q * kChunkBase;  // modulo 2^32: below 2^32
  // One less about half the time at random: a mask, not a branch.
  const uint32_t short_by_one = 0u - uint32_t(r >= kChunkBase);
  q -= short_by_one;
  r -= short_by_one & kChunkBase;
  *rem = r;
  return q;
}

// (hi * 2^64 + lo) / 10^18 with the remainder in *rest, for a dividend
// below 2^70 (10^21 < 2^70 bounds the kernels' 21 digits): a quotient
// below 2^12 from the top 32 bits, no long division.  y = floor(x / 2^38)
// < 2^32 and R = floor(2^70 / 10^18) = 1180 falls short of 2^70 / 10^18
// by under 0.6, so floor(y R / 2^32) is the quotient or one less (short by
// under 0.6 + 2^38 / 10^18 < 1), which the remainder, then below 2 * 10^18
// < 2^64, shows.  A test checks every quotient at its edges.
inline uint32_t div_pow10_18(uint32_t hi, uint64_t lo, uint64_t *rest) {
  constexpr int kDrop = 38;
  constexpr uint64_t kPow10_18 = kPow10U64[18];
  constexpr uint32_t kRecip =
      uint32_t((uint64_t{1} << (70 - 18)) / pow_u64(5, 18));  // 2^70/10^18
  static_assert(kRecip == 1180);
  const uint32_t y = hi << (64 - kDrop) | uint32_t(lo >> kDrop);
  uint32_t q = uint32_t((uint64_t{y} * kRecip) >> 32);
  uint64_t r = lo - uint64_t{q} * kPow10_18;  // modulo 2^64: it is below 2^64
  const bool short_by_one = r >= kPow10_18;
  q += short_by_one ? 1 : 0;
  r -= short_by_one ? kPow10_18 : 0;
  *rest = r;
  return q;
}

// floor((r * 2^32 + x) / 10^18) with the remainder in *r, for r < 10^18
// (so the quotient is below 2^32): one step of long division by 10^18 in
// 32-bit limbs, from the dividend's top 64 bits by a 32-bit reciprocal.
// t = floor(d / 2^28) < 10^18 * 2^4 < 1.74 * 2^63 and R = floor(2^91 /
// 10^18) (below 2^32) falls short of 2^91 / 10^18 by under 0.571, so
// floor(t R / 2^63) falls short of d / 10^18 by under 2^28 / 10^18 + 0.571
// * 1.74 < 0.995: the quotient or one less, which the remainder, then
// below 2 * 10^18 < 2^61, shows.  A test checks the edges.
inline uint32_t div_pow10_18_step(uint64_t *r, uint32_t x) {
  constexpr uint64_t kPow10_18 = kPow10U64[18];
  // 2^91 / 10^18 = 2^73 / 5^18, in two steps within 64 bits.
  constexpr uint64_t kPow5_18 = pow_u64(5, 18);
  constexpr uint64_t kTop = (uint64_t{1} << 63) / kPow5_18;
  constexpr uint32_t kRecip = uint32_t(
      (kTop << 10) + (((uint64_t{1} << 63) % kPow5_18) << 10) / kPow5_18);
  static_assert(kRecip == 2475880078u);
  const uint64_t t = *r << 4 | x >> 28;
  const uint64_t scaled = uint64_t{uint32_t(t >> 32)} * kRecip +
                          (uint64_t{uint32_t(t)} * kRecip >> 32);
  uint32_t q = uint32_t(scaled >> 31);
  uint64_t rem = (*r << 32 | x) - uint64_t{q} * kPow10_18;  // modulo 2^64
  const bool short_by_one = rem >= kPow10_18;
  q += short_by_one ? 1 : 0;
  rem -= short_by_one ? kPow10_18 : 0;
  *r = rem;
  return q;
}

#if QEFGCVT_WIDE_MULTIPLY
// 10^19, the largest power of ten in a word; its top bit is set, so it is
// its own normalised divisor.
inline constexpr uint64_t kPow10Word = 10000000000000000000u;
static_assert(kPow10Word >> 63 == 1 && kPow10Word == kPow10U64[19]);
// floor((2^128 - 1) / 10^19) - 2^64, the 2-by-1 reciprocal of 10^19.
inline constexpr uint64_t kPow10WordRecip =
    uint64_t(~WideWord{0} / kPow10Word - (WideWord{1} << 64));

// (hi * 2^64 + lo) / 10^19 with the remainder in *rem, for hi < 10^19:
// Moller & Granlund's algorithm 4, as div_chunk() for 10^9; two multiplies
// instead of a divq, whose latency would serialise a chain of them.
inline uint64_t div_pow10_word(uint64_t hi, uint64_t lo, uint64_t *rem) {
  const WideWord q =
      WideWord{kPow10WordRecip} * hi + (WideWord{hi} << 64 | lo);
  uint64_t q1 = uint64_t(q >> 64) + 1;
  const uint64_t q0 = uint64_t(q);
  uint64_t r = lo - q1 * kPow10Word;
  // Taken about half the time at random: a mask, not a branch.
  const uint64_t back = 0 - uint64_t(r > q0);
  q1 += back;
  r += back & kPow10Word;
  if (r >= kPow10Word) [[unlikely]] {
    ++q1;
    r -= kPow10Word;
  }
  *rem = r;
  return q1;
}

// div_pow10_word() for hi < 2^7, a quotient below 2^8: on x86_64 one divq,
// whose latency shrinks with the quotient's bits on the cores measured (a
// square's columns, 12 % faster over values above 1e1000 than with the two
// multiplies of the reciprocal, on AMD Zen 5); elsewhere the reciprocal.
inline uint64_t div_pow10_word_short(uint64_t hi, uint64_t lo, uint64_t *rem) {
#if defined(__x86_64__)
  return div_128_64(hi, lo, kPow10Word, rem);
#else
  return div_pow10_word(hi, lo, rem);
#endif
}
#endif

// x / 10^9 with the remainder in *rem, for x < 10^9 * 2^32 (the quotient
// fits 32 bits).
inline uint32_t div_chunk64(uint64_t x, uint32_t *rem) {
  if constexpr (kWideMultiply) {
    *rem = uint32_t(x % kChunkBase);
    return uint32_t(x / kChunkBase);
  } else {
    return div_chunk(uint32_t(x >> 32), uint32_t(x), rem);
  }
}

}  // namespace qefgcvt_detail

#endif
