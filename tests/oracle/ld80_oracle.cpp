// Exact reference: the value is rebuilt from its raw bits with
// mpfr_set_uj_2exp (never from a long double), then every rounding is done on
// GMP integers, so nothing here depends on the x87 unit or the rounding mode.
#include "ld80_oracle.h"

#include <fenv.h>
#include <gmp.h>
#include <mpfr.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace ld80 {
namespace {

// Smallest subnormal and the scale of every subnormal or pseudo-denormal.
constexpr long kMinScale = -16445;

[[noreturn]] void oracle_bug(const char *what) {
  std::fprintf(stderr, "ld80 oracle internal error: %s\n", what);
  std::abort();
}

struct Z {
  mpz_t v;
  Z() { mpz_init(v); }
  ~Z() { mpz_clear(v); }
  Z(const Z &) = delete;
  Z &operator=(const Z &) = delete;
};

// r *= 5^j; small powers are kept because most cases need them.
void mul_pow5(mpz_t r, unsigned long j) {
  static std::vector<std::unique_ptr<Z>> cache;
  constexpr unsigned long kCached = 1200;
  if (j < kCached) {
    if (cache.empty()) {
      cache.resize(kCached);
      for (unsigned long i = 0; i < kCached; ++i) {
        cache[i] = std::make_unique<Z>();
        mpz_ui_pow_ui(cache[i]->v, 5, i);
      }
    }
    mpz_mul(r, r, cache[j]->v);
    return;
  }
  Z p;
  mpz_ui_pow_ui(p.v, 5, j);
  mpz_mul(r, r, p.v);
}

// A finite nonzero value as |v| = z * 2^e, with E = floor(log10 |v|) + 1.
struct Exact {
  bool neg = false;
  Z z;
  long e = 0;
  long E = 0;
};

void decode(Bits b, Exact &x) {
  const unsigned ex = exponent(b);
  const long k = ex == 0 ? kMinScale : static_cast<long>(ex) - 16383 - 63;
  mpfr_t f, l;
  mpfr_init2(f, 64);
  // 64 bits of significand into 64 bits of precision: exact.
  if (mpfr_set_uj_2exp(f, b.mant, k, MPFR_RNDN) != 0) oracle_bug("inexact set");
  // log10 rounded down: for |v| in [10^j, 10^(j+1)) the result lies in
  // [j, log10 |v|] because the integer j is representable, so its floor is j
  // exactly, whatever the working precision (32 bits hold any j here).
  mpfr_init2(l, 32);
  mpfr_log10(l, f, MPFR_RNDD);
  x.E = mpfr_get_si(l, MPFR_RNDD) + 1;
  x.e = static_cast<long>(mpfr_get_z_2exp(x.z.v, f));
  x.neg = negative(b);
  mpfr_clear(l);
  mpfr_clear(f);
}

// Does rounding the signed value in `mode` move an inexact magnitude up?
// `half` compares the discarded fraction with one half.
bool rounds_up(int mode, bool neg, int half, bool odd) {
  switch (mode) {
    case FE_TONEAREST: return half > 0 || (half == 0 && odd);
    case FE_UPWARD: return !neg;
    case FE_DOWNWARD: return neg;
    case FE_TOWARDZERO: return false;
    default: oracle_bug("rounding mode");
  }
}

// q = |v| * 10^s rounded to an integer the way `mode` rounds the signed value.
void round_scaled(mpz_t q, const Exact &x, long s, int mode) {
  Z num;
  mpz_set(num.v, x.z.v);
  const long two = x.e + s;  // 10^s = 5^s * 2^s
  if (s >= 0) {
    mul_pow5(num.v, static_cast<unsigned long>(s));
    if (two >= 0) {
      mpz_mul_2exp(q, num.v, static_cast<unsigned long>(two));
      return;
    }
    // Dividing by a power of two: read the discarded bits directly.
    const auto t = static_cast<unsigned long>(-two);
    mpz_fdiv_q_2exp(q, num.v, t);
    const mp_bitcnt_t low = mpz_scan1(num.v, 0);
    if (low >= t) return;  // exact
    const bool half_bit = mpz_tstbit(num.v, t - 1) != 0;
    const int half = !half_bit ? -1 : (low < t - 1 ? 1 : 0);
    if (rounds_up(mode, x.neg, half, mpz_odd_p(q) != 0)) mpz_add_ui(q, q, 1);
    return;
  }
  Z den, r;
  mpz_set_ui(den.v, 1);
  mul_pow5(den.v, static_cast<unsigned long>(-s));
  if (two >= 0)
    mpz_mul_2exp(num.v, num.v, static_cast<unsigned long>(two));
  else
    mpz_mul_2exp(den.v, den.v, static_cast<unsigned long>(-two));
  mpz_tdiv_qr(q, r.v, num.v, den.v);
  if (mpz_sgn(r.v) == 0) return;
  mpz_mul_2exp(r.v, r.v, 1);
  const int half = mpz_cmp(r.v, den.v);
  if (rounds_up(mode, x.neg, half < 0 ? -1 : half > 0 ? 1 : 0,
                mpz_odd_p(q) != 0))
    mpz_add_ui(q, q, 1);
}

std::string digits_of(const mpz_t q) {
  std::string s(mpz_sizeinbase(q, 10) + 2, '\0');
  mpz_get_str(s.data(), 10, q);
  s.resize(std::strlen(s.c_str()));
  return s;
}

// n significant digits (n may be 0: no digits, the unrounded exponent).
void significant(const Exact &x, uint64_t n, int mode, Result &r) {
  if (n == 0) {
    r.text.clear();
    r.decpt = static_cast<int>(x.E);
    return;
  }
  Z q;
  round_scaled(q.v, x, static_cast<long>(n) - x.E, mode);
  r.text = digits_of(q.v);
  r.decpt = static_cast<int>(x.E);
  if (r.text.size() == n + 1) {  // carried up to 10^n
    if (r.text.find_first_not_of('0', 1) != std::string::npos || r.text[0] != '1')
      oracle_bug("carry");
    r.text.pop_back();
    ++r.decpt;
  }
  if (r.text.size() != n) oracle_bug("digit count");
}

bool special(Bits b, size_t len, Result &r) {
  const Class c = classify(b);
  if (c != Class::Inf && c != Class::NaN) return false;
  r.decpt = 0;
  if (len >= 4) {
    r.text = c == Class::Inf ? "inf" : "nan";
    r.ret = 0;
  } else {
    r.text.clear();
    r.ret = -1;
  }
  return true;
}

Result expected_ecvt(Bits b, int ndigit, size_t len, int mode) {
  Result r;
  r.sign = negative(b) ? 1 : 0;
  if (special(b, len, r)) return r;
  const bool zero = classify(b) == Class::Zero;
  if (ndigit <= 0) {
    r.decpt = zero ? 1 : decimal_exponent(b);
    r.ret = 0;
    return r;
  }
  const uint64_t room = len - 1;
  const uint64_t want = static_cast<uint64_t>(ndigit);
  const uint64_t n = std::min(want, room);
  r.ret = want <= room ? 0 : -1;
  if (zero) {
    r.text.assign(static_cast<size_t>(n), '0');
    r.decpt = 1;
    return r;
  }
  Exact x;
  decode(b, x);
  significant(x, n, mode, r);
  return r;
}

Result expected_fcvt(Bits b, int ndigit, size_t len, int mode) {
  Result r;
  r.sign = negative(b) ? 1 : 0;
  if (special(b, len, r)) return r;
  const int64_t nd = std::max<int64_t>(ndigit, 1 - int64_t{INT_MAX});
  const uint64_t room = len - 1;
  const uint64_t zeros_len = 1 + static_cast<uint64_t>(std::max<int64_t>(nd, 0));
  if (classify(b) == Class::Zero) {
    r.decpt = 1;
    r.ret = zeros_len <= room ? 0 : -1;
    r.text.assign(static_cast<size_t>(std::min(zeros_len, room)), '0');
    return r;
  }
  Exact x;
  decode(b, x);
  // |v| * 10^nd lies in [10^(P-1), 10^P): R has P or P+1 digits when P >= 1.
  const int64_t P = x.E + nd;
  auto cut = [&]() {
    significant(x, room, mode, r);
    r.ret = -1;
    return r;
  };
  if (room == 0 && P >= 1 && nd >= 0 && x.e + nd >= 0) {
    // No room at all: the decpt of the whole answer, here R = v * 10^nd
    // exactly, of P digits (its exact fraction needs no more places).
    r.decpt = static_cast<int>(P - nd);
    r.ret = -1;
    return r;
  }
  if (room != 0 && P >= 1 && static_cast<uint64_t>(P) > room) return cut();
  Z q;
  if (P <= -1) {
    // Below a tenth: only a rounding away from zero leaves anything.
    mpz_set_ui(q.v, rounds_up(mode, x.neg, -1, false) ? 1 : 0);
  } else {
    round_scaled(q.v, x, static_cast<long>(nd), mode);
  }
  // A text of zeros, or the lone "1" of a rounding away, that does not fit
  // is cut at a coarser place: fewer zeros (still 0, decpt 1), or nothing
  // with the 1's decpt.  Significant digits of the value would instead be a
  // finer rounding than the one asked for.
  if (mpz_sgn(q.v) == 0) {
    r.text.assign(static_cast<size_t>(std::min(zeros_len, room)), '0');
    r.decpt = 1;
    r.ret = zeros_len <= room ? 0 : -1;
    return r;
  }
  r.text = digits_of(q.v);
  if (room == 0) {  // with no room, the decpt of the whole answer
    r.decpt = static_cast<int>(static_cast<int64_t>(r.text.size()) - nd);
    r.text.clear();
    r.ret = -1;
    return r;
  }
  if (P <= 0 && r.text.size() > room) {
    r.text.clear();
    r.decpt = static_cast<int>(1 - nd);
    r.ret = -1;
    return r;
  }
  if (r.text.size() > room) return cut();
  r.decpt = static_cast<int>(static_cast<int64_t>(r.text.size()) - nd);
  r.ret = 0;
  return r;
}

}  // namespace

Class classify(Bits b) {
  const unsigned ex = exponent(b);
  const bool int_bit = (b.mant & kIntBit) != 0;
  if (ex == 0) return b.mant == 0 ? Class::Zero : Class::Finite;
  if (!int_bit) return Class::NaN;  // unnormal, pseudo-infinity, pseudo-NaN
  if (ex == kExpMask) return (b.mant & ~kIntBit) == 0 ? Class::Inf : Class::NaN;
  return Class::Finite;
}

bool is_pseudo_denormal(Bits b) { return exponent(b) == 0 && (b.mant & kIntBit) != 0; }
bool is_invalid(Bits b) { return exponent(b) != 0 && (b.mant & kIntBit) == 0; }

long double to_long_double(Bits b) {
  long double x;
  std::memset(&x, 0, sizeof x);
  std::memcpy(&x, &b.mant, 8);
  std::memcpy(reinterpret_cast<unsigned char *>(&x) + 8, &b.se, 2);
  return x;
}

Bits from_long_double(long double x) {
  Bits b;
  std::memcpy(&b.mant, &x, 8);
  std::memcpy(&b.se, reinterpret_cast<const unsigned char *>(&x) + 8, 2);
  return b;
}

Bits next_up(Bits b) {
  const bool neg = negative(b);
  unsigned ex = exponent(b);
  if (ex == 0) {
    if (b.mant + 1 == kIntBit) return make(neg, 1, kIntBit);
    return make(neg, 0, b.mant + 1);
  }
  if (b.mant == ~uint64_t{0}) return make(neg, ex + 1, kIntBit);
  return make(neg, ex, b.mant + 1);
}

Bits next_down(Bits b) {
  const bool neg = negative(b);
  unsigned ex = exponent(b);
  if (ex == 0) return make(neg, 0, b.mant - 1);
  if (b.mant == kIntBit) {
    if (ex == 1) return make(neg, 0, kIntBit - 1);
    return make(neg, ex - 1, ~uint64_t{0});
  }
  return make(neg, ex, b.mant - 1);
}

Bits nearest_decimal(uint64_t d, int j, bool neg) {
  Z num, den, q, r;
  mpz_set_ui(num.v, static_cast<unsigned long>(d >> 32));
  mpz_mul_2exp(num.v, num.v, 32);
  mpz_add_ui(num.v, num.v, static_cast<unsigned long>(d & 0xffffffffu));
  mpz_set_ui(den.v, 1);
  Z ten;
  mpz_ui_pow_ui(ten.v, 10, static_cast<unsigned long>(j < 0 ? -static_cast<long>(j) : j));
  mpz_mul(j < 0 ? den.v : num.v, j < 0 ? den.v : num.v, ten.v);
  // value = num / den; pick q so that value / 2^q has 64 integer bits.
  auto quotient = [&](long qq, bool round) {
    Z n2, d2;
    mpz_set(n2.v, num.v);
    mpz_set(d2.v, den.v);
    if (qq >= 0)
      mpz_mul_2exp(d2.v, d2.v, static_cast<unsigned long>(qq));
    else
      mpz_mul_2exp(n2.v, n2.v, static_cast<unsigned long>(-qq));
    mpz_tdiv_qr(q.v, r.v, n2.v, d2.v);
    if (round && mpz_sgn(r.v) != 0) {
      mpz_mul_2exp(r.v, r.v, 1);
      const int c = mpz_cmp(r.v, d2.v);
      if (c > 0 || (c == 0 && mpz_odd_p(q.v))) mpz_add_ui(q.v, q.v, 1);
    }
  };
  long qe = static_cast<long>(mpz_sizeinbase(num.v, 2)) -
            static_cast<long>(mpz_sizeinbase(den.v, 2)) - 64;
  quotient(qe, false);
  while (mpz_sizeinbase(q.v, 2) > 64) quotient(++qe, false);
  while (mpz_sizeinbase(q.v, 2) < 64) quotient(--qe, false);
  qe = std::max(qe, kMinScale);
  quotient(qe, true);
  if (mpz_sizeinbase(q.v, 2) > 64) {  // rounded up to 2^64
    mpz_fdiv_q_2exp(q.v, q.v, 1);
    ++qe;
  }
  const long ex = qe - kMinScale + 1;  // biased exponent of a normal value
  if (ex >= kExpMask) return make(neg, kExpMask, kIntBit);
  uint64_t m = 0;
  mpz_export(&m, nullptr, -1, sizeof m, 0, 0, q.v);
  if ((m & kIntBit) == 0) return make(neg, 0, m);  // subnormal or zero
  return make(neg, static_cast<unsigned>(ex), m);
}

std::vector<Bits> encoding_classes() {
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
  if (classify(b) != Class::Finite) return 1;
  Exact x;
  decode(b, x);
  return static_cast<int>(x.E);
}

const char *name(Fn fn) { return fn == Fn::Ecvt ? "qecvt_r" : "qfcvt_r"; }

Result expected(Fn fn, Bits b, int ndigit, size_t len, int mode) {
  if (len == 0) {
    Result r;
    r.ret = -1;
    r.written = false;
    return r;
  }
  return fn == Fn::Ecvt ? expected_ecvt(b, ndigit, len, mode)
                        : expected_fcvt(b, ndigit, len, mode);
}

uint64_t full_length(Fn fn, Bits b, int ndigit, int mode) {
  const Class c = classify(b);
  if (c == Class::Inf || c == Class::NaN) return 3;
  if (fn == Fn::Ecvt) return ndigit <= 0 ? 0 : static_cast<uint64_t>(ndigit);
  const int64_t nd = std::max<int64_t>(ndigit, 1 - int64_t{INT_MAX});
  const uint64_t zeros_len = 1 + static_cast<uint64_t>(std::max<int64_t>(nd, 0));
  if (c == Class::Zero) return zeros_len;
  Exact x;
  decode(b, x);
  const int64_t P = x.E + nd;
  if (P <= -1) return rounds_up(mode, x.neg, -1, false) ? 1 : zeros_len;
  if (P > 20000) return static_cast<uint64_t>(P);
  Z q;
  round_scaled(q.v, x, static_cast<long>(nd), mode);
  if (mpz_sgn(q.v) == 0) return zeros_len;
  return digits_of(q.v).size();
}

std::string describe(Bits b) {
  const char *what = "normal";
  switch (classify(b)) {
    case Class::Zero: what = "zero"; break;
    case Class::Inf: what = "inf"; break;
    case Class::NaN: what = is_invalid(b) ? "invalid encoding" : "nan"; break;
    case Class::Finite:
      what = is_pseudo_denormal(b) ? "pseudo-denormal"
             : exponent(b) == 0    ? "subnormal"
                                   : "normal";
      break;
  }
  char buf[160];
  std::snprintf(buf, sizeof buf, "{se=0x%04x mant=0x%016llx} (%s%s, 2^%d scale)",
                static_cast<unsigned>(b.se), static_cast<unsigned long long>(b.mant),
                negative(b) ? "negative " : "", what,
                exponent(b) == 0 ? -16445 : static_cast<int>(exponent(b)) - 16383 - 63);
  return buf;
}

const char *mode_name(int mode) {
  switch (mode) {
    case FE_TONEAREST: return "FE_TONEAREST";
    case FE_UPWARD: return "FE_UPWARD";
    case FE_DOWNWARD: return "FE_DOWNWARD";
    case FE_TOWARDZERO: return "FE_TOWARDZERO";
    default: return "?";
  }
}

}  // namespace ld80
