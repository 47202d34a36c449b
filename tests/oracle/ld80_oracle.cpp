// Exact reference for the x87 format: the value is rebuilt from its raw
// bits (never from a long double) and handed to the format-free rules of
// exact_value.h, so nothing here depends on the x87 unit or the rounding
// mode.
#include "ld80_oracle.h"

#include <gmp.h>

#include <cstdio>
#include <cstring>

namespace ld80 {
namespace {

using oracle::Z;

// Smallest subnormal and the scale of every subnormal or pseudo-denormal.
constexpr long kMinScale = -16445;

}  // namespace

oracle::Value value(Bits b) {
  // Classifying first means that the scale and significand below are read only for encodings that
  // have a finite value.
  const Class c = classify(b);
  if (c != Class::Finite) return oracle::Value::special(c, negative(b));
  const unsigned ex = exponent(b);
  // The significand is taken as a 64-bit integer, hence the extra 63: for 1.0 the field is 16383,
  // the scale -63 and the significand 2^63. Field 1 gives -16445 as well, the same scale as field
  // 0.
  const long k = ex == 0 ? kMinScale : static_cast<long>(ex) - 16383 - 63;
  Z z;
  mpz_import(z.v, 1, -1, sizeof b.mant, 0, 0, &b.mant);
  return oracle::Value::finite(negative(b), z.v, k);
}

Class classify(Bits b) {
  const unsigned ex = exponent(b);
  const bool int_bit = (b.mant & kIntBit) != 0;
  // Field 0 is settled before the integer bit is looked at, so pseudo-denormals, which have it
  // set, stay finite.
  if (ex == 0) return b.mant == 0 ? Class::Zero : Class::Finite;
  if (!int_bit) return Class::NaN;  // unnormal, pseudo-infinity, pseudo-NaN
  // Reached only with the integer bit set, so a pseudo-infinity has already become a NaN. The bit
  // is masked off because an infinity still carries it.
  if (ex == kExpMask) return (b.mant & ~kIntBit) == 0 ? Class::Inf : Class::NaN;
  return Class::Finite;
}

bool is_pseudo_denormal(Bits b) { return exponent(b) == 0 && (b.mant & kIntBit) != 0; }
bool is_invalid(Bits b) { return exponent(b) != 0 && (b.mant & kIntBit) == 0; }

long double to_long_double(Bits b) {
  long double x;
  // A long double takes more room than the 10 bytes copied here; clearing it first gives the
  // padding a fixed content.
  std::memset(&x, 0, sizeof x);
  std::memcpy(&x, &b.mant, 8);
  std::memcpy(reinterpret_cast<unsigned char *>(&x) + 8, &b.se, 2);
  return x;
}

Bits from_long_double(long double x) {
  Bits b;
  // Reads the same 10 bytes that to_long_double() writes and ignores the padding.
  std::memcpy(&b.mant, &x, 8);
  std::memcpy(&b.se, reinterpret_cast<const unsigned char *>(&x) + 8, 2);
  return b;
}

Bits next_up(Bits b) {
  const bool neg = negative(b);
  unsigned ex = exponent(b);
  if (ex == 0) {
    // The largest subnormal steps straight to the smallest normal, field 1 with only the integer
    // bit. Counting on with field 0 would give a pseudo-denormal.
    if (b.mant + 1 == kIntBit) return make(neg, 1, kIntBit);
    return make(neg, 0, b.mant + 1);
  }
  // The integer bit is stored, so a full significand restarts at kIntBit and not at 0, which would
  // be an invalid encoding. From field 0x7ffe this yields 0x7fff with kIntBit, the infinity.
  if (b.mant == ~uint64_t{0}) return make(neg, ex + 1, kIntBit);
  return make(neg, ex, b.mant + 1);
}

Bits next_down(Bits b) {
  const bool neg = negative(b);
  unsigned ex = exponent(b);
  // Zero must not be passed, as its significand would wrap to all ones.
  if (ex == 0) return make(neg, 0, b.mant - 1);
  // At the bottom of a binade the significand refills with ones one field lower. From field 1 it
  // loses the integer bit instead, as field 0 holds the subnormals.
  if (b.mant == kIntBit) {
    if (ex == 1) return make(neg, 0, kIntBit - 1);
    return make(neg, ex - 1, ~uint64_t{0});
  }
  return make(neg, ex, b.mant - 1);
}

Bits nearest_decimal(uint64_t d, int j, bool neg) {
  Z q;
  long qe = 0;
  oracle::nearest_binary(d, j, 64, kMinScale, q.v, &qe);
  // The largest finite scale, 16320, gives 16320 + 16445 + 1 = 32766, or 0x7ffe; one more reaches
  // kExpMask and so infinity.
  const long ex = qe - kMinScale + 1;  // biased exponent of a normal value
  if (ex >= kExpMask) return make(neg, kExpMask, kIntBit);
  // Must start at 0, since mpz_export writes nothing when q rounded to zero.
  uint64_t m = 0;
  mpz_export(&m, nullptr, -1, sizeof m, 0, 0, q.v);
  // A subnormal also has the scale kMinScale, for which ex is 1, so the missing integer bit and
  // not ex has to select field 0.
  if ((m & kIntBit) == 0) return make(neg, 0, m);  // subnormal or zero
  return make(neg, static_cast<unsigned>(ex), m);
}

std::vector<Bits> encoding_classes() {
  // Built from fields because arithmetic on long doubles would not produce the invalid patterns or
  // the pseudo-denormals. Field 0x7ffe is the last finite one, and 16383 is the bias, so with
  // kIntBit alone it stands for 1.
  return {make(false, 0, 0),
          make(true, 0, 0),
          make(false, kExpMask, kIntBit),
          make(true, kExpMask, kIntBit),
          make(false, kExpMask, 0xc000000000000000u),  // quiet NaN
          make(true, kExpMask, 0xc000000000000001u),   // negative, payload
          make(false, kExpMask, 0x8000000000000001u),  // signalling NaN
          make(true, kExpMask, 0),                     // pseudo-infinity
          make(false, kExpMask, 0x4000000000000000u),  // pseudo-NaN
          make(false, 16383, 0x4000000000000000u),     // unnormal
          make(true, 16383, 0x4000000000000000u),
          make(true, 1, 0),  // pseudo-zero
          make(false, 1, 0),
          make(false, 0, 1),  // the smallest subnormal
          make(true, 0, kIntBit - 1),
          make(false, 0, kIntBit),  // pseudo-denormal, 2^-16382
          make(false, 0, kIntBit | 1),
          make(true, 0, ~uint64_t{0}),  // the largest pseudo-denormal
          make(false, 1, kIntBit),      // the smallest normal
          make(false, 1, kIntBit | 1),  // the longest exact expansion
          make(false, 0x7ffe, ~uint64_t{0}),
          make(true, 0x7ffe, ~uint64_t{0}),
          make(false, 16383, kIntBit)};
}

int decimal_exponent(Bits b) {
  return static_cast<int>(value(b).decimal_exponent());
}

Result expected(Fn fn, Bits b, int ndigit, size_t len, int mode) {
  return oracle::expected(fn, value(b), ndigit, len, mode);
}

uint64_t full_length(Fn fn, Bits b, int ndigit, int mode) {
  return oracle::full_length(fn, value(b), ndigit, mode);
}

std::string describe(Bits b) {
  const char *what = "normal";
  switch (classify(b)) {
    case Class::Zero: what = "zero"; break;
    case Class::Inf: what = "inf"; break;
    // classify() merges invalid encodings with true NaNs; is_invalid() separates them again for
    // the message.
    case Class::NaN: what = is_invalid(b) ? "invalid encoding" : "nan"; break;
    case Class::Finite:
      what = is_pseudo_denormal(b) ? "pseudo-denormal"
             : exponent(b) == 0    ? "subnormal"
                                   : "normal";
      break;
  }
  char buf[160];
  // The scale is the one value() would use for a finite encoding, and it is printed for the other
  // classes too, where it only reflects the exponent field.
  std::snprintf(buf, sizeof buf, "{se=0x%04x mant=0x%016llx} (%s%s, 2^%d scale)",
                static_cast<unsigned>(b.se), static_cast<unsigned long long>(b.mant),
                negative(b) ? "negative " : "", what,
                exponent(b) == 0 ? -16445 : static_cast<int>(exponent(b)) - 16383 - 63);
  return buf;
}

}  // namespace ld80
