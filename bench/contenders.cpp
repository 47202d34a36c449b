// The contenders.  Every timed loop calls the contender directly (no call
// through a pointer), so that the loop costs the same for all of them.
#include "contenders.h"

#include <mpfr.h>
#ifdef QEFGCVT_BENCH_FMT
#include <fmt/format.h>
#endif

#include <cfenv>
#include <cmath>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "best_case_kernel.h"
#include "input_sets.h"
#include "qefgcvt.h"

namespace {

char g_ours[QEFGCVT_BUFFER_SIZE];  // the size of qecvt's and qfcvt's own
char g_text[kTextSize];
// qgcvt's room: max(ndigit, 1) + 9 bytes, for the largest ndigit timed.
constexpr size_t kQgcvtRoom = size_t{kHugePrecision} + 9;
char g_qgcvt[kQgcvtRoom];
int g_sink;

// MPFR: 64 bits hold every long double exactly; the rounding mode is the
// caller's.
mpfr_t g_mpfr;
mpfr_rnd_t g_mpfr_rnd = MPFR_RNDN;

mpfr_rnd_t mpfr_mode(int fe) {
  switch (fe) {
    case FE_DOWNWARD: return MPFR_RNDD;
    case FE_UPWARD: return MPFR_RNDU;
    case FE_TOWARDZERO: return MPFR_RNDZ;
    default: return MPFR_RNDN;
  }
}

// The value from its raw significand and exponent (mpfr_set_ld would read
// pseudo-denormals wrong), then n significant digits.  Returns decpt.
long mpfr_convert(long double v, int n, char *out) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &v, sizeof bytes);
  uint64_t m;
  uint16_t se;
  std::memcpy(&m, bytes, 8);
  std::memcpy(&se, bytes + 8, 2);
  // A zero exponent field scales like field 1 (subnormals, pseudo-denormals).
  constexpr long kBias = 16383 + 63;
  const long field = se & 0x7fff;
  mpfr_set_uj(g_mpfr, m, MPFR_RNDN);  // exact: 64 bits of precision
  mpfr_mul_2si(g_mpfr, g_mpfr, (field ? field : 1) - kBias, MPFR_RNDN);
  if (se >> 15) mpfr_neg(g_mpfr, g_mpfr, MPFR_RNDN);
  mpfr_exp_t exp10;
  mpfr_get_str(out, &exp10, 10, static_cast<size_t>(n), g_mpfr, g_mpfr_rnd);
  return exp10;
}

const char *printf_format(Style s) {
  return s == kE ? "%.*Le" : s == kF ? "%.*Lf" : "%.*Lg";
}
// The peers' precision for the cell's argument: count - 1 digits after the
// point for e, the places for f.
int peer_precision(const Cell &c, size_t i) {
  return c.style == kE ? c.arg[i] - 1 : c.arg[i];
}

std::chars_format chars_format(Style s) {
  return s == kE ? std::chars_format::scientific : std::chars_format::fixed;
}

char *fmt_write(long double v, Style s, int precision) {
#ifdef QEFGCVT_BENCH_FMT
  return s == kE ? fmt::format_to(g_text, "{:.{}e}", v, precision)
                 : fmt::format_to(g_text, "{:.{}f}", v, precision);
#else
  (void)v, (void)s, (void)precision;
  return g_text;  // never called: the contender does not apply
#endif
}

#ifdef QEFGCVT_BENCH_FMT
constexpr bool kHaveFmt = true;
#else
constexpr bool kHaveFmt = false;
#endif

template <class F>
void timed(benchmark::State &state, const Cell &c, F call) {
  const size_t n = c.values.size();
  for (auto _ : state) {
    for (size_t i = 0; i < n; ++i) call(c.values[i], c.arg[i]);  // by reference
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(g_sink);
}

}  // namespace

void contenders_init() {
  mpfr_init2(g_mpfr, 64);
  g_mpfr_rnd = mpfr_mode(std::fegetround());
  kernel_init();
}

bool applies(Contender who, const Cell &c) {
  // The band grid times ours against MPFR only.
  if (c.set->band) return who == kOurs || who == kMpfr;
  switch (who) {
    case kOurs:
    case kSnprintf: return true;
    case kFmt: return kHaveFmt && c.style != kG;
    case kToChars:
    case kMpfr:
    case kWrapper: return c.style != kG;
    case kKernel:
      return c.style == kE && c.set->name == "typical" &&
             c.count <= kKernelMaxDigits;
    case kContenders: break;
  }
  return false;
}

std::string snprintf_text(const Cell &c, size_t i) {
  static char text[kTextSize];
  std::snprintf(text, sizeof text, printf_format(c.style),
                c.style == kG ? c.arg[i] : peer_precision(c, i), c.values[i]);
  return text;
}

std::string peer_text(Contender who, const Cell &c, size_t i) {
  const long double v = c.values[i];
  if (who == kToChars) {
    const auto r = std::to_chars(g_text, g_text + kTextSize - 1, v,
                                 chars_format(c.style), peer_precision(c, i));
    if (r.ec != std::errc()) return "(to_chars error)";
    return std::string(g_text, r.ptr);
  }
  return std::string(g_text, fmt_write(v, c.style, peer_precision(c, i)));
}

Digits exact_digits(long double v, int n) {
  static char text[kTextSize];
  Digits out;
  out.decpt = static_cast<int>(mpfr_convert(v, n, text));
  out.negative = text[0] == '-';
  out.digits = text + out.negative;
  return out;
}

bool peer_digits(Contender who, const Cell &c, size_t i, Digits &out) {
  static char text[kTextSize];
  const long double v = c.values[i];
  if (who == kMpfr) {
    const long exp10 = mpfr_convert(v, c.count, text);
    out.negative = text[0] == '-';
    out.digits = text + out.negative;
    out.decpt = static_cast<int>(exp10);
    // f: the digits for the places, so a carry into a new leading digit
    // (9.96 at one place: "10", exponent 2) gives one digit more.
    if (c.style == kF)
      out.digits.resize(static_cast<size_t>(out.decpt + c.arg[i]), '0');
    return true;
  }
  if (who == kKernel) {
    out.negative = std::signbit(v);
    out.decpt = best_case_kernel(&c.values[i], c.count, text);
    out.digits = text;
    return true;
  }
  return false;
}

void time_contender(benchmark::State &state, const Cell &c, Contender who) {
  int decpt, sign;
  const Style s = c.style;
  const int shift = s == kE ? 1 : 0;  // e: count digits, precision count - 1
  switch (who) {
    case kOurs:
      if (s == kE)
        timed(state, c, [&](long double v, int a) {
          g_sink += qecvt_r(v, a, &decpt, &sign, g_ours, sizeof g_ours);
        });
      else if (s == kF)
        timed(state, c, [&](long double v, int a) {
          g_sink += qfcvt_r(v, a, &decpt, &sign, g_ours, sizeof g_ours);
        });
      else
        timed(state, c, [&](long double v, int a) {
          g_sink += qgcvt(v, a, g_qgcvt)[0];
        });
      break;
    case kWrapper:
      if (s == kE)
        timed(state, c, [&](long double v, int a) {
          g_sink += qecvt(v, a, &decpt, &sign)[0];
        });
      else
        timed(state, c, [&](long double v, int a) {
          g_sink += qfcvt(v, a, &decpt, &sign)[0];
        });
      break;
    case kSnprintf: {
      const char *format = printf_format(s);
      const int sh = s == kG ? 0 : shift;
      timed(state, c, [&](long double v, int a) {
        g_sink += std::snprintf(g_text, kTextSize, format, a - sh, v);
      });
      break;
    }
    case kToChars: {
      const auto format = chars_format(s);
      timed(state, c, [&](long double v, int a) {
        g_sink += int(std::to_chars(g_text, g_text + kTextSize - 1, v, format,
                                    a - shift)
                          .ptr -
                      g_text);
      });
      break;
    }
    case kMpfr: {
      const int n = c.count;
      timed(state, c, [&](long double v, int) {
        g_sink += int(mpfr_convert(v, n, g_text));
      });
      break;
    }
    case kFmt:
      timed(state, c, [&](long double v, int a) {
        g_sink += int(fmt_write(v, s, a - shift) - g_text);
      });
      break;
    case kKernel: {
      const int n = c.count;
      timed(state, c, [&](const long double &v, int) {
        g_sink += best_case_kernel(&v, n, g_text);
      });
      break;
    }
    case kContenders: break;
  }
}
