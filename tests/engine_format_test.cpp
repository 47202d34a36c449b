// The digit engine's arithmetic facts for the build's long double format,
// checked against exact big integers over the format's whole range: the
// tables of powers of five and the bound of every power built from them,
// the short tables' fractions, the comparison with every power of ten and
// the guesses next to it, the most leading nines, and the digits of the
// fast path next to powers of ten, of the wide path at every binary
// exponent and of the exact engine.  The same source runs for every
// format: the x87 build's and one per other format (QEFGCVT_FORMAT).

#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../src/decimal_exponent.h"
#include "../src/digit_engine.h"
#include "../src/exact_engine.h"
#include "../src/fast_digits.h"
#include "../src/fast_widths.h"
#include "../src/ldbl_format.h"
#include "../src/pow5_builder.h"
#include "../src/pow5_table.h"
#include "../src/short_kernel.h"
#include "../src/wide_digits.h"
#include "engine_test_support.h"

namespace {

using namespace qefgcvt_detail;
using namespace engine_test;

// Widest and narrowest power the wide path builds (two limbs more than its
// fraction: 3 limbs for 1 digit, kWideMaxLimbs at most).
constexpr int kMinPowerLimbs = 5;
constexpr int kMaxPowerLimbs = kWideMaxLimbs + 2;

TEST(Pow5Table, EqualsTheGeneratorsPowers) {
  mpz_t power, entry;
  mpz_inits(power, entry, nullptr);
  for (int i = 0; i < kPow5TableCount; ++i) {
    mpz_ui_pow_ui(power, 5, 1UL << i);
    const int n = kPow5TableOffset[i + 1] - kPow5TableOffset[i];
    set_limbs(entry, kPow5TableLimbs + kPow5TableOffset[i], n);
    EXPECT_EQ(mpz_cmp(entry, power), 0) << "5^" << (1 << i);
    EXPECT_EQ(mpz_sizeinbase(power, 2),
              size_t(32 * (n - 1)) +
                  (32 - size_t(__builtin_clz(
                            kPow5TableLimbs[kPow5TableOffset[i + 1] - 1]))))
        << "top limb of 5^" << (1 << i);
  }
  mpz_clears(power, entry, nullptr);
}

// p * 2^q <= 5^k < p * 2^q * (1 + c * 2^(32 - 32 limbs)), p normalised,
// c = kPow5ErrorFactor.
void check_pow5(mpz_t exact, int k, int limbs, mpz_t p, mpz_t lhs, mpz_t rhs,
                uint32_t *buf, uint32_t *) {
  // The scratch the builder is said to need, exactly: the sanitizers catch
  // a write past it.
  std::vector<uint64_t> scratch_words(size_t(limbs + kPow5ScratchExtra + 1) / 2);
  uint32_t *scratch = reinterpret_cast<uint32_t *>(scratch_words.data());
  const int32_t q = pow5_truncated(k, limbs, buf, scratch);
  set_limbs(p, buf, limbs);
  ASSERT_EQ(mpz_sizeinbase(p, 2), size_t(32 * limbs)) << k << " " << limbs;
  // Scale both sides to integers: 5^k * 2^-q vs p.
  mpz_set(lhs, exact);
  mpz_set(rhs, p);
  if (q < 0)
    mpz_mul_2exp(lhs, lhs, mp_bitcnt_t(-q));
  else
    mpz_mul_2exp(rhs, rhs, mp_bitcnt_t(q));
  ASSERT_LE(mpz_cmp(rhs, lhs), 0) << "5^" << k << " rounded up, " << limbs;
  // 5^k - p 2^q < p 2^q * c * 2^(32 - 32 limbs)
  mpz_sub(lhs, lhs, rhs);
  mpz_mul_2exp(lhs, lhs, mp_bitcnt_t(32 * limbs - 32));
  mpz_mul_ui(rhs, rhs, kPow5ErrorFactor);
  ASSERT_LT(mpz_cmp(lhs, rhs), 0) << "5^" << k << " with " << limbs << " limbs";
}

// Every 5^k the wide path asks for: k up to kMaxDecimalScale.
TEST(WidePowers, EveryExponentAtSeveralWidths) {
  mpz_t exact, p, lhs, rhs;
  mpz_inits(exact, p, lhs, rhs, nullptr);
  alignas(8) static uint32_t buf[kMaxPowerLimbs + 2],
      scratch[2 * kMaxPowerLimbs + 4];
  const int widths[] = {kMinPowerLimbs, 6, 7, 9, 13, 34, 100, kMaxPowerLimbs};
  mpz_set_ui(exact, 1);
  for (int k = 0; k <= kMaxDecimalScale; ++k, mpz_mul_ui(exact, exact, 5))
    for (const int limbs : widths)
      if (limbs <= kMaxPowerLimbs)  // a short buffer's format takes fewer
        check_pow5(exact, k, limbs, p, lhs, rhs, buf, scratch);
  mpz_clears(exact, p, lhs, rhs, nullptr);
}

TEST(WidePowers, EveryWidthAtTheMostTruncatedExponents) {
  mpz_t exact, p, lhs, rhs;
  mpz_inits(exact, p, lhs, rhs, nullptr);
  alignas(8) static uint32_t buf[kMaxPowerLimbs + 2],
      scratch[2 * kMaxPowerLimbs + 4];
  // Many set bits: every factor and product is cut.
  for (const int k : {kMaxDecimalScale, kMaxIntDigits, kPow5TableMaxExp,
                      kPow5TableMaxExp / 2, kPow5TableMaxExp / 4 * 3}) {
    mpz_ui_pow_ui(exact, 5, unsigned(k));
    for (int limbs = 2; limbs <= kMaxPowerLimbs; ++limbs)
      check_pow5(exact, k, limbs, p, lhs, rhs, buf, scratch);
  }
  mpz_clears(exact, p, lhs, rhs, nullptr);
}

// The fractions from the short tables: 0 <= F 2^(32 (L + pad)) - F_lo
// < 2^(1 + 32 pad), F = m 2^e2 10^-dexp, at every exponent (both tables,
// every offset within an entry), every width up to the tables' and the
// smallest subnormal significands.
void check_short_fraction(Significand m, int32_t e2, int L, mpz_t num,
                          mpz_t den, mpz_t t) {
  const int32_t dexp = decimal_exponent(m, e2);
  alignas(8) static uint64_t f[8], product[2 + 8 + 5 + kSigWords];
  ASSERT_TRUE(short_table_fraction(m, e2, dexp, L, f, product))
      << "m=" << hex(m) << " e2=" << e2 << " L=" << L;
  const int pad = L & 1;
  set_value(num, den, m, e2);
  mpz_ui_pow_ui(t, 10, unsigned(dexp < 0 ? -dexp : dexp));
  if (dexp >= 0)
    mpz_mul(den, den, t);
  else
    mpz_mul(num, num, t);
  mpz_mul_2exp(num, num, mp_bitcnt_t(32 * (L + pad)));
  // (F 2^(32 (L + pad)) - F_lo) den, within [0, 2^(1 + 32 pad) den).
  mpz_import(t, size_t((L + pad) / 2), -1, sizeof f[0], 0, 0, f);
  mpz_mul(t, t, den);
  mpz_sub(num, num, t);
  ASSERT_GE(mpz_sgn(num), 0)
      << "above F: m=" << hex(m) << " e2=" << e2 << " L=" << L;
  mpz_mul_2exp(den, den, mp_bitcnt_t(1 + 32 * pad));
  ASSERT_LT(mpz_cmp(num, den), 0)
      << "2 units short: m=" << hex(m) << " e2=" << e2 << " L=" << L;
}

TEST(WidePowers, ShortTableFractionsWithinTwoUnits) {
  mpz_t num, den, t;
  mpz_inits(num, den, t, nullptr);
  std::mt19937_64 rng(0x5f);
  constexpr int kMaxL = kShortPow5Limbs - 2;  // the power's two extra limbs
  for (int32_t e2 = kMinE2; e2 <= kTopE2; ++e2)
    for (const Significand m : {kTopBit, ~Significand{0},
                                random_significand(rng) | kTopBit})
      for (int L = 1; L <= kMaxL; ++L) check_short_fraction(m, e2, L, num, den, t);
  for (int bits = 1; bits <= kSigBits; bits += 3)
    for (int L = 1; L <= kMaxL; ++L)
      check_short_fraction((random_significand(rng) >> (kSigBits - bits)) |
                               Significand{1} << (bits - 1),
                           kMinE2, L, num, den, t);
  mpz_clears(num, den, t, nullptr);
}

#if QEFGCVT_FORMAT != QEFGCVT_FORMAT_DOUBLE_DOUBLE
// A rounding carries to a power of ten only through leading nines, and
// kMaxLeadingNines is the most any value has: for every power of ten, the
// largest finite value below it (any smaller one has no more).  (A
// double-double's values are no grid of one significand: its own test.)
TEST(LeadingNines, TheLargestValueBelowEveryPowerOfTen) {
  mpz_t pn, vn, u, t;
  mpz_inits(pn, vn, u, t, nullptr);
  int most = 0;
  const int lowest = kMinDecimalExponent;
  // Below its precision a normalised significand's low bits are zero.
  constexpr int kUnused = kSigBits - kPrecisionBits;
  for (int p = lowest; p <= kMaxIntDigits; ++p) {
    int32_t e2;
    Significand m = significand_at_pow10(p, &e2);
    // The format's own grid: the bits below its precision cleared.
    if (e2 > kMinE2) {
      m = m >> kUnused << kUnused;
    }
    if (e2 > kTopE2) {  // 10^p above every value: the largest finite
      m = ~Significand{0} >> kUnused << kUnused;
      e2 = kTopE2;
    }
    // 10^p and v = m 2^e2 over one denominator, 10^-min(p, 0) 2^-min(e2, 0).
    const auto scale = [&](mpz_t x, int ten, int two) {
      if (ten > 0) {
        mpz_ui_pow_ui(t, 10, unsigned(ten));
        mpz_mul(x, x, t);
      }
      if (two > 0) mpz_mul_2exp(x, x, mp_bitcnt_t(two));
    };
    const auto set = [&](Significand value_m, int32_t value_e2) {
      mpz_set_ui(pn, 1);
      scale(pn, p, -value_e2);
      set_significand(vn, value_m);
      scale(vn, -p, value_e2);
    };
    set(m, e2);
    if (mpz_cmp(vn, pn) >= 0) {  // m 2^e2 is 10^p itself: the one below
      const Significand unit = e2 > kMinE2 ? Significand{1} << kUnused : 1;
      if (m == kTopBit && e2 > kMinE2) {
        m = ~Significand{0} >> kUnused << kUnused;
        --e2;
      } else {
        m -= unit;
      }
      set(m, e2);
    }
    if (m == 0) continue;
    mpz_sub(u, pn, vn);
    ASSERT_GT(mpz_sgn(u), 0) << "p=" << p;
    int nines = 0;
    for (mpz_mul_ui(u, u, 10); mpz_cmp(u, pn) <= 0; mpz_mul_ui(u, u, 10))
      ++nines;
    most = nines > most ? nines : most;
    ASSERT_LE(nines, kMaxLeadingNines) << "m=" << hex(m) << " e2=" << e2;
  }
  EXPECT_EQ(most, kMaxLeadingNines) << "the bound is the most found";
  mpz_clears(pn, vn, u, t, nullptr);
}
#endif

// The significands next to 10^p for every p the decimal exponent meets, so
// the comparison with the truncated power is tried where it is closest.
TEST(DecimalExponent, NextToEveryPowerOfTen) {
  mpz_t num, den, vnum, vden;
  mpz_inits(num, den, vnum, vden, nullptr);
  int undecided = 0;
  int guessed_low = 0;
  // From the estimate for the smallest subnormal up to the largest value.
  for (int p = kMinDecimalExponent; p < kMaxIntDigits; ++p) {
    // 10^p = num / den
    mpz_ui_pow_ui(num, 10, unsigned(p < 0 ? 0 : p));
    mpz_ui_pow_ui(den, 10, unsigned(p < 0 ? -p : 0));
    int32_t e2;
    const Significand m0 = significand_at_pow10(p, &e2);
    if (e2 > kTopE2) continue;
    for (const Significand m : {m0 - 1, m0, m0 + 1}) {
      if (m == 0) continue;
      set_value(vnum, vden, m, e2);
      // v >= 10^p  <=>  vnum * den >= num * vden
      mpz_mul(vnum, vnum, den);
      mpz_mul(vden, vden, num);
      const bool at_least = mpz_cmp(vnum, vden) >= 0;
      const int fast = fast_at_least_pow10(m, e2, p);
      if (fast < 0)
        ++undecided;
      else
        ASSERT_EQ(fast != 0, at_least)
            << "m=" << hex(m) << " e2=" << e2 << " p=" << p;
      ASSERT_EQ(decimal_exponent(m, e2), at_least ? p + 1 : p)
          << "m=" << hex(m) << " e2=" << e2 << " p=" << p;
      // The limb kernel's guess, where it is closest to being wrong: never
      // above the exponent, nor below that of the binade's first value.
      const int lead_zeros = sig_clz(m);
      const int32_t guess = exponent_guess_from_bits(m << lead_zeros,
                                                     e2 - lead_zeros);
      ASSERT_LE(guess, at_least ? p + 1 : p) << "m=" << hex(m) << " e2=" << e2;
      ASSERT_GE(guess, exponent_guess_from_e2(e2 - lead_zeros))
          << "m=" << hex(m) << " e2=" << e2;
      guessed_low += guess < (at_least ? p + 1 : p) ? 1 : 0;
      // The exact fallback, which the fast comparison leaves unused, at a
      // sample of the powers (each call works through the whole number).
      if (p % 16 == 0) {
        ASSERT_EQ(exact_decimal_exponent(m, e2), at_least ? p + 1 : p)
            << "m=" << hex(m) << " e2=" << e2 << " p=" << p;
      }
    }
  }
  // None is undecided: the significands tried are the nearest to each
  // power, and any other is a whole unit of its last bit away, far beyond
  // the truncated power's error; so the fast comparison decides every
  // finite value and the exact one behind it never runs.
  EXPECT_EQ(undecided, 0);
  // Just above a power of ten the guess is one low, as it may be (the
  // kernel then takes the next power): a check that this edge was met.
  EXPECT_GT(guessed_low, 0);
  mpz_clears(num, den, vnum, vden, nullptr);
}

// Every binary exponent against the exact digits: the scaling by each
// 5^|d| and the digit loop behind the bound.  Random significands are never
// within 2^-64 of a cut, so only exact tails and ties may be handed back.
// 100 to 107 digits take the short tables at their full width (14 limbs
// and the power's two).
TEST(WideDigits, EveryBinaryExponent) {
  std::mt19937_64 rng(20240611);
  static char out[400];
  for (int32_t e2 = kMinE2; e2 <= kTopE2; ++e2) {
    for (const int count : {1 + int(rng() % 60), e2 % 16 == 0 ? 300 : 41,
                            100 + int(rng() % 8)}) {
      Significand m = random_significand(rng);
      if (e2 != kMinE2) m |= kTopBit;
      if (m == 0) continue;
      const MagRound dir = MagRound(rng() % 3);
      const ExactDigits e = exact_digits(m, e2, count);
      RoundedDigits got;
      if (!wide_round_digits(m, e2, decimal_exponent(m, e2), uint64_t(count),
                             dir, out, &got)) {
        // It hands back every value above one past the short tables: the
        // exact engine's cut integers take those.
        if (decimal_exponent(m, e2) > 0 &&
            wide_fraction_limbs(uint64_t(count)) + 2 > kShortPow5Limbs)
          continue;
        ASSERT_TRUE(e.tail == -1 || e.tail == 1)
            << "m=" << hex(m) << " e2=" << e2;
        continue;
      }
      bool carry;
      const std::string want = round_text(e, dir, &carry);
      ASSERT_EQ(std::string(out, size_t(count)), want)
          << "m=" << hex(m) << " e2=" << e2;
      ASSERT_EQ(got.exponent, e.dexp) << "m=" << hex(m) << " e2=" << e2;
      ASSERT_EQ(got.carry, carry) << "m=" << hex(m) << " e2=" << e2;
    }
  }
}

#if !QEFGCVT_WIDE_MULTIPLY
// On 32-bit limbs the wide path may start from the exponent's guess, one
// low just above a power of ten, and correct it from the product: the
// encodings nearest to every power of ten, at the short tables' widths,
// against the exact digits, with the guess and with it forced one low.
TEST(WideDigits, GuessOneLowNextToEveryPowerOfTen) {
  static char out[128];
  int corrected = 0;
  for (int p = kMinDecimalExponent; p < kMaxIntDigits; ++p) {
    int32_t e2;
    const Significand m0 = significand_at_pow10(p, &e2);
    if (e2 > kTopE2) continue;
    for (const Significand m : {m0 - 1, m0, m0 + 1}) {
      if (m == 0) continue;
      const NormalisedValue n = normalise(m, e2);
      const int32_t dexp = decimal_exponent(m, e2);
      const int32_t guess = exponent_guess_from_bits(n.m, n.e2);
      for (const int32_t start : {guess, dexp - 1}) {
        const int count = 41 + (p & 63);  // within the short tables
        const MagRound dir = MagRound((p + int(m & 3)) % 3);
        const ExactDigits e = exact_digits(m, e2, count);
        RoundedDigits got;
        if (!wide_round_digits(m, e2, start, uint64_t(count), dir, out, &got,
                               kWideGuardBits, true)) {
          ASSERT_TRUE(e.tail == -1 || e.tail == 1)
              << "m=" << hex(m) << " e2=" << e2 << " start=" << start;
          continue;
        }
        corrected += start < dexp ? 1 : 0;
        bool carry;
        const std::string want = round_text(e, dir, &carry);
        ASSERT_EQ(std::string(out, size_t(count)), want)
            << "m=" << hex(m) << " e2=" << e2 << " start=" << start;
        ASSERT_EQ(got.exponent, e.dexp)
            << "m=" << hex(m) << " e2=" << e2 << " start=" << start;
        ASSERT_EQ(got.carry, carry) << "m=" << hex(m) << " e2=" << e2;
      }
    }
  }
  EXPECT_GT(corrected, 0);
}
#endif

// The widest fractions, up to the longest count a buffer holds (4949
// digits of x87), against the exact digits: below one the power's product
// at every width up to kWideMaxLimbs, above one the division up to its own
// widest (64-bit words) and the hand-back past it, at about 500 binary
// exponents across the range: every width meets powers of five of every
// size.
TEST(WideDigits, WidestFractions) {
  std::mt19937_64 rng(20261230);
  static char out[kBufferSize];
  const int longest = kBufferSize - 1;
  ASSERT_GT(wide_fraction_limbs(uint64_t(longest)), 0);
  int decided = 0, point = 0;
  constexpr int32_t kStep = (kTopE2 - kMinE2) / 512 + 1;
  for (int32_t e2 = kMinE2; e2 <= kTopE2; e2 += kStep) {
    const int count = ++point % 2 == 0
                          ? longest
                          : longest / 3 + int(rng() % unsigned(2 * longest / 3));
    Significand m = random_significand(rng) | kTopBit;
    const MagRound dir = MagRound(rng() % 3);
    RoundedDigits got;
    if (!wide_round_digits(m, e2, decimal_exponent(m, e2), uint64_t(count),
                           dir, out, &got)) {
      // An exact tail or a tie it cannot tell from its neighbours (a value
      // with fewer digits than asked for ends in zeros, which look like
      // nines from below); above one it also hands back what it does not
      // divide.
      const ExactDigits e = exact_digits(m, e2, count);
      ASSERT_TRUE(e.tail == -1 || e.tail == 1 || decimal_exponent(m, e2) > 0)
          << "m=" << hex(m) << " e2=" << e2 << " count=" << count;
      continue;
    }
    ++decided;
    const ExactDigits e = exact_digits(m, e2, count);
    bool carry;
    const std::string want = round_text(e, dir, &carry);
    ASSERT_EQ(std::string(out, size_t(count)), want)
        << "m=" << hex(m) << " e2=" << e2 << " count=" << count;
    ASSERT_EQ(got.exponent, e.dexp) << "m=" << hex(m) << " e2=" << e2;
    ASSERT_EQ(got.carry, carry) << "m=" << hex(m) << " e2=" << e2;
  }
  EXPECT_GT(decided, 0);
}

// Subnormal significands of every size, down to a single bit, through the
// wide path at the smallest exponent: the fewest significant bits its
// products ever see.
TEST(WideDigits, SmallSubnormalSignificands) {
  static char out[400];
  const int32_t e2 = kMinE2;
  for (const Significand m :
       {Significand{1}, Significand{2}, Significand{3}, Significand{5},
        Significand{1} << 20 | 1, (Significand{1} << 40) - 1,
        (Significand{1} << 62) + 7, (Significand{1} << (kPrecisionBits - 2)) + 9})
    for (const int count : {1, 41, 100, 107})
      for (const MagRound dir : {MagRound::nearest_even, MagRound::away,
                                 MagRound::toward_zero}) {
        const ExactDigits e = exact_digits(m, e2, count);
        RoundedDigits got;
        if (!wide_round_digits(m, e2, decimal_exponent(m, e2),
                               uint64_t(count), dir, out, &got)) {
          ASSERT_TRUE(e.tail == -1 || e.tail == 1) << "m=" << hex(m);
          continue;
        }
        bool carry;
        const std::string want = round_text(e, dir, &carry);
        ASSERT_EQ(std::string(out, size_t(count)), want) << "m=" << hex(m);
        ASSERT_EQ(got.exponent, e.dexp) << "m=" << hex(m);
        ASSERT_EQ(got.carry, carry) << "m=" << hex(m);
      }
}

// The first try up to kFastMaxDigits digits (the short and long kernels on
// 64-bit words; on 32-bit limbs the limb kernel up to kShortDigits, then
// the 192-bit width, which guesses the exponent too) where its shortcuts
// meet their edges: just below a power of ten (rounding up to "10...0", a
// carry), just above one (the exponent guessed one low, then corrected)
// and at one (exact powers and tails), with the exponent unknown and
// known, in every direction; then the deep try on the same values.
TEST(FastDigits, NextToPowersOfTenAtEveryCount) {
  char out[kFastMaxDigits];
  int decided = 0, carries = 0;
  for (int p = -40; p <= 40; ++p) {
    int32_t e2;
    const Significand m0 = significand_at_pow10(p, &e2);
    for (const Significand m : {m0 - 1, m0, m0 + 1}) {
      for (int count = 1; count <= kFastMaxDigits; ++count) {
        const ExactDigits e = exact_digits(m, e2, count);
        for (const MagRound dir : {MagRound::nearest_even, MagRound::away,
                                   MagRound::toward_zero}) {
          bool carry;
          const std::string want = round_text(e, dir, &carry);
          for (const int32_t dexp : {kExponentUnknown, e.dexp}) {
            RoundedDigits got;
            for (const bool deep : {false, true}) {
              const bool ok =
                  deep ? deep_round_digits(m, e2, count, dir, out, &got, dexp)
                       : fast_round_digits(m, e2, count, dir, out, &got, dexp);
              if (!ok) continue;
              decided += deep ? 0 : 1;
              carries += got.carry ? 1 : 0;
              ASSERT_EQ(std::string(out, size_t(count)), want)
                  << "m=" << hex(m) << " e2=" << e2 << " count=" << count
                  << (deep ? " deep" : "");
              ASSERT_EQ(got.exponent, e.dexp) << "m=" << hex(m) << " e2=" << e2;
              ASSERT_EQ(got.carry, carry) << "m=" << hex(m) << " e2=" << e2;
            }
          }
        }
      }
    }
  }
  // Nearly all of them decided here rather than handed on, carries too.
  // (A 128-bit significand holds 10^p exactly up to 10^55, and more of its
  // neighbours here are exact decimals, handed on in a directed mode.)
  const int tried = 81 * 3 * kFastMaxDigits * 3 * 2;
  EXPECT_GT(decided, kSigWords == 1 ? tried * 9 / 10 : tried * 3 / 4);
  EXPECT_GT(carries, 0);
}

// The fixed-places kernels (short_kernel<true> on 64-bit words, the limb
// kernel through fast_round_digits() with places on 32-bit limbs) next to
// powers of ten, where the exponent's guess is one short and the same
// product must give the digit more, at every guessed count up to
// kShortDigits: the digits up to the place against the exact ones.
TEST(FastDigits, FixedPlacesNextToPowersOfTen) {
  char out[kShortDigits + 1];
  int decided = 0, one_more = 0;
  for (int p = -40; p <= 40; ++p) {
    int32_t e2;
    const Significand m0 = significand_at_pow10(p, &e2);
    for (const Significand m : {m0 - 1, m0, m0 + 1}) {
      const int32_t guess = kWideMultiply ? exponent_guess_from_e2(e2)
                                          : exponent_guess_from_bits(m, e2);
      for (int guessed = 1; guessed <= kShortDigits; ++guessed) {
        const int32_t places = guessed - guess;
        for (const MagRound dir : {MagRound::nearest_even, MagRound::away,
                                   MagRound::toward_zero}) {
          RoundedDigits got;
#if QEFGCVT_WIDE_MULTIPLY
          const bool ok = short_kernel<true>(m, e2, guessed, dir, out, &got,
                                             guess, places);
#else
          const bool ok = fast_round_digits(m, e2, guessed, dir, out, &got,
                                            guess, places);
#endif
          if (!ok) continue;
          ++decided;
          const int count = got.exponent + places;
          one_more += count > guessed ? 1 : 0;
          const ExactDigits e = exact_digits(m, e2, count);
          bool carry;
          const std::string want = round_text(e, dir, &carry);
          ASSERT_EQ(got.exponent, e.dexp) << "m=" << hex(m) << " e2=" << e2;
          ASSERT_EQ(std::string(out, size_t(count)), want)
              << "m=" << hex(m) << " e2=" << e2 << " places=" << places;
          ASSERT_EQ(got.carry, carry) << "m=" << hex(m) << " e2=" << e2;
        }
      }
    }
  }
  // Most decided here (on i386 a guess one short at 9 digits leaves the
  // ten to the caller's general path; with a 128-bit significand more of
  // them are exact decimals, as above).
  const int tried = 81 * 3 * kShortDigits * 3;
  EXPECT_GT(decided, kSigWords == 1 ? tried * 4 / 5 : tried * 3 / 5);
  // The guess was one short, and the digit more came from the product.
  EXPECT_GT(one_more, 0);
}

// The exact engine on the ABI's words against GMP: every binary exponent
// of an integer with all its digits (the division below the squaring's
// crossover and the squaring above it, with its odd and even exponents,
// doublings and the multiply by m), and fractions with the scaling by 5^z
// and long digit runs.
TEST(ExactEngine, AgainstExactDigitsAtEveryExponent) {
#if QEFGCVT_WIDE_MULTIPLY
  using L = Limb64;
#else
  using L = Limb32;
#endif
  std::mt19937_64 rng(20261231);
  static char out[kBufferSize + 8];
  const auto check = [&](Significand m, int32_t e2, int count) {
    const MagRound dir = MagRound(rng() % 3);
    const ExactDigits e = exact_digits(m, e2, count);
    uint64_t words[kSigWords];
    for (int i = 0; i < kSigWords; ++i) words[i] = sig_word(m, i);
    const RoundedDigits got =
        exact_round_digits_on<L>(words, kSigWords, e2, uint64_t(count), dir,
                                 out);
    bool carry;
    const std::string want = round_text(e, dir, &carry);
    ASSERT_EQ(std::string(out, size_t(count)), want)
        << "m=" << hex(m) << " e2=" << e2 << " count=" << count;
    ASSERT_EQ(got.exponent, e.dexp) << "m=" << hex(m) << " e2=" << e2;
    ASSERT_EQ(got.carry, carry) << "m=" << hex(m) << " e2=" << e2;
  };
  for (int32_t e2 = 0; e2 <= kTopE2; ++e2) {
    Significand m = random_significand(rng) | kTopBit;
    // Small significands too: the multiply by m with fewer chunks.
    if (e2 % 5 == 0) m >>= rng() % uint64_t(kSigBits - 1);
    // All the integer digits and a few of the zeros after them.
    check(m, e2, decimal_exponent(m, e2) + 3);
  }
  // The largest values, whose squares fill the room for them.
  const int longest = kBufferSize - 1;
  check(~Significand{0}, kTopE2, longest);
  check(kTopBit, kTopE2, longest);
  for (int32_t e2 = kMinE2; e2 < 0; e2 += 3) {
    Significand m = random_significand(rng);
    if (e2 != kMinE2) m |= kTopBit;
    if (m == 0) m = 1;
    check(m, e2, 1 + int(rng() % (e2 % 64 == 0 ? uint64_t(longest) : 120)));
  }
  check(1, kMinE2, longest);  // the smallest subnormal's expansion
}

}  // namespace
