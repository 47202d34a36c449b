// The reference's ground: the platform's snprintf prints binary128 values
// exactly, rounded once in the current mode.  "%.*Le", "%.*Lf" and
// "%.*Lg" against MPFR's formatting of the value rebuilt from its raw bits
// (never through a long double), in all four modes, over the classes the
// other tests draw from.

#include <fenv.h>
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cases.h"
#include "reference.h"

namespace {

using b128::Bits;

constexpr int kFractionBits = 112;
constexpr int kMinE2 = 1 - 16383 - kFractionBits;
constexpr int kPrecisionBits = kFractionBits + 1;

struct Mode {
  int fenv;
  mpfr_rnd_t mpfr;
};
constexpr Mode kModes[] = {{FE_TONEAREST, MPFR_RNDN},
                           {FE_UPWARD, MPFR_RNDU},
                           {FE_DOWNWARD, MPFR_RNDD},
                           {FE_TOWARDZERO, MPFR_RNDZ}};

// A finite value from its fields: (2^112 + fraction) * 2^(field - 16495),
// or fraction * 2^-16494 for field 0.
void set_from_bits(mpfr_t f, Bits b) {
  const uint64_t words[2] = {b.low, b.high & b128::kHighFraction};
  mpz_t m;
  mpz_init(m);
  mpz_import(m, 2, -1, sizeof words[0], 0, 0, words);
  int e2 = kMinE2;
  if (b128::field(b) != 0) {
    mpz_setbit(m, kFractionBits);
    e2 = static_cast<int>(b128::field(b)) - 16383 - kFractionBits;
  }
  ASSERT_EQ(mpfr_set_z_2exp(f, m, e2, MPFR_RNDN), 0) << "inexact";
  if (b128::negative(b)) mpfr_neg(f, f, MPFR_RNDN);
  mpz_clear(m);
}

std::string platform(const char *format, int precision, long double x, int mode) {
  std::vector<char> buf(static_cast<size_t>(precision) + 5000);
  fesetround(mode);
  const int n = std::snprintf(buf.data(), buf.size(), format, precision, x);
  fesetround(FE_TONEAREST);
  return std::string(buf.data(), static_cast<size_t>(std::max(n, 0)));
}

std::string exact(const char *format, int precision, mpfr_rnd_t rnd, mpfr_t f) {
  std::vector<char> buf(static_cast<size_t>(precision) + 5000);
  const int n = mpfr_snprintf(buf.data(), buf.size(), format, precision, rnd, f);
  return std::string(buf.data(), static_cast<size_t>(std::max(n, 0)));
}

TEST(Binary128Printf, IsExactInEveryMode) {
  b128::Gen gen(b128::sweep_seed() ^ 0x9f);
  mpfr_t f;
  mpfr_init2(f, kPrecisionBits);
  int compared = 0, wrong = 0;
  while (compared < 6000) {
    const Bits v = gen.random().v;
    if (!b128::finite_nonzero(v)) continue;
    set_from_bits(f, v);
    const long double x = b128::to_long_double(v);
    const int E = b128::decimal_exponent(v);
    const int digits = gen.below(20) == 0 ? gen.between(41, 1200) : gen.between(0, 40);
    const int places = std::max(0, digits - E);  // a short text
    for (const Mode &m : kModes) {
      const struct {
        const char *platform, *mpfr;
        int precision;
      } formats[] = {{"%.*Le", "%.*R*e", digits},
                     {"%.*Lf", "%.*R*f", places},
                     {"%.*Lg", "%.*R*g", digits}};
      for (const auto &form : formats) {
        const std::string got = platform(form.platform, form.precision, x, m.fenv);
        const std::string want = exact(form.mpfr, form.precision, m.mpfr, f);
        ++compared;
        if (got != want && ++wrong <= 10)
          ADD_FAILURE() << form.platform << " at " << form.precision << " of "
                        << b128::describe(v) << " under "
                        << b128::mode_name(m.fenv) << ": " << got
                        << ", MPFR " << want;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << compared;
  mpfr_clear(f);
}

}  // namespace
