#include "decimal_digits.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "bignum.h"
#include "digit_engine.h"
#include "wide_digits.h"

namespace qefgcvt_detail {
namespace {

static_assert(kLog2RangeMin < kLdblMinE2 && kLog2RangeMax > kMaxIntBits,
              "log estimate must cover every binary exponent");

// Integer digits of the largest finite value (< 2^16384):
// floor(16384 * log10 2) + 1 = 4933, i.e. 549 chunks of nine.
inline constexpr int kMaxIntDigits =
    int((int64_t{kMaxIntBits} * kLog10Of2Q32) >> 32) + 1;
inline constexpr int kMaxIntChunks =
    (kMaxIntDigits + kChunkDigits - 1) / kChunkDigits;
static_assert(kMaxIntDigits == 4933 && kMaxIntChunks == 549, "derivation");

// How much the wide path's guard bits grow from one try to the next.
inline constexpr int kWideGuardGrowth = 4;
// Beyond any count the wide path takes (about 2400 digits), so that the
// estimates below stay small.
inline constexpr uint64_t kWideMaxDigitsEstimate = 4096;

// Produces the decimal expansion of m * 2^e2 nine digits at a time, most
// significant first: the integer part, converted up front by repeated
// division, then the fraction, generated lazily.
class DigitSource {
 public:
  // Returns the exponent offset: decimal exponent = offset + number of
  // significant digits of the first chunk.
  int32_t init(uint64_t m, int32_t e2) {
    nint_ = 0;
    next_int_ = -1;
    lowest_nonzero_ = 0;
    k_ = 0;
    has_frac_ = false;
    if (e2 >= 0) {
      num_.set_u64_shl(m, e2);
      convert_integer();
      return first_chunk_offset();
    }
    const int32_t k = -e2;
    const uint64_t ipart = k < 64 ? m >> k : 0;
    if (ipart != 0) {
      num_.set_u64(ipart);
      convert_integer();
      num_.set_u64(m & ((uint64_t{1} << k) - 1));
      k_ = k;
      has_frac_ = true;
      return first_chunk_offset();
    }
    // Below one: scale by 10^z so that the first chunk is significant.
    // With 2^top <= v < 2^(top + 1), v lies in [10^k0, 10^(k0 + 2)),
    // k0 = floor(top * log10 2); z brings it into [0.01, 1) and the first
    // chunk floor(v * 10^(z + 9)) into [10^7, 10^9).
    const int32_t top = bit_length64(m) + e2 - 1;
    const int32_t k0 = floor_log10_pow2(top);
    const int32_t z = -k0 - 2 > 0 ? -k0 - 2 : 0;
    num_.set_u64(m);
    num_.mul_pow5(z);  // m * 5^z / 2^(k - z) = v * 10^z
    k_ = k - z;
    has_frac_ = true;
    return -z - kChunkDigits;
  }

  // Whether any non-zero digit remains.
  bool rest_nonzero() const {
    return next_int_ >= lowest_nonzero_ || (has_frac_ && num_.n != 0);
  }

  // The next chunk; only called while rest_nonzero().
  uint32_t next() {
    if (next_int_ >= 0) return ints_[next_int_--];
    return next_fraction_chunk();
  }

 private:
  void convert_integer() {
    // Fused passes pay off on long numbers; short ones (the usual case)
    // take single divisions. Fused passes may leave zero chunks on top.
    while (num_.n >= kFusedStages) {
      num_.div_chunk_base4(ints_ + nint_);
      nint_ += kFusedStages;
    }
    while (num_.n != 0) ints_[nint_++] = num_.div_chunk_base();
    while (ints_[nint_ - 1] == 0) --nint_;  // the value is non-zero
    next_int_ = nint_ - 1;
    while (ints_[lowest_nonzero_] == 0) ++lowest_nonzero_;
  }
  int32_t first_chunk_offset() const { return (nint_ - 1) * kChunkDigits; }

  // fraction = num_ / 2^k_ < 1; the next nine digits are the integer part
  // of fraction * 10^9 = num_ * 5^9 / 2^(k_ - 9).
  uint32_t next_fraction_chunk() {
    num_.mul_small(kPow5Chunk);
    k_ -= kChunkDigits;
    if (k_ < 0) {
      // Only when the last bits were within nine of the point: then the
      // numerator is below 2^9 * 5^9 and the chunk is all that is left.
      const uint32_t c = num_.d[0] << -k_;
      num_.n = 0;
      k_ = 0;
      return c;
    }
    const uint32_t c = uint32_t(num_.shr64(k_));  // < 10^9: no higher bits
    const int w = k_ / kLimbBits, b = k_ % kLimbBits;
    if (w < num_.n) {
      num_.d[w] &= (uint32_t{1} << b) - 1;
      num_.n = w + 1;
      num_.trim();
    }
    return c;
  }

  Bignum num_;                   // the integer part, then the fraction
  // Integer chunks, least significant first; room for the zero chunks a
  // last fused pass may add above the top.
  uint32_t ints_[kMaxIntChunks + kFusedStages - 1];
  int nint_;
  int next_int_;                  // next integer chunk to hand out, or -1
  int lowest_nonzero_;            // lowest non-zero integer chunk
  int32_t k_;
  bool has_frac_;
};

bool rounds_up(MagRound dir, unsigned round_digit, bool sticky,
               bool last_odd) {
  switch (dir) {
    case MagRound::nearest_even:
      return round_digit > 5 || (round_digit == 5 && (sticky || last_odd));
    case MagRound::away:
      return round_digit != 0 || sticky;
    case MagRound::toward_zero:
      break;
  }
  return false;
}

// The exact engine behind round_digits.
RoundedDigits exact_round_digits(uint64_t m, int32_t e2, uint64_t count,
                                 MagRound dir, char *out) {
  DigitSource src;
  const int32_t offset = src.init(m, e2);
  uint32_t c = src.next();
  const int lead = chunk_length(c);
  RoundedDigits res{offset + lead, false};

  char chunk[kChunkDigits];  // one chunk being split at the cut
  put_chunk(chunk, c);
  int used = kChunkDigits - lead;  // leading zeros count as used
  uint64_t pos = 0;
  for (;;) {
    const uint64_t need = count - pos;
    const int left = kChunkDigits - used;
    if (need < uint64_t(left)) {
      memcpy(out + pos, chunk + used, size_t(need));
      used += int(need);
      break;
    }
    memcpy(out + pos, chunk + used, size_t(left));
    pos += uint64_t(left);
    for (;;) {  // whole chunks go straight to the output
      if (!src.rest_nonzero()) {  // exact: the tail is zeros, no rounding
        memset(out + pos, '0', size_t(count - pos));
        return res;
      }
      c = src.next();
      if (count - pos < uint64_t(kChunkDigits)) break;
      put_chunk(out + pos, c);
      pos += kChunkDigits;
    }
    put_chunk(chunk, c);
    used = 0;
  }

  const unsigned round_digit = unsigned(chunk[used] - '0');
  bool sticky = false;
  for (int i = used + 1; i < kChunkDigits && !sticky; ++i)
    sticky = chunk[i] != '0';
  if (!sticky) sticky = src.rest_nonzero();
  const bool last_odd = count != 0 && ((out[count - 1] - '0') & 1) != 0;
  if (!rounds_up(dir, round_digit, sticky, last_odd)) return res;

  // The kept digits are all real (no zero tail), so this walks only over a
  // run of nines the value actually has.
  res.carry = increment_digits(out, count);
  return res;
}

}  // namespace

int32_t exact_decimal_exponent(uint64_t m, int32_t e2) {
  // The exact engine's digit source places the leading digit exactly; with
  // no digits asked for it produces only the first chunk.
  char unused;
  return exact_round_digits(m, e2, 0, MagRound::toward_zero, &unused)
      .decimal_exponent;
}

RoundedDigits round_digits_beyond_fast(uint64_t m, int32_t e2, uint64_t count,
                                       MagRound dir, char *out, int32_t dexp) {
  RoundedDigits res;
  // The exact engine works on numbers of about |e2| bits, the wide path on
  // ones of 32 * limbs bits: take the smaller.  A value too close to a
  // boundary for the wide path's guard bits is tried again with four times
  // as many, while that stays the smaller: each try is undecided about 2^-G
  // of the time, so the retries cost little, and the exact engine, which
  // works through the whole number, is left the values that sit (nearly)
  // on a boundary.
  //
  // Below one, on x86_64, the wide path's 64-bit words make it the cheaper
  // well before that: from about 1.3 count + 200 bits of fraction (measured
  // from 300 to 2000 digits).  It can only decide a value with more digits
  // than asked for, though (a tail of zeros looks like one of nines from
  // below): m 2^e2 = m' 5^f / 10^f, m' odd, has at least 0.69897 f > count
  // digits once f > 1.45 count, f the fraction bits of the odd part.
  const int32_t magnitude = e2 < 0 ? -e2 : e2;
  bool early_wide = false;
  if (kWideMultiply && e2 < 0 && count <= kWideMaxDigitsEstimate) {
    const int64_t f = int64_t{magnitude} - (m != 0 ? __builtin_ctzll(m) : 0);
    const int64_t c = int64_t(count);
    early_wide = f > 13 * c / 10 + 200 && f > 29 * c / 20 + 32;
  }
  bool dexp_known = dexp != kExponentUnknown;
  for (int guard = kWideGuardBits;; guard *= kWideGuardGrowth) {
    const int limbs = wide_fraction_limbs(count, guard);
    if (limbs == 0) break;
    // The early tries take only the first guard width.
    if (magnitude <= 32 * limbs && !(early_wide && guard == kWideGuardBits))
      break;
    if (!dexp_known) {
      dexp = decimal_exponent(m, e2);
      dexp_known = true;
    }
    if (wide_round_digits(m, e2, dexp, count, dir, out, &res, guard))
      return res;
  }
  return exact_round_digits(m, e2, count, dir, out);
}

}  // namespace qefgcvt_detail
