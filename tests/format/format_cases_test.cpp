// Worked cases of one format's encodings, the results at its buffer size,
// and the most leading nines any of its values has, which the engine's
// qfcvt_r at len 1 relies on.
#include <fenv.h>
#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "format_conversions.h"
#include "format_harness.h"

namespace {

using format_sweep::Case;
using formats::Encoded;
using formats::Format;
using oracle::Fn;

constexpr Fn E = Fn::Ecvt;
constexpr Fn F = Fn::Fcvt;
constexpr int N = FE_TONEAREST, U = FE_UPWARD, D = FE_DOWNWARD, Z = FE_TOWARDZERO;
constexpr Format B64 = Format::binary64, B128 = Format::binary128, DD = Format::double_double;

struct Example {
  Format format;
  uint64_t high, low;  // formats::from_words()
  Fn fn;
  int ndigit;
  size_t len;
  int mode;
  const char *text;
  int decpt;
  int sign;
  int ret;
};

constexpr uint64_t kNeg = uint64_t{1} << 63;
constexpr uint64_t kOne = 0x3ff0000000000000;          // 1.0
constexpr uint64_t kTenth = 0x3fb999999999999a;        // 0.1
constexpr uint64_t kDblMax = 0x7fefffffffffffff;
constexpr uint64_t k1e22 = 0x4480f0cf064dd592;          // 10^22, exactly
constexpr uint64_t kInf = 0x7ff0000000000000, kNaN = 0x7ff8000000000000;

// The digits worked out by hand from the exact values (Python's decimal
// module on the exact binary fractions), not by the oracle.
const Example kExamples[] = {
    // binary64: 0.1 is 0.1000000000000000055511151231257827...
    {B64, 0, kTenth, E, 25, 32, N, "1000000000000000055511151", 0, 0, 0},
    {B64, 0, kTenth, E, 17, 32, D, "10000000000000000", 0, 0, 0},
    {B64, 0, kTenth | kNeg, E, 17, 32, D, "10000000000000001", 0, 1, 0},
    {B64, 0, 1, E, 17, 32, N, "49406564584124654", -323, 0, 0},  // 2^-1074
    {B64, 0, 1, F, 323, 400, U, "1", -322, 0, 0},
    {B64, 0, 1, F, 323, 1, N, "", 1, 0, -1},  // "000...0" of 324 zeros
    {B64, 0, kDblMax, E, 17, 32, N, "17976931348623157", 309, 0, 0},
    // The double nearest 10^23 is 99999999999999991611392: a carry at 1.
    {B64, 0, 0x44b52d02c7e14af6, E, 1, 8, N, "1", 24, 0, 0},
    {B64, 0, 0x44b52d02c7e14af6, E, 23, 32, N, "99999999999999991611392", 23, 0, 0},
    {B64, 0, 0x44b52d02c7e14af6, F, -22, 1, U, "", 24, 0, -1},
    // The value with the most leading nines, 18: 5374300886053671 * 2^456
    // = 0.99999999999999999973... * 10^153, a carry at 18 digits only.
    {B64, 0, 0x5fb317e5ef3ab327, E, 19, 32, Z, "9999999999999999997", 153, 0, 0},
    {B64, 0, 0x5fb317e5ef3ab327, E, 18, 32, U, "100000000000000000", 154, 0, 0},
    {B64, 0, 0x5fb317e5ef3ab327, F, -135, 1, U, "", 154, 0, -1},
    {B64, 0, 0x5fb317e5ef3ab327, F, -135, 1, Z, "", 153, 0, -1},
    {B64, 0, 0x5fb317e5ef3ab327, F, -134, 1, U, "", 153, 0, -1},
    {B64, 0, kInf | kNeg, E, 5, 8, N, "inf", 0, 1, 0},
    {B64, 0, kNaN | 1, F, 5, 3, N, "", 0, 0, -1},
    // binary128: 0.1 is 0.1000000000000000000000000000000000048148...
    {B128, 0x3ffb999999999999, 0x999999999999999a, E, 40, 48, N,
     "1000000000000000000000000000000000048148", 0, 0, 0},
    {B128, 0x3ffb999999999999, 0x999999999999999a, E, 36, 48, D,
     "100000000000000000000000000000000004", 0, 0, 0},
    {B128, 0x3ffd555555555555, 0x5555555555555555, E, 36, 48, N,
     "333333333333333333333333333333333317", 0, 0, 0},  // 1/3
    {B128, 0x3ffd555555555555, 0x5555555555555555, E, 34, 48, U,
     "3333333333333333333333333333333334", 0, 0, 0},
    {B128, 0, 1, E, 10, 16, N, "6475175119", -4965, 0, 0},  // 2^-16494
    {B128, 0x7ffeffffffffffff, 0xffffffffffffffff, E, 36, 48, N,
     "118973149535723176508575932662800702", 4933, 0, 0},
    // -(1 - 2^-113): 34 nines, a carry downward only.
    {B128, 0xbffeffffffffffff, 0xffffffffffffffff, E, 34, 48, D,
     "1000000000000000000000000000000000", 1, 1, 0},
    {B128, 0xbffeffffffffffff, 0xffffffffffffffff, E, 34, 48, U,
     "9999999999999999999999999999999999", 0, 1, 0},
    // The value with the most leading nines, 39: 0.99...9901... * 10^3951.
    {B128, 0x7343ea6e08d7bf1a, 0x00efa81db6e05df4, E, 41, 48, Z,
     "99999999999999999999999999999999999999901", 3951, 0, 0},
    {B128, 0x7343ea6e08d7bf1a, 0x00efa81db6e05df4, F, -3912, 1, U, "", 3952, 0, -1},
    {B128, 0x7343ea6e08d7bf1a, 0x00efa81db6e05df4, F, -3912, 1, N, "", 3951, 0, -1},
    {B128, 0x7343ea6e08d7bf1a, 0x00efa81db6e05df4, F, -3911, 1, U, "", 3951, 0, -1},
    {B128, 0xffff000000000000, 0, F, 3, 8, N, "inf", 0, 1, 0},
    {B128, 0x7fff000000000000, 1, E, 3, 8, N, "nan", 0, 0, 0},  // signalling
    // double-double: the exact sum, 1 + 2^-107 = 1.000...0006162975822039...
    {DD, kOne, 0x3940000000000000, E, 45, 48, N,
     "100000000000000000000000000000000616297582204", 1, 0, 0},
    {DD, kOne, 0x3940000000000000, E, 33, 48, U, "100000000000000000000000000000001", 1, 0, 0},
    {DD, kOne, 0xb910000000000000, E, 34, 48, N, "9999999999999999999999999999999992", 0, 0,
     0},  // 1 - 2^-110
    {DD, kOne, 0xb910000000000000, E, 32, 48, N, "10000000000000000000000000000000", 1, 0, 0},
    // 10^22 - 2^-1074: the most leading nines, 345, then 5059...
    {DD, k1e22, kNeg | 1, E, 3, 8, N, "100", 23, 0, 0},
    {DD, k1e22, kNeg | 1, E, 3, 8, Z, "999", 22, 0, 0},
    {DD, k1e22, kNeg | 1, F, 323, 1, U, "", 23, 0, -1},  // a carry through 345 nines
    {DD, k1e22, kNeg | 1, F, 323, 1, N, "", 23, 0, -1},
    {DD, k1e22, kNeg | 1, F, 323, 1, Z, "", 22, 0, -1},
    {DD, k1e22, kNeg | 1, F, 324, 1, U, "", 22, 0, -1},
    {DD, k1e22, kNeg | 1, F, 324, 1, N, "", 22, 0, -1},
    // The largest sum, twice the largest double, over 2^1024.
    {DD, kDblMax, kDblMax, E, 17, 32, N, "35953862697246314", 309, 0, 0},
    {DD, kDblMax, kDblMax, E, 17, 32, U, "35953862697246315", 309, 0, 0},
    // A lo above hi: -2^-1074 + 1 is positive, just below 1.
    {DD, kNeg | 1, kOne, E, 5, 8, N, "10000", 1, 0, 0},
    {DD, kNeg | 1, kOne, E, 5, 8, D, "99999", 0, 0, 0},
    // Zero sums take hi's sign; hi decides zeros, infinities and NaNs.
    {DD, 0x3fe0000000000000, 0xbfe0000000000000, E, 3, 8, N, "000", 1, 0, 0},
    {DD, 0xbfe0000000000000, 0x3fe0000000000000, F, 2, 8, N, "000", 1, 1, 0},
    {DD, kNeg, kOne, E, 2, 8, N, "00", 1, 1, 0},
    {DD, kInf, kNaN, E, 2, 8, N, "inf", 0, 0, 0},
    {DD, kOne | kNeg, kInf, E, 2, 8, N, "nan", 0, 1, 0},
    {DD, kOne, kNaN, F, 2, 8, N, "nan", 0, 0, 0},
};

std::string show(const Example &x) {
  return format_sweep::describe(Case{x.fn, formats::from_words(x.format, x.high, x.low),
                                     x.ndigit, x.len, x.mode});
}

TEST(FormatCases, WorkedExamples) {
  ASSERT_EQ(format_conversions::value_bytes(), format_sweep::traits().bytes);
  std::vector<unsigned char> scratch;
  int checked = 0;
  for (const Example &x : kExamples) {
    if (x.format != format_sweep::format()) continue;
    const Case c{x.fn, formats::from_words(x.format, x.high, x.low), x.ndigit, x.len, x.mode};
    const exact::Observed o = format_sweep::run(c, scratch);
    EXPECT_EQ(o.ret, x.ret) << show(x);
    EXPECT_EQ(o.text, x.text) << show(x);
    EXPECT_EQ(o.decpt, x.decpt) << show(x);
    EXPECT_EQ(o.sign, x.sign) << show(x);
    EXPECT_TRUE(o.tail_intact) << show(x);
    // And the oracle agrees.
    EXPECT_EQ(format_sweep::check(c, scratch), "");
    ++checked;
  }
  EXPECT_GE(checked, 10);
}

struct GeneralExample {
  Format format;
  uint64_t high, low;
  int ndigit;
  const char *text;
};

const GeneralExample kGeneral[] = {
    {B64, 0, 0x44b52d02c7e14af6, 17, "9.9999999999999992e+22"},
    {B64, 0, 0x44b52d02c7e14af6, 16, "9.999999999999999e+22"},
    {B64, 0, 0x44b52d02c7e14af6, 15, "1e+23"},
    {B64, 0, kTenth, -1, "0.1"},
    {B64, 0, 1, 0, "5e-324"},
    {B64, 0, kNaN | kNeg, 3, "-nan"},
    {B128, 0x3ffb999999999999, 0x999999999999999a, 40,
     "0.1000000000000000000000000000000000048148"},
    {B128, 0, 1, 3, "6.48e-4966"},
    {B128, 0x8000000000000000, 0, 3, "-0"},
    // The exact sum, where the platform's printf rounds double-doubles.
    {DD, kOne, 0x3940000000000000, 45, "1.00000000000000000000000000000000616297582204"},
    {DD, kOne, 0xb910000000000000, 32, "1"},
    {DD, kOne, 0xb910000000000000, 34, "0.9999999999999999999999999999999992"},
    {DD, kDblMax, kDblMax, 6, "3.59539e+308"},
    {DD, 0xbfe0000000000000, 0x3fe0000000000000, 6, "-0"},
    {DD, kOne | kNeg, kInf, 6, "-nan"},
};

TEST(FormatCases, GeneralExamples) {
  std::vector<unsigned char> scratch;
  const locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  for (const GeneralExample &x : kGeneral) {
    if (x.format != format_sweep::format()) continue;
    const Encoded v = formats::from_words(x.format, x.high, x.low);
    char buf[128];
    const locale_t old = uselocale(c_locale);
    format_conversions::gcvt(v.b, x.ndigit, buf);
    uselocale(old);
    EXPECT_STREQ(buf, x.text) << formats::describe(v) << " at " << x.ndigit;
    EXPECT_EQ(format_sweep::check_general(v, x.ndigit, N, c_locale, ".", scratch), "");
  }
  freelocale(c_locale);
}

// The static buffers' size, LDBL_MAX_10_EXP + LDBL_DIG: a result of more
// digits than it holds with the NUL is cut to them, rounded once there,
// as the x87 one is; the digits from outside the oracle.
TEST(FormatCases, ResultsAtTheBufferSize) {
  const formats::Traits &t = format_sweep::traits();
  const Format f = format_sweep::format();
  const size_t b = static_cast<size_t>(t.buffer_size());
  std::vector<unsigned char> scratch;
  const Encoded max = f == Format::double_double
                          ? formats::pair(kDblMax, 0)
                          : formats::ieee(f, false, t.max_field() - 1, ~uint64_t{0}, ~uint64_t{0});
  const int integer = t.max_10_exp + 1;  // the largest value's integer digits
  std::string text;
  int decpt = 0;
  // Every integer digit and as many places as fit, then one more.
  const int places = static_cast<int>(b) - 1 - integer;
  ASSERT_TRUE(formats::reference_digits(F, max, places, N, text, decpt));
  exact::Observed o = format_sweep::run(Case{F, max, places, b, N}, scratch);
  EXPECT_EQ(o.ret, 0);
  EXPECT_EQ(o.text, text);
  EXPECT_EQ(o.decpt, integer);
  for (const int mode : {N, U, D, Z}) {
    ASSERT_TRUE(formats::reference_digits(E, max, static_cast<int>(b) - 1, mode, text, decpt));
    o = format_sweep::run(Case{F, max, places + 1, b, mode}, scratch);
    EXPECT_EQ(o.ret, -1) << oracle::mode_name(mode);
    EXPECT_EQ(o.text, text) << oracle::mode_name(mode);
    EXPECT_EQ(o.decpt, decpt) << oracle::mode_name(mode);
  }
  // About a third, to more digits than fit.
  const Encoded third = f == Format::double_double
                            ? formats::pair(0x3fd5555555555555, 0x3c75555555555555)
                            : formats::nearest_decimal(f, 3333333333333333333u, -19);
  for (const int mode : {N, U, D, Z}) {
    ASSERT_TRUE(formats::reference_digits(E, third, static_cast<int>(b) - 1, mode, text, decpt));
    for (const Fn fn : {E, F}) {
      o = format_sweep::run(Case{fn, third, static_cast<int>(b) + 10, b, mode}, scratch);
      EXPECT_EQ(o.ret, -1) << oracle::name(fn) << " " << oracle::mode_name(mode);
      EXPECT_EQ(o.text, text) << oracle::name(fn) << " " << oracle::mode_name(mode);
      EXPECT_EQ(o.decpt, decpt) << oracle::name(fn) << " " << oracle::mode_name(mode);
    }
  }
}

// ---- the most leading nines ---------------------------------------------------

// How many nines lead a value v < 10^j whose gap below it is u = 10^j - v:
// the largest n with u <= 10^(j - n), which is floor(log10(10^j / u)).
int leading_nines(const mpq_t gap, int j) {
  mpq_t r;
  mpz_t q, p;
  mpq_init(r);
  mpz_inits(q, p, nullptr);
  mpz_ui_pow_ui(p, 10, static_cast<unsigned long>(j < 0 ? -j : j));
  mpq_set_z(r, p);
  if (j < 0) mpq_inv(r, r);
  mpq_div(r, r, gap);
  mpz_fdiv_q(q, mpq_numref(r), mpq_denref(r));
  int n = static_cast<int>(mpz_sizeinbase(q, 10)) - 1;
  mpz_ui_pow_ui(p, 10, static_cast<unsigned long>(n));
  if (mpz_cmp(p, q) > 0) --n;  // sizeinbase may say one too many
  mpq_clear(r);
  mpz_clears(q, p, nullptr);
  return n;
}

// 10^j as a fraction.
void set_pow10(mpq_t x, int j) {
  mpz_t p;
  mpz_init(p);
  mpz_ui_pow_ui(p, 10, static_cast<unsigned long>(j < 0 ? -j : j));
  mpq_set_z(x, p);
  if (j < 0) mpq_inv(x, x);
  mpz_clear(p);
}

// m * 2^e as a fraction.
void set_scaled(mpq_t x, const mpz_t m, long e) {
  mpq_set_z(x, m);
  if (e >= 0) mpq_mul_2exp(x, x, static_cast<mp_bitcnt_t>(e));
  else mpq_div_2exp(x, x, static_cast<mp_bitcnt_t>(-e));
}

// ceil(x / 2^e) - 1: the most units of 2^e strictly below x.
void units_below(mpz_t m, const mpq_t x, long e) {
  mpq_t y;
  mpq_init(y);
  if (e >= 0) mpq_div_2exp(y, x, static_cast<mp_bitcnt_t>(e));
  else mpq_mul_2exp(y, x, static_cast<mp_bitcnt_t>(-e));
  mpz_cdiv_q(m, mpq_numref(y), mpq_denref(y));
  mpz_sub_ui(m, m, 1);
  mpq_clear(y);
}

struct Nines {
  int most = 0;
  int at = 0;  // the power of ten
};

// An IEEE format (precision p, smallest unit 2^min_scale, largest value
// below 2^max_bits): the largest value below each 10^j is the largest m
// 2^e below it in 10^j's binade (or the one below if 10^j is a power of two,
// or the largest finite value above them all).
Nines ieee_leading_nines(const formats::Traits &t, int lowest, int highest) {
  const long p = t.precision;
  const long max_bits = static_cast<long>(t.max_field()) - t.bias;  // values < 2^max_bits
  const long max_e = max_bits - p;
  Nines best;
  mpq_t n, v, gap;
  mpz_t m, top;
  mpq_inits(n, v, gap, nullptr);
  mpz_inits(m, top, nullptr);
  mpz_setbit(top, static_cast<mp_bitcnt_t>(p - 1));  // 2^(p-1)
  for (int j = lowest; j <= highest; ++j) {
    set_pow10(n, j);
    // floor(log2 10^j) from the sizes, then exact.
    long k = static_cast<long>(mpz_sizeinbase(mpq_numref(n), 2)) -
             static_cast<long>(mpz_sizeinbase(mpq_denref(n), 2));
    for (;; --k) {
      mpz_set_ui(m, 1);
      set_scaled(v, m, k);
      if (mpq_cmp(v, n) <= 0) break;
    }
    long e = std::max(t.min_scale, k - (p - 1));
    units_below(m, n, e);
    if (mpz_cmp(m, top) < 0 && e > t.min_scale) {  // 10^j = 2^k: the binade below
      --e;
      mpz_mul_2exp(m, top, 1);
      mpz_sub_ui(m, m, 1);
    }
    if (e > max_e) {  // above every value: the largest finite one
      e = max_e;
      mpz_mul_2exp(m, top, 1);
      mpz_sub_ui(m, m, 1);
    }
    if (mpz_sgn(m) == 0) continue;
    set_scaled(v, m, e);
    mpq_sub(gap, n, v);
    const int nines = leading_nines(gap, j);
    if (nines > best.most) best = {nines, j};
  }
  mpq_clears(n, v, gap, nullptr);
  mpz_clears(m, top, nullptr);
  return best;
}

// Double-double: every value is m 2^q for some q >= -1074 with m = a 2^s +
// b, |a| and |b| under 2^53 (hi = a 2^(s+q), lo = b 2^q, either may be the
// larger); for each q the largest such m below 10^j / 2^q, M = ceil(10^j /
// 2^q) - 1, is M itself when M's bits between 53 and s, for the least s
// with M / 2^s under 2^53 (or one more, for a negative b), are all zeros
// or all ones; else (M >> s) 2^s + 2^53 - 1 at that least s.  For j >= 0 no
// value on 2^q's units comes nearer 10^j than 2^min(q, j), which ends the
// search.
Nines double_double_leading_nines(int lowest, int highest) {
  constexpr long kMinUnit = -1074, kHalf = 53;
  Nines best;
  mpq_t n, v, gap, least;
  mpz_t big_m, m, a, r, bound;
  mpq_inits(n, v, gap, least, nullptr);
  mpz_inits(big_m, m, a, r, bound, nullptr);
  mpz_setbit(bound, kHalf);  // 2^53
  for (int j = lowest; j <= highest; ++j) {
    set_pow10(n, j);
    bool found = false;
    const long top = static_cast<long>(mpz_sizeinbase(mpq_numref(n), 2)) -
                     static_cast<long>(mpz_sizeinbase(mpq_denref(n), 2)) + 1;
    for (long q = kMinUnit; q <= top; ++q) {
      if (found && j >= 0) {
        mpz_set_ui(m, 1);
        set_scaled(v, m, std::min<long>(q, j));
        if (mpq_cmp(v, least) >= 0) break;
      }
      units_below(big_m, n, q);
      if (mpz_sgn(big_m) <= 0) continue;
      const long s = std::max(0L, static_cast<long>(mpz_sizeinbase(big_m, 2)) - kHalf);
      bool representable = s == 0;
      for (long t = s; t <= s + 1 && !representable; ++t) {
        mpz_fdiv_q_2exp(a, big_m, static_cast<mp_bitcnt_t>(t));
        mpz_fdiv_r_2exp(r, big_m, static_cast<mp_bitcnt_t>(t));
        if (mpz_cmp(a, bound) < 0 && mpz_cmp(r, bound) < 0) representable = true;  // b >= 0
        mpz_add_ui(a, a, 1);
        mpz_neg(r, r);
        mpz_set_ui(m, 0);
        mpz_setbit(m, static_cast<mp_bitcnt_t>(t));
        mpz_add(r, r, m);  // 2^t - r
        if (mpz_cmp(a, bound) < 0 && mpz_cmp(r, bound) < 0) representable = true;  // b < 0
      }
      if (representable) {
        mpz_set(m, big_m);
      } else {
        mpz_fdiv_q_2exp(m, big_m, static_cast<mp_bitcnt_t>(s));
        mpz_mul_2exp(m, m, static_cast<mp_bitcnt_t>(s));
        mpz_add(m, m, bound);
        mpz_sub_ui(m, m, 1);
      }
      // hi must stay finite: a 2^(s + q) under 2^1024.
      if (static_cast<long>(mpz_sizeinbase(m, 2)) + q > 1024) continue;
      set_scaled(v, m, q);
      mpq_sub(gap, n, v);
      if (!found || mpq_cmp(gap, least) < 0) {
        mpq_set(least, gap);
        found = true;
      }
    }
    if (!found) continue;
    const int nines = leading_nines(least, j);
    if (nines > best.most) best = {nines, j};
  }
  mpq_clears(n, v, gap, least, nullptr);
  mpz_clears(big_m, m, a, r, bound, nullptr);
  return best;
}

// A rounding carries to a power of ten only through leading nines, and
// kMaxLeadingNines is the most any value has: the engine rounds into a
// buffer of that many digits to tell (qfcvt_r at len 1).
TEST(FormatLimits, TheMostLeadingNines) {
  const formats::Traits &t = format_sweep::traits();
  format_sweep::Gen g(0, format_sweep::format());
  const Nines found = format_sweep::format() == Format::double_double
                          ? double_double_leading_nines(g.lowest_power(), g.highest_power())
                          : ieee_leading_nines(t, g.lowest_power(), g.highest_power() + 1);
  std::printf("[  nines   ] %d below 10^%d\n", found.most, found.at);
  EXPECT_EQ(found.most, format_conversions::max_leading_nines())
      << "the bound is the most found, below 10^" << found.at;
}

}  // namespace
