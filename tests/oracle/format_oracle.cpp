/*
 * Turns raw encodings of several floating-point formats into exact values, an integer times a
 * power of two, builds encodings from such values, and prints encodings through the C library or
 * MPFR as an independent reference. Decoding passes through the one-entry memory of value() to
 * decode(), which takes fields apart for binary128 and lets MPFR do it for the formats made of
 * doubles. Building ends in from_binary(), which splits a double-double in two and comes back to
 * itself through exact_double() for each half. The reference printers share print_reference(),
 * which changes the rounding mode around a C library call and then restores it. A broken
 * precondition ends the process through oracle_bug().
 */
#include "format_oracle.h"

#include <fenv.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ld80_oracle.h"

#ifdef __SIZEOF_FLOAT128__
// The C library's strfromf128 (since glibc 2.26), declared here because
// its header hides it from clang.
extern "C" int reference_strfromf128(char *out, size_t n, const char *format,
                                     __float128 x) __asm__("strfromf128");
#endif

namespace formats {
namespace {

using oracle::Z;

// Being noreturn, it can also close a function whose switch returns in its cases, so no dummy
// value is needed after the switch.
[[noreturn]] void oracle_bug(const char *what) {
  std::fprintf(stderr, "format oracle internal error: %s\n", what);
  std::abort();
}

constexpr bool kBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
constexpr int kDoubleFracBits = 52;
constexpr int kDoubleBits = 53;             // with the implicit one
constexpr uint32_t kDoubleMaxField = 0x7ff;  // infinities and NaNs
constexpr long kDoubleLimit = 1024;         // every double is below 2^1024
constexpr uint64_t kDoubleSign = uint64_t{1} << 63;
// binary128's top word holds the sign, the 15-bit field and 48 fraction bits.
constexpr int kQuadTopFracBits = 48;
// A double-double's sum spans from 2^1025 (twice the largest double)
// down to 2^-1074: 2099 bits, and MPFR adds exactly within its precision.
constexpr mpfr_prec_t kDoubleDoublePrecision = 2200;

// Fields follow the order of Traits. For the IEEE-like formats min_scale is 1 - bias - (precision
// - 1): binary64 gives 1 - 1023 - 52 = -1074. The double-double row keeps binary64's exponent
// figures, since they describe its halves, while its precision of 106 is that of the pair.
const Traits kTraits[] = {
    {Format::x87_extended, "x87_extended", 10, 64, 15, 16383, -16445, 4932, 18, 11514},
    {Format::binary128, "binary128", 16, 113, 15, 16383, -16494, 4932, 33, 11563},
    {Format::double_double, "double_double", 16, 106, 11, 1023, -1074, 308, 31, 1383},
    {Format::binary64, "binary64", 8, 53, 11, 1023, -1074, 308, 15, 767},
};

// The 64-bit words of the stored value in the target's order: word 0 the
// low one of binary128 (the first double of a double-double).
uint64_t word_at(const Encoded &x, int offset) {
  // Copying bytes avoids the alignment and aliasing rules that a cast of x.b to a uint64_t pointer
  // would break.
  uint64_t w;
  std::memcpy(&w, x.b + offset, sizeof w);
  return w;
}
void put_word(Encoded &x, int offset, uint64_t w) { std::memcpy(x.b + offset, &w, sizeof w); }
// Only binary128 needs these offsets: its two words swap places with the byte order, whereas a
// double-double keeps hi at offset 0 in either.
int quad_low_offset() { return kBigEndian ? 8 : 0; }
int quad_high_offset() { return kBigEndian ? 0 : 8; }

// The IEEE encoding as a sign and a magnitude of up to 127 bits in two
// words (binary64: hi 0).
struct Magnitude {
  bool negative;
  uint64_t hi, lo;
};
// With the sign taken off, the remaining bits order finite encodings by size, which next_up() and
// next_down() rely on. Other formats abort here, so those two functions inherit the restriction.
Magnitude magnitude(const Encoded &x) {
  if (x.format == Format::binary64) {
    const uint64_t w = word_at(x, 0);
    return {(w & kDoubleSign) != 0, 0, w & ~kDoubleSign};
  }
  if (x.format != Format::binary128) oracle_bug("not an IEEE format");
  const uint64_t hi = word_at(x, quad_high_offset());
  return {(hi >> 63) != 0, hi & ~kDoubleSign, word_at(x, quad_low_offset())};
}
// The inverse of magnitude(). The top bit of the word that receives the sign must be clear in m,
// because the sign is ORed in. Whatever is not binary64 gets binary128's two-word layout, so
// callers sort out the other formats first.
Encoded from_magnitude(Format f, const Magnitude &m) {
  Encoded x;
  x.format = f;
  const uint64_t sign = m.negative ? kDoubleSign : 0;
  if (f == Format::binary64) {
    put_word(x, 0, sign | m.lo);
  } else {
    put_word(x, quad_high_offset(), sign | m.hi);
    put_word(x, quad_low_offset(), m.lo);
  }
  return x;
}

// q (up to 128 bits) as two words.
void export_words(const mpz_t q, uint64_t *hi, uint64_t *lo) {
  // mpz_export writes as many words as q needs, so this check is what keeps it inside w.
  if (mpz_sizeinbase(q, 2) > 128) oracle_bug("significand over 128 bits");
  // The zeros matter: for q = 0 mpz_export writes nothing, and for a q of up to 64 bits it leaves
  // w[1] alone.
  uint64_t w[2] = {0, 0};
  // Order -1 puts the least significant word first, and endian 0 means the machine's own byte
  // order inside each word. import_words() uses the same arguments.
  mpz_export(w, nullptr, -1, sizeof w[0], 0, 0, q);
  *lo = w[0];
  *hi = w[1];
}
void import_words(mpz_t q, uint64_t hi, uint64_t lo) {
  const uint64_t w[2] = {lo, hi};
  mpz_import(q, 2, -1, sizeof w[0], 0, 0, w);
}

// q * 2^scale (q > 0) exactly as a double, which it must be: q may carry
// trailing zeros beyond 53 bits, or have fewer above the subnormals.
uint64_t exact_double(bool negative, const mpz_t q, long scale) {
  // Brings q to the shape from_binary() demands, 53 bits or the subnormal scale, without changing
  // the value. For q = 1 and scale = -2 the second loop ends with 2^52 and -54, which encodes as
  // exponent field 1021, that is 0.25.
  const Traits &t = traits(Format::binary64);
  Z m;
  mpz_set(m.v, q);
  long s = scale;
  while (mpz_sizeinbase(m.v, 2) > kDoubleBits || s < t.min_scale) {
    // Halving an odd number would lose a bit, so the value has no exact double.
    if (mpz_odd_p(m.v)) oracle_bug("not a double");
    mpz_fdiv_q_2exp(m.v, m.v, 1);
    ++s;
  }
  // Stops at min_scale even if bits are lacking: such a value is subnormal and is stored without
  // the implicit one.
  while (mpz_sizeinbase(m.v, 2) < kDoubleBits && s > t.min_scale) {
    mpz_mul_2exp(m.v, m.v, 1);
    --s;
  }
  const Encoded d = from_binary(Format::binary64, negative, m.v, s);
  return word_at(d, 0);
}

mpfr_rnd_t mpfr_mode(int mode) {
  // MPFR gets its rounding as an argument and not from the floating-point environment, so the fenv
  // mode has to be translated. Any other value counts as to nearest.
  switch (mode) {
    case FE_UPWARD: return MPFR_RNDU;
    case FE_DOWNWARD: return MPFR_RNDD;
    case FE_TOWARDZERO: return MPFR_RNDZ;
    default: return MPFR_RNDN;
  }
}

// The double-double's exact sum in `sum` (precision kDoubleDoublePrecision),
// for a finite hi and lo.
void double_double_sum(const Encoded &x, mpfr_t sum) {
  // Setting is exact, as 53 bits fit the precision. The addition returns zero only when its result
  // is exact, so the test below proves that no bit was lost.
  mpfr_set_d(sum, bits_double(hi_bits(x)), MPFR_RNDN);
  if (mpfr_add_d(sum, sum, bits_double(lo_bits(x)), MPFR_RNDN) != 0)
    oracle_bug("inexact double-double sum");
}

}  // namespace

const Traits &traits(Format f) {
  for (const Traits &t : kTraits)
    if (t.format == f) return t;
  oracle_bug("format");
}

uint64_t double_bits(double d) {
  uint64_t w;
  std::memcpy(&w, &d, sizeof w);
  return w;
}
double bits_double(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

Encoded pair(uint64_t hi, uint64_t lo) {
  Encoded x;
  x.format = Format::double_double;
  put_word(x, 0, hi);
  put_word(x, 8, lo);
  return x;
}
uint64_t hi_bits(const Encoded &x) { return word_at(x, 0); }
uint64_t lo_bits(const Encoded &x) { return word_at(x, 8); }

Encoded from_words(Format f, uint64_t high, uint64_t low) {
  switch (f) {
    case Format::double_double: return pair(high, low);
    case Format::binary64:
      // Rejects a caller that put the bits in the wrong argument, which would otherwise be lost
      // without notice.
      if (high != 0) oracle_bug("a double has one word");
      return from_magnitude(f, {(low & kDoubleSign) != 0, 0, low & ~kDoubleSign});
    case Format::binary128:
      return from_magnitude(f, {(high & kDoubleSign) != 0, high & ~kDoubleSign, low});
    case Format::x87_extended: break;
  }
  oracle_bug("x87 from words");
}

Encoded ieee(Format f, bool negative, uint32_t field, uint64_t frac_hi, uint64_t frac_lo) {
  // The fraction is masked, so callers may pass a significand with its implicit top bit, as
  // from_binary() does, or all ones, as encoding_classes() does. The field is not masked and must
  // fit the format. For binary128 frac_lo is used whole, all 64 bits being fraction.
  if (f == Format::binary64)
    return from_magnitude(f, {negative, 0,
                              uint64_t{field} << kDoubleFracBits |
                                  (frac_lo & ((uint64_t{1} << kDoubleFracBits) - 1))});
  return from_magnitude(f, {negative,
                            uint64_t{field} << kQuadTopFracBits |
                                (frac_hi & ((uint64_t{1} << kQuadTopFracBits) - 1)),
                            frac_lo});
}

bool negative(const Encoded &x) {
  switch (x.format) {
    // The x87 sign is the top bit of the last of its 10 bytes, stored little-endian.
    case Format::x87_extended: return (x.b[9] & 0x80) != 0;
    case Format::double_double: return (hi_bits(x) & kDoubleSign) != 0;
    default: return magnitude(x).negative;
  }
}

uint32_t field(const Encoded &x) {
  switch (x.format) {
    case Format::x87_extended: return (uint32_t{x.b[9]} << 8 | x.b[8]) & 0x7fff;
    // Needs the mask because hi_bits() still holds the sign; the IEEE cases below shift a
    // magnitude whose sign is already gone.
    case Format::double_double: return uint32_t(hi_bits(x) >> kDoubleFracBits) & kDoubleMaxField;
    case Format::binary64: return uint32_t(magnitude(x).lo >> kDoubleFracBits);
    case Format::binary128: return uint32_t(magnitude(x).hi >> kQuadTopFracBits);
  }
  oracle_bug("format");
}

Encoded with_sign(Encoded x, bool neg) {
  switch (x.format) {
    case Format::x87_extended:
      x.b[9] = static_cast<unsigned char>((x.b[9] & 0x7f) | (neg ? 0x80 : 0));
      return x;
    case Format::double_double: {
      // Both halves: the value's sign flips with them.
      const uint64_t flip = neg != negative(x) ? kDoubleSign : 0;
      // Flipping, not setting, keeps the halves' relation: 1 and -2^-54 become -1 and 2^-54.
      // Setting both signs alike would change the size of the sum.
      return pair(hi_bits(x) ^ flip, lo_bits(x) ^ flip);
    }
    default: {
      Magnitude m = magnitude(x);
      m.negative = neg;
      return from_magnitude(x.format, m);
    }
  }
}

Encoded next_up(const Encoded &x) {
  // Adding one to the encoding as an integer lets a full fraction carry into the exponent:
  // binary64 0x3fefffffffffffff, just below 1, becomes 0x3ff0000000000000, which is 1. The carry
  // into hi can happen only for binary128, as binary64's magnitude stays below 2^63.
  Magnitude m = magnitude(x);
  if (++m.lo == 0) ++m.hi;
  return from_magnitude(x.format, m);
}

Encoded next_down(const Encoded &x) {
  Magnitude m = magnitude(x);
  // The comparison sees lo before the decrement, so a borrow is taken from hi exactly when lo
  // wraps. x must not be a zero, which has no smaller magnitude and would wrap to all ones.
  if (m.lo-- == 0) --m.hi;
  return from_magnitude(x.format, m);
}

Encoded from_binary(Format f, bool neg, const mpz_t q, long scale) {
  const Traits &t = traits(f);
  if (f == Format::double_double) {
    if (mpz_sgn(q) == 0) return pair(neg ? kDoubleSign : 0, 0);
    // hi: q rounded to 53 bits, ties to even; lo: the rest, of either sign.
    Z hi, lo;
    // The number of bits of q that hi cannot hold; 0 when q fits in 53 bits, and then lo comes out
    // zero.
    const long drop = std::max<long>(0, static_cast<long>(mpz_sizeinbase(q, 2)) - kDoubleBits);
    mpz_fdiv_q_2exp(hi.v, q, static_cast<unsigned long>(drop));
    // Bit drop - 1 is worth half a unit of hi's last place. If it is set, a set bit below it means
    // more than half, and otherwise it is a tie, which goes to the even hi. With q = 2^53 + 1 the
    // tie leaves hi = 2^53 and lo = 1; with q = 2^53 + 3 it goes up to hi = 2^53 + 4 and lo = -1.
    if (drop > 0 && mpz_tstbit(q, static_cast<mp_bitcnt_t>(drop - 1))) {
      const bool above = mpz_scan1(q, 0) < static_cast<mp_bitcnt_t>(drop - 1);
      if (above || mpz_odd_p(hi.v)) mpz_add_ui(hi.v, hi.v, 1);
    }
    // Back in units of 2^scale, so that the subtraction from q below is exact. Rounding up may
    // have given hi 54 bits, 2^53; exact_double() then strips the trailing zeros.
    mpz_mul_2exp(hi.v, hi.v, static_cast<unsigned long>(drop));
    uint64_t hi_word = exact_double(neg, hi.v, scale);
    const uint32_t hi_field = uint32_t(hi_word >> kDoubleFracBits) & kDoubleMaxField;
    if (hi_field == kDoubleMaxField) {
      // q's bit length plus scale exceeds 1024 exactly when the value is at least 2^1024, beyond
      // any double. Otherwise only the rounding of hi reached infinity, and the pair can still
      // hold the value.
      if (static_cast<long>(mpz_sizeinbase(q, 2)) + scale > kDoubleLimit) return pair(hi_word, 0);
      // Rounded past the largest double: hi that, lo the rest.
      hi_word = double_bits(neg ? -__DBL_MAX__ : __DBL_MAX__);
      // Rebuilds the largest double, (2^53 - 1) * 2^971, in units of 2^scale, so that lo is taken
      // against the hi actually stored. With scale = 918 the shift is 53 and lo is the low 53 bits
      // of a 106-bit q.
      mpz_set_ui(hi.v, 1);
      mpz_mul_2exp(hi.v, hi.v, kDoubleBits);
      mpz_sub_ui(hi.v, hi.v, 1);
      mpz_mul_2exp(hi.v, hi.v, static_cast<unsigned long>(kDoubleLimit - kDoubleBits - scale));
    }
    mpz_sub(lo.v, q, hi.v);
    if (mpz_sgn(lo.v) == 0) return pair(hi_word, 0);
    // The rest is negative when hi was rounded up, and q itself is a magnitude. The two signs
    // therefore combine: a negative value with a rest of -1 stores a positive lo.
    const bool lo_neg = (mpz_sgn(lo.v) < 0) != neg;
    mpz_abs(lo.v, lo.v);
    return pair(hi_word, exact_double(lo_neg, lo.v, scale));
  }
  if (f != Format::binary64 && f != Format::binary128) oracle_bug("not an IEEE format");
  const int p = t.precision;
  if (mpz_sizeinbase(q, 2) > static_cast<size_t>(p)) oracle_bug("significand too wide");
  uint64_t hi = 0, lo = 0;
  export_words(q, &hi, &lo);
  // Zero is taken before the width test, which would otherwise accept it only at min_scale.
  if (mpz_sgn(q) == 0) return ieee(f, neg, 0, 0, 0);
  if (mpz_sizeinbase(q, 2) < static_cast<size_t>(p)) {
    // An IEEE format can leave out the leading one only in subnormals, so a short significand at a
    // higher scale means the caller did not normalise it.
    if (scale != t.min_scale) oracle_bug("an unnormalised significand above the subnormals");
    return ieee(f, neg, 0, hi, lo);
  }
  // Field 1 belongs to min_scale. For 1.0 in binary64 q is 2^52 and scale -52, giving -52 + 1074 +
  // 1 = 1023. The scale must not lie below min_scale, or the field would drop under 1. Scale 971
  // gives 2046, the last finite field, and 972 becomes infinity.
  const long biased = scale - t.min_scale + 1;
  if (biased >= static_cast<long>(t.max_field())) return ieee(f, neg, t.max_field(), 0, 0);
  return ieee(f, neg, static_cast<uint32_t>(biased), hi, lo);  // the top bit drops out
}

Encoded nearest_decimal(Format f, uint64_t d, int j, bool neg) {
  const Traits &t = traits(f);
  Z q;
  long scale = 0;
  oracle::nearest_binary(d, j, t.precision, t.min_scale, q.v, &scale);
  // Rounding to 106 bits may itself reach 2^1024, so the test uses the rounded q. The IEEE formats
  // need no such test, as from_binary() saturates for them.
  if (f == Format::double_double &&
      static_cast<long>(mpz_sizeinbase(q.v, 2)) + scale > kDoubleLimit)
    return pair(double_bits(neg ? -HUGE_VAL : HUGE_VAL), 0);
  return from_binary(f, neg, q.v, scale);
}

oracle::Value value(const Encoded &x) {
  // The generators and the check ask for the same value in turn.
  static Encoded last;
  static oracle::Value last_value;
  static bool known = false;
  // The known flag is needed because a fresh Encoded equals binary64's positive zero: without it,
  // a first call for that zero would return a value that was never decoded. The comparison takes
  // in the format and all 16 bytes, so equal bytes in another format do not match.
  if (known && x == last) return last_value;
  last_value = decode(x);
  last = x;
  known = true;
  return last_value;
}

oracle::Value decode(const Encoded &x) {
  switch (x.format) {
    case Format::x87_extended: {
      ld80::Bits b;
      std::memcpy(&b.mant, x.b, 8);
      std::memcpy(&b.se, x.b + 8, 2);
      return ld80::value(b);
    }
    case Format::binary64: {
      const double d = bits_double(word_at(x, 0));
      const bool neg = std::signbit(d);
      // NaNs, infinities and zeros leave first, since they have no significand to extract below.
      if (std::isnan(d)) return oracle::Value::special(Class::NaN, neg);
      if (std::isinf(d)) return oracle::Value::special(Class::Inf, neg);
      if (d == 0) return oracle::Value::special(Class::Zero, neg);
      mpfr_t f;
      // 53 bits take any double exactly. MPFR normalises subnormals too, so z has the full 53
      // bits: 2^-1074 comes out as z = 2^52 and e = -1126.
      mpfr_init2(f, kDoubleBits);
      mpfr_set_d(f, std::fabs(d), MPFR_RNDN);
      Z z;
      const long e = mpfr_get_z_2exp(z.v, f);
      mpfr_clear(f);
      return oracle::Value::finite(neg, z.v, e);
    }
    case Format::binary128: {
      const Magnitude m = magnitude(x);
      const uint32_t fld = uint32_t(m.hi >> kQuadTopFracBits);
      const uint64_t frac_hi = m.hi & ((uint64_t{1} << kQuadTopFracBits) - 1);
      const bool zero_frac = frac_hi == 0 && m.lo == 0;
      const Traits &t = traits(x.format);
      if (fld == t.max_field())
        return oracle::Value::special(zero_frac ? Class::Inf : Class::NaN, m.negative);
      if (fld == 0 && zero_frac) return oracle::Value::special(Class::Zero, m.negative);
      Z z;
      // Field 0 has no implicit one, so only the other fields get bit 112 added.
      import_words(z.v, fld == 0 ? frac_hi : frac_hi | uint64_t{1} << kQuadTopFracBits, m.lo);
      // Fields 0 and 1 share min_scale, which makes the step from subnormals to normals even.
      // Field 16383 gives -16494 + 16383 - 1 = -112, and 2^112 * 2^-112 is 1.
      const long scale = fld == 0 ? t.min_scale : t.min_scale + static_cast<long>(fld) - 1;
      return oracle::Value::finite(m.negative, z.v, scale);
    }
    case Format::double_double: {
      const double hi = bits_double(hi_bits(x)), lo = bits_double(lo_bits(x));
      const bool neg = std::signbit(hi);
      // The order of these tests is the rule: hi settles NaN, infinity and zero whatever lo holds,
      // and lo is looked at only for a finite nonzero hi.
      if (std::isnan(hi)) return oracle::Value::special(Class::NaN, neg);
      if (std::isinf(hi)) return oracle::Value::special(Class::Inf, neg);
      if (hi == 0) return oracle::Value::special(Class::Zero, neg);
      if (!std::isfinite(lo)) return oracle::Value::special(Class::NaN, neg);
      mpfr_t sum;
      mpfr_init2(sum, kDoubleDoublePrecision);
      double_double_sum(x, sum);
      // Opposite halves such as 1 and -1 cancel. The zero takes its sign from hi, as MPFR's own
      // sum would be a positive zero.
      if (mpfr_zero_p(sum)) {
        mpfr_clear(sum);
        return oracle::Value::special(Class::Zero, neg);
      }
      // The sign has to come from the sum, because lo may outweigh hi: -2^-1074 and 1 add up to a
      // positive value.
      const bool sum_neg = mpfr_sgn(sum) < 0;
      mpfr_abs(sum, sum, MPFR_RNDN);
      Z z;
      const long e = mpfr_get_z_2exp(z.v, sum);
      mpfr_clear(sum);
      return oracle::Value::finite(sum_neg, z.v, e);
    }
  }
  oracle_bug("format");
}

std::string describe(const Encoded &x) {
  const Traits &t = traits(x.format);
  const oracle::Value v = value(x);
  const char *what = "finite";
  switch (v.cls()) {
    case Class::Zero: what = "zero"; break;
    case Class::Inf: what = "inf"; break;
    case Class::NaN: what = "nan"; break;
    // For a double-double this looks at hi's field alone, so its finite case is worded anew below
    // by the width of the sum.
    case Class::Finite: what = field(x) == 0 ? "subnormal" : "normal"; break;
  }
  char buf[256];
  switch (x.format) {
    case Format::x87_extended: {
      ld80::Bits b;
      std::memcpy(&b.mant, x.b, 8);
      std::memcpy(&b.se, x.b + 8, 2);
      return ld80::describe(b);
    }
    case Format::binary64:
      std::snprintf(buf, sizeof buf, "%s 0x%016llx (%a, %s%s)", t.name,
                    static_cast<unsigned long long>(word_at(x, 0)), bits_double(word_at(x, 0)),
                    v.negative() ? "negative " : "", what);
      break;
    case Format::binary128: {
      const Magnitude m = magnitude(x);
      std::snprintf(buf, sizeof buf, "%s 0x%016llx%016llx (%s%s, decimal exponent %ld)", t.name,
                    static_cast<unsigned long long>(m.hi | (m.negative ? kDoubleSign : 0)),
                    static_cast<unsigned long long>(m.lo), v.negative() ? "negative " : "", what,
                    v.decimal_exponent());
      break;
    }
    case Format::double_double:
      if (v.cls() == Class::Finite)
        what = mpz_sizeinbase(v.z(), 2) > 128 ? "sum over 128 bits" : "sum within 128 bits";
      std::snprintf(buf, sizeof buf, "%s {hi=0x%016llx, lo=0x%016llx} (%a + %a, %s%s)", t.name,
                    static_cast<unsigned long long>(hi_bits(x)),
                    static_cast<unsigned long long>(lo_bits(x)), bits_double(hi_bits(x)),
                    bits_double(lo_bits(x)), v.negative() ? "negative " : "", what);
      break;
  }
  return buf;
}

std::vector<Encoded> encoding_classes(Format f) {
  if (f == Format::x87_extended) oracle_bug("x87's classes are ld80::encoding_classes()");
  if (f == Format::double_double) {
    const auto d = [](double x) { return double_bits(x); };
    // Bit 51 is the top fraction bit of a double, which marks a quiet NaN. The bits of tiny are
    // those of 2^-1074.
    const uint64_t inf = d(HUGE_VAL), quiet = inf | uint64_t{1} << 51, tiny = 1;
    const uint64_t max = d(__DBL_MAX__), neg = kDoubleSign;
    // In the pair called the largest canonical sum, lo stays just under 2^970, half of hi's last
    // place, so hi is still the sum rounded to a double. Pairs such as max with max break that
    // rule on purpose.
    return {pair(0, 0),
            pair(neg, 0),
            pair(neg, d(1.0)),         // hi decides: a zero
            pair(0, quiet),
            pair(inf, 0),
            pair(inf | neg, quiet),    // hi decides: an infinity
            pair(quiet, 0),
            pair(quiet | neg | 0x1234, d(1.0)),
            pair(inf | 1, 0),          // signalling
            pair(d(1.0), quiet),       // lo makes a NaN
            pair(d(-1.0), inf),
            pair(d(1.0), d(-1.0)),     // sums of zero, of hi's sign
            pair(d(-0.5), d(0.5)),
            pair(tiny, 0),             // the smallest value
            pair(tiny | neg, tiny | neg),
            pair(d(__DBL_MIN__), tiny | neg),
            pair(max, 0),
            pair(max, d(0x1.fffffffffffffp+969)),  // the largest canonical sum
            pair(max, max),                        // the largest sum
            pair(max | neg, max | neg),
            pair(max, tiny),                       // the longest exact expansion
            pair(d(1.0), tiny),
            pair(d(1.0), tiny | neg),
            pair(d(0x1p-1000), d(1.0)),            // lo above hi
            pair(d(-0x1p-1074), d(1.0)),           // of lo's sign
            pair(d(1e22), tiny | neg),             // the most leading nines
            pair(d(1.0), d(0x1p-53)),              // a tie of hi's last place
            pair(d(1.0), d(-0x1p-54))};
  }
  const Traits &t = traits(f);
  // Wider than either fraction; ieee() cuts it to the format's size.
  const uint64_t ones = ~uint64_t{0};
  const int frac_bits = t.precision - 1;
  // The quiet bit is the top fraction bit. For binary128, with 112 fraction bits, it is bit 47 of
  // the high part; for binary64, with 52, it is bit 51 of the low part.
  const uint64_t quiet_hi = frac_bits > 64 ? uint64_t{1} << (frac_bits - 65) : 0;
  const uint64_t quiet_lo = frac_bits > 64 ? 0 : uint64_t{1} << (frac_bits - 1);
  // The all-ones field is kept for infinities and NaNs, so the largest finite values use the one
  // below it.
  const uint32_t inf = t.max_field(), top = inf - 1;
  const auto one = static_cast<uint32_t>(t.bias);
  return {ieee(f, false, 0, 0, 0),
          ieee(f, true, 0, 0, 0),
          ieee(f, false, inf, 0, 0),
          ieee(f, true, inf, 0, 0),
          ieee(f, false, inf, quiet_hi, quiet_lo),      // quiet NaN
          ieee(f, true, inf, quiet_hi, quiet_lo | 1),   // negative, payload
          ieee(f, false, inf, 0, 1),                    // signalling
          ieee(f, false, inf, ones, ones),
          ieee(f, false, 0, 0, 1),                      // the smallest subnormal
          ieee(f, true, 0, ones, ones),                 // the largest
          ieee(f, false, 1, 0, 0),                      // the smallest normal
          ieee(f, false, 1, 0, 1),
          ieee(f, false, 1, ones, ones),                // the longest exact expansion
          ieee(f, false, top, ones, ones),              // the largest finite
          ieee(f, true, top, ones, ones),
          ieee(f, false, top, 0, 0),
          ieee(f, false, one, 0, 0),                    // 1
          ieee(f, true, one - 1, ones, ones)};          // just below 1
}

namespace {

// The text of "%.<prec><conversion>" (e, f or g) for the value under
// `mode`, from the platform (binary64, binary128) or MPFR (double-double).
bool print_reference(const Encoded &x, char conversion, int prec, int mode, std::string &text) {
  // Room for every integer digit, the point, the places and an exponent.
  std::string s(static_cast<size_t>(prec) + static_cast<size_t>(traits(x.format).max_10_exp) + 64,
                '\0');
  const char spec[] = {'%', '.', '*', conversion, '\0'};
  int n = -1;
  // The mode is changed only around the printing call and put back at once, so the formatting of
  // the specification and the caller's arithmetic run under the caller's mode.
  const int saved = fegetround();
  switch (x.format) {
    case Format::x87_extended: return false;
    case Format::binary64:
      fesetround(mode);
      n = std::snprintf(s.data(), s.size(), spec, prec, bits_double(word_at(x, 0)));
      fesetround(saved);
      break;
    case Format::binary128: {
#ifdef __SIZEOF_FLOAT128__
      __float128 q;
      static_assert(sizeof q == 16);
      std::memcpy(&q, x.b, sizeof q);
      char fmt[32];  // strfromf128 takes no "*"
      // Writes the precision into the specification itself: 20 and 'e' give "%.20e". This happens
      // before the rounding mode changes.
      std::snprintf(fmt, sizeof fmt, "%%.%d%c", prec, conversion);
      fesetround(mode);
      n = reference_strfromf128(s.data(), s.size(), fmt, q);
      fesetround(saved);
      break;
#else
      return false;
#endif
    }
    case Format::double_double: {
      const oracle::Value v = value(x);
      // Written by hand from the decoded class, because a sum with an infinite or NaN half is
      // outside what double_double_sum() accepts.
      if (v.cls() == Class::Inf || v.cls() == Class::NaN) {
        text = std::string(v.negative() ? "-" : "") + (v.cls() == Class::Inf ? "inf" : "nan");
        return true;
      }
      mpfr_t sum;
      mpfr_init2(sum, kDoubleDoublePrecision);
      // The sum cannot stand in for a zero: -0.5 and 0.5 would lose hi's minus sign, and a zero hi
      // with lo = 1 would print as 1.
      if (v.cls() == Class::Zero)
        mpfr_set_zero(sum, v.negative() ? -1 : 1);
      else
        double_double_sum(x, sum);
      // MPFR's "R*" reads the rounding mode from the arguments, between the precision and the
      // number, so the floating-point environment is left alone here.
      const char fmt[] = {'%', '.', '*', 'R', '*', conversion, '\0'};
      n = mpfr_snprintf(s.data(), s.size(), fmt, prec, mpfr_mode(mode), sum);
      mpfr_clear(sum);
      break;
    }
  }
  // A length that reaches the buffer's size means the text was cut, so it is refused and not
  // passed on as a shorter result.
  if (n < 0 || static_cast<size_t>(n) >= s.size()) return false;
  s.resize(static_cast<size_t>(n));
  text = s;
  return true;
}

}  // namespace

bool reference_digits(Fn fn, const Encoded &x, int ndigit, int mode, std::string &text,
                      int &decpt) {
  // Ecvt needs at least one digit, since "%e" cannot print fewer, while Fcvt can ask for zero
  // places.
  if (fn == Fn::Ecvt ? ndigit < 1 : ndigit < 0) return false;
  std::string s;
  // "%e" prints one digit before the point, so the precision is one less than the digits wanted:
  // three digits of 1234 come from "%.2e" as 1.23e+03. Fcvt counts places after the point, as "%f"
  // does.
  if (!print_reference(x, fn == Fn::Ecvt ? 'e' : 'f', fn == Fn::Ecvt ? ndigit - 1 : ndigit, mode,
                       s))
    return false;
  return oracle::digits_from_printf(fn, s, ndigit, text, decpt);
}

bool reference_general(const Encoded &x, int ndigit, int mode, std::string &text) {
  // A negative precision is "%g"'s 6 (MPFR would read it as "as many as
  // it takes").
  return print_reference(x, 'g', ndigit < 0 ? 6 : ndigit, mode, text);
}

}  // namespace formats
