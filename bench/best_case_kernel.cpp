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

// The machine's word: 64-bit limbs and a 64x64->128 multiply on x86_64,
// 32-bit limbs on i386, as a kernel tuned for each would use.
#ifdef __SIZEOF_INT128__
using Limb = uint64_t;
__extension__ typedef unsigned __int128 Wide;
#else
using Limb = uint32_t;
using Wide = uint64_t;
#endif
constexpr int kLimbBits = 8 * sizeof(Limb);
constexpr int kLimbs = 128 / kLimbBits;       // a 128-bit number
constexpr int kSigLimbs = 64 / kLimbBits;     // the significand

// Least significant limb first.
struct U128 {
  Limb w[kLimbs];
};

// x * k for a small k, which keeps the product within 128 bits here.
inline void mul_small(U128 &x, Limb k) {
  Wide carry = 0;
#pragma GCC unroll 4
  for (int i = 0; i < kLimbs; ++i) {
    carry += Wide{x.w[i]} * k;
    x.w[i] = static_cast<Limb>(carry);
    carry >>= kLimbBits;
  }
}

constexpr int kFractionBits = 120;  // F = f * 2^120; f * 100 < 2^7
// The integer part of F sits in the top limb above this bit.
constexpr int kIntegerShift = kFractionBits - (kLimbs - 1) * kLimbBits;
constexpr Limb kFractionMask = (Limb{1} << kIntegerShift) - 1;

inline unsigned take_integer(U128 &x) {
  const auto d = static_cast<unsigned>(x.w[kLimbs - 1] >> kIntegerShift);
  x.w[kLimbs - 1] &= kFractionMask;
  return d;
}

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
    Power &pw = g_powers[j - kMinJ];
    pw = {};
    mpz_export(pw.p.w, nullptr, -1, sizeof(Limb), 0, 0, p);
    pw.s = s;
  }
  mpz_clears(p, ten, nullptr);
}

int best_case_kernel(const long double *v, int ndigit, char *out) {
  // The bytes as integers: hidden from the optimiser, which would copy the
  // object through the x87 first (a store-forwarding stall on i386).
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(v);
  __asm__("" : "+r"(bytes));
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
  // m * P, then its top 128 bits shifted right by s - e2 - 184 (5 to 12
  // bits for f in [0.1, 2)): F.
  Limb sig[kSigLimbs];
  std::memcpy(sig, &m, sizeof sig);
  Limb product[kSigLimbs + kLimbs] = {};
#pragma GCC unroll 2
  for (int a = 0; a < kSigLimbs; ++a) {
    Wide carry = 0;
#pragma GCC unroll 4
    for (int b = 0; b < kLimbs; ++b) {
      carry += Wide{sig[a]} * pw.p.w[b] + product[a + b];
      product[a + b] = static_cast<Limb>(carry);
      carry >>= kLimbBits;
    }
    product[a + kLimbs] = static_cast<Limb>(carry);
  }
  const int shift = pw.s - e2 - 64 - kFractionBits;
  U128 f;
#pragma GCC unroll 4
  for (int i = 0; i < kLimbs; ++i) {
    const Limb *top = product + kSigLimbs + i;
    f.w[i] = static_cast<Limb>(
        (top[0] >> shift) |
        (i + 1 < kLimbs ? top[1] << (kLimbBits - shift) : 0));
  }

  char digits[kKernelMaxDigits + 3];
  mul_small(f, 10);
  unsigned d = take_integer(f);
  int decpt = j, n = 0;
  if (d >= 10) {  // f was at least 1
    ++decpt;
    digits[n++] = '1';
    d -= 10;
  }
  digits[n++] = static_cast<char>('0' + d);
  while (n < ndigit) {
    mul_small(f, 100);
    const unsigned pair = take_integer(f);
    std::memcpy(digits + n, kPairs + 2 * pair, 2);
    n += 2;
  }
  std::memcpy(out, digits, static_cast<size_t>(ndigit));
  out[ndigit] = '\0';
  return decpt;
}
