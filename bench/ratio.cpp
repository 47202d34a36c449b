// The library's time per call against the platform's snprintf on the same
// machine, for targets where the full benchmark's peers are not at hand: e,
// f and g style at 6, 21, 40 and 1000 significant digits, on finite values
// from the whole range and on everyday ones (1e-30 to 1e30).  Under an
// emulator (scripts/ratio aarch64) both sides run emulated, the library's
// integer code and the C library's printf alike, so only the ratio says
// anything, and that little: an emulator does not keep the target's
// relative costs of instructions.
//
// Usage: qefgcvt_ratio [ROUNDS]  (default 5; each time is the fastest round)

#include <fenv.h>
#include <float.h>
#include <math.h>
#include <sys/utsname.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "qefgcvt.h"

namespace {

enum class Style { e, f, g };
const char *style_name(Style s) {
  return s == Style::e ? "e" : s == Style::f ? "f" : "g";
}

struct Set {
  const char *name;
  std::vector<long double> values;
};

// A random significand of the format's precision in [0.5, 1).
long double random_fraction(std::mt19937_64 &rng) {
  long double m = 0;
  for (int bits = 0; bits < LDBL_MANT_DIG; bits += 32)
    m = ldexpl(m, 32) + static_cast<long double>(rng() >> 32);
  int e = 0;
  return frexpl(m, &e);
}

std::vector<Set> make_sets(size_t n) {
  std::mt19937_64 rng(20270117);
  const auto sign = [&](long double v) { return (rng() & 1) != 0 ? -v : v; };
  Set random{"random", {}}, everyday{"everyday", {}};
  // Binary exponents uniform over the finite range, subnormals included.
  const int lowest = LDBL_MIN_EXP - LDBL_MANT_DIG + 1;
  while (random.values.size() < n) {
    const int e = lowest + static_cast<int>(rng() % uint64_t(LDBL_MAX_EXP - lowest));
    const long double v = ldexpl(random_fraction(rng), e);
    if (v != 0 && isfinite(v)) random.values.push_back(sign(v));
  }
  // 2^±100 spans 1e-30 to 1e30.
  while (everyday.values.size() < n) {
    const int e = static_cast<int>(rng() % 201) - 100;
    const long double v = ldexpl(random_fraction(rng), e);
    if (v >= 1e-30L && v <= 1e30L) everyday.values.push_back(sign(v));
  }
  return {random, everyday};
}

// Room for every text: 4933 integer digits, 1000 places and more.
constexpr size_t kTextSize = 16384;
char g_ours[kTextSize], g_theirs[kTextSize];
volatile int g_sink;

int decimal_exponent(long double v) {
  int decpt = 0, sign = 0;
  qecvt_r(v, 0, &decpt, &sign, g_ours, sizeof g_ours);
  return decpt;
}

// The argument of each value: the digit count, or for f the places that
// give that many digits.
std::vector<int> arguments(const Set &set, Style s, int digits) {
  std::vector<int> args;
  for (const long double v : set.values)
    args.push_back(s == Style::f ? digits - decimal_exponent(v) : digits);
  return args;
}

int ours(Style s, long double v, int arg) {
  int decpt = 0, sign = 0;
  switch (s) {
    case Style::e: return qecvt_r(v, arg, &decpt, &sign, g_ours, sizeof g_ours);
    case Style::f: return qfcvt_r(v, arg, &decpt, &sign, g_ours, sizeof g_ours);
    case Style::g: return qgcvt(v, arg, g_ours)[0];
  }
  return 0;
}

// printf's precision: count - 1 places for e, the places for f (a negative
// one prints six, as the whole integer part is needed anyway).
int theirs(Style s, long double v, int arg) {
  static const char *const formats[] = {"%.*Le", "%.*Lf", "%.*Lg"};
  return std::snprintf(g_theirs, sizeof g_theirs,
                       formats[static_cast<int>(s)], s == Style::e ? arg - 1 : arg,
                       v);
}

// Our text against printf's, as digits and a decimal exponent for e and f.
bool agrees(Style s, long double v, int arg) {
  int decpt = 0, sign = 0;
  if (s == Style::g) {
    qgcvt(v, arg, g_ours);
    theirs(s, v, arg);
    return std::strcmp(g_ours, g_theirs) == 0;
  }
  if (s == Style::f && arg < 0) return true;  // printf has no such places
  if (s == Style::e)
    qecvt_r(v, arg, &decpt, &sign, g_ours, sizeof g_ours);
  else
    qfcvt_r(v, arg, &decpt, &sign, g_ours, sizeof g_ours);
  theirs(s, v, arg);
  std::string digits;
  const char *p = g_theirs + (g_theirs[0] == '-' ? 1 : 0);
  for (; *p != '\0' && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  int printed_decpt = 0;
  if (s == Style::e) {
    printed_decpt = std::atoi(p + 1) + 1;
  } else {
    const size_t first = digits.find_first_not_of('0');
    digits.erase(0, first == std::string::npos ? digits.size() - 1 : first);
    printed_decpt = static_cast<int>(digits.size()) - arg;
    if (first == std::string::npos) printed_decpt = 1;
  }
  return digits == g_ours && printed_decpt == decpt;
}

double now_ns() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

template <class Call>
double time_per_call(const Set &set, const std::vector<int> &args, Call call) {
  const double start = now_ns();
  int sink = 0;
  for (size_t i = 0; i < set.values.size(); ++i) sink += call(set.values[i], args[i]);
  g_sink = sink;
  return (now_ns() - start) / double(set.values.size());
}

}  // namespace

int main(int argc, char **argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  if (rounds < 1) {
    std::fprintf(stderr, "usage: qefgcvt_ratio [ROUNDS]\n");
    return 2;
  }
  fesetround(FE_TONEAREST);
  utsname machine{};
  uname(&machine);
  std::printf("%s, long double of %d significant bits, fastest of %d rounds\n",
              machine.machine, LDBL_MANT_DIG, rounds);
  std::printf("%-9s %-5s %6s %12s %14s %15s\n", "set", "style", "digits",
              "ours ns", "snprintf ns", "snprintf/ours");
  // Fewer values where each call is long.
  const std::vector<Set> short_sets = make_sets(1000), long_sets = make_sets(100);
  for (const int digits : {6, 21, 40, 1000})
    for (size_t k = 0; k < short_sets.size(); ++k)
      for (const Style s : {Style::e, Style::f, Style::g}) {
        const Set &set = digits > 100 ? long_sets[k] : short_sets[k];
        const std::vector<int> args = arguments(set, s, digits);
        for (size_t i = 0; i < set.values.size(); ++i)
          if (!agrees(s, set.values[i], args[i])) {
            std::fprintf(stderr, "%s %s %d: ours %s, snprintf %s\n", set.name,
                         style_name(s), args[i], g_ours, g_theirs);
            return 1;
          }
        double best_ours = 1e300, best_theirs = 1e300;
        for (int r = 0; r < rounds; ++r) {
          const double a = time_per_call(
              set, args, [s](long double v, int arg) { return ours(s, v, arg); });
          const double b = time_per_call(
              set, args, [s](long double v, int arg) { return theirs(s, v, arg); });
          best_ours = a < best_ours ? a : best_ours;
          best_theirs = b < best_theirs ? b : best_theirs;
        }
        std::printf("%-9s %-5s %6d %12.0f %14.0f %15.1f\n", set.name,
                    style_name(s), digits, best_ours, best_theirs,
                    best_theirs / best_ours);
        std::fflush(stdout);
      }
  return 0;
}
