// Arithmetic on machine words: exact products of two 64-bit words, and the
// one switch between the ABIs that have them in hardware (64-bit words,
// x86_64) and those that build them from 32-bit halves (i386).  Both
// compute the same exact integers.
#ifndef QEFGCVT_SRC_WORD_ARITH_H
#define QEFGCVT_SRC_WORD_ARITH_H

#include <stdint.h>

namespace qefgcvt_detail {

// A 128-bit integer as two words.
struct U128 {
  uint64_t lo, hi;
};

inline bool below_u128(uint64_t hi, uint64_t lo, U128 limit) {
  return hi < limit.hi || (hi == limit.hi && lo < limit.lo);
}

constexpr uint64_t pow_u64(uint64_t base, int exp) {
  uint64_t r = 1;
  for (int i = 0; i < exp; ++i) r *= base;
  return r;
}

constexpr int bit_length64(uint64_t x) {  // x != 0
  return 64 - __builtin_clzll(x);
}
constexpr int bit_length32(uint32_t x) {  // x != 0
  return 32 - __builtin_clz(x);
}

// Whether the ABI multiplies two 64-bit words into 128 bits: the kernels
// then work on words and divide them by constants; without it they work on
// 32-bit limbs, where a 64-bit division would be a library call.  A macro
// as well, for the code that names unsigned __int128.
#if defined(__SIZEOF_INT128__)
#define QEFGCVT_WIDE_MULTIPLY 1
#else
#define QEFGCVT_WIDE_MULTIPLY 0
#endif
inline constexpr bool kWideMultiply = QEFGCVT_WIDE_MULTIPLY != 0;

// A 64-bit significand's bits.  (__builtin_ctzll is a library call on
// i386.)
inline int sig_clz(uint64_t m) { return __builtin_clzll(m); }  // m != 0
inline int sig_ctz(uint64_t m) {                                // m != 0
  if constexpr (kWideMultiply) return __builtin_ctzll(m);
  const uint32_t low = uint32_t(m);
  return low != 0 ? __builtin_ctz(low) : 32 + __builtin_ctz(uint32_t(m >> 32));
}
inline uint64_t sig_word(uint64_t m, int i) { return i == 0 ? m : 0; }

#if QEFGCVT_WIDE_MULTIPLY
__extension__ typedef unsigned __int128 WideWord;
// A 128-bit significand's bits, where the ABI has the type.
inline int sig_clz(WideWord m) {  // m != 0
  const uint64_t hi = uint64_t(m >> 64);
  return hi != 0 ? __builtin_clzll(hi) : 64 + __builtin_clzll(uint64_t(m));
}
inline int sig_ctz(WideWord m) {  // m != 0
  const uint64_t lo = uint64_t(m);
  return lo != 0 ? __builtin_ctzll(lo) : 64 + __builtin_ctzll(uint64_t(m >> 64));
}
inline uint64_t sig_word(WideWord m, int i) { return uint64_t(m >> (64 * i)); }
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
#else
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

// *o + a * b + carry, at most 2^128 - 1: the low word to *o, the high one
// returned.  A step of a row of a schoolbook product.
inline uint64_t mul_add_64(uint64_t a, uint64_t b, uint64_t *o,
                           uint64_t carry) {
  const U128 t = mul_64x64(a, b);
  uint64_t lo = t.lo + *o;
  uint64_t hi = t.hi + (lo < *o ? 1 : 0);
  lo += carry;
  hi += lo < carry ? 1 : 0;
  *o = lo;
  return hi;
}

}  // namespace qefgcvt_detail

#endif
