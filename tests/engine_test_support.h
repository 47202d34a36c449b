// Exact references for the engine's internal tests, over the build's
// significand (one or two 64-bit words): values m * 2^e2 as GMP rationals,
// their exact digits and the rounding of them.
#ifndef QEFGCVT_TESTS_ENGINE_TEST_SUPPORT_H
#define QEFGCVT_TESTS_ENGINE_TEST_SUPPORT_H

#include <gmp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "../src/decimal_exponent.h"
#include "../src/digits.h"
#include "../src/ldbl_format.h"

namespace engine_test {

using qefgcvt_detail::kSigBits;
using qefgcvt_detail::kSigWords;
using qefgcvt_detail::Significand;

inline void set_limbs(mpz_t z, const uint32_t *limbs, int n) {
  mpz_import(z, size_t(n), -1, sizeof(uint32_t), 0, 0, limbs);
}

inline void set_significand(mpz_t z, Significand m) {
  uint64_t words[kSigWords];
  for (int i = 0; i < kSigWords; ++i)
    words[i] = qefgcvt_detail::sig_word(m, i);
  mpz_import(z, size_t(kSigWords), -1, sizeof(uint64_t), 0, 0, words);
}

inline Significand significand_of(const mpz_t z) {
  uint64_t words[kSigWords] = {};
  mpz_export(words, nullptr, -1, sizeof(uint64_t), 0, 0, z);
  Significand m = 0;
  for (int i = kSigWords - 1; i >= 0; --i) m = m << 32 << 32 | words[i];
  return m;
}

inline constexpr Significand kTopBit = Significand{1} << (kSigBits - 1);

// A random significand, all bits random.
inline Significand random_significand(std::mt19937_64 &rng) {
  Significand m = 0;
  for (int i = 0; i < kSigWords; ++i) m = m << 32 << 32 | rng();
  return m;
}

// The largest e2 of a normalised significand: its value stays below
// 2^kMaxValueBits.
inline constexpr int32_t kTopE2 = qefgcvt_detail::kMaxValueBits - kSigBits;

// v = m * 2^e2 as num / den.
inline void set_value(mpz_t num, mpz_t den, Significand m, int32_t e2) {
  set_significand(num, m);
  mpz_set_ui(den, 1);
  if (e2 >= 0)
    mpz_mul_2exp(num, num, mp_bitcnt_t(e2));
  else
    mpz_mul_2exp(den, den, mp_bitcnt_t(-e2));
}

// The normalised significand m = floor(10^p 2^-e2) next to 10^p, with its
// e2 (not below the format's smallest, where m is shorter).
inline Significand significand_at_pow10(int p, int32_t *e2_out) {
  mpz_t num, den;
  mpz_inits(num, den, nullptr);
  mpz_ui_pow_ui(num, 10, unsigned(p < 0 ? 0 : p));
  mpz_ui_pow_ui(den, 10, unsigned(p < 0 ? -p : 0));
  int32_t e2 = int32_t(mpz_sizeinbase(num, 2)) -
               int32_t(mpz_sizeinbase(den, 2)) - kSigBits;
  if (e2 < qefgcvt_detail::kMinE2) e2 = qefgcvt_detail::kMinE2;
  if (e2 < 0)
    mpz_mul_2exp(num, num, mp_bitcnt_t(-e2));
  else
    mpz_mul_2exp(den, den, mp_bitcnt_t(e2));
  mpz_fdiv_q(num, num, den);
  if (mpz_sizeinbase(num, 2) > size_t(kSigBits)) {
    mpz_fdiv_q_2exp(num, num, 1);
    ++e2;
  }
  const Significand m = significand_of(num);
  mpz_clears(num, den, nullptr);
  *e2_out = e2;
  return m;
}

// The digits of v rounded toward zero to `count` digits, and whether the
// rest is zero, below, at or above a half: exact, from GMP.
struct ExactDigits {
  std::string digits;
  int32_t dexp;
  int tail;  // -1 zero, 0 below half, 1 half, 2 above
};
inline ExactDigits exact_digits(Significand m, int32_t e2, int count) {
  mpz_t num, den, pw, q, r;
  mpz_inits(num, den, pw, q, r, nullptr);
  set_value(num, den, m, e2);
  // decimal exponent: digits of floor(v), or count leading zeros of v < 1
  const int32_t d = qefgcvt_detail::decimal_exponent(m, e2);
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

// The exact digits rounded once in direction `dir`; *carry when they carry
// to "10...0".
inline std::string round_text(ExactDigits e, qefgcvt_detail::MagRound dir,
                              bool *carry) {
  using qefgcvt_detail::MagRound;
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

// A significand as text, for failure messages.
inline std::string hex(Significand m) {
  std::string s;
  for (int i = kSigWords - 1; i >= 0; --i) {
    char word[20];
    std::snprintf(word, sizeof word, "%016llx",
                  static_cast<unsigned long long>(qefgcvt_detail::sig_word(m, i)));
    s += word;
  }
  return s;
}

}  // namespace engine_test

#endif
