// The fast path's arithmetic facts, checked against exact big integers over
// their whole range: the decimal exponent of every power of two, and the
// error of every rebuilt power of ten.

#include <gmp.h>
#include <gtest/gtest.h>

#include "../src/digits.h"
#include "../src/fast_widths.h"
#include "../src/pow10.h"
#include "../src/pow10_table.h"

namespace {

using namespace qefgcvt_detail;

// Binary exponents of all finite values once normalised: the smallest
// subnormal is 2^-16445 and the largest value is below 2^16384.
constexpr int kMinPow2 = -16445;
constexpr int kMaxPow2 = 16383;

TEST(Pow10Facts, Log10OfEveryPowerOfTwo) {
  mpz_t power;
  mpz_init(power);
  for (int x = kMinPow2; x <= kMaxPow2; ++x) {
    // floor(log10 2^x): one less than the digit count of 2^x for x >= 0,
    // minus the digit count of 2^-x otherwise (2^-x is never a power of ten).
    mpz_set_ui(power, 1);
    mpz_mul_2exp(power, power, static_cast<mp_bitcnt_t>(x < 0 ? -x : x));
    char *text = mpz_get_str(nullptr, 10, power);
    const int digits = static_cast<int>(strlen(text));
    free(text);
    const int expected = x >= 0 ? digits - 1 : -digits;
    ASSERT_EQ(floor_log10_pow2(x), expected) << "x = " << x;
  }
  mpz_clear(power);
}

// floor(log2 10^k) = bit length of 10^k, less one, for k >= 0, and minus
// the bit length of 10^-k below (10^-k is never a power of two for k < 0),
// over the range the tables' exponents rest on.
TEST(Pow10Facts, Log2OfEveryPowerOfTen) {
  mpz_t power;
  mpz_init_set_ui(power, 1);
  ASSERT_EQ(floor_log2_pow10(0), 0);
  for (int k = 1; k <= -kLog10RangeMin || k <= kLog10RangeMax; ++k) {
    mpz_mul_ui(power, power, 10);
    const int bits = static_cast<int>(mpz_sizeinbase(power, 2));
    if (k <= kLog10RangeMax) {
      ASSERT_EQ(floor_log2_pow10(k), bits - 1) << k;
    }
    if (-k >= kLog10RangeMin) {
      ASSERT_EQ(floor_log2_pow10(-k), -bits) << -k;
    }
  }
  mpz_clear(power);
}

// p * 2^q against 10^k: p must fall short, by less than `units` units.
// Rebuilt powers (rebuilt_pow10_limbs) over the whole range, or those the
// widths take (pow10_limbs: the direct table's top limbs where it has
// them) with `direct`.
template <int Limbs>
void check_rebuilt_powers(int units, bool direct = false) {
  mpz_t exact, approx, difference;
  mpz_inits(exact, approx, difference, nullptr);
  for (int k = kPow10MinExp; k <= kPow10MaxExp; ++k) {
    const TruncatedPow10<Limbs> power =
        direct ? pow10_limbs<Limbs>(k) : rebuilt_pow10_limbs<Limbs>(k);
    mpz_set_ui(approx, 0);
    for (int limb = Limbs - 1; limb >= 0; --limb) {
      mpz_mul_2exp(approx, approx, 32);
      mpz_add_ui(approx, approx, power.p[limb]);
    }
    ASSERT_EQ(mpz_sizeinbase(approx, 2), size_t{32 * Limbs}) << k;
    // Compare p with 10^k * 2^-q as integers: both sides times 2^max(q, 0)
    // and 10^max(-k, 0).
    mpz_ui_pow_ui(exact, 10, static_cast<unsigned long>(k < 0 ? -k : 0));
    mpz_mul(approx, approx, exact);  // p * 10^-k
    mpz_ui_pow_ui(exact, 10, static_cast<unsigned long>(k > 0 ? k : 0));
    if (power.q >= 0)
      mpz_mul_2exp(approx, approx, static_cast<mp_bitcnt_t>(power.q));
    else
      mpz_mul_2exp(exact, exact, static_cast<mp_bitcnt_t>(-power.q));
    // exact - approx, in units of 2^q * 10^-min(k, 0)
    mpz_sub(difference, exact, approx);
    ASSERT_GE(mpz_sgn(difference), 0) << "10^" << k << " rounded up";
    mpz_ui_pow_ui(exact, 10, static_cast<unsigned long>(k < 0 ? -k : 0));
    if (power.q >= 0)
      mpz_mul_2exp(exact, exact, static_cast<mp_bitcnt_t>(power.q));
    mpz_mul_ui(exact, exact, static_cast<unsigned long>(units));
    ASSERT_LT(mpz_cmp(difference, exact), 0) << "10^" << k << ", " << Limbs
                                             << " limbs";
    EXPECT_EQ(power.exact, mpz_sgn(difference) == 0) << "10^" << k;
    // The i386 limb kernel reads the flag from k alone.
    EXPECT_EQ(pow10_exact_at<Limbs>(k), power.exact) << "10^" << k;
  }
  mpz_clears(exact, approx, difference, nullptr);
}

TEST(Pow10Facts, EveryRebuiltPowerFallsShortByLessThanItsBound) {
  check_rebuilt_powers<6>(3);
  check_rebuilt_powers<4>(4);
  check_rebuilt_powers<3>(4);
  check_rebuilt_powers<2>(4);
}

// The direct entries are short by under one unit, and by under one more
// for the limbs a narrower width drops: within the same bounds.
TEST(Pow10Facts, EveryPowerAWidthTakesFallsShortByLessThanItsBound) {
  check_rebuilt_powers<6>(3, true);
  check_rebuilt_powers<4>(4, true);
  check_rebuilt_powers<3>(4, true);
  check_rebuilt_powers<2>(4, true);
}

// A rebuilt power is defined as the top Limbs limbs of the table entry
// times 5^r exactly, r the offset from the entry, cut to its top 32 Limbs
// bits: x86_64 computes it on words, i386 on limbs, and both must give
// these bits, so that the fast path decides the same values on both.
template <int Limbs>
void check_rebuilt_definition(mpz_t x, mpz_t t) {
  constexpr int kDropped = kPow10Limbs - Limbs;
  for (int k = kPow10MinExp; k <= kPow10MaxExp; ++k) {
    const int offset = k - kPow10MinExp;
    const Pow10Entry &base = kPow10Table[offset / kPow10Stride];
    const int r = offset % kPow10Stride;
    mpz_import(x, Limbs, -1, sizeof base.p[0], 0, 0, base.p + kDropped);
    mpz_ui_pow_ui(t, 5, unsigned(r));
    mpz_mul(x, x, t);
    const int cut = int(mpz_sizeinbase(x, 2)) - 32 * Limbs;
    mpz_fdiv_q_2exp(x, x, mp_bitcnt_t(cut));
    const TruncatedPow10<Limbs> got = rebuilt_pow10_limbs<Limbs>(k);
    mpz_import(t, Limbs, -1, sizeof got.p[0], 0, 0, got.p);
    ASSERT_EQ(mpz_cmp(t, x), 0) << "10^" << k << " at " << Limbs << " limbs";
    ASSERT_EQ(got.q, pow10_entry_q(k - r) + 32 * kDropped + r + cut)
        << "10^" << k;
  }
}

TEST(Pow10Facts, RebuiltPowersAreTheEntryTimesFiveToTheOffset) {
  mpz_t x, t;
  mpz_inits(x, t, nullptr);
  check_rebuilt_definition<6>(x, t);
  check_rebuilt_definition<4>(x, t);
  check_rebuilt_definition<3>(x, t);
  check_rebuilt_definition<2>(x, t);
  mpz_clears(x, t, nullptr);
}

#if QEFGCVT_WIDE_MULTIPLY
// The kernels' powers in words, the direct ones included, are the limb
// path's, bit for bit.
template <int Words>
void check_words_match_limbs() {
  for (int k = kPow10MinExp; k <= kPow10MaxExp; ++k) {
    const TruncatedPow10<2 * Words> limbs = pow10_limbs<2 * Words>(k);
    const Pow10Words<Words> words = pow10_words<Words>(k);
    for (int i = 0; i < Words; ++i) {
      const uint64_t word = uint64_t{limbs.p[2 * i + 1]} << 32 | limbs.p[2 * i];
      ASSERT_EQ(words.p[i], word) << "10^" << k << " word " << i;
    }
    ASSERT_EQ(words.q, limbs.q) << "10^" << k;
    ASSERT_EQ(words.exact, limbs.exact) << "10^" << k;
  }
}

TEST(Pow10Facts, PowersInWordsMatchThePowersInLimbs) {
  check_words_match_limbs<3>();
  check_words_match_limbs<2>();
}
#endif

// The deep window's slack, 2^s units of 2^-128 of the last digit, covers
// the 192-bit scaling's error (under 10^n * 2^(3 - 192) of the digit) plus
// the window's own unit: 2^(s + 61) >= 10^n + 2^61 for every digit count.
TEST(Pow10Facts, DeepSlackCoversTheScalingError) {
  mpz_t slack, bound, unit;
  mpz_inits(slack, bound, unit, nullptr);
  mpz_set_ui(unit, 0);
  mpz_setbit(unit, 61);
  for (int n = 1; n <= kFastMaxDigits; ++n) {
    const int s = deep_slack_bits(n);
    ASSERT_GE(s, 1);
    ASSERT_LT(s, 128);
    mpz_set_ui(slack, 0);
    mpz_setbit(slack, static_cast<mp_bitcnt_t>(s + 61));
    mpz_ui_pow_ui(bound, 10, static_cast<unsigned long>(n));
    mpz_add(bound, bound, unit);
    EXPECT_GE(mpz_cmp(slack, bound), 0) << n << " digits";
  }
  mpz_clears(slack, bound, unit, nullptr);
}

}  // namespace
