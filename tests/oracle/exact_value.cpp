// Every rounding is done on GMP integers from the exact value, so nothing
// here depends on the FPU, its rounding mode or the format the value came
// from.
#include "exact_value.h"

#include <fenv.h>
#include <mpfr.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace oracle {
namespace {

[[noreturn]] void oracle_bug(const char *what) {
  std::fprintf(stderr, "exact oracle internal error: %s\n", what);
  std::abort();
}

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
void round_scaled(mpz_t q, const Value &x, long s, int mode) {
  Z num;
  mpz_set(num.v, x.z());
  const long two = x.e() + s;  // 10^s = 5^s * 2^s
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
    if (rounds_up(mode, x.negative(), half, mpz_odd_p(q) != 0)) mpz_add_ui(q, q, 1);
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
  if (rounds_up(mode, x.negative(), half < 0 ? -1 : half > 0 ? 1 : 0,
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
void significant(const Value &x, uint64_t n, int mode, Result &r) {
  if (n == 0) {
    r.text.clear();
    r.decpt = static_cast<int>(x.decimal_exponent());
    return;
  }
  Z q;
  round_scaled(q.v, x, static_cast<long>(n) - x.decimal_exponent(), mode);
  r.text = digits_of(q.v);
  r.decpt = static_cast<int>(x.decimal_exponent());
  if (r.text.size() == n + 1) {  // carried up to 10^n
    if (r.text.find_first_not_of('0', 1) != std::string::npos || r.text[0] != '1')
      oracle_bug("carry");
    r.text.pop_back();
    ++r.decpt;
  }
  if (r.text.size() != n) oracle_bug("digit count");
}

bool special(const Value &v, size_t len, Result &r) {
  const Class c = v.cls();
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

Result expected_ecvt(const Value &x, int ndigit, size_t len, int mode) {
  Result r;
  r.sign = x.negative() ? 1 : 0;
  if (special(x, len, r)) return r;
  const bool zero = x.cls() == Class::Zero;
  if (ndigit <= 0) {
    r.decpt = static_cast<int>(x.decimal_exponent());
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
  significant(x, n, mode, r);
  return r;
}

Result expected_fcvt(const Value &x, int ndigit, size_t len, int mode) {
  Result r;
  r.sign = x.negative() ? 1 : 0;
  if (special(x, len, r)) return r;
  const int64_t nd = std::max<int64_t>(ndigit, 1 - int64_t{INT_MAX});
  const uint64_t room = len - 1;
  const uint64_t zeros_len = 1 + static_cast<uint64_t>(std::max<int64_t>(nd, 0));
  if (x.cls() == Class::Zero) {
    r.decpt = 1;
    r.ret = zeros_len <= room ? 0 : -1;
    r.text.assign(static_cast<size_t>(std::min(zeros_len, room)), '0');
    return r;
  }
  // |v| * 10^nd lies in [10^(P-1), 10^P): R has P or P+1 digits when P >= 1.
  const int64_t P = x.decimal_exponent() + nd;
  auto cut = [&]() {
    significant(x, room, mode, r);
    r.ret = -1;
    return r;
  };
  if (room == 0 && P >= 1 && nd >= 0 && x.e() + nd >= 0) {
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
    mpz_set_ui(q.v, rounds_up(mode, x.negative(), -1, false) ? 1 : 0);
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

// floor(log10(z 2^e)) + 1.  log10 in double from z's top 53 bits: z 2^e =
// t 2^s (1 + d), |d| < 2^-52, so log10 is log10 t + s log10 2 within about
// 2^-50 (log10 t, under 16) plus 2^-51 |s| (the product, |s| under 2^15):
// under 10^-10 in all.  A fraction farther than 10^-9 from an integer has
// a certain floor; nearer, MPFR decides.
long decimal_exponent_of(const mpz_t z, long e) {
  const auto bits = static_cast<long>(mpz_sizeinbase(z, 2));
  const long drop = std::max(0L, bits - 53);
  Z top;
  mpz_fdiv_q_2exp(top.v, z, static_cast<mp_bitcnt_t>(drop));
  const double t = std::log10(mpz_get_d(top.v)) +
                   static_cast<double>(e + drop) * 0.30102999566398119521;
  const double floor_t = std::floor(t);
  constexpr double kMargin = 1e-9;
  if (t - floor_t > kMargin && t - floor_t < 1 - kMargin) return static_cast<long>(floor_t) + 1;
  mpfr_t f, l;
  mpfr_init2(f, std::max<mpfr_prec_t>(bits, MPFR_PREC_MIN));
  if (mpfr_set_z_2exp(f, z, e, MPFR_RNDN) != 0) oracle_bug("inexact set");
  // log10 rounded down: for |v| in [10^j, 10^(j+1)) the result lies in
  // [j, log10 |v|] because the integer j is representable, so its floor is j
  // exactly, whatever the working precision (32 bits hold any j here).
  mpfr_init2(l, 32);
  mpfr_log10(l, f, MPFR_RNDD);
  const long E = mpfr_get_si(l, MPFR_RNDD) + 1;
  mpfr_clear(l);
  mpfr_clear(f);
  return E;
}

}  // namespace

const char *name(Fn fn) { return fn == Fn::Ecvt ? "qecvt_r" : "qfcvt_r"; }

const char *mode_name(int mode) {
  switch (mode) {
    case FE_TONEAREST: return "FE_TONEAREST";
    case FE_UPWARD: return "FE_UPWARD";
    case FE_DOWNWARD: return "FE_DOWNWARD";
    case FE_TOWARDZERO: return "FE_TOWARDZERO";
    default: return "?";
  }
}

Value::Value() { mpz_init(z_); }
Value::~Value() { mpz_clear(z_); }
Value::Value(const Value &other)
    : cls_(other.cls_), neg_(other.neg_), e_(other.e_), E_(other.E_) {
  mpz_init_set(z_, other.z_);
}
Value &Value::operator=(const Value &other) {
  cls_ = other.cls_;
  neg_ = other.neg_;
  mpz_set(z_, other.z_);
  e_ = other.e_;
  E_ = other.E_;
  return *this;
}

Value Value::special(Class c, bool negative) {
  Value v;
  v.cls_ = c;
  v.neg_ = negative;
  return v;
}

Value Value::finite(bool negative, const mpz_t z, long e) {
  if (mpz_sgn(z) <= 0) oracle_bug("a finite value needs z > 0");
  Value v;
  v.cls_ = Class::Finite;
  v.neg_ = negative;
  // Trailing zero bits into the exponent, so that e is that of the last
  // set bit whatever the format's significand looked like.
  const mp_bitcnt_t zeros = mpz_scan1(z, 0);
  mpz_fdiv_q_2exp(v.z_, z, zeros);
  v.e_ = e + static_cast<long>(zeros);
  v.E_ = decimal_exponent_of(v.z_, v.e_);
  return v;
}

Result expected(Fn fn, const Value &v, int ndigit, size_t len, int mode) {
  if (len == 0) {
    Result r;
    r.ret = -1;
    r.written = false;
    return r;
  }
  return fn == Fn::Ecvt ? expected_ecvt(v, ndigit, len, mode)
                        : expected_fcvt(v, ndigit, len, mode);
}

uint64_t full_length(Fn fn, const Value &x, int ndigit, int mode) {
  const Class c = x.cls();
  if (c == Class::Inf || c == Class::NaN) return 3;
  if (fn == Fn::Ecvt) return ndigit <= 0 ? 0 : static_cast<uint64_t>(ndigit);
  const int64_t nd = std::max<int64_t>(ndigit, 1 - int64_t{INT_MAX});
  const uint64_t zeros_len = 1 + static_cast<uint64_t>(std::max<int64_t>(nd, 0));
  if (c == Class::Zero) return zeros_len;
  const int64_t P = x.decimal_exponent() + nd;
  if (P <= -1) return rounds_up(mode, x.negative(), -1, false) ? 1 : zeros_len;
  if (P > 20000) return static_cast<uint64_t>(P);
  Z q;
  round_scaled(q.v, x, static_cast<long>(nd), mode);
  if (mpz_sgn(q.v) == 0) return zeros_len;
  return digits_of(q.v).size();
}

uint64_t exact_digit_count(const Value &v) {
  if (v.cls() != Class::Finite) return 1;
  // z 2^e = z 5^-e / 10^-e for e < 0: the digits of z 5^-e (or of the
  // integer z 2^e), less the trailing zeros.
  Z n;
  mpz_set(n.v, v.z());
  if (v.e() >= 0)
    mpz_mul_2exp(n.v, n.v, static_cast<unsigned long>(v.e()));
  else
    mul_pow5(n.v, static_cast<unsigned long>(-v.e()));
  const std::string s = digits_of(n.v);
  return s.find_last_not_of('0') + 1;
}

std::string general_text(const Value &v, int ndigit, int mode, const std::string &point) {
  std::string text = v.negative() ? "-" : "";
  switch (v.cls()) {
    case Class::Inf: return text + "inf";
    case Class::NaN: return text + "nan";
    case Class::Zero: return text + "0";
    case Class::Finite: break;
  }
  const int p = ndigit < 0 ? 6 : ndigit == 0 ? 1 : ndigit;
  // Past the exact expansion the digits are those of the value itself, so a
  // huge count costs no more than the expansion.
  std::string digits;
  int x = 0;  // the decimal exponent after rounding, as %e shows it
  constexpr int kLong = 1000;
  if (p > kLong && static_cast<uint64_t>(p) >= exact_digit_count(v)) {
    const uint64_t n = exact_digit_count(v);
    const Result r = expected(Fn::Ecvt, v, static_cast<int>(n), static_cast<size_t>(n) + 1, mode);
    digits = r.text;
    x = r.decpt - 1;
  } else {
    const Result r = expected(Fn::Ecvt, v, p, static_cast<size_t>(p) + 1, mode);
    digits = r.text;
    x = r.decpt - 1;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (x < -4 || x >= p) {
    text += digits.substr(0, 1);
    if (digits.size() > 1) text += point + digits.substr(1);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", x < 0 ? '-' : '+', x < 0 ? -x : x);
    return text + exponent;
  }
  if (x < 0) return text + "0" + point + std::string(static_cast<size_t>(-1 - x), '0') + digits;
  const size_t integer = static_cast<size_t>(x) + 1;
  if (digits.size() <= integer) return text + digits + std::string(integer - digits.size(), '0');
  return text + digits.substr(0, integer) + point + digits.substr(integer);
}

bool digits_from_printf(Fn fn, const std::string &s, int ndigit, std::string &text,
                        int &decpt) {
  size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
  if (s.compare(i, 3, "inf") == 0 || s.compare(i, 3, "nan") == 0) {
    text = s.substr(i, 3);
    decpt = 0;
    return true;
  }
  std::string digits;
  for (; i < s.size() && s[i] != 'e'; ++i) {
    if (s[i] == '.') continue;
    if (s[i] < '0' || s[i] > '9') return false;
    digits += s[i];
  }
  if (digits.empty()) return false;
  if (fn == Fn::Ecvt) {
    if (i == s.size()) return false;
    text = digits;
    decpt = std::atoi(s.c_str() + i + 1) + 1;
    return true;
  }
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    text.assign(static_cast<size_t>(ndigit) + 1, '0');
    decpt = 1;
  } else {
    text = digits.substr(first);
    decpt = static_cast<int>(text.size()) - ndigit;
  }
  return true;
}

void nearest_binary(uint64_t d, int j, int precision, long min_scale, mpz_t q,
                    long *scale) {
  Z num, den, r;
  mpz_set_ui(num.v, static_cast<unsigned long>(d >> 32));
  mpz_mul_2exp(num.v, num.v, 32);
  mpz_add_ui(num.v, num.v, static_cast<unsigned long>(d & 0xffffffffu));
  mpz_set_ui(den.v, 1);
  Z ten;
  mpz_ui_pow_ui(ten.v, 10, static_cast<unsigned long>(j < 0 ? -static_cast<long>(j) : j));
  mpz_mul(j < 0 ? den.v : num.v, j < 0 ? den.v : num.v, ten.v);
  const auto bits = static_cast<size_t>(precision);
  // value = num / den; pick qe so that value / 2^qe has `precision` integer bits.
  auto quotient = [&](long qq, bool round) {
    Z n2, d2;
    mpz_set(n2.v, num.v);
    mpz_set(d2.v, den.v);
    if (qq >= 0)
      mpz_mul_2exp(d2.v, d2.v, static_cast<unsigned long>(qq));
    else
      mpz_mul_2exp(n2.v, n2.v, static_cast<unsigned long>(-qq));
    mpz_tdiv_qr(q, r.v, n2.v, d2.v);
    if (round && mpz_sgn(r.v) != 0) {
      mpz_mul_2exp(r.v, r.v, 1);
      const int c = mpz_cmp(r.v, d2.v);
      if (c > 0 || (c == 0 && mpz_odd_p(q))) mpz_add_ui(q, q, 1);
    }
  };
  long qe = static_cast<long>(mpz_sizeinbase(num.v, 2)) -
            static_cast<long>(mpz_sizeinbase(den.v, 2)) - precision;
  quotient(qe, false);
  while (mpz_sizeinbase(q, 2) > bits) quotient(++qe, false);
  while (mpz_sizeinbase(q, 2) < bits) quotient(--qe, false);
  qe = std::max(qe, min_scale);
  quotient(qe, true);
  if (mpz_sizeinbase(q, 2) > bits) {  // rounded up to 2^precision
    mpz_fdiv_q_2exp(q, q, 1);
    ++qe;
  }
  *scale = qe;
}

}  // namespace oracle
