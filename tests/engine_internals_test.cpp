// The wide digit path's arithmetic, checked against exact big integers: the
// table of powers of five, the error bound of every truncated power it
// builds, the comparison with powers of ten next to every one of them, and
// the digits it produces at every binary exponent.

#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../src/decimal_division.h"
#include "../src/decimal_exponent.h"
#include "../src/digit_engine.h"
#include "../src/digit_writers.h"
#include "../src/exact_engine.h"
#include "../src/fast_digits.h"
#include "../src/fast_widths.h"
#include "../src/ldbl_format.h"
#include "../src/pow5_builder.h"
#include "../src/pow5_table.h"
#include "../src/round_window.h"
#include "../src/short_kernel.h"
#include "../src/wide_digits.h"

namespace {

using namespace qefgcvt_detail;

// Widest and narrowest power the wide path builds (two limbs more than its
// fraction: 3 limbs for 1 digit, kWideMaxLimbs at most).
constexpr int kMinPowerLimbs = 5;
constexpr int kMaxPowerLimbs = kWideMaxLimbs + 2;
// Largest 5^k it asks for: the smallest subnormal times 10^4951.
constexpr int kMaxPow5Used = 4951;

void set_limbs(mpz_t z, const uint32_t *limbs, int n) {
  mpz_import(z, size_t(n), -1, sizeof(uint32_t), 0, 0, limbs);
}

// v = m * 2^e2 as num / den.
void set_value(mpz_t num, mpz_t den, uint64_t m, int32_t e2) {
  mpz_import(num, 1, -1, sizeof m, 0, 0, &m);
  mpz_set_ui(den, 1);
  if (e2 >= 0)
    mpz_mul_2exp(num, num, mp_bitcnt_t(e2));
  else
    mpz_mul_2exp(den, den, mp_bitcnt_t(-e2));
}

TEST(Pow5Table, EqualsTheGeneratorsPowers) {
  mpz_t power, entry;
  mpz_inits(power, entry, nullptr);
  for (int i = 0; i < kPow5TableCount; ++i) {
    mpz_ui_pow_ui(power, 5, 1UL << i);
    const int n = kPow5TableOffset[i + 1] - kPow5TableOffset[i];
    set_limbs(entry, kPow5TableLimbs + kPow5TableOffset[i], n);
    EXPECT_EQ(mpz_cmp(entry, power), 0) << "5^" << (1 << i);
    EXPECT_EQ(mpz_sizeinbase(power, 2), size_t(32 * (n - 1)) +
                                            (32 - size_t(__builtin_clz(
                                                      kPow5TableLimbs[kPow5TableOffset[i + 1] - 1]))))
        << "top limb of 5^" << (1 << i);
  }
  mpz_clears(power, entry, nullptr);
}

// p * 2^q <= 5^k < p * 2^q * (1 + c * 2^(32 - 32 limbs)), p normalised,
// c = kPow5ErrorFactor.
void check_pow5(mpz_t exact, int k, int limbs, mpz_t p, mpz_t lhs, mpz_t rhs,
                uint32_t *buf, uint32_t *scratch) {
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

TEST(WidePowers, EveryExponentAtSeveralWidths) {
  mpz_t exact, p, lhs, rhs;
  mpz_inits(exact, p, lhs, rhs, nullptr);
  alignas(8) static uint32_t buf[kMaxPowerLimbs + 2],
      scratch[2 * kMaxPowerLimbs + 4];
  const int widths[] = {kMinPowerLimbs, 6, 7, 9, 13, 34, 100, kMaxPowerLimbs};
  mpz_set_ui(exact, 1);
  for (int k = 0; k <= kMaxPow5Used; ++k, mpz_mul_ui(exact, exact, 5))
    for (const int limbs : widths) check_pow5(exact, k, limbs, p, lhs, rhs, buf, scratch);
  mpz_clears(exact, p, lhs, rhs, nullptr);
}

TEST(WidePowers, EveryWidthAtTheMostTruncatedExponents) {
  mpz_t exact, p, lhs, rhs;
  mpz_inits(exact, p, lhs, rhs, nullptr);
  alignas(8) static uint32_t buf[kMaxPowerLimbs + 2],
      scratch[2 * kMaxPowerLimbs + 4];
  // Many set bits: every factor and product is cut.
  for (const int k : {4095, 4951, 3071, 2047, kPow5TableMaxExp}) {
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
void check_short_fraction(uint64_t m, int32_t e2, int L, mpz_t num, mpz_t den,
                          mpz_t t) {
  const int32_t dexp = decimal_exponent(m, e2);
  alignas(8) static uint64_t f[8], product[2 + 8 + 6];
  ASSERT_TRUE(short_table_fraction(m, e2, dexp, L, f, product))
      << "m=" << m << " e2=" << e2 << " L=" << L;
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
  ASSERT_GE(mpz_sgn(num), 0) << "above F: m=" << m << " e2=" << e2 << " L=" << L;
  mpz_mul_2exp(den, den, mp_bitcnt_t(1 + 32 * pad));
  ASSERT_LT(mpz_cmp(num, den), 0)
      << "2 units short: m=" << m << " e2=" << e2 << " L=" << L;
}

TEST(WidePowers, ShortTableFractionsWithinTwoUnits) {
  mpz_t num, den, t;
  mpz_inits(num, den, t, nullptr);
  std::mt19937_64 rng(0x5f);
  constexpr int kMaxL = kShortPow5Limbs - 2;  // the power's two extra limbs
  for (int32_t e2 = kMinE2; e2 <= kMaxE2; ++e2)
    for (const uint64_t m : {uint64_t{1} << 63, ~uint64_t{0},
                             rng() | uint64_t{1} << 63})
      for (int L = 1; L <= kMaxL; ++L) check_short_fraction(m, e2, L, num, den, t);
  for (int bits = 1; bits <= 64; bits += 3)
    for (int L = 1; L <= kMaxL; ++L)
      check_short_fraction((rng() >> (64 - bits)) | uint64_t{1} << (bits - 1),
                           kMinE2, L, num, den, t);
  mpz_clears(num, den, t, nullptr);
}

// The 64-bit significand m = floor(10^p 2^-e2) next to 10^p, with its e2
// (not below the format's smallest, where m is shorter).
uint64_t significand_at_pow10(int p, int32_t *e2_out) {
  mpz_t num, den;
  mpz_inits(num, den, nullptr);
  mpz_ui_pow_ui(num, 10, unsigned(p < 0 ? 0 : p));
  mpz_ui_pow_ui(den, 10, unsigned(p < 0 ? -p : 0));
  int32_t e2 = int32_t(mpz_sizeinbase(num, 2)) -
               int32_t(mpz_sizeinbase(den, 2)) - 64;
  if (e2 < kMinE2) e2 = kMinE2;
  if (e2 < 0)
    mpz_mul_2exp(num, num, mp_bitcnt_t(-e2));
  else
    mpz_mul_2exp(den, den, mp_bitcnt_t(e2));
  mpz_fdiv_q(num, num, den);
  if (mpz_sizeinbase(num, 2) > 64) {
    mpz_fdiv_q_2exp(num, num, 1);
    ++e2;
  }
  uint64_t m = 0;
  mpz_export(&m, nullptr, -1, sizeof m, 0, 0, num);
  mpz_clears(num, den, nullptr);
  *e2_out = e2;
  return m;
}

// A rounding carries to a power of ten only through leading nines, and
// kMaxLeadingNines is the most any value has: for every power of ten, the
// largest finite value below it (any smaller one has no more).
TEST(LeadingNines, TheLargestValueBelowEveryPowerOfTen) {
  mpz_t pn, vn, u, t;
  mpz_inits(pn, vn, u, t, nullptr);
  int most = 0;
  const int lowest = floor_log10_pow2(kMinE2) + 1;
  for (int p = lowest; p <= kMaxIntDigits; ++p) {
    int32_t e2;
    uint64_t m = significand_at_pow10(p, &e2);
    if (e2 > kMaxE2) {  // 10^p above every value: the largest finite
      m = ~uint64_t{0};
      e2 = kMaxE2;
    }
    // 10^p and v = m 2^e2 over one denominator, 10^-min(p, 0) 2^-min(e2, 0).
    const auto scale = [&](mpz_t x, int ten, int two) {
      if (ten > 0) {
        mpz_ui_pow_ui(t, 10, unsigned(ten));
        mpz_mul(x, x, t);
      }
      if (two > 0) mpz_mul_2exp(x, x, mp_bitcnt_t(two));
    };
    const auto set = [&](uint64_t value_m, int32_t value_e2) {
      mpz_set_ui(pn, 1);
      scale(pn, p, -value_e2);
      mpz_import(vn, 1, -1, sizeof value_m, 0, 0, &value_m);
      scale(vn, -p, value_e2);
    };
    set(m, e2);
    if (mpz_cmp(vn, pn) >= 0) {  // m 2^e2 is 10^p itself: the one below
      if (m == uint64_t{1} << 63 && e2 > kMinE2) {
        m = ~uint64_t{0};
        --e2;
      } else {
        --m;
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
    ASSERT_LE(nines, kMaxLeadingNines) << "m=" << m << " e2=" << e2;
  }
  EXPECT_EQ(most, kMaxLeadingNines) << "the bound is the most found";
  mpz_clears(pn, vn, u, t, nullptr);
}

// The encodings next to 10^p for every p the decimal exponent meets, so the
// comparison with the truncated power is tried where it is closest.
TEST(DecimalExponent, NextToEveryPowerOfTen) {
  mpz_t num, den, vnum, vden;
  mpz_inits(num, den, vnum, vden, nullptr);
  int undecided = 0;
  int guessed_low = 0;
  // From the estimate for the smallest subnormal up to the largest value.
  const int lowest = floor_log10_pow2(kMinE2) + 1;
  for (int p = lowest; p <= 4932; ++p) {
    // 10^p = num / den
    mpz_ui_pow_ui(num, 10, unsigned(p < 0 ? 0 : p));
    mpz_ui_pow_ui(den, 10, unsigned(p < 0 ? -p : 0));
    int32_t e2;
    const uint64_t m0 = significand_at_pow10(p, &e2);
    for (const uint64_t m : {m0 - 1, m0, m0 + 1}) {
      if (m == 0 || (m0 == ~uint64_t{0} && m == 0)) continue;
      if (e2 > kMaxE2) continue;
      set_value(vnum, vden, m, e2);
      // v >= 10^p  <=>  vnum * den >= num * vden
      mpz_mul(vnum, vnum, den);
      mpz_mul(vden, vden, num);
      const bool at_least = mpz_cmp(vnum, vden) >= 0;
      const int fast = fast_at_least_pow10(m, e2, p);
      if (fast < 0)
        ++undecided;
      else
        ASSERT_EQ(fast != 0, at_least) << "m=" << m << " e2=" << e2 << " p=" << p;
      ASSERT_EQ(decimal_exponent(m, e2), at_least ? p + 1 : p)
          << "m=" << m << " e2=" << e2 << " p=" << p;
      // The limb kernel's guess, where it is closest to being wrong: never
      // above the exponent, nor below that of the binade's first value.
      const int lead_zeros = __builtin_clzll(m);
      const int32_t guess = exponent_guess_from_bits(m << lead_zeros,
                                                     e2 - lead_zeros);
      ASSERT_LE(guess, at_least ? p + 1 : p) << "m=" << m << " e2=" << e2;
      ASSERT_GE(guess, floor_log10_pow2(e2 - lead_zeros + 63) + 1)
          << "m=" << m << " e2=" << e2;
      guessed_low += guess < (at_least ? p + 1 : p) ? 1 : 0;
      // The exact fallback, which the fast comparison leaves unused, at a
      // sample of the powers (each call works through the whole number).
      if (p % 16 == 0) {
        ASSERT_EQ(exact_decimal_exponent(m, e2), at_least ? p + 1 : p)
            << "m=" << m << " e2=" << e2 << " p=" << p;
      }
    }
  }
  // None is undecided: the encodings tried are the nearest to each power,
  // and any other is a whole unit of its last bit away, far beyond the
  // truncated power's error; so the fast comparison decides every finite
  // value and the exact one behind it never runs.
  EXPECT_EQ(undecided, 0);
  // Just above a power of ten the guess is one low, as it may be (the
  // kernel then takes the next power): a check that this edge was met.
  EXPECT_GT(guessed_low, 0);
  mpz_clears(num, den, vnum, vden, nullptr);
}

// The digits of v rounded toward zero to `count` digits, and whether the
// rest is zero, below, at or above a half: exact, from GMP.
struct ExactDigits {
  std::string digits;
  int32_t dexp;
  int tail;  // -1 zero, 0 below half, 1 half, 2 above
};
ExactDigits exact_digits(uint64_t m, int32_t e2, int count) {
  mpz_t num, den, pw, q, r;
  mpz_inits(num, den, pw, q, r, nullptr);
  set_value(num, den, m, e2);
  mpz_tdiv_q(q, num, den);
  // decimal exponent: digits of floor(v), or count leading zeros of v < 1
  int32_t d = decimal_exponent(m, e2);
  const int32_t k = count - d;  // v * 10^k has count digits
  mpz_ui_pow_ui(pw, 10, unsigned(k < 0 ? -k : k));
  if (k >= 0)
    mpz_mul(num, num, pw);
  else
    mpz_mul(den, den, pw);
  mpz_tdiv_qr(q, r, num, den);
  ExactDigits result;
  char *text = mpz_get_str(nullptr, 10, q);
  result.digits = text;
  free(text);
  result.dexp = d;
  mpz_mul_2exp(r, r, 1);
  const int c = mpz_cmp(r, den);
  result.tail = mpz_sgn(r) == 0 ? -1 : (c < 0 ? 0 : (c == 0 ? 1 : 2));
  mpz_clears(num, den, pw, q, r, nullptr);
  return result;
}

std::string round_text(ExactDigits e, MagRound dir, bool *carry) {
  bool up = false;
  switch (dir) {
    case MagRound::nearest_even:
      up = e.tail == 2 || (e.tail == 1 && (e.digits.back() - '0') % 2 != 0);
      break;
    case MagRound::away:
      up = e.tail >= 0;
      break;
    case MagRound::toward_zero:
      break;
  }
  *carry = false;
  if (!up) return e.digits;
  for (size_t i = e.digits.size(); i-- > 0;) {
    if (e.digits[i] != '9') {
      ++e.digits[i];
      return e.digits;
    }
    e.digits[i] = '0';
  }
  e.digits[0] = '1';
  *carry = true;
  return e.digits;
}

// Every binary exponent against the exact digits: the scaling by each
// 5^|d| and the digit loop behind the bound.  Random significands are never
// within 2^-64 of a cut, so only exact tails and ties may be handed back.
// 100 to 107 digits take the short tables at their full width (14 limbs
// and the power's two).
TEST(WideDigits, EveryBinaryExponent) {
  std::mt19937_64 rng(20240611);
  static char out[400];
  for (int32_t e2 = kMinE2; e2 <= kMaxE2; ++e2) {
    for (const int count : {1 + int(rng() % 60), e2 % 16 == 0 ? 300 : 41,
                            100 + int(rng() % 8)}) {
      uint64_t m = rng();
      if (e2 != kMinE2) m |= uint64_t{1} << 63;
      if (m == 0) continue;
      const MagRound dir = MagRound(rng() % 3);
      const ExactDigits e = exact_digits(m, e2, count);
      RoundedDigits got;
      if (!wide_round_digits(m, e2, decimal_exponent(m, e2), uint64_t(count),
                             dir, out, &got)) {
        // On 32-bit limbs it hands back every value above one past the
        // short tables: the exact engine's cut integers take those.
        if (!kWideMultiply && decimal_exponent(m, e2) > 0 &&
            wide_fraction_limbs(uint64_t(count)) + 2 > kShortPow5Limbs)
          continue;
        ASSERT_TRUE(e.tail == -1 || e.tail == 1) << "m=" << m << " e2=" << e2;
        continue;
      }
      bool carry;
      const std::string want = round_text(e, dir, &carry);
      ASSERT_EQ(std::string(out, size_t(count)), want) << "m=" << m << " e2=" << e2;
      ASSERT_EQ(got.exponent, e.dexp) << "m=" << m << " e2=" << e2;
      ASSERT_EQ(got.carry, carry) << "m=" << m << " e2=" << e2;
    }
  }
}

// Subnormal significands of every size, down to a single bit, through the
// wide path at the smallest exponent: the fewest significant bits its
// products ever see.
TEST(WideDigits, SmallSubnormalSignificands) {
  static char out[400];
  const int32_t e2 = kMinE2;
  for (const uint64_t m : {uint64_t{1}, uint64_t{2}, uint64_t{3}, uint64_t{5},
                           uint64_t{1} << 20 | 1, (uint64_t{1} << 40) - 1,
                           (uint64_t{1} << 62) + 7})
    for (const int count : {1, 41, 100, 107})
      for (const MagRound dir : {MagRound::nearest_even, MagRound::away,
                                 MagRound::toward_zero}) {
        const ExactDigits e = exact_digits(m, e2, count);
        RoundedDigits got;
        if (!wide_round_digits(m, e2, decimal_exponent(m, e2),
                               uint64_t(count), dir, out, &got)) {
          ASSERT_TRUE(e.tail == -1 || e.tail == 1) << "m=" << m;
          continue;
        }
        bool carry;
        const std::string want = round_text(e, dir, &carry);
        ASSERT_EQ(std::string(out, size_t(count)), want) << "m=" << m;
        ASSERT_EQ(got.exponent, e.dexp) << "m=" << m;
        ASSERT_EQ(got.carry, carry) << "m=" << m;
      }
}

// The limb kernel's rounding from the window's top half against the whole
// window: where it decides, round_window() must find no boundary within
// the slack and round the same way, exact power or not; it must leave
// exactly the four top halves next to a boundary to round_window().
TEST(RoundWindow, TopHalfAgreesWithTheWholeWindow) {
  std::mt19937_64 rng(0x70b);
  std::vector<uint32_t> tops = {0, 1, 2, 0x7ffffffe, 0x7fffffff, 0x80000000,
                                0x80000001, 0xfffffffe, 0xffffffff};
  for (int i = 0; i < 16; ++i) tops.push_back(uint32_t(rng()));
  for (const uint64_t slack : {ShortWidth::kSlack, NineWidth::kSlack,
                               LongWidth::kSlack}) {
    const std::vector<uint32_t> lows = {0, 1, uint32_t(slack) - 1,
                                        uint32_t(slack), uint32_t(0 - slack),
                                        uint32_t(0 - slack) - 1, 0xffffffff,
                                        uint32_t(rng())};
    for (const uint32_t top : tops)
      for (const uint32_t low : lows)
        for (const MagRound dir : {MagRound::nearest_even, MagRound::away,
                                   MagRound::toward_zero})
          for (int flags = 0; flags < 4; ++flags) {
            const uint64_t fraction = uint64_t{top} << 32 | low;
            const WindowRounding whole =
                round_window(fraction, slack, flags & 1, flags & 2, dir);
            bool up = false;
            const bool decided = round_clear_window(top, dir, &up);
            ASSERT_EQ(decided, top != 0 && top != 0x7fffffff &&
                                   top != 0x80000000 && top != 0xffffffff)
                << top;
            if (!decided) continue;
            ASSERT_FALSE(whole.near_boundary) << fraction << " " << int(dir);
            ASSERT_EQ(up, whole.round_up) << fraction << " " << int(dir);
          }
  }
}

// The first try up to kFastMaxDigits digits (the short and long kernels on
// x86_64; on i386 the limb kernel up to kShortDigits, then the 192-bit
// width, which guesses the exponent too) where its shortcuts meet their
// edges: just below a
// power of ten (rounding up to "10...0", a carry), just above one (the
// exponent guessed one low, then corrected) and at one (exact powers and
// tails), with the exponent unknown and known, in every direction.
TEST(FastDigits, NextToPowersOfTenAtEveryCount) {
  char out[kFastMaxDigits];
  int decided = 0, carries = 0;
  for (int p = -40; p <= 40; ++p) {
    int32_t e2;
    const uint64_t m0 = significand_at_pow10(p, &e2);
    for (const uint64_t m : {m0 - 1, m0, m0 + 1}) {
      for (int count = 1; count <= kFastMaxDigits; ++count) {
        const ExactDigits e = exact_digits(m, e2, count);
        for (const MagRound dir : {MagRound::nearest_even, MagRound::away,
                                   MagRound::toward_zero}) {
          bool carry;
          const std::string want = round_text(e, dir, &carry);
          for (const int32_t dexp : {kExponentUnknown, e.dexp}) {
            RoundedDigits got;
            if (!fast_round_digits(m, e2, count, dir, out, &got, dexp))
              continue;
            ++decided;
            carries += got.carry ? 1 : 0;
            ASSERT_EQ(std::string(out, size_t(count)), want)
                << "m=" << m << " e2=" << e2 << " count=" << count;
            ASSERT_EQ(got.exponent, e.dexp) << "m=" << m << " e2=" << e2;
            ASSERT_EQ(got.carry, carry) << "m=" << m << " e2=" << e2;
          }
        }
      }
    }
  }
  // Nearly all of them decided here rather than handed on, carries too.
  EXPECT_GT(decided, 81 * 3 * kFastMaxDigits * 3 * 2 * 9 / 10);
  EXPECT_GT(carries, 0);
}

// The fixed-places kernels (short_kernel<true> on x86_64, the limb
// kernel through fast_round_digits() with places on i386) next to powers
// of ten, where the exponent's guess is one short and the same product must
// give the digit more, at every guessed count up to kShortDigits: the
// digits up to the place against the exact ones.
TEST(FastDigits, FixedPlacesNextToPowersOfTen) {
  char out[kShortDigits + 1];
  int decided = 0, one_more = 0;
  for (int p = -40; p <= 40; ++p) {
    int32_t e2;
    const uint64_t m0 = significand_at_pow10(p, &e2);
    for (const uint64_t m : {m0 - 1, m0, m0 + 1}) {
      const int32_t guess = kWideMultiply ? exponent_guess_from_e2(e2)
                                          : exponent_guess_from_bits(m, e2);
      for (int guessed = 1; guessed <= kShortDigits; ++guessed) {
        const int32_t places = guessed - guess;
        for (const MagRound dir : {MagRound::nearest_even, MagRound::away,
                                   MagRound::toward_zero}) {
          RoundedDigits got;
          const bool ok =
              kWideMultiply
                  ? short_kernel<true>(m, e2, guessed, dir, out, &got, guess,
                                       places)
                  : fast_round_digits(m, e2, guessed, dir, out, &got, guess,
                                      places);
          if (!ok) continue;
          ++decided;
          const int count = got.exponent + places;
          one_more += count > guessed ? 1 : 0;
          const ExactDigits e = exact_digits(m, e2, count);
          bool carry;
          const std::string want = round_text(e, dir, &carry);
          ASSERT_EQ(got.exponent, e.dexp) << "m=" << m << " e2=" << e2;
          ASSERT_EQ(std::string(out, size_t(count)), want)
              << "m=" << m << " e2=" << e2 << " places=" << places;
          ASSERT_EQ(got.carry, carry) << "m=" << m << " e2=" << e2;
        }
      }
    }
  }
  // Most decided here (on i386 a guess one short at 9 digits leaves the
  // ten to the caller's general path).
  EXPECT_GT(decided, 81 * 3 * kShortDigits * 3 * 4 / 5);
  // The guess was one short, and the digit more came from the product.
  EXPECT_GT(one_more, 0);
}

// The exact engine on each word size the ABI can run (32-bit limbs
// everywhere, 64-bit words where there are 128-bit products) against GMP:
// every binary exponent of an integer with all its digits, which takes the
// division below the squaring's crossover and the squaring above it (with
// its odd and even exponents, doublings and the multiply by m), and
// fractions with the scaling by 5^z and long digit runs.
template <class L>
void check_exact_engine(uint64_t seed) {
  std::mt19937_64 rng(seed);
  static char out[5000];
  auto check = [&](uint64_t m, int32_t e2, int count) {
    const MagRound dir = MagRound(rng() % 3);
    const ExactDigits e = exact_digits(m, e2, count);
    const RoundedDigits got =
        exact_round_digits_on<L>(&m, 1, e2, uint64_t(count), dir, out);
    bool carry;
    const std::string want = round_text(e, dir, &carry);
    ASSERT_EQ(std::string(out, size_t(count)), want)
        << "m=" << m << " e2=" << e2 << " count=" << count;
    ASSERT_EQ(got.exponent, e.dexp) << "m=" << m << " e2=" << e2;
    ASSERT_EQ(got.carry, carry) << "m=" << m << " e2=" << e2;
  };
  for (int32_t e2 = 0; e2 <= kMaxE2; ++e2) {
    uint64_t m = rng() | uint64_t{1} << 63;
    // Small significands too: the multiply by m with fewer chunks.
    if (e2 % 5 == 0) m >>= rng() % 63;
    // All the integer digits and a few of the zeros after them.
    check(m, e2, decimal_exponent(m, e2) + 3);
  }
  // The largest values, whose squares fill the room for them.
  check(UINT64_MAX, kMaxE2, 4949);
  check(uint64_t{1} << 63, kMaxE2, 4949);
  for (int32_t e2 = kMinE2; e2 < 0; e2 += 3) {
    uint64_t m = rng();
    if (e2 != kMinE2) m |= uint64_t{1} << 63;
    if (m == 0) m = 1;
    check(m, e2, 1 + int(rng() % (e2 % 64 == 0 ? 4949 : 120)));
  }
  check(1, kMinE2, 4949);  // the smallest subnormal's expansion
}

// The length of a chunk at every power of ten and next to it.
template <class L>
void check_chunk_lengths() {
  using W = typename L::W;
  W p = 1;
  for (int digits = 1; digits <= L::kChunkDigits; ++digits, p *= 10) {
    ASSERT_EQ(chunk_length_of<L>(p), digits) << p;
    if (p > 1) {
      ASSERT_EQ(chunk_length_of<L>(W(p - 1)), digits - 1) << p;
    }
    ASSERT_EQ(chunk_length_of<L>(W(p + 1)), digits) << p;
    // The whole range of each bit length within the chunk.
    ASSERT_EQ(chunk_length_of<L>(W(p * 10 - 1)), digits) << p;
  }
  for (int b = 1; b <= L::kBits; ++b) {
    const W lo = W(W{1} << (b - 1)), hi = W(lo + (lo - 1));
    for (const W x : {lo, hi}) {
      if (x < L::kChunkBase) {
        ASSERT_EQ(chunk_length_of<L>(x),
                  int(std::to_string(uint64_t{x}).size()))
            << x;
      }
    }
  }
}

TEST(ExactEngine, ChunkLengths) {
  check_chunk_lengths<Limb32>();
#if QEFGCVT_WIDE_MULTIPLY
  check_chunk_lengths<Limb64>();
#endif
}

TEST(ExactEngine, LimbsAgainstExactDigits) {
  check_exact_engine<Limb32>(20261230);
}

#if QEFGCVT_WIDE_MULTIPLY
TEST(ExactEngine, WordsAgainstExactDigits) {
  check_exact_engine<Limb64>(20261231);
}
#endif

// A large integer cut to `width` chunks: the chunks R handed out and the
// chunks dropped below them bound m 2^e2 as convert_power argues,
// R 10^(D dropped) <= v < (R + 10^(D uncertain)) 10^(D dropped), over
// every binary exponent of the squaring's range, odd and even, with
// widths from a few chunks to past the integer (nothing cut), and small
// significands (the multiply by m with fewer chunks).
template <class L>
void check_cut_integer_bound(uint64_t seed) {
  constexpr int D = L::kChunkDigits;
  std::mt19937_64 rng(seed);
  mpz_t v, r, lo, hi, unit;
  mpz_inits(v, r, lo, hi, unit, nullptr);
  int cut = 0;
  for (int32_t e2 = 320; e2 <= kMaxE2; ++e2) {
    uint64_t m = rng() | uint64_t{1} << 63;
    if (e2 % 7 == 0) m >>= rng() % 63;
    const int width = 8 + int(rng() % (e2 % 3 == 0 ? 600 : 120));
    DigitSource<L> src;
    src.init(&m, 1, e2, 0, width);
    mpz_import(v, 1, -1, sizeof m, 0, 0, &m);
    mpz_mul_2exp(v, v, mp_bitcnt_t(e2));
    mpz_set_ui(r, 0);
    for (int i = src.next_int(); i >= 0; --i) {
      // 10^D fits an unsigned long on each ABI that runs L.
      mpz_mul_ui(r, r, static_cast<unsigned long>(L::kChunkBase));
      const uint64_t c = uint64_t(src.int_chunks()[i]);
      mpz_import(unit, 1, -1, sizeof c, 0, 0, &c);
      mpz_add(r, r, unit);
    }
    if (src.dropped() == 0) {
      ASSERT_EQ(mpz_cmp(r, v), 0) << "e2=" << e2 << " width=" << width;
      continue;
    }
    ++cut;
    mpz_ui_pow_ui(unit, 10, unsigned(D) * unsigned(src.dropped()));
    mpz_mul(lo, r, unit);
    ASSERT_LE(mpz_cmp(lo, v), 0) << "e2=" << e2 << " width=" << width;
    mpz_ui_pow_ui(hi, 10, unsigned(D) * unsigned(src.uncertain()));
    mpz_add(hi, hi, r);
    mpz_mul(hi, hi, unit);
    ASSERT_GT(mpz_cmp(hi, v), 0) << "e2=" << e2 << " width=" << width;
  }
  EXPECT_GT(cut, 5000);
  mpz_clears(v, r, lo, hi, unit, nullptr);
}

// The digits of cut integers where the cut engine decides, against the
// exact ones: with fewer chunks than round_digits_beyond_fast gives it,
// the known digits below the rounding digit are few (none to about 36),
// so runs of nines and halves among them come often and must be handed
// back, and every direction and many positions of the cut are taken.
template <class L>
void check_cut_integer_digits(uint64_t seed) {
  constexpr int D = L::kChunkDigits;
  std::mt19937_64 rng(seed);
  static char out[5000];
  int decided = 0, declined = 0;
  for (int32_t e2 = 320; e2 <= kMaxE2; e2 += 1 + int(rng() % 4)) {
    uint64_t m = rng() | uint64_t{1} << 63;
    if (e2 % 11 == 0) m >>= rng() % 63;
    const int all = decimal_exponent(m, e2);
    // No digits too: the leading digit's place and the carry to 10^dexp.
    const int count = int(rng() % uint64_t(all + 2));
    const int width = count / D + 2 + int(rng() % 6);
    const MagRound dir = MagRound(rng() % 3);
    RoundedDigits got;
    if (!exact_round_digits_cut<L>(&m, 1, e2, uint64_t(count), dir, out, width,
                                   &got)) {
      ++declined;
      continue;
    }
    ++decided;
    const ExactDigits e = exact_digits(m, e2, count);
    bool carry;
    const std::string want = round_text(e, dir, &carry);
    ASSERT_EQ(got.exponent, e.dexp) << "m=" << m << " e2=" << e2;
    if (count == 0) continue;
    ASSERT_EQ(std::string(out, size_t(count)), want)
        << "m=" << m << " e2=" << e2 << " count=" << count
        << " width=" << width;
    ASSERT_EQ(got.carry, carry) << "m=" << m << " e2=" << e2;
  }
  EXPECT_GT(decided, 1000);
  EXPECT_GT(declined, 20);
}

TEST(ExactEngine, CutIntegersLimbs) {
  check_cut_integer_bound<Limb32>(20261231);
  check_cut_integer_digits<Limb32>(20261232);
}

#if QEFGCVT_WIDE_MULTIPLY
TEST(ExactEngine, CutIntegersWords) {
  check_cut_integer_bound<Limb64>(20261233);
  check_cut_integer_digits<Limb64>(20261234);
}
#endif

#if QEFGCVT_WIDE_MULTIPLY
// The word writers at the ends of their ranges, where a quotient or
// remainder of the divisions by 10^9 would spill over, against the
// decimal text of the 128-bit number.
TEST(ShortKernel, WritersAtTheirEnds) {
  __extension__ typedef unsigned __int128 u128;
  auto text = [](u128 x, int count) {
    std::string s(size_t(count), '0');
    for (int i = count; i-- > 0; x /= 10) s[size_t(i)] = char('0' + int(x % 10));
    return s;
  };
  const u128 p19 = u128{kPow10U64[19]};
  for (int count = 19; count <= 21; ++count) {
    u128 limit = p19;
    for (int i = 19; i < count; ++i) limit *= 10;
    const u128 cases[] = {limit - 1, limit / 10, limit / 10 + 1,
                          limit - kChunkBase, limit - kChunkBase - 1,
                          u128{~uint64_t{0}}, u128{~uint64_t{0}} + 1,
                          (limit / 7) | 0x1ff};
    for (const u128 x : cases) {
      if (x >= limit || x < limit / 10) continue;
      char out[32] = {};
      if (count == 19)
        put_u64_19_digits(out, uint64_t(x));
      else
        put_u128_digits(out, uint64_t(x >> 64), uint64_t(x), count);
      EXPECT_EQ(std::string(out, size_t(count)), text(x, count)) << count;
    }
  }
}
#endif

// Where only the exact engine can tell (exact values in a directed mode,
// ties in nearest mode) the tail is handed back, never guessed; where the
// approximation may decide, it is right.
TEST(WideDigits, GivesUpOnExactAndTiedTails) {
  static char out[400];
  RoundedDigits got;
  constexpr uint64_t kHalfM = uint64_t{1} << 63;  // with e2 = -64: 0.5
  constexpr uint64_t k5_16 = uint64_t{5} << 60;   // with e2 = -64: 0.3125
  struct Case {
    uint64_t m;
    int32_t e2;
    uint64_t count;
    MagRound dir;
  };
  const Case must_give_up[] = {
      {kHalfM, -64, 0, MagRound::nearest_even},  // 0.5 to no digit: a tie
      {kHalfM, -64, 1, MagRound::away},          // 0.5 exactly
      {k5_16, -64, 3, MagRound::nearest_even},   // 0.312|5
      {k5_16, -64, 4, MagRound::away},           // 0.3125 exactly
      {kHalfM, 0, 30, MagRound::away},           // 2^63, an integer
      {kHalfM, 1000, 330, MagRound::away},       // 2^1063: 321 digits, zeros
  };
  for (const Case &c : must_give_up) {
    EXPECT_FALSE(wide_round_digits(c.m, c.e2, decimal_exponent(c.m, c.e2),
                                   c.count, c.dir, out, &got))
        << c.m << " " << c.e2 << " " << c.count;
  }
  // Toward zero an exact tail needs no decision, only the digits.
  for (const Case &c : must_give_up) {
    if (c.count == 0) continue;
    if (!wide_round_digits(c.m, c.e2, decimal_exponent(c.m, c.e2), c.count,
                           MagRound::toward_zero, out, &got))
      continue;
    const ExactDigits e = exact_digits(c.m, c.e2, int(c.count));
    EXPECT_EQ(std::string(out, size_t(c.count)), e.digits);
  }
}

// Values within 2^-63 .. 2^-70 of a unit of the last digit from a boundary
// (from tests/data/near_boundary_cases.txt), at both ends of the exponent
// range: more guard bits than the first try's decide them, and rightly.
TEST(WideDigits, MoreGuardBitsDecideNearBoundaries) {
  static char out[64];
  struct Case {
    uint32_t sign_exponent;
    uint64_t m;
    int count;
  };
  const Case cases[] = {
      {0x0001, 0x92174574977c6afau, 17}, {0x0001, 0xd84356c4a6b61be5u, 17},
      {0x7102, 0xf5eacf99ccb69c36u, 17}, {0x7102, 0x86624dad7c7ed124u, 40},
      {0x7f64, 0x88980df75fa4556au, 8},  {0x7e5d, 0x85a39e8ed9dedb19u, 26},
  };
  constexpr int kMoreGuardBits = 4 * kWideGuardBits;
  for (const Case &c : cases) {
    const int32_t e2 = int32_t(c.sign_exponent) - int32_t{kExpBias} -
                       (kPrecisionBits - 1);
    const ExactDigits e = exact_digits(c.m, e2, c.count);
    for (const MagRound dir :
         {MagRound::nearest_even, MagRound::away, MagRound::toward_zero}) {
      RoundedDigits got;
      ASSERT_TRUE(wide_round_digits(c.m, e2, decimal_exponent(c.m, e2),
                                    uint64_t(c.count), dir, out, &got,
                                    kMoreGuardBits))
          << c.m << " " << e2 << " " << c.count;
      bool carry;
      const std::string want = round_text(e, dir, &carry);
      EXPECT_EQ(std::string(out, size_t(c.count)), want) << c.m << " " << e2;
      EXPECT_EQ(got.carry, carry) << c.m << " " << e2;
    }
  }
}

}  // namespace

namespace {

// Every value of the eight digits below the first, with each first digit.
// The limb kernel's split of 19 to 21 digits: every quotient by 10^18 of
// a dividend below 2^70, at the edges where its estimate is short by one
// or exact, and the largest dividend.
TEST(ChunkDigits, QuotientsBy10To18AtTheirEdges) {
  constexpr uint64_t kPow10_18 = 1000000000000000000u;
  std::mt19937_64 rng(0x1018);
  for (uint32_t q = 0; q <= 1180; ++q) {
    for (const uint64_t r : {uint64_t{0}, uint64_t{1}, kPow10_18 - 1,
                             rng() % kPow10_18}) {
      const U128 base = mul_64x64(q, kPow10_18);
      U128 x = {base.lo + r, base.hi};
      x.hi += x.lo < r ? 1 : 0;
      if (x.hi >> 6 != 0) continue;  // 2^70 and above
      uint64_t rest = 0;
      ASSERT_EQ(div_pow10_18(uint32_t(x.hi), x.lo, &rest), q) << r;
      ASSERT_EQ(rest, r) << q;
    }
  }
  uint64_t rest = 0;
  EXPECT_EQ(div_pow10_18(63, ~uint64_t{0}, &rest), 1180u);
  EXPECT_EQ(rest, 591620717411303423u);  // 2^70 - 1 - 1180 * 10^18
}

// One step of long division by 10^18 (the 22 to 40 digit split on i386):
// every dividend r * 2^32 + x with r < 10^18, at the edges of quotients
// spread over the 32-bit range, where the estimate falls short by one or
// is exact, and the largest dividend.
TEST(ChunkDigits, LongDivisionStepsBy10To18AtTheirEdges) {
  constexpr uint64_t kPow10_18 = 1000000000000000000u;
  std::mt19937_64 rng(0x1018a);
  for (int i = 0; i < 200000; ++i) {
    const uint32_t q = i < 1000 ? uint32_t(i)
                       : i < 2000 ? ~uint32_t(i - 1000)
                                  : uint32_t(rng());
    for (const uint64_t rest : {uint64_t{0}, uint64_t{1}, kPow10_18 - 1,
                                rng() % kPow10_18}) {
      // d = q * 10^18 + rest, split as r * 2^32 + x.
      const U128 d = mul_64x64(q, kPow10_18);
      U128 x = {d.lo + rest, d.hi};
      x.hi += x.lo < rest ? 1 : 0;
      uint64_t r = x.hi << 32 | x.lo >> 32;
      if (r >= kPow10_18) continue;
      ASSERT_EQ(div_pow10_18_step(&r, uint32_t(x.lo)), q) << rest;
      ASSERT_EQ(r, rest) << q;
    }
  }
  uint64_t r = kPow10_18 - 1;  // 10^18 * 2^32 - 1
  EXPECT_EQ(div_pow10_18_step(&r, ~0u), ~0u);
  EXPECT_EQ(r, kPow10_18 - 1);
}

// The same for the quotient by 10^9 of a dividend below 2^60: at the
// edges of quotients spread over the range, and the largest dividend.
TEST(ChunkDigits, QuotientsBy10To9AtTheirEdges) {
  constexpr uint64_t kLimit = uint64_t{1} << 60;
  std::mt19937_64 rng(0x109);
  for (int i = 0; i < 200000; ++i) {
    const uint64_t q = i < 1000 ? uint64_t(i) : rng() % (kLimit / kChunkBase);
    for (const uint32_t r : {0u, 1u, kChunkBase - 1, uint32_t(rng() % kChunkBase)}) {
      const uint64_t x = q * kChunkBase + r;
      if (x >= kLimit) continue;
      uint32_t rem = 0;
      ASSERT_EQ(div_chunk_below_2_60(x, &rem), q) << x;
      ASSERT_EQ(rem, r) << x;
    }
  }
  uint32_t rem = 0;
  EXPECT_EQ(div_chunk_below_2_60(kLimit - 1, &rem), (kLimit - 1) / kChunkBase);
  EXPECT_EQ(rem, (kLimit - 1) % kChunkBase);
}

TEST(ChunkDigits, EverySixDigitWord) {
  for (uint32_t x = 0; x < 1000000u; ++x) {
    const uint64_t digits = qefgcvt_detail::ascii_pairs<3>(x);
    char text[8];
    std::snprintf(text, sizeof text, "%06u", unsigned(x));
    if (std::memcmp(&digits, text, 6) != 0 || digits >> 48 != 0) {
      FAIL() << "x = " << x;
    }
  }
}

TEST(ChunkDigits, EveryEightDigitTail) {
  char digits[9];
  for (uint32_t tail = 0; tail < 100000000u; ++tail) {
    const uint32_t x = (tail % 10) * 100000000u + tail;
    qefgcvt_detail::put_chunk(digits, x);
    uint32_t rest = x;
    for (int i = 8; i >= 0; --i, rest /= 10)
      if (digits[i] != char('0' + rest % 10)) {
        FAIL() << "x = " << x << ": " << std::string(digits, 9);
      }
  }
}

}  // namespace
