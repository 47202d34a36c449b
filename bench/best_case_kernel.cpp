// The bound's arithmetic.  |v| = m * 2^e2 with m in [2^63, 2^64).  With
// j = floor((e2 + 63) * log10(2)) + 1, the fraction f = |v| / 10^j lies in
// [0.1, 2): it is formed as a 128-bit fixed-point number F = f * 2^120 from
// the top 128 bits of m * P_j, P_j = 10^-j * 2^s_j truncated to 128 bits
// (top bit set).  Then digits: one multiply by ten (f may reach 1), and
// multiplies by a hundred for each further pair.
#include "best_case_kernel.h"

#include <gmp.h>

#include <cstdint>
#include <cstring>

namespace {

struct U128 {
  uint64_t hi, lo;
};

// The full 128-bit product of two 64-bit words.
inline U128 mul64(uint64_t a, uint64_t b) {
#ifdef __SIZEOF_INT128__
  __extension__ typedef unsigned __int128 Wide;
  const Wide p = static_cast<Wide>(a) * b;
  return {static_cast<uint64_t>(p >> 64), static_cast<uint64_t>(p)};
#else
  const uint64_t a0 = a & 0xffffffffu, a1 = a >> 32;
  const uint64_t b0 = b & 0xffffffffu, b1 = b >> 32;
  const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const uint64_t mid = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32),
          (mid << 32) | (p00 & 0xffffffffu)};
#endif
}

// x * k for a small k, which keeps the product within 128 bits here.
inline U128 mul_small(U128 x, uint32_t k) {
  const U128 low = mul64(x.lo, k);
  return {x.hi * k + low.hi, low.lo};
}

constexpr int kFractionBits = 120;  // F = f * 2^120; f * 100 < 2^7
constexpr int kIntegerShift = kFractionBits - 64;  // integer part in hi
constexpr uint64_t kFractionMaskHi = (uint64_t{1} << kIntegerShift) - 1;

// j over the table's magnitudes: 10^-30 .. 10^30 need j in [-30, 31].
constexpr int kMinJ = -32;
constexpr int kMaxJ = 32;
struct Power {
  U128 p;
  int s;  // P_j = 10^-j * 2^s
};
Power g_powers[kMaxJ - kMinJ + 1];

const char kPairs[] =
    "0001020304050607080910111213141516171819"
    "2021222324252627282930313233343536373839"
    "4041424344454647484950515253545556575859"
    "6061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

}  // namespace

void kernel_init() {
  constexpr int kPowerBits = 128;
  mpz_t p, ten;
  mpz_inits(p, ten, nullptr);
  for (int j = kMinJ; j <= kMaxJ; ++j) {
    const unsigned a = static_cast<unsigned>(j < 0 ? -j : j);
    mpz_ui_pow_ui(ten, 10, a);
    // bits of 10^|j|: 10^|j| in [2^(b-1), 2^b)
    const int b = static_cast<int>(mpz_sizeinbase(ten, 2));
    int s;
    if (j <= 0) {  // 10^a * 2^s with s = 128 - b (negative: truncate)
      s = kPowerBits - b;
      if (s >= 0)
        mpz_mul_2exp(p, ten, static_cast<mp_bitcnt_t>(s));
      else
        mpz_fdiv_q_2exp(p, ten, static_cast<mp_bitcnt_t>(-s));
    } else {  // 2^s / 10^a with s = 127 + b, so that the quotient has 128
      s = kPowerBits - 1 + b;
      mpz_set_ui(p, 1);
      mpz_mul_2exp(p, p, static_cast<mp_bitcnt_t>(s));
      mpz_fdiv_q(p, p, ten);
      if (mpz_sizeinbase(p, 2) > kPowerBits) {
        --s;
        mpz_fdiv_q_2exp(p, p, 1);
      }
    }
    uint64_t words[2] = {0, 0};  // least significant first
    mpz_export(words, nullptr, -1, sizeof(uint64_t), 0, 0, p);
    g_powers[j - kMinJ] = {{words[1], words[0]}, s};
  }
  mpz_clears(p, ten, nullptr);
}

int best_case_kernel(long double v, int ndigit, char *out) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &v, sizeof bytes);
  uint64_t m;
  uint16_t se;
  std::memcpy(&m, bytes, 8);
  std::memcpy(&se, bytes + 8, 2);
  constexpr int kBias = 16383 + 63;
  const int e2 = (se & 0x7fff) - kBias;
  // floor(x * log10(2)) for |x| < 2^11, with log10(2) ~ 78913 / 2^18.
  constexpr int kLog10Of2Num = 78913, kLog10Of2Shift = 18;
  const int j = (((e2 + 63) * kLog10Of2Num) >> kLog10Of2Shift) + 1;
  const Power &pw = g_powers[j - kMinJ];
  // Top 128 bits of the 192-bit m * P.
  const U128 lo = mul64(m, pw.p.lo), hi = mul64(m, pw.p.hi);
  U128 top{hi.hi, hi.lo + lo.hi};
  top.hi += top.lo < lo.hi;
  // top = m * P / 2^64 = f * 2^(s - e2 - 64); F = top >> (s - e2 - 184),
  // a shift of 5 to 12 bits for f in [0.1, 2).
  const int shift = pw.s - e2 - 64 - kFractionBits;
  U128 f{top.hi >> shift, (top.lo >> shift) | (top.hi << (64 - shift))};

  char digits[kKernelMaxDigits + 3];
  f = mul_small(f, 10);
  unsigned d = static_cast<unsigned>(f.hi >> kIntegerShift);
  f.hi &= kFractionMaskHi;
  int decpt = j, n = 0;
  if (d >= 10) {  // f was at least 1
    ++decpt;
    digits[n++] = '1';
    d -= 10;
  }
  digits[n++] = static_cast<char>('0' + d);
  while (n < ndigit) {
    f = mul_small(f, 100);
    const unsigned pair = static_cast<unsigned>(f.hi >> kIntegerShift);
    f.hi &= kFractionMaskHi;
    std::memcpy(digits + n, kPairs + 2 * pair, 2);
    n += 2;
  }
  std::memcpy(out, digits, static_cast<size_t>(ndigit));
  out[ndigit] = '\0';
  return decpt;
}
