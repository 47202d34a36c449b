/*
 * Generates conversion cases for the format under test and checks each against the exact oracle.
 * Gen picks an encoding of some kind, then a digit count, a length and a rounding mode to go with
 * it; check() has run() make the call and compares what was observed with the oracle's result.
 * check_general() does the same for gcvt's text. Values stay as encoded bytes throughout, so the
 * host's own long double plays no part. A check returns an empty string for agreement and a
 * description of the case otherwise.
 */
#include "format_harness.h"

#include <fenv.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "format_conversions.h"

namespace format_sweep {
namespace {

constexpr uint64_t kDoubleSign = uint64_t{1} << 63;
constexpr int kDoubleFracBits = 52;
constexpr int kDoubleMinExponent = -1022;  // of the smallest normal double
constexpr int kDoubleMaxExponent = 1023;
constexpr int kDoubleMinScale = -1074;     // the smallest subnormal's unit
constexpr int kDoubleBias = 1023;

constexpr size_t kGuard = 16;  // canary bytes each side of qgcvt's buffer

std::string show(const std::string &s) {
  if (s.size() <= 90) return '"' + s + '"';
  return '"' + s.substr(0, 40) + "..." + s.substr(s.size() - 40) + "\" (" +
         std::to_string(s.size()) + " bytes)";
}

}  // namespace

// The cast needs Format's enumerators to keep the same numbers as QEFGCVT_FORMAT_*.
Format format() { return static_cast<Format>(format_conversions::format()); }
const formats::Traits &traits() { return formats::traits(format()); }

std::string describe(const Case &c) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%s(%s, ndigit=%d, len=%zu) under %s", oracle::name(c.fn),
                formats::describe(c.v).c_str(), c.ndigit, c.len, oracle::mode_name(c.mode));
  return buf;
}

// Only the observed call runs under the case's mode. Afterwards the mode is set to nearest, not to
// what the caller had, so a caller working in another mode must set it again.
exact::Observed run(const Case &c, std::vector<unsigned char> &scratch) {
  fesetround(c.mode);
  const exact::Observed o =
      exact::observe(c.len, scratch, [&](int *decpt, int *sign, char *buf, size_t len) {
        return c.fn == Fn::Ecvt
                   ? format_conversions::ecvt_r(c.v.b, c.ndigit, decpt, sign, buf, len)
                   : format_conversions::fcvt_r(c.v.b, c.ndigit, decpt, sign, buf, len);
      });
  fesetround(FE_TONEAREST);
  return o;
}

// Takes the decoded value separately, so several cases of one value need decoding only once; v
// must be the value of c.v.
std::string check(const Case &c, const oracle::Value &v, std::vector<unsigned char> &scratch) {
  const oracle::Result want = oracle::expected(c.fn, v, c.ndigit, c.len, c.mode);
  const std::string why = exact::mismatch(want, run(c, scratch));
  return why.empty() ? why : describe(c) + ":" + why;
}

std::string check(const Case &c, std::vector<unsigned char> &scratch) {
  return check(c, formats::value(c.v), scratch);
}

std::string check_general(const Encoded &v, int ndigit, int mode, locale_t loc,
                          const std::string &point, std::vector<unsigned char> &scratch) {
  const std::string want = oracle::general_text(formats::value(v), ndigit, mode, point);
  // The scratch holds a guard, the text with its NUL, and a second guard. For an expected "0.1"
  // the room is 4 bytes: the text goes in bytes 16 to 19 and the guards are bytes 0 to 15 and 20
  // to 35. A larger scratch left by an earlier call is fine, as just these bytes are reset and
  // examined.
  const size_t room = want.size() + 1;
  if (scratch.size() < room + 2 * kGuard) scratch.resize(room + 2 * kGuard);
  std::memset(scratch.data(), exact::kCanary, room + 2 * kGuard);
  char *buf = reinterpret_cast<char *>(scratch.data() + kGuard);
  // The expected text is worked out before this point, so the locale and the rounding mode set
  // here affect the conversion alone.
  const locale_t old = uselocale(loc);
  fesetround(mode);
  const char *result = format_conversions::gcvt(v.b, ndigit, buf);
  fesetround(FE_TONEAREST);
  uselocale(old);
  std::string why;
  if (result != buf) why += " returned another pointer;";
  // The search stops at the end of the room, so a result with no NUL is reported rather than read
  // past.
  const char *end = static_cast<const char *>(std::memchr(buf, '\0', room));
  if (!end) {
    why += " no NUL within the text's length;";
  } else {
    const std::string got(buf, static_cast<size_t>(end - buf));
    if (got != want) why += " text " + show(got) + ", expected " + show(want) + ";";
  }
  const auto canary = [](unsigned char b) { return b == exact::kCanary; };
  if (!std::all_of(scratch.begin(), scratch.begin() + kGuard, canary) ||
      !std::all_of(scratch.begin() + static_cast<ptrdiff_t>(kGuard + room),
                   scratch.begin() + static_cast<ptrdiff_t>(2 * kGuard + room), canary))
    why += " wrote outside the text;";
  if (why.empty()) return why;
  return "qgcvt(" + formats::describe(v) + ", " + std::to_string(ndigit) + ") under " +
         oracle::mode_name(mode) + " with point \"" + point + "\":" + why;
}

// ---- generators -------------------------------------------------------------

int Gen::ndigit(Fn f, const Encoded &v) {
  const int b = t_.buffer_size(), x = t_.max_exact_digits;
  // The extremes sit around the static buffer's size and the longest exact expansion, and at both
  // ends of int, where adding even a small exponent or count to ndigit would overflow.
  const int extremes[] = {0,       -1,         -30,      100,         1000,       b - 1,
                          b,       b + 50,     b + 1,    x,           x + 1,      INT_MIN,
                          INT_MAX, 1 - INT_MAX, -INT_MAX, 2 - INT_MAX, INT_MAX - 1};
  return Random::ndigit(
      f, [&] { return static_cast<int>(formats::value(v).decimal_exponent()); }, extremes);
}

size_t Gen::len(Fn f, const Encoded &v, int nd, int m) {
  return Random::len(oracle::full_length(f, formats::value(v), nd, m),
                     static_cast<size_t>(t_.buffer_size()));
}

Encoded Gen::ieee_random(bool neg, uint32_t field) {
  // Drawn in its own statement, because C++ leaves open the order of two calls in one argument
  // list, and so which draw would become the high word.
  const uint64_t hi = u64();
  return formats::ieee(f_, neg, field, hi, u64());
}

// Bits of a positive double in [2^exponent, 2^(exponent+1)). Exponents over 1023 are taken as
// 1023, and those under -1074 give zero, so callers may ask for a lo that falls off the bottom of
// the range.
uint64_t Gen::random_double(int exponent) {
  exponent = std::min(exponent, kDoubleMaxExponent);
  const uint64_t frac = u64() & ((uint64_t{1} << kDoubleFracBits) - 1);
  if (exponent >= kDoubleMinExponent)
    return uint64_t(exponent + kDoubleBias) << kDoubleFracBits | frac;
  // A subnormal of that binade: its top bit at 2^exponent.
  const int top = exponent - kDoubleMinScale;
  if (top < 0) return 0;
  // For exponent -1072 top is 2, so the result is 4 to 7 units of 2^-1074.
  return uint64_t{1} << top | (frac & ((uint64_t{1} << top) - 1));
}

// One below the smallest value's own exponent, so that the range includes a power of ten that
// rounds to zero.
int Gen::lowest_power() const {
  Encoded tiny = f_ == Format::double_double ? formats::pair(1, 0) : formats::ieee(f_, false, 0, 0, 1);
  return static_cast<int>(formats::value(tiny).decimal_exponent()) - 1;
}

int Gen::highest_power() const { return t_.max_10_exp; }

Encoded Gen::with_gap(int gap) {
  // hi's exponent, so that lo's, gap below, is a double's too.
  const int lo_from = std::max(kDoubleMinExponent, kDoubleMinScale + gap);
  // A negative gap puts lo above hi, so hi must stay lower: at gap -60 it stops at 963, which
  // leaves lo at 1023. Above gap 2097 no exponent of hi keeps lo in range; hi is then put at 1023
  // and lo becomes zero.
  const int hi_to = std::min(kDoubleMaxExponent, kDoubleMaxExponent + gap);
  return pair_at(lo_from <= hi_to ? between(lo_from, hi_to) : kDoubleMaxExponent, gap);
}

Encoded Gen::pair_at(int hi_exponent, int gap) {
  const uint64_t hi = random_double(hi_exponent) | (coin() ? kDoubleSign : 0);
  const uint64_t lo = random_double(hi_exponent - gap) | (coin() ? kDoubleSign : 0);
  return formats::pair(hi, lo);
}

Encoded Gen::neighbour(const Encoded &v, bool up) {
  if (f_ != Format::double_double) {
    // Zero has no smaller neighbour, so a step down gives it back unchanged.
    if (formats::value(v).cls() == Class::Zero) return up ? formats::next_up(v) : v;
    return up ? formats::next_up(v) : formats::next_down(v);
  }
  const double hi = formats::bits_double(formats::hi_bits(v));
  const double lo = formats::bits_double(formats::lo_bits(v));
  // A step of lo that moves |hi + lo| up or down.
  const bool toward_plus = up == (hi > 0);
  const double next = std::nextafter(lo, toward_plus ? HUGE_VAL : -HUGE_VAL);
  // A lo already at the largest double cannot step further, and the pair is returned as it was.
  if (!std::isfinite(next)) return v;
  return formats::pair(formats::hi_bits(v), formats::double_bits(next));
}

Encoded Gen::normal() {
  if (f_ == Format::double_double) return with_gap(between(53, 60));
  return ieee_random(coin(), static_cast<uint32_t>(between(1, static_cast<int>(t_.max_field()) - 1)));
}

Encoded Gen::everyday() {
  if (f_ == Format::double_double) {
    const int e = between(-70, 70), gap = below(4) == 0 ? between(0, 130) : between(53, 64);
    const Encoded v = pair_at(e, gap);
    return below(8) == 0 ? formats::pair(formats::hi_bits(v), 0) : v;
  }
  return ieee_random(coin(), static_cast<uint32_t>(t_.bias + between(-70, 70)));
}

Encoded Gen::short_decimal() {
  uint64_t d = 1 + below(1000000000ull);
  if (coin()) d %= 10000;
  // The reduction to four digits can leave nothing, as 20000 does, and a zero would not be a short
  // decimal.
  if (d == 0) d = 7;
  return formats::nearest_decimal(f_, d, between(-25, 25), coin());
}

Encoded Gen::power_of_ten() {
  Encoded p = formats::nearest_decimal(f_, 1, between(lowest_power(), highest_power()), coin());
  const uint64_t u = below(3);
  if (u == 1) return neighbour(p, true);
  if (u == 2) return neighbour(p, false);
  // The lowest powers can round to zero; stepping up gives the smallest value instead.
  if (formats::value(p).cls() == Class::Zero) return neighbour(p, true);
  return p;
}

Encoded Gen::subnormal() {
  const bool neg = coin();
  if (f_ == Format::double_double) {
    // hi subnormal alone or with a lo of its units, or a small normal hi
    // with a subnormal lo.
    if (coin()) {
      const uint64_t hi = random_double(between(kDoubleMinScale, kDoubleMinExponent - 1));
      const uint64_t lo = coin() ? 0 : random_double(between(kDoubleMinScale, kDoubleMinScale + 8));
      return formats::pair(hi | (neg ? kDoubleSign : 0), lo | (coin() ? kDoubleSign : 0));
    }
    const int e = between(kDoubleMinExponent, kDoubleMinExponent + 60);
    // Keeps lo subnormal and at least 54 binades under hi where the range allows. For e = -1000 lo
    // reaches up to 2^-1054; for e = -1022 the limit would be -1076, below every double, so it is
    // raised to -1074.
    const int lo_top = std::max(kDoubleMinScale, std::min(e - 54, kDoubleMinExponent - 1));
    const uint64_t lo = random_double(between(kDoubleMinScale, lo_top));
    return formats::pair(random_double(e) | (neg ? kDoubleSign : 0), lo | (coin() ? kDoubleSign : 0));
  }
  // A fraction of `bits` bits, the top one set.
  const int frac_bits = t_.precision - 1;
  const int bits = between(1, frac_bits);
  uint64_t hi = 0, lo = u64();
  if (bits > 64) {
    hi = u64() & ((uint64_t{1} << (bits - 64)) - 1);
    // The set top bit also keeps the fraction from being zero. For 100 bits, hi keeps its low 36
    // and bit 35 is set.
    hi |= uint64_t{1} << (bits - 65);
  } else {
    // Shifting a 64-bit word by 64 is undefined, so a fraction of exactly 64 bits takes lo whole.
    lo = bits == 64 ? lo : lo & ((uint64_t{1} << bits) - 1);
    lo |= uint64_t{1} << (bits - 1);
  }
  return formats::ieee(f_, neg, 0, hi, lo);
}

Encoded Gen::extreme() {
  const bool neg = coin();
  if (f_ == Format::double_double) {
    const uint64_t s = neg ? kDoubleSign : 0;
    const uint64_t max = formats::double_bits(__DBL_MAX__), one = formats::double_bits(1.0);
    const uint64_t tiny = 1, least_normal = formats::double_bits(__DBL_MIN__);
    // The largest canonical lo of the largest hi: under half its unit.
    const uint64_t max_lo = formats::double_bits(std::ldexp(__DBL_MAX__, -54));
    switch (below(10)) {
      case 0: return formats::pair(tiny | s, 0);
      case 1: return formats::pair(max | s, 0);
      case 2: return formats::pair(max | s, max_lo | s);
      case 3: return formats::pair(max | s, max | s);  // over 2^1024: non-canonical
      // The two ends of the double range with opposite signs, so the exact sum borrows all the way
      // down to 2^-1074.
      case 4: return formats::pair(max | s, tiny | (s ^ kDoubleSign));
      case 5: return formats::pair(least_normal | s, tiny | (s ^ kDoubleSign));
      case 6: return formats::pair(one | s, tiny | (coin() ? kDoubleSign : 0));
      case 7: return formats::pair(one | s, 0);
      case 8: return formats::pair(tiny | s, tiny | s);
      default: return formats::pair(max | s, max | (s ^ kDoubleSign));  // a zero sum
    }
  }
  const uint32_t top = t_.max_field() - 1;
  const uint64_t ones = ~uint64_t{0};
  switch (below(8)) {
    case 0: return formats::ieee(f_, neg, 0, 0, 1);        // smallest subnormal
    case 1: return formats::ieee(f_, neg, 0, ones, ones);  // largest subnormal
    case 2: return formats::ieee(f_, neg, 1, 0, 0);        // smallest normal
    case 3: return formats::ieee(f_, neg, top, ones, ones);  // largest finite
    case 4: return formats::ieee(f_, neg, top, 0, 0);
    case 5: return formats::ieee(f_, neg, static_cast<uint32_t>(t_.bias), 0, 0);  // 1.0
    case 6: return formats::ieee(f_, neg, static_cast<uint32_t>(between(1, int(top))), 0, 0);
    default: return formats::ieee(f_, neg, static_cast<uint32_t>(between(1, int(top))), ones, ones);
  }
}

Encoded Gen::special() {
  const bool neg = coin();
  if (f_ == Format::double_double) {
    const uint64_t s = neg ? kDoubleSign : 0;
    const uint64_t inf = formats::double_bits(HUGE_VAL);
    const uint64_t quiet = inf | uint64_t{1} << 51, signalling = inf | 1;
    const uint64_t any = u64();  // any lo, NaN and infinity included
    const uint64_t finite = random_double(between(kDoubleMinScale, kDoubleMaxExponent));
    switch (below(10)) {
      case 0: return formats::pair(s, 0);                  // zero
      case 1: return formats::pair(s, any);                // hi decides: zero
      case 2: return formats::pair(inf | s, 0);
      case 3: return formats::pair(inf | s, any);          // hi decides: infinity
      case 4: return formats::pair(quiet | s | (u64() & 0xffff), any);
      case 5: return formats::pair(signalling | s, 0);
      case 6: return formats::pair(finite | s, inf | (coin() ? kDoubleSign : 0));  // NaN
      case 7: return formats::pair(finite | s, quiet | (coin() ? kDoubleSign : 0));
      case 8: return formats::pair(finite | s, finite | (s ^ kDoubleSign));  // a zero sum
      default: return formats::pair(s, finite);
    }
  }
  const uint32_t inf = t_.max_field();
  const int frac_bits = t_.precision - 1;
  // The quiet bit, the fraction's top one.
  const uint64_t quiet_hi = frac_bits > 64 ? uint64_t{1} << (frac_bits - 65) : 0;
  const uint64_t quiet_lo = frac_bits > 64 ? 0 : uint64_t{1} << (frac_bits - 1);
  const uint64_t payload = u64() & ((uint64_t{1} << 40) - 1);
  switch (below(6)) {
    case 0: return formats::ieee(f_, neg, 0, 0, 0);
    case 1: return formats::ieee(f_, neg, inf, 0, 0);
    case 2: return formats::ieee(f_, neg, inf, quiet_hi, quiet_lo | payload);
    // The low bit is forced on because an all-zero fraction under this exponent field is an
    // infinity, not a NaN.
    case 3: return formats::ieee(f_, neg, inf, 0, payload | 1);  // signalling
    case 4: return formats::ieee(f_, neg, inf, ~uint64_t{0}, ~uint64_t{0});
    default: return formats::ieee(f_, neg, inf, quiet_hi, quiet_lo);
  }
}

// Builds a case whose last digit kept lies `places` after the point, or left of it when negative.
// The mode is drawn before the length, since rounding can carry into another digit and so change
// the full length. The generators here pass finite, non-zero values.
Case Gen::at_cut(const Encoded &v, int64_t places) {
  const oracle::Value x = formats::value(v);
  Case c;
  c.fn = fn();
  c.v = v;
  c.mode = mode();
  c.ndigit = ndigit_at(c.fn, static_cast<int>(x.decimal_exponent()), places);
  c.len = len_at_cut(oracle::full_length(c.fn, x, c.ndigit, c.mode),
                     static_cast<size_t>(t_.buffer_size()));
  return c;
}

Case Gen::exact_tie(long k) {
  // m * 2^k with m odd ends in a 5 exactly -k places after the point.
  const bool neg = coin();
  Encoded v;
  if (f_ == Format::double_double) {
    // An odd 53-bit multiple of 2^k: hi alone, or lo under a hi whose last
    // bit lies above it.
    const uint64_t odd = (u64() >> 11) | uint64_t{1} << 52 | 1;
    const uint64_t low = formats::double_bits(std::ldexp(static_cast<double>(odd), static_cast<int>(k)));
    // hi's last bit is at 2^(e-52), which is 2^(k+1) or higher, so adding hi leaves the sum an odd
    // multiple of 2^k and the tie survives.
    const int e = static_cast<int>(std::min<long>(kDoubleMaxExponent, k + 52 + between(1, 80)));
    if (coin() || e <= k + 52) {
      v = formats::pair(low | (neg ? kDoubleSign : 0), 0);
    } else {
      v = formats::pair(random_double(e) | (neg ? kDoubleSign : 0),
                        low | (coin() ? kDoubleSign : 0));
    }
  } else if (k == t_.min_scale && coin()) {
    v = formats::ieee(f_, neg, 0, u64() >> 1, u64() | 1);  // an odd subnormal
  } else {
    // Field 1 has the unit 2^min_scale and each field above doubles it, so this one's unit is 2^k.
    // In binary64, k = -1 gives field 1074: values from 2^51 with a last bit worth one half. k
    // must not be below min_scale.
    v = formats::ieee(f_, neg, static_cast<uint32_t>(k - t_.min_scale + 1), u64(), u64() | 1);
  }
  // One place short of the final 5: 5 * 2^-3 = 0.625 is cut at 2 places, midway between 0.62 and
  // 0.63.
  return at_cut(v, -k - 1);
}

Case Gen::integer_tie() {
  // (2c+1) * 5^(j+1) * 2^j = (2c+1) * 5 * 10^j, exact while it fits the
  // significand (and d = (2c+1) * 5 a 64-bit word).
  int j = between(0, 25);
  oracle::Z room, p5;
  uint64_t limit = 0;
  // Lowers j until at least two units of 5^(j+1) fit the precision. With 53 bits a draw of 25
  // drops to 21, where 2^53 / 5^22 leaves a limit of 3 and so the odd factors 1 and 3.
  for (;; --j) {
    mpz_ui_pow_ui(p5.v, 5, static_cast<unsigned long>(j + 1));
    mpz_set_ui(room.v, 1);
    mpz_mul_2exp(room.v, room.v, static_cast<unsigned long>(t_.precision));
    mpz_fdiv_q(room.v, room.v, p5.v);
    const uint64_t word_limit = ~uint64_t{0} / 5;
    // A quotient wider than 64 bits must not be exported, as mpz_export would write past the
    // single word of limit.
    if (mpz_sizeinbase(room.v, 2) > 64) {
      limit = word_limit;
    } else {
      // mpz_export writes nothing for a zero quotient, so the word has to be cleared first.
      limit = 0;
      mpz_export(&limit, nullptr, -1, sizeof limit, 0, 0, room.v);
      limit = std::min(limit, word_limit);
    }
    if (limit >= 2) break;
  }
  const uint64_t odd = below((limit + 1) / 2) * 2 + 1;
  // The cut falls just left of the 5: odd = 3 with j = 0 is 15, cut at the tens, midway between 10
  // and 20.
  return at_cut(formats::nearest_decimal(f_, odd * 5, j, coin()), -j - 1);
}

Case Gen::near_tie() {
  // The encodings nearest to (2D+1) * 5 * 10^-(c+1), a tie for the cut at c
  // places, are a hair above or below it.
  const int digits = between(1, 18);
  uint64_t d = 1;
  for (int i = 0; i < digits; ++i) d *= 10;
  // For 3 digits this is 100 to 999 made odd. At 18 digits d * 5 stays under 5 * 10^18, within 64
  // bits.
  d = (below(d / 10 * 9) + d / 10) | 1;  // odd, with `digits` digits
  const int far = t_.max_10_exp - 30;
  const int c = below(4) == 0 ? between(-far, far) : between(-25, 25);
  Encoded v = formats::nearest_decimal(f_, d * 5, -(c + 1), coin());
  // A far cut can round to zero or beyond the largest value, and the step to a neighbour can leave
  // the finite range too. Neither has a cut to aim at, so such a value gets an ordinary case.
  if (formats::value(v).cls() != Class::Finite) return with_value(v);
  const uint64_t u = below(3);
  if (u == 1) v = neighbour(v, true);
  if (u == 2) v = neighbour(v, false);
  if (formats::value(v).cls() != Class::Finite) return with_value(v);
  // d = 3 with c = 2 stands for 0.015, cut at 2 places between 0.01 and 0.02.
  return at_cut(v, c);
}

Case Gen::with_value(const Encoded &v) { return case_for<Case>(*this, v); }

// One draw out of 100 picks the kind of case, by cumulative bounds. The gap sums take 5 in 100 for
// double-double; other formats fall through to the exact ties, which get 17 there instead of 12.
Case Gen::random() {
  const uint64_t u = below(100);
  if (u < 20) return with_value(normal());
  if (u < 32) return with_value(everyday());
  if (u < 41) return with_value(short_decimal());
  if (u < 50) return with_value(power_of_ten());
  if (u < 55) return with_value(subnormal());
  if (u < 60) return with_value(extreme());
  if (u < 65) return with_value(special());
  if (u < 70 && f_ == Format::double_double) {
    // Any gap: overlapping, canonical, and sums of every width.
    return with_value(with_gap(below(4) == 0 ? between(-60, 0) : between(0, 2100)));
  }
  if (u < 82) {
    // Mostly cuts near the point, so the digits stay few.
    const long k = below(10) == 0 ? -between(1, static_cast<int>(-t_.min_scale)) : -between(1, 70);
    return exact_tie(k);
  }
  if (u < 87) return integer_tie();
  return near_tie();
}

}  // namespace format_sweep
