// The exact engine: the decimal expansion of m * 2^e2 chunk by chunk, the
// integer part converted up front (by division, or by squaring a power of
// two in base 10^D, then cut to the digits asked for where that is
// allowed), the fraction generated lazily, and the digits rounded once.
// On either word size (word_bignum.h); both produce the exact digits, so
// the result never depends on which one ran; the ladder picks the ABI's,
// and a test runs both.
#ifndef QEFGCVT_SRC_EXACT_ENGINE_H
#define QEFGCVT_SRC_EXACT_ENGINE_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "chunk_arith.h"
#include "digit_writers.h"
#include "digits.h"
#include "ldbl_format.h"
#include "round_window.h"
#include "word_arith.h"
#include "word_bignum.h"

namespace qefgcvt_detail {

// Produces the decimal expansion of m * 2^e2 one chunk of D digits at a
// time, most significant first: the integer part, converted up front by
// repeated division, then the fraction, generated lazily.
template <class L>
class DigitSource {
 public:
  using W = typename L::W;
  static constexpr int D = L::kChunkDigits;
  static constexpr int kBits = L::kBits;
  // ceil(4933 / D) chunks: 549 of nine digits, 260 of nineteen.
  static constexpr int kMaxIntChunks = (kMaxIntDigits + D - 1) / D;
  // Room for the integer chunks and the zero chunks a last fused pass may
  // add above the top.
  static constexpr int kIntsCap = kMaxIntChunks + kFusedStages - 1;

  // Returns the exponent offset: decimal exponent = offset + number of
  // significant digits of the first chunk.  The value is m * 2^e2, m the
  // `words` 64-bit words at m (least significant first, not all zero):
  // the engine's significand, or a double-double's exact sum, which is
  // never an integer past 2^kPowerMinE2.
  // `count` digits are wanted: fused fraction steps stop before they would
  // make chunks past those.
  // With width > 0 a large integer may be cut to about `width` chunks
  // (convert_power): then dropped() > 0 and the chunks are a lower bound.
  int32_t init(const uint64_t *m, int words, int32_t e2, uint64_t count,
               int width = 0) {
    // The first chunk may hold a single digit, and one more decides the
    // rounding.
    const uint64_t chunks = count / D + 2;
    chunks_left_ = chunks < uint64_t(INT32_MAX) ? int32_t(chunks) : INT32_MAX;
    nint_ = 0;
    next_int_ = -1;
    lowest_nonzero_ = 0;
    k_ = 0;
    has_frac_ = false;
    next_pending_ = kFusedStages;
    pending_nonzero_ = 0;
    dropped_ = 0;
    certain_digits_ = 0;
    while (m[words - 1] == 0) --words;
    if (e2 >= kPowerMinE2) {
      convert_power(m, words, e2, width);
      return first_chunk_offset();
    }
    // One word (x87, binary64) in the word's own shifts, which take less
    // code than the general ones.
    constexpr bool kOneWord =
        kSigWords == 1 && QEFGCVT_FORMAT != QEFGCVT_FORMAT_DOUBLE_DOUBLE;
    if (e2 >= 0) {
      if constexpr (kOneWord)
        num_.set_u64_shl(m[0], e2);
      else
        num_.set_words_shifted(m, words, e2);
      convert_integer();
      return first_chunk_offset();
    }
    const int32_t k = -e2;
    const int32_t bits = 64 * (words - 1) + bit_length64(m[words - 1]);
    if (k < bits) {  // an integer part
      if constexpr (kOneWord) {
        num_.set_u64(m[0] >> k);
        convert_integer();
        num_.set_u64(m[0] & ((uint64_t{1} << k) - 1));
      } else {
        num_.set_words_shifted(m, words, e2);
        convert_integer();
        num_.set_words_low(m, words, k);
      }
      k_ = k;
      has_frac_ = true;
      return first_chunk_offset();
    }
    // Below one: scale by 10^z so that the first chunk is significant.
    // With 2^top <= v < 2^(top + 1), v lies in [10^k0, 10^(k0 + 2)),
    // k0 = floor(top * log10 2); z brings it into [0.01, 1) and the first
    // chunk floor(v * 10^(z + D)) into [10^(D - 2), 10^D).
    const int32_t top = bits + e2 - 1;
    const int32_t k0 = floor_log10_pow2(top);
    const int32_t z = -k0 - 2 > 0 ? -k0 - 2 : 0;
    if constexpr (kOneWord)
      num_.set_u64(m[0]);
    else
      num_.set_words_shifted(m, words, 0);
    num_.mul_pow5(z);  // m * 5^z / 2^(k - z) = v * 10^z
    k_ = k - z;
    has_frac_ = true;
    return -z - D;
  }

  // The columns summed below the lowest that a cut square keeps: with two,
  // those left out hold under n u of the square (convert_power), which
  // costs a few certain digits where a third column would cost a column
  // of products in every square.
  static constexpr int kCutGuardColumns = 2;

  // Below this binary exponent the integer is converted by division, which
  // costs less on short numbers; above it by squaring (square_chunks), and
  // only then may it be cut.  Measured crossovers: about 2^1300 on 64-bit
  // words, 2^350 on 32-bit limbs.
  static constexpr int32_t kPowerMinE2 = kBits == 64 ? 1280 : 320;

  // Chunks cut off below the integer's (0: it is exact), and the leading
  // digits of the chunks R handed out that the cuts' error cannot reach:
  // m 2^e2 lies in [R, R + 10^(r - certain_digits())) times
  // 10^(D dropped()), r the digits of R.
  int32_t dropped() const { return dropped_; }
  int certain_digits() const { return certain_digits_; }
  // The integer chunk next() hands out next (-1 past the last).
  int next_int() const { return next_int_; }
  const W *int_chunks() const { return ints(); }

  // Whether any non-zero digit remains.
  bool rest_nonzero() const {
    return next_int_ >= lowest_nonzero_ || next_pending_ < pending_nonzero_ ||
           (has_frac_ && num_.n != 0);
  }

  // The next chunk; only called while rest_nonzero().
  W next() {
    --chunks_left_;
    if (next_int_ >= 0) return ints()[next_int_--];
    if (next_pending_ < kFusedStages) return pending_[next_pending_++];
    // Long fractions take four chunks a pass: the multiply chains overlap.
    if (num_.n >= kFusedMinWords && k_ >= kFusedStages * D &&
        chunks_left_ >= kFusedStages - 1)
      return next_fraction_chunks4();
    return next_fraction_chunk();
  }

 private:
  // 2^h starts from 2^(top bits of h), one chunk: 2^63 < 10^19, 2^15 < 10^9.
  static constexpr int kSeedBits = kBits == 64 ? 6 : 4;
  static_assert(pow_u64(2, (1 << kSeedBits) - 1) < L::kChunkBase, "seed");
  static_assert(kPowerMinE2 >= 2 << kSeedBits, "h has more bits than seed");
  static constexpr int chunks_of_pow2(int32_t e) {
    return (floor_log10_pow2(e) + 1 + D - 1) / D;
  }
  // The largest power squared last is 2^(kMaxE2 / 2) (x87: below 10^2457,
  // whose square takes 2 * 273 chunks of nine digits or 2 * 130 of
  // nineteen), within ints().
  static constexpr int kMaxHalfChunks = chunks_of_pow2(kMaxE2 / 2);
  static_assert(2 * kMaxHalfChunks <= kIntsCap, "room for the last square");
  // Room below ints(): for 2^h and the square of the power before it,
  // 2 * chunks(2^(h/2)) words (x87: 274 limbs or 130 words); for the
  // integers converted by division (below 2^(kPowerMinE2 + B), B the
  // significand's bits), and for a fraction next to an integer part, one
  // step of growth included: below 2^B, or a double-double's below
  // 2^-kMinE2.
  static constexpr int kSquaresCap =
      kMaxHalfChunks > 2 * chunks_of_pow2(kMaxE2 / 4)
          ? kMaxHalfChunks
          : 2 * chunks_of_pow2(kMaxE2 / 4);
  static constexpr int kDividedCap = (kPowerMinE2 + kSigBits) / kBits + 3;
  static constexpr int kMixedFractionBits =
      QEFGCVT_FORMAT == QEFGCVT_FORMAT_DOUBLE_DOUBLE ? -kMinE2 : kSigBits;
  static constexpr int kMixedFractionCap =
      (kMixedFractionBits + kFractionGrowthBits<L>) / kBits + 2;
  static constexpr int kPowerCap =
      kSquaresCap > kDividedCap
          ? (kSquaresCap > kMixedFractionCap ? kSquaresCap : kMixedFractionCap)
          : (kDividedCap > kMixedFractionCap ? kDividedCap : kMixedFractionCap);
#if QEFGCVT_FORMAT == QEFGCVT_FORMAT_DOUBLE_DOUBLE
  static_assert(kMaxIntBits < kPowerMinE2,
                "a double-double's sum is converted by division");
#endif

  // m * 2^e2 with 2^e2 by squaring from the top bits of e2 down (the last
  // square that of 2^floor(e2 / 2)), each square doubled for a set bit,
  // alternating between num_'s words and ints() so that it ends in ints().
  //
  // With width > 0, each number is cut to its top `width` chunks and each
  // square sums only the columns that reach them, with kCutGuardColumns
  // below: a lower bound A 10^(D q) = 2^g (1 - d).  With u = 10^(D (1 -
  // width)), a cut loses under a unit of the lowest kept chunk, below u of
  // the number (its top chunk is non-zero); the columns left out of a
  // square of n chunks hold under n 10^(D (low + 1)) of it (square_chunks;
  // twice that of a doubled one), low = 2n - width - kCutGuardColumns,
  // below n u of the square (at least 10^(D (2n - 2))).  So, as (1 - d)^2
  // (1 - a) (1 - b) >= 1 - 2d - a - b, a square takes d to at most 2d + n
  // u, a cut adds u, and the multiply by m is exact: d <= err u, err
  // counted as the squares go (each square adds at most n + 1 <= width +
  // 1, so err < (width + 1) 2^c after c of them).  The chunks R then fall
  // short of the value by under R d / (1 - d) <= 2 err u R (d <= 1/2),
  // below 10^(r - D (width - 1) + E) for R below 10^r and 2 err <= 10^E:
  // the leading D (width - 1) - E digits of R are certain (certain_digits_;
  // once a square is cut the later ones are too, so R has r > D (width -
  // 1) digits).
  [[gnu::always_inline]] void convert_power(const uint64_t *m, int words,
                                            int32_t e2, int width) {
    W *const ints = this->ints();
    W *const buf[2] = {num_.d, ints};
    const int squarings = bit_length32(uint32_t(e2)) - kSeedBits;
    int cur = (squarings & 1) ^ 1;  // after the squarings, in buf[1]
    buf[cur][0] = W{1} << (e2 >> squarings);
    int n = 1;
    int32_t q = 0;  // chunks cut off
    // d <= err u.  Each square adds at most n + 1 to err (its columns left
    // out and its cut), n <= kMaxHalfChunks, and there are at most ten past
    // the seed (e2 < 2^14): 2 err < 2 (kMaxHalfChunks + 1) 2^10 < 10^9 <=
    // 10^D, within chunk_length_of().
    uint32_t err = 0;
    static_assert(bit_length32(uint32_t{kMaxE2}) - kSeedBits <= 10 &&
                  2 * (kMaxHalfChunks + 1) * 1024 < 1000000000);
    const auto cut = [&](W *x, int len) {
      if (width == 0 || len <= width) return len;
      memmove(x, x + (len - width), sizeof(W) * size_t(width));
      q += len - width;
      ++err;
      return width;
    };
    for (int b = squarings - 1; b >= 0; --b) {
      const int low = width != 0 ? 2 * n - width - kCutGuardColumns : 0;
      W *const out = buf[cur ^ 1];
      q *= 2;
      err = 2 * err + (low > 0 ? uint32_t(n) : 0);
      n = cut(out, square_chunks<L>(buf[cur], n, out, low > 0 ? low : 0,
                                    ((e2 >> b) & 1) != 0));
      cur ^= 1;
    }
    // Only the engine's own significand is squared: one word on x87.
    if constexpr (kSigWords == 1)
      nint_ = mul_chunks_u64<L>(ints, n, m[0]);
    else
      nint_ = mul_chunks_by_words<L>(ints, n, m, words);
    dropped_ = q;
    // E, the digits of 2 err (one too many at a power of ten).
    if (q != 0)
      certain_digits_ = D * (width - 1) - chunk_length_of<L>(W(2 * err));
    num_.n = 0;
    next_int_ = nint_ - 1;
    while (ints[lowest_nonzero_] == 0) ++lowest_nonzero_;
  }

  void convert_integer() {
    W *const ints = this->ints();
    // Fused passes pay off on long numbers; short ones (the usual case)
    // take single divisions. Fused passes may leave zero chunks on top.
    while (num_.n >= kFusedStages) {
      num_.div_chunk_base4(ints + nint_);
      nint_ += kFusedStages;
    }
    while (num_.n != 0) ints[nint_++] = num_.div_chunk_base();
    while (ints[nint_ - 1] == 0) --nint_;  // the value is non-zero
    next_int_ = nint_ - 1;
    while (ints[lowest_nonzero_] == 0) ++lowest_nonzero_;
  }
  int32_t first_chunk_offset() const { return (nint_ - 1 + dropped_) * D; }

  // Below this many words a fraction takes single steps, which cost less
  // than splitting four chunks (measured crossovers: about 100 limbs on
  // i386, where four chains run short of registers, and a few words on
  // x86_64).
  static constexpr int kFusedMinWords = kBits == 64 ? 16 : 128;

  // next_fraction_chunk four times in one pass, for k_ >= 4D: the next 4D
  // digits are floor(num_ * 5^(4D) / 2^(k_ - 4D)) < 10^(4D) < 2^(4w), four
  // words, split into chunks by dividing them by 10^D three times.  Returns
  // the first, keeps the others in pending_.
  W next_fraction_chunks4() {
    num_.mul_small_pow4(L::kPow5Chunk);
    k_ -= kFusedStages * D;
    const int w = k_ / kBits, b = k_ % kBits;
    W t[size_t(kFusedStages)];
    for (int i = 0; i < kFusedStages; ++i) {
      const int j = w + i;
      const W lo = j < num_.n ? num_.d[j] : 0;
      const W hi = b != 0 && j + 1 < num_.n ? num_.d[j + 1] : 0;
      t[i] = b != 0 ? (lo >> b) | (hi << (kBits - b)) : lo;
    }
    if (w < num_.n) {
      num_.d[w] &= (W{1} << b) - 1;
      num_.n = w + 1;
      num_.trim();
    }
    for (int c = kFusedStages - 1; c > 0; --c) {
      W r = 0;
      for (int i = kFusedStages - 1; i >= 0; --i)
        t[i] = L::div_chunk(r, t[i], &r);
      pending_[c] = r;
    }
    // What is left is below 10^D: the first chunk.
    pending_nonzero_ = 0;
    for (int c = kFusedStages - 1; c > 0; --c)
      if (pending_[c] != 0) {
        pending_nonzero_ = c + 1;
        break;
      }
    next_pending_ = 1;
    return t[0];
  }

  // fraction = num_ / 2^k_ < 1; the next D digits are the integer part
  // of fraction * 10^D = num_ * 5^D / 2^(k_ - D).
  W next_fraction_chunk() {
    num_.mul_small(L::kPow5Chunk);
    k_ -= D;
    if (k_ < 0) {
      // Only when the last bits were within D of the point: then the
      // numerator is below 2^D * 5^D = 10^D and the chunk is all that is
      // left.
      const W c = num_.d[0] << -k_;
      num_.n = 0;
      k_ = 0;
      return c;
    }
    const W c = num_.shr_word(k_);  // < 10^D: no higher bits
    const int w = k_ / kBits, b = k_ % kBits;
    if (w < num_.n) {
      num_.d[w] &= (W{1} << b) - 1;
      num_.n = w + 1;
      num_.trim();
    }
    return c;
  }

  // One array for the big integer and the integer chunks: the integer
  // chunks (ints(), least significant first) sit above kPowerCap words,
  // which hold the short integers being divided, the powers of two being
  // squared, or a fraction next to an integer part; a fraction alone (the
  // value below one) has no integer chunks and takes the whole array.
  static constexpr int kStorage =
      kWordsFor<L> + kFusedStages > kPowerCap + kIntsCap
          ? kWordsFor<L> + kFusedStages
          : kPowerCap + kIntsCap;
  W *ints() { return num_.d + kPowerCap; }
  const W *ints() const { return num_.d + kPowerCap; }

  WordBignum<L, kStorage> num_;  // the integer part, then the fraction
  int nint_;
  int next_int_;        // next integer chunk to hand out, or -1
  int lowest_nonzero_;  // lowest non-zero integer chunk
  int32_t dropped_;     // chunks cut off below the integer's
  int certain_digits_;  // the leading digits of R the cuts' error spares
  int32_t k_;
  bool has_frac_;
  // Chunks of a fused fraction step still to hand out: pending_[i] for
  // next_pending_ <= i < kFusedStages, the last non-zero one below
  // pending_nonzero_.
  W pending_[size_t(kFusedStages)];
  int32_t chunks_left_;  // chunks still wanted, after the one being made
  int next_pending_;
  int pending_nonzero_;
};

// The exact engine behind round_digits, on words L.  With width > 0 a large
// integer is cut to about `width` chunks (DigitSource::convert_power), and
// the digits are those of the lower bound R: false when the value, within
// [R, R + 10^s) in units of R's lowest digit (s the digits of R past its
// certain ones), may round otherwise, which only the full engine (width 0)
// settles.  With T_hi the tail digits of R from the rounding digit d down
// to its last certain one and `rest` those after d, the value's tail lies
// in [T_hi, T_hi + 2) units of 10^s (T_lo + 10^s < 2 10^s, T_lo R's digits
// past the certain ones): it rounds as R's unless T_hi is all nines
// (the kept digits may carry), or, to nearest, d = 5 with rest zero (maybe
// a tie) or d = 4 with rest all nines (maybe a half), or, away from zero,
// T_hi is zero (maybe exact).  Otherwise the tail is above a half when d >=
// 5 and below one else, never zero: rounds_up() with a sticky bit.
// Without kMayCut (x86_64's engine) the cut's code is left out.
// The value is m * 2^e2 with m the `words` 64-bit words at m.
template <class L, bool kMayCut = true>
bool exact_round_digits_cut(const uint64_t *m, int words, int32_t e2,
                            uint64_t count, MagRound dir, char *out, int width,
                            RoundedDigits *result) {
  constexpr int D = L::kChunkDigits;
  DigitSource<L> src;
  const int32_t offset = src.init(m, words, e2, count, width);
  const bool cut = kMayCut && src.dropped() != 0;
  typename L::W c = src.next();
  const int lead = chunk_length_of<L>(c);
  RoundedDigits res{offset + lead, false};

  char chunk[size_t(D)];  // one chunk being split at the cut
  L::put_chunk(chunk, c);
  int used = D - lead;  // leading zeros count as used
  uint64_t pos = 0;
  for (;;) {
    const uint64_t need = count - pos;
    const int left = D - used;
    if (need < uint64_t(left)) {
      memcpy(out + pos, chunk + used, size_t(need));
      used += int(need);
      break;
    }
    memcpy(out + pos, chunk + used, size_t(left));
    pos += uint64_t(left);
    for (;;) {  // whole chunks go straight to the output
      if (!src.rest_nonzero()) {  // exact: the tail is zeros, no rounding
        if (cut) [[unlikely]]
          return false;  // (R's is, the value's may not be)
        memset(out + pos, '0', size_t(count - pos));
        *result = res;
        return true;
      }
      c = src.next();
      if (count - pos < uint64_t(D)) break;
      L::put_chunk(out + pos, c);
      pos += D;
    }
    L::put_chunk(chunk, c);
    used = 0;
  }

  const unsigned round_digit = unsigned(chunk[used] - '0');
  bool sticky = false;
  if (cut) [[unlikely]] {
    // The certain digits of R below the rounding one: the rest of the chunk
    // split, then the chunks below it, the last maybe in part; none when
    // the rounding digit itself may be off.
    if (count >= uint64_t(src.certain_digits())) return false;
    int left = src.certain_digits() - int(count) - 1;
    bool nines = true, zeros = true;
    for (int i = used + 1; i < D && left > 0; ++i, --left) {
      nines = nines && chunk[i] == '9';
      zeros = zeros && chunk[i] == '0';
    }
    // R has every certain digit: the loop ends before j falls below 0.
    for (int j = src.next_int(); left > 0 && (nines || zeros); --j, left -= D) {
      typename L::W part = src.int_chunks()[j], all_nines = L::kChunkBase - 1;
      if (left < D) {  // its top `left` digits
        part /= typename L::W(kPow10U64[D - left]);
        all_nines = typename L::W(kPow10U64[left] - 1);
      }
      nines = nines && part == all_nines;
      zeros = zeros && part == 0;
    }
    if ((round_digit == 9 && nines) ||
        (dir == MagRound::nearest_even &&
         ((round_digit == 5 && zeros) || (round_digit == 4 && nines))) ||
        (dir == MagRound::away && round_digit == 0 && zeros))
      return false;
    sticky = true;
  } else {
    for (int i = used + 1; i < D && !sticky; ++i) sticky = chunk[i] != '0';
    if (!sticky) sticky = src.rest_nonzero();
  }
  const bool last_odd = count != 0 && ((out[count - 1] - '0') & 1) != 0;
  if (rounds_up(dir, round_digit, sticky, last_odd))
    // The kept digits are all real (no zero tail), so this walks only over
    // a run of nines the value actually has.
    res.carry = increment_digits(out, count);
  *result = res;
  return true;
}

// The whole engine: every value decided.
template <class L>
RoundedDigits exact_round_digits_on(const uint64_t *m, int words, int32_t e2,
                                    uint64_t count, MagRound dir, char *out) {
  RoundedDigits res;
  exact_round_digits_cut<L, false>(m, words, e2, count, dir, out, 0, &res);
  return res;
}

}  // namespace qefgcvt_detail

#endif
