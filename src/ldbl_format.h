// The long double format, the x87 80-bit extended one: its decoding
// straight from the bytes, and the ranges the engine's sizes derive from.
//
// The value is never touched by the FPU: an arithmetic load would quieten
// signalling NaNs and normalise odd encodings, and we must classify the
// encoding exactly as stored.
#ifndef QEFGCVT_SRC_LDBL_FORMAT_H
#define QEFGCVT_SRC_LDBL_FORMAT_H

#include <float.h>
#include <stdint.h>
#include <string.h>

#include "digits.h"

// Elsewhere the bytes are still decoded as x87's, which gives wrong digits.
#if defined(__i386__) || defined(__x86_64__)
static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384,
              "long double must be the x87 80-bit extended format");
#endif
static_assert(sizeof(long double) >= 10, "x87 extended needs 10 bytes");

namespace qefgcvt_detail {

// Layout (little endian): bytes 0..7 the significand with its explicit
// integer bit 63, bytes 8..9 the sign (bit 15) and the biased exponent.
inline constexpr int kLdblSigBytes = 8;
inline constexpr int kLdblBytes = 10;
inline constexpr uint32_t kLdblExpMask = 0x7FFF;  // 15-bit exponent field
inline constexpr uint32_t kLdblExpBias = 16383;
inline constexpr int kLdblFracBits = 63;  // bits below the integer bit
inline constexpr uint64_t kLdblIntBit = uint64_t{1} << kLdblFracBits;
// Subnormals (field 0) scale like field 1: 2^(1 - 16383 - 63).
inline constexpr int32_t kLdblMinE2 =
    1 - int32_t{kLdblExpBias} - kLdblFracBits;  // -16445
// Largest finite: field 0x7FFE gives 2^(32766 - 16383 - 63).
inline constexpr int32_t kLdblMaxE2 =
    int32_t{kLdblExpMask - 1} - int32_t{kLdblExpBias} - kLdblFracBits;

// The largest finite value is below 2^(kLdblMaxE2 + 64) = 2^16384.
inline constexpr int kMaxIntBits = kLdblMaxE2 + 64;
// Integer digits of the largest finite value: floor(16384 log10 2) + 1.
inline constexpr int kMaxIntDigits = floor_log10_pow2(kMaxIntBits) + 1;
static_assert(kMaxIntDigits == 4933, "derivation");
// The largest k by which a value is scaled, 10^k or 10^-k, to bring its
// leading digit to the point: the smallest subnormal is 3.6e-4951.
inline constexpr int kMaxDecimalScale = -floor_log10_pow2(kLdblMinE2);
static_assert(kMaxDecimalScale == 4951, "derivation");
// No finite value has more leading nines than this (the largest value
// below 1.0e-4011 has 22): a rounding that carries to a power of ten never
// needs more digits.  A test finds the most for every power of ten.
inline constexpr int kMaxLeadingNines = 22;
static_assert(kLog2RangeMin < kLdblMinE2 && kLog2RangeMax > kMaxIntBits,
              "the log estimate covers every binary exponent");

enum class LdblKind : uint8_t { zero, finite, inf, nan };

// finite: |value| = m * 2^e2 with m != 0; e2 in [kLdblMinE2, kLdblMaxE2].
struct LdblValue {
  LdblKind kind;
  bool negative;
  uint64_t m;
  int32_t e2;
};

// Reads the ten bytes of the long double at `x` as integers.  Taking it by
// address matters on i386: a long double copied as such goes through the
// x87 (fldt/fstpt), and an emulator that keeps x87 values at 64 bits
// changes it on the way.
inline LdblValue classify_ldbl(const long double *x) {
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(x);
  // Hides the object's type from the optimiser, which would otherwise copy
  // it with x87 loads and stores before taking it apart.
  __asm__("" : "+r"(bytes));
  uint64_t sig;
  uint16_t se16;
  memcpy(&sig, bytes, kLdblSigBytes);  // both supported ABIs are little endian
  memcpy(&se16, bytes + kLdblSigBytes, sizeof se16);
  const uint32_t se = se16;
  const uint32_t field = se & kLdblExpMask;
  LdblValue v{LdblKind::nan, (se >> 15) != 0, sig, 0};
  if (field == kLdblExpMask) {
    // Only integer bit set with a zero fraction is an infinity; the rest,
    // pseudo-infinities and pseudo-NaNs included, are NaNs.
    v.kind = sig == kLdblIntBit ? LdblKind::inf : LdblKind::nan;
  } else if (field == 0) {
    // Subnormals and pseudo-denormals (integer bit set) alike.
    v.kind = sig == 0 ? LdblKind::zero : LdblKind::finite;
    v.e2 = kLdblMinE2;
  } else if ((sig & kLdblIntBit) == 0) {
    v.kind = LdblKind::nan;  // unnormal: not a valid operand on the x87
  } else {
    v.kind = LdblKind::finite;
    v.e2 = int32_t(field) - int32_t{kLdblExpBias} - kLdblFracBits;
  }
  return v;
}

}  // namespace qefgcvt_detail

#endif
