// qfcvt_r: digits of a long double up to a given decimal place.
#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "cvt_common.h"
#include "fcvt_at.h"
#include "qefgcvt.h"

// R = |value| * 10^ndigit rounded to an integer; the text is R's digits
// and decpt = strlen - ndigit, or "0" plus max(ndigit, 0) zeros with
// decpt 1 when R = 0. ndigit below 1 - INT_MAX is taken as 1 - INT_MAX so
// that decpt = 1 - ndigit of R = 1 always fits an int. When the text does
// not fit, the buffer gets the value rounded once to the len - 1
// significant digits that fit (for R = 0, that many zeros); with len 1 the
// text is empty and decpt that of the value (1 - ndigit for R = 1).
extern "C" int qefgcvt_fcvt_at(const long double *value, int ndigit,
                               int *decpt, int *sign, char *buf,
                               size_t len) noexcept {
  using namespace qefgcvt_detail;
  const unsigned rc = entry_rounding_control();
  if (bad_arguments(decpt, sign, buf, len)) return kNoFit;
  const LdblValue v = classify_ldbl(value);
  *sign = v.negative ? 1 : 0;
  if (v.kind == LdblKind::inf || v.kind == LdblKind::nan)
    return write_special(v.kind, decpt, buf, len);

  const int64_t places = ndigit < 1 - INT_MAX ? 1 - INT_MAX : ndigit;
  const uint64_t room = uint64_t(len - 1);
  // "0" and the places, when R is 0 (written only then: i386 pays for
  // 64-bit arithmetic done ahead).
  auto zero_text = [places] {
    return 1 + uint64_t(places > 0 ? places : 0);
  };
  if (v.kind == LdblKind::zero) {
    *decpt = 1;
    return write_zeros(zero_text(), room, buf);
  }

  const MagRound dir = magnitude_rounding(rc, v.negative);
  {
    // The short kernel (on i386 the limb kernel) guesses the exponent and
    // corrects it from the product: R has the guess's count of digits or
    // one more, at the same power of ten, so when both fit there is no
    // exponent to find first.
    // (On i386 for normal values only: a subnormal's double-word shift
    // would not fit its code.)
    NormalisedValue n{v.m, v.e2};
    int32_t guess = kExponentUnknown;
    if constexpr (kWideMultiply) {
      // The bit scan only for subnormals: on every call it put its latency
      // ahead of the exponent's guess and the product's window.
      n = normalise(v.m, v.e2);
      guess = guess_decimal_exponent(n.e2);
    } else if (int64_t(v.m) < 0) {
      guess = guessed_decimal_exponent(n.m, n.e2);
    }
    // guess + ndigit in [1, kShortDigits], and with a digit more within
    // the room, in 32 bits (which i386 does in fewer instructions): within
    // +-(2^31 + 4951) it cannot wrap onto that range, and there ndigit is
    // the places unclamped.
    const uint32_t guessed_count = uint32_t(guess) + uint32_t(ndigit);
    if (guess != kExponentUnknown &&
        guessed_count - 1 < uint32_t{kShortDigits} &&
        guessed_count < len - 1) {
      RoundedDigits r;
      const bool decided =
          kWideMultiply
              ? short_kernel<true>(n.m, n.e2, int(guessed_count), dir, buf,
                                   &r, guess, ndigit)
              : fast_round_digits(n.m, n.e2, int(guessed_count), dir, buf,
                                  &r, guess, ndigit);
      if (decided) [[likely]] {
        const int count = r.decimal_exponent + ndigit;
        buf[count] = '\0';
        *decpt = r.decimal_exponent + (r.carry ? 1 : 0);
        if (!r.carry) return kOk;
        // R = 10^count: one more digit, if it fits.
        if (size_t(count) == len - 1) return kNoFit;
        buf[count] = '0';
        buf[count + 1] = '\0';
        return kOk;
      }
    }
  }

  const int32_t dexp = decimal_exponent(v.m, v.e2);
  const int64_t count = int64_t{dexp} + places;  // digits of R, if no carry
  if (count <= 0) {
    // |value| * 10^places < 1: R is 0 or, rounding up, 1.
    bool one;
    if (count < 0) {  // below 0.1: only rounding away reaches 1
      one = dir == MagRound::away;
    } else {
      one = round_digits(v.m, v.e2, 0, dir, buf).carry;
    }
    if (!one) {
      *decpt = 1;
      return write_zeros(zero_text(), room, buf);
    }
    *decpt = int(1 - places);
    if (room == 0) {
      buf[0] = '\0';
      return kNoFit;
    }
    buf[0] = '1';
    buf[1] = '\0';
    return kOk;
  }

  if (room == 0) {
    buf[0] = '\0';
    *decpt = dexp;
    return kNoFit;
  }
  // One call for both cases; on x86_64 the kernel is inlined above.
  const bool fits = uint64_t(count) <= room;
  *decpt = write_significant<!kWideMultiply>(
      v, fits ? uint64_t(count) : room, buf, rc, dexp);
  if (!fits) return kNoFit;
  if (*decpt == dexp) return kOk;
  // A carry made R = 10^count: one more digit, if it fits.
  if (uint64_t(count) == room) return kNoFit;
  buf[count] = '0';
  buf[count + 1] = '\0';
  return kOk;
}

// The value's bytes read where the caller stored them, as qfcvt does.
extern "C" QEFGCVT_API int qfcvt_r(long double value, int ndigit, int *decpt,
                                   int *sign, char *buf, size_t len) noexcept {
  return qefgcvt_fcvt_at(&value, ndigit, decpt, sign, buf, len);
}
