// The engine's arithmetic on each word size the ABI runs, checked against
// exact big integers where it does not depend on the long double format:
// the window rounding, the 32-bit limb exact engine and its cut integers,
// the word writers, the wide path's hand-backs and its retries, and the
// chunk divisions and digit writers.  (The format's own facts are in
// engine_format_test.cpp.)

#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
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
#include "engine_test_support.h"

namespace {

using namespace qefgcvt_detail;
using namespace engine_test;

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


// A large integer cut to `width` chunks: the chunks R handed out and the
// chunks dropped below them bound m 2^e2 as convert_power argues,
// R 10^(D dropped) <= v < (R + 10^(r - certain)) 10^(D dropped) for R of r
// digits, over every binary exponent of the squaring's range, odd and even,
// with widths from a few chunks to past the integer (nothing cut), and
// small significands (the multiply by m with fewer chunks).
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
    const int digits = int(mpz_sizeinbase(r, 10));  // exact or one more
    mpz_ui_pow_ui(hi, 10, unsigned(digits - 1));
    const int r_digits = mpz_cmp(r, hi) >= 0 ? digits : digits - 1;
    ASSERT_LE(src.certain_digits(), r_digits) << "e2=" << e2;
    mpz_ui_pow_ui(hi, 10, unsigned(r_digits - src.certain_digits()));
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

// The same for the short quotients by 10^9, each below its dividend's
// bound (2^60 or 2^61): at the edges of quotients spread over the range,
// and the largest dividend.
TEST(ChunkDigits, QuotientsBy10To9AtTheirEdges) {
  struct Division {
    const char *name;
    uint32_t (*divide)(uint64_t, uint32_t *);
    uint64_t limit;
  };
  const Division divisions[] = {
      {"below_2_60", div_chunk_below_2_60, uint64_t{1} << 60},
      {"below_2_61", div_chunk_below_2_61, uint64_t{1} << 61},
  };
  for (const Division &d : divisions) {
    std::mt19937_64 rng(0x109);
    for (int i = 0; i < 200000; ++i) {
      const uint64_t q =
          i < 1000 ? uint64_t(i) : rng() % (d.limit / kChunkBase);
      for (const uint32_t r :
           {0u, 1u, kChunkBase - 1, uint32_t(rng() % kChunkBase)}) {
        const uint64_t x = q * kChunkBase + r;
        if (x >= d.limit) continue;
        uint32_t rem = 0;
        ASSERT_EQ(d.divide(x, &rem), q) << d.name << " " << x;
        ASSERT_EQ(rem, r) << d.name << " " << x;
      }
    }
    uint32_t rem = 0;
    EXPECT_EQ(d.divide(d.limit - 1, &rem), (d.limit - 1) / kChunkBase)
        << d.name;
    EXPECT_EQ(rem, (d.limit - 1) % kChunkBase) << d.name;
  }
}

// Squares in base 10^D against GMP, whole and from a low column up, plain
// and doubled, where the columns are largest: every chunk 10^D - 1 (each
// column's sum near its 2 (n + 1) 10^2D bound, the divisions' dividends
// near theirs, a doubled square's top chunk carried into one more) and
// random chunks, at the longest square the engine takes and a few shorter.
template <class L>
void check_square_chunks(uint64_t seed) {
  using W = typename L::W;
  constexpr int D = L::kChunkDigits;
  // The chunks of the largest power squared, below 10^2457.
  constexpr int kLongest = (2457 + D - 1) / D;
  std::mt19937_64 rng(seed);
  // A doubled square may take one chunk more.
  std::vector<W> x(kLongest), out(2 * kLongest + 1);
  mpz_t want, got, part, unit;
  mpz_inits(want, got, part, unit, nullptr);
  const auto to_mpz = [&](mpz_t z, const W *c, int n) {
    mpz_set_ui(z, 0);
    for (int i = n - 1; i >= 0; --i) {
      const uint64_t v = uint64_t(c[i]);
      mpz_ui_pow_ui(unit, 10, unsigned(D));
      mpz_mul(z, z, unit);
      mpz_import(unit, 1, -1, sizeof v, 0, 0, &v);
      mpz_add(z, z, unit);
    }
  };
  for (const int n : {1, 2, 17, 64, kLongest})
    for (const bool nines : {true, false})
      for (const int low : {0, n / 2, n})
        for (const bool twice : {false, true}) {
          for (int i = 0; i < n; ++i)
            x[size_t(i)] =
                nines ? W(L::kChunkBase - 1) : W(rng() % L::kChunkBase);
          if (x[size_t(n - 1)] == 0) x[size_t(n - 1)] = 1;
          std::fill(out.begin(), out.end(), W(0));
          const int len = square_chunks<L>(x.data(), n, out.data(), low, twice);
          // The columns from `low` up: x^2 less the columns below (doubled).
          to_mpz(want, x.data(), n);
          mpz_mul(want, want, want);
          for (int k = 0; k < low; ++k) {
            mpz_set_ui(part, 0);
            for (int i = 0; i <= k; ++i)
              if (i < n && k - i < n) {
                const uint64_t a = uint64_t(x[size_t(i)]),
                               b = uint64_t(x[size_t(k - i)]);
                mpz_import(unit, 1, -1, sizeof a, 0, 0, &a);
                mpz_import(got, 1, -1, sizeof b, 0, 0, &b);
                mpz_addmul(part, unit, got);
              }
            mpz_ui_pow_ui(unit, 10, unsigned(D * k));
            mpz_submul(want, part, unit);
          }
          if (twice) mpz_mul_2exp(want, want, 1);
          mpz_ui_pow_ui(unit, 10, unsigned(D * low));
          mpz_tdiv_q(want, want, unit);
          to_mpz(got, out.data() + low, len - low);
          ASSERT_EQ(mpz_cmp(got, want), 0)
              << "n=" << n << " nines=" << nines << " low=" << low
              << " twice=" << twice;
          if (low == 0) {
            ASSERT_NE(out[size_t(len - 1)], W(0)) << "n=" << n;
          }
        }
  mpz_clears(want, got, part, unit, nullptr);
}

TEST(ChunkArith, SquaresAgainstGmp) {
  check_square_chunks<Limb32>(0x5a);
#if QEFGCVT_WIDE_MULTIPLY
  check_square_chunks<Limb64>(0x5b);
#endif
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
