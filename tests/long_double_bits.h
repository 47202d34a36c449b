// A long double from its raw encoding in the target's format, for tests that
// need any encoding (invalid ones included) without letting the FPU touch
// it, and the encodings at the edges of the format by name.
#pragma once

#include <float.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define QEFGCVT_TEST_X87 1
// x87 extended: the 64-bit significand (bit 63 the explicit integer bit),
// then the sign (bit 15) and the 15-bit biased exponent.  The bytes after
// the tenth are padding.
inline constexpr size_t kValueBytes = 10;

inline long double from_bits(uint16_t sign_exponent, uint64_t significand) {
  long double value = 0;
  memcpy(&value, &significand, 8);
  memcpy(reinterpret_cast<char *>(&value) + 8, &sign_exponent, 2);
  return value;
}

namespace encoding {
inline uint16_t with_sign(bool negative, uint16_t exponent) {
  return static_cast<uint16_t>((negative ? 0x8000 : 0) | exponent);
}
inline long double smallest_subnormal(bool negative = false) {
  return from_bits(with_sign(negative, 0), 1);
}
inline long double largest_subnormal() {
  return from_bits(0x0000, 0x7FFF'FFFF'FFFF'FFFF);
}
inline long double smallest_normal() {
  return from_bits(0x0001, 0x8000'0000'0000'0000);
}
inline long double largest(bool negative = false) {
  return from_bits(with_sign(negative, 0x7FFE), 0xFFFF'FFFF'FFFF'FFFF);
}
inline long double infinity(bool negative = false) {
  return from_bits(with_sign(negative, 0x7FFF), 0x8000'0000'0000'0000);
}
inline long double quiet_nan() {
  return from_bits(0x7FFF, 0xC000'0000'0000'0000);
}
// Negative, with the low bit of its payload set.
inline long double nan_with_payload() {
  return from_bits(0xFFFF, 0xC000'0000'0000'0001);
}
// Any sign and exponent with the integer bit set: valid encodings only.
inline long double random_valid(uint64_t a, uint64_t b) {
  return from_bits(static_cast<uint16_t>(a), b | 0x8000'0000'0000'0000);
}
}  // namespace encoding

#elif LDBL_MANT_DIG == 113 && LDBL_MAX_EXP == 16384
#define QEFGCVT_TEST_BINARY128 1
// IEEE binary128 as one 128-bit integer, stored in the target's byte
// order: `high` holds the sign (bit 63), the 15-bit biased exponent (bits
// 48..62) and the top 48 bits of the fraction, `low` the fraction's other
// 64 bits.  The integer bit is implicit.
inline constexpr size_t kValueBytes = 16;
static_assert(sizeof(long double) == kValueBytes, "binary128 has no padding");

inline constexpr int kHighWord = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 0 : 1;

inline long double from_bits(uint64_t high, uint64_t low) {
  uint64_t words[2];
  words[kHighWord] = high;
  words[1 - kHighWord] = low;
  long double value = 0;
  memcpy(&value, words, sizeof value);
  return value;
}
// from_bits' inverse.
inline void bits_of(long double value, uint64_t *high, uint64_t *low) {
  uint64_t words[2];
  memcpy(words, &value, sizeof words);
  *high = words[kHighWord];
  *low = words[1 - kHighWord];
}

namespace encoding {
inline constexpr uint64_t kSignBit = uint64_t{1} << 63;
inline constexpr uint64_t kExponentUnit = uint64_t{1} << 48;
inline constexpr uint64_t kHighFraction = kExponentUnit - 1;
inline constexpr uint64_t kAllOnes = ~uint64_t{0};
inline uint64_t with_sign(bool negative, uint64_t high) {
  return (negative ? kSignBit : 0) | high;
}
inline long double smallest_subnormal(bool negative = false) {
  return from_bits(with_sign(negative, 0), 1);
}
inline long double largest_subnormal() {
  return from_bits(kHighFraction, kAllOnes);
}
inline long double smallest_normal() { return from_bits(kExponentUnit, 0); }
inline long double largest(bool negative = false) {
  return from_bits(with_sign(negative, 0x7FFE * kExponentUnit | kHighFraction),
                   kAllOnes);
}
inline long double infinity(bool negative = false) {
  return from_bits(with_sign(negative, 0x7FFF * kExponentUnit), 0);
}
// The quiet bit is the fraction's top one.
inline long double quiet_nan() {
  return from_bits(0x7FFF * kExponentUnit | kExponentUnit >> 1, 0);
}
inline long double nan_with_payload() {
  return from_bits(kSignBit | 0x7FFF * kExponentUnit | kExponentUnit >> 1, 1);
}
// Quiet bit clear: an FPU copy would quieten it.
inline long double signalling_nan() {
  return from_bits(0x7FFF * kExponentUnit, 1);
}
// Every bit pattern is a valid encoding.
inline long double random_valid(uint64_t a, uint64_t b) {
  return from_bits(a, b);
}
}  // namespace encoding

#else
#error "the tests know the encodings of x87 extended and binary128 only"
#endif
