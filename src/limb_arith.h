// Arithmetic on little-endian arrays of 32-bit limbs of fixed length:
// products by a word or two, and reads of bits at any position.
#ifndef QEFGCVT_SRC_LIMB_ARITH_H
#define QEFGCVT_SRC_LIMB_ARITH_H

#include <stdint.h>

#include "word_arith.h"

namespace qefgcvt_detail {

// out[0 .. N + 2) = p[0 .. N) * f, exactly.
template <int N>
inline void multiply_limbs_u64(const uint32_t *p, uint64_t f, uint32_t *out) {
  const uint32_t f0 = uint32_t(f), f1 = uint32_t(f >> 32);
  uint32_t carry = 0;
#pragma GCC unroll 8
  for (int j = 0; j < N; ++j) {
    const uint64_t t = uint64_t{f0} * p[j] + carry;
    out[j] = uint32_t(t);
    carry = uint32_t(t >> 32);
  }
  out[N] = carry;
  carry = 0;
#pragma GCC unroll 8
  for (int j = 0; j < N; ++j) {
    const uint64_t t = uint64_t{f1} * p[j] + out[j + 1] + carry;
    out[j + 1] = uint32_t(t);
    carry = uint32_t(t >> 32);
  }
  out[N + 1] = carry;
}

// out[0 .. N + 4) = p[0 .. N) * f, exactly.  A loop over the factor's
// limbs, not unrolled: it serves only powers outside the direct table, and
// unrolled on i386 it would double the rebuilding code.
template <int N>
inline void multiply_limbs_u128(const uint32_t *p, U128 f, uint32_t *out) {
  const uint32_t factor[4] = {uint32_t(f.lo), uint32_t(f.lo >> 32),
                              uint32_t(f.hi), uint32_t(f.hi >> 32)};
  for (int j = 0; j < N + 4; ++j) out[j] = 0;
#pragma GCC unroll 1
  for (int i = 0; i < 4; ++i) {
    uint32_t carry = 0;
    for (int j = 0; j < N; ++j) {
      const uint64_t t = uint64_t{factor[i]} * p[j] + out[i + j] + carry;
      out[i + j] = uint32_t(t);
      carry = uint32_t(t >> 32);
    }
    out[i + N] = carry;
  }
}

// out[i] = bits [pos + 32 i, pos + 32 i + 32) of x, for i < Count; pos >= 0
// and x has limbs up to pos / 32 + Count, zero ones above its value.
template <int Count>
inline void read_bits(const uint32_t *x, int pos, uint32_t *out) {
  const uint32_t *from = x + pos / 32;
  const unsigned shift = unsigned(pos % 32);
  // 32-bit shifts only (a 64-bit one costs a branch or cmov on i386); the
  // upper limb moves by 32 - shift in two steps, which is 32 when shift is 0.
#pragma GCC unroll 8
  for (int i = 0; i < Count; ++i)
    out[i] = from[i] >> shift | from[i + 1] << 1 << (31 - shift);
}

// Whether any of the bits below `pos` of x is set.
inline bool any_bits_below(const uint32_t *x, int pos) {
  for (int limb = 0; limb < pos / 32; ++limb)
    if (x[limb] != 0) return true;
  return pos % 32 != 0 &&
         (x[pos / 32] & ((uint32_t{1} << (pos % 32)) - 1)) != 0;
}

}  // namespace qefgcvt_detail

#endif
