// The long double formats: for each, its decoding straight from the bytes
// and the ranges the engine's sizes derive from.  A build serves one
// format, the target's long double, or the one QEFGCVT_FORMAT names (the
// tests build the engine for every format on one machine).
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
#include "word_arith.h"

#define QEFGCVT_FORMAT_X87_EXTENDED 1
#define QEFGCVT_FORMAT_BINARY128 2
#define QEFGCVT_FORMAT_DOUBLE_DOUBLE 3
#define QEFGCVT_FORMAT_BINARY64 4

#ifndef QEFGCVT_FORMAT
#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define QEFGCVT_FORMAT QEFGCVT_FORMAT_X87_EXTENDED
#elif LDBL_MANT_DIG == 113 && LDBL_MAX_EXP == 16384
#define QEFGCVT_FORMAT QEFGCVT_FORMAT_BINARY128
#elif LDBL_MANT_DIG == 106 && LDBL_MAX_EXP == 1024
#define QEFGCVT_FORMAT QEFGCVT_FORMAT_DOUBLE_DOUBLE
#elif LDBL_MANT_DIG == 53 && LDBL_MAX_EXP == 1024
#define QEFGCVT_FORMAT QEFGCVT_FORMAT_BINARY64
#else
#error "long double is none of the formats this library knows"
#endif
#endif

// The generated tables of the format's range: #include QEFGCVT_TABLES(x).
#define QEFGCVT_STRINGIFY(x) QEFGCVT_STRINGIFY_(x)
#define QEFGCVT_STRINGIFY_(x) #x

namespace qefgcvt_detail {

enum class LdblKind : uint8_t { zero, finite, inf, nan };

// The bytes of one 64- or 16-bit field, in the target's byte order (the
// value lies in memory as the target stores it).
inline uint64_t load_u64(const unsigned char *p) {
  uint64_t x;
  memcpy(&x, p, sizeof x);
  return x;
}
inline uint16_t load_u16(const unsigned char *p) {
  uint16_t x;
  memcpy(&x, p, sizeof x);
  return x;
}
inline constexpr bool kBigEndian =
    __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;  // the target's order

#if QEFGCVT_FORMAT == QEFGCVT_FORMAT_X87_EXTENDED
// x87 extended: a 64-bit significand with an explicit integer bit 63 in
// bytes 0..7, then the sign (bit 15) and a 15-bit biased exponent; only on
// little-endian x86.
using Significand = uint64_t;
inline constexpr int kFormatBytes = 10;
inline constexpr int kPrecisionBits = 64;
inline constexpr uint32_t kExpMask = 0x7FFF;
inline constexpr int32_t kExpBias = 16383;
// Subnormals (field 0) scale like field 1: 2^(1 - 16383 - 63).
inline constexpr int32_t kMinE2 = 1 - kExpBias - (kPrecisionBits - 1);
inline constexpr int kMaxValueBits = 16384;  // every finite value < 2^16384
inline constexpr int kBufferSize = 4950;     // LDBL_MAX_10_EXP + LDBL_DIG
// No finite value has more leading nines (the largest below 1.0e-4011 has
// 22): a test finds the most below every power of ten.
inline constexpr int kMaxLeadingNines = 22;
#define QEFGCVT_TABLES(name) QEFGCVT_STRINGIFY(tables/x87_extended/name)
#elif QEFGCVT_FORMAT == QEFGCVT_FORMAT_BINARY128
// IEEE binary128: sign, 15-bit biased exponent and 112-bit fraction with
// an implicit integer bit, in one 128-bit word of the target's order.
static_assert(kWideMultiply, "a 128-bit significand needs 64x64-bit products");
using Significand = WideWord;
inline constexpr int kFormatBytes = 16;
inline constexpr int kPrecisionBits = 113;
inline constexpr uint32_t kExpMask = 0x7FFF;
inline constexpr int32_t kExpBias = 16383;
inline constexpr int32_t kMinE2 = 1 - kExpBias - (kPrecisionBits - 1);
inline constexpr int kMaxValueBits = 16384;
inline constexpr int kBufferSize = 4965;  // 4932 + 33
// The most leading nines (the largest below 1.0e3951 has 39).
inline constexpr int kMaxLeadingNines = 39;
#define QEFGCVT_TABLES(name) QEFGCVT_STRINGIFY(tables/binary128/name)
#elif QEFGCVT_FORMAT == QEFGCVT_FORMAT_DOUBLE_DOUBLE
// IBM double-double: two IEEE binary64 values, hi then lo, the value their
// exact sum; hi decides infinities, NaNs and zeros.  The sum's significand
// takes up to 2098 bits (hi's 53 bits, lo's 53, and the gap between them
// up to 2046 + 52); one that fits 128 bits is the engine's Significand,
// a wider one goes to the exact engine whole (DoubleDoubleWide).
static_assert(kWideMultiply, "a 128-bit significand needs 64x64-bit products");
using Significand = WideWord;
inline constexpr int kFormatBytes = 16;
inline constexpr int kPrecisionBits = 106;  // as LDBL_MANT_DIG says
inline constexpr int32_t kMinE2 = -1074;    // lo's subnormal unit
// Below 2^1025: a non-canonical pair's sum reaches 2^1025 - 2^972 (the
// largest double twice), still 309 integer digits.
inline constexpr int kMaxValueBits = 1025;
inline constexpr int kBufferSize = 339;  // 308 + 31
// The most leading nines: 10^22 - 2^-1074, a power of ten exact in hi and
// the smallest lo below it, has 345.
inline constexpr int kMaxLeadingNines = 345;
// The same range as binary64's, so the same tables.
#define QEFGCVT_TABLES(name) QEFGCVT_STRINGIFY(tables/binary64/name)
// The exact significand of a sum too wide for Significand, 64-bit words
// least significant first.
inline constexpr int kDoubleDoubleWords = 33;  // 2098 bits
struct DoubleDoubleWide {
  uint64_t w[kDoubleDoubleWords];
  int n;       // words in use, 0 when Significand holds the value
  int32_t e2;  // the exponent of w's unit
};
#elif QEFGCVT_FORMAT == QEFGCVT_FORMAT_BINARY64
// IEEE binary64: sign, 11-bit biased exponent and 52-bit fraction with an
// implicit integer bit, in one 64-bit word of the target's order.
using Significand = uint64_t;
inline constexpr int kFormatBytes = 8;
inline constexpr int kPrecisionBits = 53;
inline constexpr uint32_t kExpMask = 0x7FF;
inline constexpr int32_t kExpBias = 1023;
inline constexpr int32_t kMinE2 = 1 - kExpBias - (kPrecisionBits - 1);
inline constexpr int kMaxValueBits = 1024;
inline constexpr int kBufferSize = 323;  // 308 + 15
// The most leading nines (the largest below 1.0e153 has 18).
inline constexpr int kMaxLeadingNines = 18;
#define QEFGCVT_TABLES(name) QEFGCVT_STRINGIFY(tables/binary64/name)
#else
#error "unknown QEFGCVT_FORMAT"
#endif

// The engine's significand: 64 or 128 bits, normalised (top bit set) for
// every value but subnormals.
inline constexpr int kSigBits = int(8 * sizeof(Significand));
inline constexpr int kSigWords = kSigBits / 64;
// The largest binary exponent of a decoded value: that of the largest
// finite one's last bit (the engine also meets it shifted down by a
// normalisation).
inline constexpr int32_t kMaxE2 = kMaxValueBits - kPrecisionBits;
// The largest finite value is below 2^kMaxIntBits.
inline constexpr int kMaxIntBits = kMaxValueBits;
// Integer digits of the largest finite value.
inline constexpr int kMaxIntDigits = floor_log10_pow2(kMaxIntBits) + 1;
// The decimal exponent of the smallest subnormal: the lowest of any value.
inline constexpr int32_t kMinDecimalExponent = floor_log10_pow2(kMinE2) + 1;
// The largest k by which a value is scaled, 10^k or 10^-k, to bring its
// leading digit to the point.
inline constexpr int kMaxDecimalScale = -floor_log10_pow2(kMinE2);
static_assert(kLog2RangeMin < kMinE2 - kSigBits && kLog2RangeMax > kMaxIntBits,
              "the log estimate covers every binary exponent");
#if QEFGCVT_FORMAT == QEFGCVT_FORMAT_X87_EXTENDED
static_assert(kMinE2 == -16445 && kMaxE2 == 16320 && kMaxIntDigits == 4933 &&
                  kMinDecimalExponent == -4950 && kMaxDecimalScale == 4951,
              "derivation");
#endif

// finite: |value| = m * 2^e2 with m != 0, e2 in [kMinE2 - kSigBits, kMaxE2],
// m normalised unless the value is subnormal.  A double-double too wide
// for m has its exact significand in `wide`, and m 2^e2 its top 128 bits.
struct LdblValue {
  LdblKind kind;
  bool negative;
  Significand m;
  int32_t e2;
#if QEFGCVT_FORMAT == QEFGCVT_FORMAT_DOUBLE_DOUBLE
  DoubleDoubleWide wide;  // the exact significand where m cannot hold it
#endif
};

// Whether the value needs more than the engine's significand: only a
// double-double's exact sum can.
inline bool is_wide(const LdblValue &v) {
#if QEFGCVT_FORMAT == QEFGCVT_FORMAT_DOUBLE_DOUBLE
  return v.wide.n != 0;
#else
  (void)v;
  return false;
#endif
}

#if QEFGCVT_FORMAT == QEFGCVT_FORMAT_DOUBLE_DOUBLE
// One binary64 half: sign, integer significand and the exponent of its
// unit, and the exponent field (0x7FF for infinities and NaNs).
struct DoubleHalf {
  bool negative;
  uint64_t m;
  int32_t e2;
  uint32_t field;
};
inline DoubleHalf decode_double(uint64_t word) {
  constexpr int kFracBits = 52;
  const uint64_t frac = word & ((uint64_t{1} << kFracBits) - 1);
  const uint32_t field = uint32_t(word >> kFracBits) & 0x7FF;
  if (field == 0 || field == 0x7FF) return {(word >> 63) != 0, frac, kMinE2, field};
  return {(word >> 63) != 0, frac | uint64_t{1} << kFracBits,
          int32_t(field) - 1023 - kFracBits, field};
}

// x[] += (or -=) m * 2^s, m < 2^53, for s >= 0 within x's words.
inline void add_shifted(uint64_t *x, uint64_t m, int32_t s, bool subtract) {
  const int word = int(s / 64), bit = int(s % 64);
  uint64_t part[3] = {m << bit, bit != 0 ? m >> (64 - bit) : 0, 0};
  uint64_t carry = 0;
  for (int i = word; i < kDoubleDoubleWords; ++i) {
    const uint64_t t = i - word < 3 ? part[i - word] : 0;
    if (t == 0 && carry == 0 && i - word >= 2) break;
    if (subtract) {
      const uint64_t d = x[i] - t;
      const uint64_t borrow = x[i] < t ? 1 : 0;
      x[i] = d - carry;
      carry = borrow | (d < carry ? 1 : 0);
    } else {
      const uint64_t a = x[i] + t;
      const uint64_t c1 = a < t ? 1 : 0;
      x[i] = a + carry;
      carry = c1 + (x[i] < carry ? 1 : 0);
    }
  }
}

// hi + lo exactly: both significands on the unit of the lower one, then
// summed as integers.  A non-canonical pair (lo above half of hi's last
// place, or of the same size) is taken as its sum too, whose sign may then
// be lo's; a pair that sums to zero is a zero of hi's sign.  lo infinite or
// NaN has no sum: a NaN.
inline void decode_double_double(uint64_t hi_word, uint64_t lo_word,
                                 LdblValue *v) {
  const DoubleHalf hi = decode_double(hi_word), lo = decode_double(lo_word);
  v->negative = hi.negative;
  if (hi.field == 0x7FF) {
    v->kind = hi.m == 0 ? LdblKind::inf : LdblKind::nan;
    return;
  }
  if (hi.m == 0) {
    v->kind = LdblKind::zero;
    return;
  }
  if (lo.field == 0x7FF) {
    v->kind = LdblKind::nan;
    return;
  }
  const int32_t e2 = lo.m != 0 && lo.e2 < hi.e2 ? lo.e2 : hi.e2;
  uint64_t *x = v->wide.w;
  for (int i = 0; i < kDoubleDoubleWords; ++i) x[i] = 0;
  add_shifted(x, hi.m, hi.e2 - e2, false);
  if (lo.m != 0) {
    const bool same_sign = lo.negative == hi.negative;
    // |lo| above |hi| (non-canonical): lo - hi, of lo's sign.
    const bool lo_larger =
        !same_sign && (lo.e2 > hi.e2 || (lo.e2 == hi.e2 && lo.m > hi.m));
    if (lo_larger) {
      for (int i = 0; i < kDoubleDoubleWords; ++i) x[i] = 0;
      add_shifted(x, lo.m, lo.e2 - e2, false);
      add_shifted(x, hi.m, hi.e2 - e2, true);
      v->negative = lo.negative;
    } else {
      add_shifted(x, lo.m, lo.e2 - e2, !same_sign);
    }
  }
  int n = kDoubleDoubleWords;
  while (n > 0 && x[n - 1] == 0) --n;
  if (n == 0) {  // hi + lo == 0
    v->negative = hi.negative;
    v->kind = LdblKind::zero;
    return;
  }
  v->kind = LdblKind::finite;
  if (n <= 2) {
    // Fits the significand: normalised, as a normal value's is.
    const Significand m = Significand{x[1]} << 64 | x[0];
    const int shift = sig_clz(m);
    v->m = m << shift;
    v->e2 = e2 - shift;
    v->wide.n = 0;
    return;
  }
  // The top 128 bits, normalised, and the rest below them dropped: m 2^e2
  // falls short of the value by less than 2^e2.
  const int lead = __builtin_clzll(x[n - 1]);
  const int32_t drop = 64 * (n - 2) - lead;  // bits below the top 128
  Significand top = Significand{x[n - 1]} << 64 | x[n - 2];
  top = lead != 0 ? top << lead | x[n - 3] >> (64 - lead) : top;
  v->m = top;
  v->e2 = e2 + drop;
  v->wide.n = n;
  v->wide.e2 = e2;
}
#endif

// Reads the value's bytes at `bytes` as integers.  Taking it by address
// matters on i386: a long double copied as such goes through the x87
// (fldt/fstpt), and an emulator that keeps x87 values at 64 bits changes
// it on the way.
inline LdblValue classify_ldbl(const void *value) {
  const unsigned char *bytes = static_cast<const unsigned char *>(value);
  // Hides the object's type from the optimiser, which would otherwise copy
  // it with FPU loads and stores before taking it apart.
  __asm__("" : "+r"(bytes));
#if QEFGCVT_FORMAT == QEFGCVT_FORMAT_X87_EXTENDED
  constexpr int kFracBits = kPrecisionBits - 1;  // below the integer bit
  constexpr uint64_t kIntBit = uint64_t{1} << kFracBits;
  const uint64_t sig = load_u64(bytes);
  const uint32_t se = load_u16(bytes + 8);
  const uint32_t field = se & kExpMask;
  LdblValue v{LdblKind::nan, (se >> 15) != 0, sig, 0};
  if (field == kExpMask) {
    // Only integer bit set with a zero fraction is an infinity; the rest,
    // pseudo-infinities and pseudo-NaNs included, are NaNs.
    v.kind = sig == kIntBit ? LdblKind::inf : LdblKind::nan;
  } else if (field == 0) {
    // Subnormals and pseudo-denormals (integer bit set) alike.
    v.kind = sig == 0 ? LdblKind::zero : LdblKind::finite;
    v.e2 = kMinE2;
  } else if ((sig & kIntBit) == 0) {
    v.kind = LdblKind::nan;  // unnormal: not a valid operand on the x87
  } else {
    v.kind = LdblKind::finite;
    v.e2 = int32_t(field) - kExpBias - kFracBits;
  }
  return v;
#elif QEFGCVT_FORMAT == QEFGCVT_FORMAT_BINARY128 || \
    QEFGCVT_FORMAT == QEFGCVT_FORMAT_BINARY64
  constexpr int kFracBits = kPrecisionBits - 1;
  constexpr int kShift = kSigBits - kPrecisionBits;  // to normalise
#if QEFGCVT_FORMAT == QEFGCVT_FORMAT_BINARY128
  const uint64_t high = load_u64(bytes + (kBigEndian ? 0 : 8));
  const uint64_t low = load_u64(bytes + (kBigEndian ? 8 : 0));
  const Significand word = Significand{high} << 64 | low;
#else
  const Significand word = load_u64(bytes);
#endif
  const Significand frac = word & ((Significand{1} << kFracBits) - 1);
  const uint32_t field = uint32_t(word >> kFracBits) & kExpMask;
  const bool negative = (word >> (kSigBits - 1)) != 0;
  // Returned whole, never stored field by field: a two-word significand
  // written as two halves and then copied as one would wait for the
  // stores to retire (no forwarding), a quarter of a short conversion.
  if (field == kExpMask)
    return {frac == 0 ? LdblKind::inf : LdblKind::nan, negative, 0, 0};
  if (field == 0)
    return {frac == 0 ? LdblKind::zero : LdblKind::finite, negative, frac,
            kMinE2};
  return {LdblKind::finite, negative,
          (frac | Significand{1} << kFracBits) << kShift,
          int32_t(field) - kExpBias - kFracBits - kShift};
#else  // double-double
  LdblValue v{};
  decode_double_double(load_u64(bytes), load_u64(bytes + 8), &v);
  return v;
#endif
}

}  // namespace qefgcvt_detail

#endif
