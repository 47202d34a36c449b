// The digit writers: decimal digits of words and chunks stored as text,
// two or more at a time.
#ifndef QEFGCVT_SRC_DIGIT_WRITERS_H
#define QEFGCVT_SRC_DIGIT_WRITERS_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "decimal_division.h"
#include "small_powers.h"
#include "word_arith.h"

namespace qefgcvt_detail {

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
  // rather than the lea, lea, shl it picks for a constant, which is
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

// The n <= 4 digits of x < 10^n, by pairs.
[[gnu::always_inline]] inline void put_short_digits(char *out, uint32_t x,
                                                    int n) {
  const uint32_t high = div100(x), low = x - 100 * high;
  if (n > 2) {
    if (n == 4)
      memcpy(out, kDigitPairs + 2 * high, 2);
    else
      out[0] = char('0' + high);
    out += n - 2;
  }
  if (n == 1)
    out[0] = char('0' + low);
  else
    memcpy(out, kDigitPairs + 2 * low, 2);
}

// The n <= 9 digits of x < 10^n.  Five to eight: on x86_64 the last n
// bytes of the eight-digit word, stored as eight bytes when `room` says
// nine bytes follow (the bytes past n are overwritten afterwards), else as
// two overlapping four-byte stores; on i386 the last four digits as one
// word and the rest by pairs, in 32-bit arithmetic.
[[gnu::always_inline]] inline void put_leading_digits(char *out, uint32_t x,
                                                      int n, bool room) {
  if (n <= 4) {
    put_short_digits(out, x, n);
    return;
  }
  if (n == kChunkDigits) {
    put_chunk(out, x);
    return;
  }
  if constexpr (kWideMultiply) {
    const uint64_t digits = ascii8(x) >> (8 * (8 - n));
    if (room) {
      memcpy(out, &digits, sizeof digits);
      return;
    }
    const uint32_t head = uint32_t(digits);
    const uint32_t tail = uint32_t(digits >> (8 * (n - 4)));
    memcpy(out, &head, 4);
    memcpy(out + n - 4, &tail, 4);
  } else {
    const uint32_t high = div10000(x);
    const uint32_t tail = ascii4(x - 10000 * high);
    put_short_digits(out, high, n - 4);
    memcpy(out + n - 4, &tail, 4);
  }
}

// Writes the `count` digits of x < 10^count, for count <= 18.
inline void put_u64_digits(char *out, uint64_t x, int count) {
  if (count <= kChunkDigits) {
    put_leading_digits(out, uint32_t(x), count, false);
    return;
  }
  uint32_t low;
  const uint32_t high = div_chunk64(x, &low);
  put_leading_digits(out, high, count - kChunkDigits, true);
  put_chunk(out + count - kChunkDigits, low);
}

// Writes the 19 digits of x < 10^19 (x86_64: a 64-bit division by a
// constant is a multiplication there): two divisions by 10^9 in a row
// rather than put_u128_digits()'s three, the last digit's chain being the
// conversion's.
inline void put_u64_19_digits(char *out, uint64_t x) {
  const uint64_t upper = x / kChunkBase;  // below 10^10
  const uint32_t low = uint32_t(x - upper * kChunkBase);
  const uint32_t first = uint32_t(upper / kChunkBase);  // below 10
  const uint32_t middle = uint32_t(upper - uint64_t{first} * kChunkBase);
  out[0] = char('0' + first);
  put_chunk(out + 1, middle);
  put_chunk(out + 1 + kChunkDigits, low);
}

// Writes the `count` digits (19 to 21) of x = hi * 2^64 + lo < 10^count.
// x / 10^9 is floor(x / 2^9) / 5^9, and x / 2^9 < 2^61 fits a word: a
// division of a word by a constant (a multiplication) instead of long
// division in 32-bit steps, then one more for the leading digits.  The
// remainders are below 10^9, so the low words give them.
inline void put_u128_digits(char *out, uint64_t hi, uint64_t lo, int count) {
  constexpr int kChunkTwos = kChunkDigits;  // 10^9 = 2^9 * 5^9
  constexpr uint64_t kChunkFives = pow_u64(5, kChunkDigits);
  static_assert(kChunkFives << kChunkTwos == kChunkBase);
  // hi < 2^6 (x < 10^21 < 2^70), so hi << 55 and lo >> 9 do not overlap.
  const uint64_t upper = (hi << (64 - kChunkTwos) | lo >> kChunkTwos) /
                         kChunkFives;  // below 10^12
  const uint32_t c0 = uint32_t(lo - upper * kChunkBase);
  const uint64_t top = upper / kChunkBase;  // below 10^3
  const uint32_t c1 = uint32_t(upper - top * kChunkBase);
  put_leading_digits(out, uint32_t(top), count - 2 * kChunkDigits, true);
  put_chunk(out + count - 2 * kChunkDigits, c1);
  put_chunk(out + count - kChunkDigits, c0);
}

}  // namespace qefgcvt_detail

#endif
