// The 10^9 chunk helpers the digit engine builds on, and the 64x64-bit
// products where the ABI has them (mul_64x64 below).  The exact engine's
// big integer is in exact_engine.h.
#ifndef QEFGCVT_SRC_BIGNUM_H
#define QEFGCVT_SRC_BIGNUM_H

#include <stdint.h>
#include <string.h>

#include "ldbl_bits.h"

namespace qefgcvt_detail {

inline constexpr int kLimbBits = 32;

// Decimal digits are produced in chunks of nine: 10^9 is the largest power
// of ten below 2^32, so a chunk is one limb-sized remainder.
inline constexpr int kChunkDigits = 9;
inline constexpr uint32_t kChunkBase = 1000000000u;  // 10^kChunkDigits
// 5^9: multiplying a fraction numerator by 10^9 = 5^9 * 2^9 is done as a
// multiply by 5^9 and lowering the binary point by 9 bits.
inline constexpr uint32_t kPow5Chunk = 1953125u;
// 5^13 is the largest power of five below 2^32: the stride for skipping
// leading zeros and building powers of five.
inline constexpr int kPow5MaxExp = 13;
inline constexpr uint32_t kPow5Max = 1220703125u;

constexpr uint64_t pow_u64(uint64_t base, int exp) {
  uint64_t r = 1;
  for (int i = 0; i < exp; ++i) r *= base;
  return r;
}
// 10^i for i <= 19, every power of ten in 64 bits: the digit counts of
// chunks and words are read from it.
inline constexpr uint64_t kPow10U64[20] = {
    1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u,
    100000000u, 1000000000u, 10000000000u, 100000000000u,
    1000000000000u, 10000000000000u, 100000000000000u,
    1000000000000000u, 10000000000000000u, 100000000000000000u,
    1000000000000000000u, 10000000000000000000u};
static_assert(kPow10U64[19] == pow_u64(10, 19));
static_assert(kChunkBase == pow_u64(10, kChunkDigits), "10^9");
static_assert(kPow5Chunk == pow_u64(5, kChunkDigits), "5^9");
static_assert(kPow5Max == pow_u64(5, kPow5MaxExp) &&
                  pow_u64(5, kPow5MaxExp + 1) > UINT32_MAX,
              "5^13 is the largest power of five in a limb");

// The largest finite value is below 2^(kLdblMaxE2 + 64) = 2^16384.
inline constexpr int kMaxIntBits = kLdblMaxE2 + 64;  // 16384
// The big integer's fused passes (exact_engine.h) run four chains.
inline constexpr int kFusedStages = 4;

inline int bit_length64(uint64_t x) {  // x != 0
  return 64 - __builtin_clzll(x);
}
inline int bit_length32(uint32_t x) {  // x != 0
  return 32 - __builtin_clz(x);
}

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

// The one place where the kernels split by ABI: with a 64x64->128-bit
// multiply (x86_64) the short kernel works on 64-bit words and divides them
// by constants; without one (i386) it builds the same products from 32-bit
// halves and divides through div_chunk, since a 64-bit division would be a
// library call there.  Both compute the same exact integers.
struct U128 {
  uint64_t lo, hi;
};

#if defined(__SIZEOF_INT128__)
#define QEFGCVT_WIDE_MULTIPLY 1
#else
#define QEFGCVT_WIDE_MULTIPLY 0
#endif

#if QEFGCVT_WIDE_MULTIPLY
inline constexpr bool kWideMultiply = true;
__extension__ typedef unsigned __int128 WideWord;
// a * b, exactly.
inline U128 mul_64x64(uint64_t a, uint64_t b) {
  const WideWord p = WideWord{a} * b;
  return {uint64_t(p), uint64_t(p >> 64)};
}
// (hi * 2^64 + lo) / d with the remainder in *rem, for hi < d: one divq
// on x86_64 (a division of unsigned __int128 would be a library call);
// elsewhere that call (libgcc's __udivti3, linked statically), once per
// long division, and the remainder below d from the quotient, modulo 2^64.
inline uint64_t div_128_64(uint64_t hi, uint64_t lo, uint64_t d,
                           uint64_t *rem) {
#if defined(__x86_64__)
  uint64_t q, r;
  __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), "rm"(d));
  *rem = r;
  return q;
#else
  const uint64_t q = uint64_t((WideWord{hi} << 64 | lo) / d);
  *rem = lo - q * d;
  return q;
#endif
}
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
#else
inline constexpr bool kWideMultiply = false;
// a * b, exactly, from four 32x32->64-bit products.
inline U128 mul_64x64(uint64_t a, uint64_t b) {
  const uint64_t a0 = uint32_t(a), a1 = a >> 32;
  const uint64_t b0 = uint32_t(b), b1 = b >> 32;
  const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const uint64_t mid = (p00 >> 32) + uint32_t(p01) + uint32_t(p10);
  return {(mid << 32) | uint32_t(p00),
          p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32)};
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

// "00" to "99", for writing digits two at a time.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536"
    "37383940414243444546474849505152535455565758596061626364656667686970717273"
    "7475767778798081828384858687888990919293949596979899";

// The 2 * Pairs decimal digits of r < 10^(2 Pairs) (Pairs 3 or 4) as the
// bytes of a little-endian word, first digit lowest, built in a register:
// stored at once, the digits can be read back whole (two-byte stores read
// back as four would stall the store buffer).  The digits come from the
// 32-bit fraction F = floor(r * M / 2^s) + 1, M = ceil(2^(32+s) / 10^n),
// n = 2 Pairs, which exceeds r * 2^32 / 10^n by at most 1 + 10^n (M -
// 2^(32+s) / 10^n) / 2^s (under 1.61 for n = 6, s = 20; 1.72 for n = 8,
// s = 25) and stays below 2^32.  Each step F * 100 then brings the next two
// digits above bit 32: an error under 2^32 / 10^n units (over 42) can't
// reach them.  r * M < 2^(32+s) fits 64 bits.  Tests check every r.
template <int Pairs>
inline uint64_t ascii_pairs(uint32_t r) {
  static_assert(Pairs == 3 || Pairs == 4);
  constexpr int kShift = Pairs == 3 ? 20 : 25;
  constexpr uint64_t kPow = Pairs == 3 ? 1000000u : 100000000u;
  constexpr uint64_t kReciprocal =
      ((uint64_t{1} << (32 + kShift)) + kPow - 1) / kPow;
  uint32_t fraction = uint32_t((uint64_t{r} * kReciprocal) >> kShift) + 1;
  // 100 in a register the compiler can't see through: one imul a step
  // rather than the lea, lea, shl it picks for a constant, which timed
  // slower on this chain.
  uint64_t hundred = 100;
  __asm__("" : "+r"(hundred));
  uint64_t digits = 0;
#pragma GCC unroll 4
  for (int i = 0; i < Pairs; ++i) {
    const uint64_t t = uint64_t{fraction} * hundred;
    uint16_t pair;
    memcpy(&pair, kDigitPairs + 2 * (t >> 32), 2);
    digits |= uint64_t{pair} << (16 * i);
    fraction = uint32_t(t);
  }
  return digits;
}
inline uint64_t ascii8(uint32_t r) { return ascii_pairs<4>(r); }

// x / 100 for x < 10^4: 5243 = ceil(2^19 / 100) exceeds 2^19 / 100 by
// 0.12, which adds under x * 0.12 / 2^19 < 1 / 100 for x < 43690.
constexpr uint32_t div100(uint32_t x) { return (x * 5243u) >> 19; }
// x / 10^4 for any 32-bit x: M = ceil(2^45 / 10^4) = 3518437209 exceeds
// 2^45 / 10^4 by 1168 / 10^4, which adds under x * 1168 / 2^45 / 10^4 <
// 1 / 10^4 for x < 2^45 / 1168 (3e10).
constexpr uint32_t div10000(uint32_t x) {
  return uint32_t((uint64_t{x} * 3518437209u) >> 45);
}
static_assert(3518437209u == (uint64_t{1} << 45) / 10000 + 1);
constexpr bool div100_exact() {
  for (uint32_t x = 0; x < 10000; ++x)
    if (div100(x) != x / 100) return false;
  return true;
}
static_assert(div100_exact());

// The four digits of x < 10^4 as a little-endian word, first digit lowest:
// 32-bit arithmetic only, which i386 does in one register.
inline uint32_t ascii4(uint32_t x) {
  const uint32_t high = div100(x), low = x - 100 * high;
  uint16_t a, b;
  memcpy(&a, kDigitPairs + 2 * high, 2);
  memcpy(&b, kDigitPairs + 2 * low, 2);
  return uint32_t{a} | uint32_t{b} << 16;
}

// The eight digits of x < 10^8, leading zeros included: one word from
// ascii8() where registers are 64 bits, two from ascii4() on i386.
inline void put_eight(char *out, uint32_t x) {
  if constexpr (kWideMultiply) {
    const uint64_t digits = ascii8(x);
    memcpy(out, &digits, sizeof digits);
  } else {
    const uint32_t high = div10000(x);
    const uint32_t head = ascii4(high), tail = ascii4(x - 10000 * high);
    memcpy(out, &head, 4);
    memcpy(out + 4, &tail, 4);
  }
}

// Writes the nine decimal digits of x < 10^9, leading zeros included.
inline void put_chunk(char *p, uint32_t x) {
  constexpr uint32_t kTop = 100000000u;  // 10^8
  const uint32_t first = x / kTop;
  p[0] = char('0' + first);
  put_eight(p + 1, x - first * kTop);
}

// Adds one to the decimal digits out[0 .. n); true when they were all nines,
// which leaves "10...0".
inline bool increment_digits(char *out, uint64_t n) {
  for (uint64_t i = n; i-- > 0;) {
    if (out[i] != '9') {
      ++out[i];
      return false;
    }
    out[i] = '0';
  }
  if (n != 0) out[0] = '1';
  return true;
}

}  // namespace qefgcvt_detail

#endif
