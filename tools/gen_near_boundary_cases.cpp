// Generates tests/data/near_boundary_cases.txt: long doubles whose value,
// cut to n significant digits, lies as close as any significand of its
// binade gets to a rounding boundary of the last kept digit: a half (what
// nearest rounding decides) or an integer (what the directed modes and
// exactness decide), from below, from above, and exactly on it.  Exact
// big-integer arithmetic (GMP); the boundaries are the value's own,
// whatever the digit engine does, and the digit counts and binary exponents
// are chosen to reach the edges of its paths.  For the x87 format (64-bit
// significands) by default; with an argument, for binary128 (113 bits:
// near_boundary_binary128.txt) or double-double (sums of 106 bits, hi and
// lo: near_boundary_double_double.txt).
//   g++ -std=c++20 -O2 tools/gen_near_boundary_cases.cpp -lgmpxx -lgmp
//       -o gen_near_boundary_cases
//   ./gen_near_boundary_cases > tests/data/near_boundary_cases.txt
//   ./gen_near_boundary_cases binary128 > tests/data/near_boundary_binary128.txt
//   ./gen_near_boundary_cases double_double > tests/data/near_boundary_double_double.txt
// (a test regenerates each and compares)
//
// The search.  For value v = m * 2^e cut to n digits, with d its decimal
// exponent (10^(d-1) <= v < 10^d) and k = n - d, the scaled value
// s = m * 2^e * 10^k = m * N / D (N, D coprime) lies in [10^(n-1), 10^n)
// and its fraction is r(m) / 2D with r(m) = 2 N m mod 2D.  The half is
// r = D, the integer r = 0.  Over the significands m in [lo, hi) of one
// binade and one decimal exponent, the closest to a boundary T from above
// is the m minimising (r(m) - T - 1) mod 2D, from below (T - 1 - r(m)) mod
// 2D, and an exact hit is a zero of (r(m) - T) mod 2D: all three are
// minima of a linear function mod 2D over an interval, which min_mod()
// finds exactly by the Euclid-like recursion below.

#include <gmpxx.h>
#include <stdint.h>
#include <stdio.h>

#include <string.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// ---- the formats ---------------------------------------------------------
// A binade is the significands m in [2^(P-1), 2^P) times 2^scale_of(E) for
// E from 1 to max_biased; below E = 1's binade, the subnormals m * 2^e_1
// with m of the bit lengths listed.  For x87 and binary128 E is the biased
// exponent; for double-double, m * 2^e is hi + lo (m of up to 106 bits
// splits into two doubles for every e from -1074 on) and E = e + 1075.
enum class FormatKind { x87_extended, binary128, double_double };
struct Format {
  FormatKind kind;
  int significand_bits;  // P
  int bias;              // scale_of(E) = E - bias - (P - 1)
  int max_biased;        // the last binade wholly finite
  std::vector<int> subnormal_bits;
  // Strides through the binades (see the edges below), chosen per format
  // for a list of reasonable size.
  int band_stride, far_stride, wide_stride, top_of_decade_stride;
};
// Subnormals of x87: m * 2^-16445 with m of these bit lengths.
const Format kX87 = {FormatKind::x87_extended, 64, 16383, 0x7ffe,
                     {1, 2, 3, 4, 7, 8, 13, 24, 32, 33, 40, 53, 57, 62, 63},
                     17, 263, 1021, 1};
const Format kBinary128 = {FormatKind::binary128, 113, 16383, 0x7ffe,
                           {1, 2, 3, 8, 24, 53, 63, 64, 65, 100, 111, 112},
                           53, 1031, 2039, 3};
// e = E - 1075 reaches 1024 - 106 = 918 at E = 1993.
const Format kDoubleDouble = {FormatKind::double_double, 106, 1075 - 105, 1993,
                              {1, 2, 3, 8, 24, 52, 53, 54, 64, 80, 104, 105},
                              11, 61, 101, 1};
const Format *format = &kX87;

int significand_bits() { return format->significand_bits; }
// e of m * 2^e for E >= 1; the subnormals take E = 1's scale.
int scale_of(int biased) { return biased - format->bias - (significand_bits() - 1); }
int max_biased() { return format->max_biased; }

// ---- the engine's edges the cases aim at -----------------------------------
// Digit counts the 64-bit fast path serves (by 96-, 128- and 192-bit powers)
// and one past them, where the longer paths take over.
constexpr int kFastCounts = 41;
// The first and last counts of the widths the direct powers serve: a
// width's error bound is tightest at its last count (the scaled value is
// largest), its first count has the fewest digits in the top chunk of nine.
constexpr int kWidthEdgeCounts[] = {1, 9, 10, 18, 19, 21};
// The direct table of powers holds 10^k for k in [-48, 80], used up to 21
// digits: every binary exponent whose values (about 1e-80 to 1e69) meet one
// of those powers at some count is taken.
constexpr int kDirectMinK = -48;
constexpr int kDirectMaxK = 80;
constexpr int kDirectMaxCount = 21;
// Elsewhere, and for the counts between the edges, a stride of binary
// exponents (Format::band_stride and far_stride): primes, so that the
// exponents fall on every residue of the power table's stride (27) and of
// the decimal period of 2^e over the run.
// Long results (the wide path, beyond 40 digits, for values far from one):
// it reads nine digits per chunk, n = count / 9 + 1 chunks, from a fraction
// of ceil((65 + 30 n) / 32) limbs (64 guard bits, 2 units of initial error,
// under 2^30 growth per chunk).  The counts around chunk edges (a last
// chunk with 8, 0 and 1 kept digits); 99-116 (12 and 13 chunks) and 143
// (16), where the limbs have 23 to 31 spare bits, so that a bound a few
// bits too small loses a whole limb; 144-153 and 288-297 (17 and 33
// chunks), where a single bit is spare; 1000; 2429, the longest count the
// path takes, and 2430, the first it leaves to the exact engine.
constexpr int kWideCounts[] = {44,  45,  46,  53,  54,  55,  99,  107,
                               108, 116, 143, 144, 152, 153, 288, 296,
                               297, 1000, 2429, 2430};
// (Taken every Format::wide_stride binades.)
// The 128-bit powers serve up to 21 digits, where their truncation weighs
// most: up to 2^7.7 units of 2^-64 of the last digit for a scaled value
// near 10^21 (2^8.8 by the bound).  The cases at that count in the top half
// of every decade (values in [5 * 10^(d-1), 10^d)) reach every power at the
// scale where that error shows; as the scaling is truncated, the result is
// never above the value, so only values at or just above a boundary are
// put at risk by a window too narrow.  (Every Format::top_of_decade_stride
// binades: with more binades than decades, binary128 still meets every
// decade.)
constexpr int kTopOfDecadeCount = 21;

// A case is kept when it is closer than this to its boundary, in units of
// the last digit (exact hits always): farther is not near, as happens when
// the run of significands of one decimal exponent is short.
constexpr int kNearBits = 32;

// ---- exact helpers ---------------------------------------------------------
mpz_class pow_ui(unsigned long base, unsigned long exp) {
  mpz_class r;
  mpz_ui_pow_ui(r.get_mpz_t(), base, exp);
  return r;
}
mpz_class pow2(long exp) { return pow_ui(2, static_cast<unsigned long>(exp)); }
// x * 2^shift for shift >= 0.
mpz_class shifted(const mpz_class &x, long shift) {
  return x << static_cast<mp_bitcnt_t>(shift);
}
// 10^exp and 5^exp for exp >= 0, kept: the same few thousand are asked for
// over and over.
const mpz_class &cached_pow(unsigned long base, long exp) {
  static std::map<std::pair<unsigned long, long>, mpz_class> cache;
  auto [it, added] = cache.try_emplace({base, exp});
  if (added) it->second = pow_ui(base, static_cast<unsigned long>(exp));
  return it->second;
}
const mpz_class &pow10(long exp) { return cached_pow(10, exp); }
const mpz_class &pow5(long exp) { return cached_pow(5, exp); }
uint64_t to_u64(const mpz_class &x) {
  const mpz_class hi = x >> 32;
  const mpz_class lo = x - (hi << 32);
  return uint64_t{hi.get_ui()} << 32 | lo.get_ui();
}
mpz_class mod(const mpz_class &a, const mpz_class &m) {
  mpz_class r;
  mpz_fdiv_r(r.get_mpz_t(), a.get_mpz_t(), m.get_mpz_t());
  return r;
}
mpz_class ceil_div(const mpz_class &a, const mpz_class &b) {
  mpz_class r;
  mpz_cdiv_q(r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
  return r;
}

// ceil(10^j / 2^e): the least m with m * 2^e >= 10^j.
mpz_class least_m_reaching(long j, long e) {
  const mpz_class num = shifted(j > 0 ? pow10(j) : mpz_class(1), e < 0 ? -e : 0);
  const mpz_class den = shifted(j < 0 ? pow10(-j) : mpz_class(1), e > 0 ? e : 0);
  return ceil_div(num, den);
}

// The decimal exponent of m * 2^e (m >= 1).
long decimal_exponent(const mpz_class &m, long e) {
  // floor(log10 2 * 2^32), as an integer estimate within one of the answer.
  constexpr int64_t kLog10Of2Q32 = 1292913986;
  const int64_t top = int64_t(mpz_sizeinbase(m.get_mpz_t(), 2)) - 1 + e;
  long j = long((top * kLog10Of2Q32) >> 32);
  while (least_m_reaching(j, e) > m) --j;
  while (least_m_reaching(j + 1, e) <= m) ++j;
  return j + 1;  // 10^(d-1) <= v < 10^d
}

// ---- min and max of a linear function mod m over an interval -------------
struct Extremum {
  mpz_class value;  // the extreme of (a x + b) mod m
  mpz_class x;      // where it is reached
};

Extremum max_mod(const mpz_class &n, const mpz_class &m, const mpz_class &a,
                 const mpz_class &b);

// min over 0 <= x < n of (a x + b) mod m, for n >= 1 and 0 <= a, b < m.
// The sequence climbs by a and wraps; the minimum is at x = 0 or just after
// a wrap.  The value after wrap j is (b - m j) mod a, a linear function of
// j mod a: the same problem with modulus a.  With a > m / 2 the mirrored
// problem, whose step m - a is under half the modulus, keeps the moduli
// halving.
Extremum min_mod(const mpz_class &n, const mpz_class &m, const mpz_class &a,
                 const mpz_class &b) {
  if (a == 0) return {b, 0};
  if (2 * a > m) {
    const Extremum r = max_mod(n, m, m - a, m - 1 - b);
    return {m - 1 - r.value, r.x};
  }
  Extremum best{b, 0};
  const mpz_class wraps = (a * (n - 1) + b) / m;
  if (wraps > 0) {
    // Wrap j = i + 1 lands at x = ceil((m j - b) / a) on (b - m j) mod a.
    const Extremum r = min_mod(wraps, a, mod(-m, a), mod(b - m, a));
    if (r.value < best.value) best = {r.value, ceil_div(m * (r.x + 1) - b, a)};
  }
  return best;
}

// max over 0 <= x < n of (a x + b) mod m, likewise: at x = n - 1 or just
// before a wrap, where the value is the one after it plus m - a.
Extremum max_mod(const mpz_class &n, const mpz_class &m, const mpz_class &a,
                 const mpz_class &b) {
  if (a == 0) return {b, 0};
  if (2 * a > m) {
    const Extremum r = min_mod(n, m, m - a, m - 1 - b);
    return {m - 1 - r.value, r.x};
  }
  Extremum best{mod(a * (n - 1) + b, m), n - 1};
  const mpz_class wraps = (a * (n - 1) + b) / m;
  if (wraps > 0) {
    const Extremum r = max_mod(wraps, a, mod(-m, a), mod(b - m, a));
    if (r.value + m - a > best.value)
      best = {r.value + m - a, ceil_div(m * (r.x + 1) - b, a) - 1};
  }
  return best;
}

// min_mod() and max_mod() against trying every x, on small random problems;
// the generator refuses to run if they disagree.
bool search_agrees_with_brute_force() {
  std::mt19937 rng(20261230);
  const auto below = [&](unsigned long bound) {
    return static_cast<unsigned long>(rng()) % bound;
  };
  for (int trial = 0; trial < 20000; ++trial) {
    const unsigned long m = 1 + below(500);
    const unsigned long a = below(m), b = below(m), n = 1 + below(700);
    unsigned long lo = m, hi = 0;
    for (unsigned long x = 0; x < n; ++x) {
      const unsigned long v = (a * x + b) % m;
      lo = v < lo ? v : lo;
      hi = v > hi ? v : hi;
    }
    const Extremum mn = min_mod(n, m, a, b), mx = max_mod(n, m, a, b);
    const auto at = [&](const mpz_class &x) {
      return x >= 0 && x < n ? (a * x.get_ui() + b) % m : m;
    };
    if (mn.value != lo || at(mn.x) != lo || mx.value != hi || at(mx.x) != hi) {
      fprintf(stderr, "search wrong for n=%lu m=%lu a=%lu b=%lu\n", n, m, a, b);
      return false;
    }
  }
  return true;
}

// ---- the cases -------------------------------------------------------------
struct NearCase {
  int biased;
  mpz_class m;
  int count;
  char boundary;  // 'h' half, 'i' integer
  char side;      // '<' below, '>' above, '=' on it
  int bits;       // floor(-log2(distance in units of the last digit))
  auto key() const { return std::tuple(biased, m.get_str(16), count); }
};

std::vector<NearCase> cases;
std::set<std::tuple<int, std::string, int>> seen;
bool all_verified = true;

// Whether m * 2^e cut to `count` digits (d its decimal exponent) lies
// `distance` units of 1 / 2D from the boundary on that side: the search's
// answer recomputed from m itself.
bool verify(const mpz_class &m, long e, long d, int count, char boundary,
            char side, const mpz_class &distance, const mpz_class &D) {
  if (decimal_exponent(m, e) != d) return false;
  const long k = count - d;
  // s = num / den exactly; its fraction is (num mod den) / den.
  mpz_class num = m, den = 1;
  if (e + k >= 0) num <<= static_cast<mp_bitcnt_t>(e + k);
  else den <<= static_cast<mp_bitcnt_t>(-(e + k));
  if (k >= 0) num *= pow5(k);
  else den *= pow5(-k);
  if (den != D) return false;
  const mpz_class twice_fraction = 2 * mod(num, den);  // in units of 1 / 2D
  // Signed distance from the nearest boundary of that kind.
  mpz_class gap = boundary == 'h' ? twice_fraction - den : twice_fraction;
  if (boundary == 'i' && gap >= den) gap -= 2 * den;
  return gap == (side == '<' ? -distance : distance);
}

void add(int biased, const mpz_class &m, long e, long d, int count,
         char boundary, char side, const mpz_class &distance,
         const mpz_class &D) {
  const mpz_class units = 2 * D;  // distance is in units of 1 / 2D
  int bits = 0;
  if (distance != 0) {
    const mpz_class ratio = units / distance;
    bits = int(mpz_sizeinbase(ratio.get_mpz_t(), 2)) - 1;
    if (bits < kNearBits) return;
  }
  if (!verify(m, e, d, count, boundary, side, distance, D)) {
    fprintf(stderr, "case %d:%s %d %c%c fails its own check\n", biased,
            m.get_str(16).c_str(), count, boundary, side);
    all_verified = false;
    return;
  }
  NearCase c{biased, m, count, boundary, side, bits};
  if (!seen.insert(c.key()).second) return;
  cases.push_back(c);
}

// The cases for `count` digits of m * 2^e, m in [lo, hi) (within one
// binade); with `above_only` only those at or just above a boundary.
void search(int biased, long e, const mpz_class &lo, const mpz_class &hi,
            int count, bool above_only = false) {
  if (lo >= hi) return;
  const long d_first = decimal_exponent(lo, e);
  const long d_last = decimal_exponent(hi - 1, e);
  for (long d = d_first; d <= d_last; ++d) {
    const mpz_class from = d == d_first ? lo : least_m_reaching(d - 1, e);
    const mpz_class to = d == d_last ? hi : least_m_reaching(d, e);
    const long k = count - d;
    const long t2 = e + k, t5 = k;
    const mpz_class N = shifted(
        t5 > 0 ? pow5(t5) : 1, t2 > 0 ? t2 : 0);
    const mpz_class D = shifted(
        t5 < 0 ? pow5(-t5) : 1, t2 < 0 ? -t2 : 0);
    const mpz_class M = 2 * D, A = mod(2 * N, M);
    const mpz_class n = to - from;
    const mpz_class r0 = mod(A * from, M);  // r(from)
    for (const char boundary : {'h', 'i'}) {
      const mpz_class T = boundary == 'h' ? D : mpz_class(0);
      const Extremum above = min_mod(n, M, A, mod(r0 - T - 1, M));
      add(biased, from + above.x, e, d, count, boundary, '>', above.value + 1, D);
      if (!above_only) {
        const Extremum below = min_mod(n, M, mod(-A, M), mod(T - 1 - r0, M));
        add(biased, from + below.x, e, d, count, boundary, '<', below.value + 1, D);
      }
      const Extremum on = min_mod(n, M, A, mod(r0 - T, M));
      if (on.value == 0) add(biased, from + on.x, e, d, count, boundary, '=', 0, D);
    }
  }
}

void search_binade(int biased, int count) {
  search(biased, scale_of(biased), pow2(significand_bits() - 1),
         pow2(significand_bits()), count);
}

// The decimal exponents of a binade's least and greatest values.
struct Binade {
  long d_lo, d_hi;
  explicit Binade(int biased)
      : d_lo(decimal_exponent(pow2(significand_bits() - 1), scale_of(biased))),
        d_hi(decimal_exponent(pow2(significand_bits()) - 1, scale_of(biased))) {}
  // Whether `count` digits of some value here use a direct power.
  bool direct(int count) const {
    return count <= kDirectMaxCount && count - d_hi <= kDirectMaxK &&
           count - d_lo >= kDirectMinK;
  }
  bool in_band() const {
    for (int count = 1; count <= kDirectMaxCount; ++count)
      if (direct(count)) return true;
    return false;
  }
};

bool is_edge(int count) {
  for (const int c : kWidthEdgeCounts)
    if (c == count) return true;
  return false;
}

// The case's encoding as the test reads it: x87 and binary128 the sign and
// biased exponent, then the significand (x87) or the fraction below the
// implicit bit (binary128, 28 hex digits); double-double hi's bits and
// lo's, lo of either sign.
std::string encoding(const NearCase &c) {
  char buf[80];
  if (format->kind == FormatKind::x87_extended) {
    snprintf(buf, sizeof buf, "0x%04x:%016llx", c.biased,
             static_cast<unsigned long long>(to_u64(c.m)));
    return buf;
  }
  if (format->kind == FormatKind::binary128) {
    const mpz_class frac = c.biased == 0 ? c.m : c.m - pow2(significand_bits() - 1);
    const mpz_class hi = frac >> 64;
    snprintf(buf, sizeof buf, "0x%04x:%012llx%016llx", c.biased,
             static_cast<unsigned long long>(to_u64(hi)),
             static_cast<unsigned long long>(to_u64(frac - (hi << 64))));
    return buf;
  }
  // m * 2^e, m < 2^106: hi is m rounded to 53 bits (ties to even), lo the
  // rest, exactly a double as it has at most 53 bits.
  const int e = scale_of(c.biased == 0 ? 1 : c.biased);
  const long drop = std::max<long>(0, long(mpz_sizeinbase(c.m.get_mpz_t(), 2)) - 53);
  mpz_class hi = c.m >> mp_bitcnt_t(drop);
  const mpz_class rest = c.m - shifted(hi, drop);
  const mpz_class half = drop > 0 ? pow2(drop - 1) : mpz_class(1);
  if (drop > 0 && (rest > half || (rest == half && mpz_odd_p(hi.get_mpz_t())))) hi += 1;
  hi = shifted(hi, drop);
  if (long(mpz_sizeinbase(hi.get_mpz_t(), 2)) + e > 1024)  // rounded past the largest double
    hi = shifted(pow2(53) - 1, 1024 - 53 - e);
  const mpz_class lo = c.m - hi;
  const auto double_bits = [&](const mpz_class &x) -> uint64_t {
    if (x == 0) return 0;
    mpz_class a = abs(x);
    long scale = e;
    while (mpz_sizeinbase(a.get_mpz_t(), 2) > 53 || scale < -1074) {
      a >>= 1;  // trailing zeros only: x has at most 53 significant bits
      ++scale;
    }
    while (mpz_sizeinbase(a.get_mpz_t(), 2) < 53 && scale > -1074) {
      a <<= 1;
      --scale;
    }
    const uint64_t sign = x < 0 ? uint64_t{1} << 63 : 0;
    if (mpz_sizeinbase(a.get_mpz_t(), 2) < 53)  // subnormal
      return sign | to_u64(a);
    const uint64_t field = uint64_t(scale + 1075);
    return sign | field << 52 | (to_u64(a) & ((uint64_t{1} << 52) - 1));
  };
  snprintf(buf, sizeof buf, "%016llx:%016llx",
           static_cast<unsigned long long>(double_bits(hi)),
           static_cast<unsigned long long>(double_bits(lo)));
  return buf;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc > 2 || (argc == 2 && strcmp(argv[1], "binary128") != 0 &&
                   strcmp(argv[1], "double_double") != 0)) {
    fprintf(stderr, "usage: gen_near_boundary_cases [binary128|double_double]\n");
    return 2;
  }
  if (argc == 2) format = strcmp(argv[1], "binary128") == 0 ? &kBinary128 : &kDoubleDouble;
  if (!search_agrees_with_brute_force()) return 1;
  const int top = max_biased();
  const int extremes[] = {1, 2, top - 1, top};
  for (int biased = 1; biased <= top; ++biased) {
    const Binade binade(biased);
    const bool band = binade.in_band();
    bool extreme = false;
    for (const int x : extremes) extreme = extreme || x == biased;
    const bool far = biased % format->far_stride == 0 || extreme;
    for (int count = 1; count <= kFastCounts; ++count) {
      const bool wanted =
          (band && ((binade.direct(count) && is_edge(count)) ||
                    biased % format->band_stride == 0)) ||
          far;
      if (wanted) search_binade(biased, count);
    }
    if (biased % format->wide_stride == 0 || extreme)
      for (const int count : kWideCounts) search_binade(biased, count);
  }
  for (int biased = 1; biased <= top; ++biased) {
    if (biased % format->top_of_decade_stride != 0) continue;
    const long e = scale_of(biased);
    const mpz_class lo = pow2(significand_bits() - 1), hi = pow2(significand_bits());
    const Binade binade(biased);
    for (long d = binade.d_lo; d <= binade.d_hi; ++d) {
      const mpz_class from = least_m_reaching(d, e + 1);  // 10^d / 2
      const mpz_class to = least_m_reaching(d, e);
      search(biased, e, from > lo ? from : lo, to < hi ? to : hi,
             kTopOfDecadeCount, true);
    }
  }
  for (const int bits : format->subnormal_bits)
    for (int count = 1; count <= kFastCounts; ++count)
      search(0, scale_of(1), pow2(bits - 1), pow2(bits), count);
  if (!all_verified) return 1;

  if (format->kind == FormatKind::x87_extended) {
    printf("# Generated by tools/gen_near_boundary_cases.cpp; do not edit.\n");
    printf("# sign+exponent:significand, digit count, boundary (h half, i integer)\n");
  } else if (format->kind == FormatKind::binary128) {
    printf("# Generated by tools/gen_near_boundary_cases.cpp binary128; do not edit.\n");
    printf("# sign+exponent:fraction, digit count, boundary (h half, i integer)\n");
  } else {
    printf("# Generated by tools/gen_near_boundary_cases.cpp double_double; do not edit.\n");
    printf("# hi:lo (the doubles' bits), digit count, boundary (h half, i integer)\n");
  }
  printf("# and side (< below, > above, = on it), and for the near ones the\n");
  printf("# distance as b: under 2^-b of a unit of the last digit.\n");
  for (const NearCase &c : cases) {
    printf("%s %d %c%c", encoding(c).c_str(), c.count, c.boundary, c.side);
    if (c.side != '=') printf(" %d", c.bits);
    printf("\n");
  }
  return 0;
}
