// Instruction counts per call, for scripts/profile (valgrind's callgrind):
// our conversions over everyday values, bit patterns of the whole range or
// a band of the benchmark's band grid (its very values), and the
// best-case kernel beside them.  Valgrind carries x87 values at double
// precision, so a long double must never pass through the x87 here: the
// values are built from their bits and passed to the conversions as their
// bytes, in a record that the ABI puts where the long double goes.
// Usage: qefgcvt_profile typical|full|BAND e|f|g|kernel|mpfr COUNT [FORMAT]
//   BAND as named in bench/bands.h, e.g. 1e-4951..1e-1000; g is qgcvt,
//   mpfr the benchmark's MPFR call (mpfr_get_str, set from the raw bits).
//   FORMAT (where the benchmark has the other formats' modules):
//   x87_extended, binary128 or double_double, the engine built for that
//   format over the same values as qefgcvt_format_bench gives it
//   (format_values.h: binary128 the x87 values with 49 more bits; for
//   double-double SET is typical, full or gapped).
// Prints the number of calls; callgrind counts only run_calls().
#include <cstdint>  // before mpfr.h, for mpfr_set_uj
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <mpfr.h>

#include "bands.h"
#include "best_case_kernel.h"
#include "qefgcvt.h"
#ifdef QEFGCVT_BENCH_FORMATS
#include "format_module.h"
#include "format_values.h"
#endif

namespace {

constexpr size_t kValues = 4096;
constexpr int kPasses = 4;  // over the same values: warm caches, as timed
constexpr uint16_t kExponentBias = 16383;

// The argument's stack slot, filled with integer stores: on i386 a long
// double is passed as 12 bytes on the stack, as this record is; on x86_64
// in 16 bytes of stack, where a record over 16 bytes goes as well (the
// rest of the arguments travel in registers either way).
struct ValueBytes {
#ifdef __x86_64__
  uint64_t word[3];
#else
  uint32_t word[3];
#endif
};
static_assert(sizeof(ValueBytes) >= 10);
extern "C" int qecvt_r_bytes(ValueBytes, int, int *, int *, char *,
                             size_t) __asm__("qecvt_r");
extern "C" int qfcvt_r_bytes(ValueBytes, int, int *, int *, char *,
                             size_t) __asm__("qfcvt_r");
extern "C" char *qgcvt_bytes(ValueBytes, int, char *) __asm__("qgcvt");

ValueBytes bytes_of(uint64_t m, uint16_t sign_exponent) {
  ValueBytes b = {};
  std::memcpy(b.word, &m, 8);
  std::memcpy(reinterpret_cast<char *>(b.word) + 8, &sign_exponent, 2);
  return b;
}

// Everyday magnitudes as in the benchmark's typical set, m * 2^(e - 63)
// with e in [-99, 98], within 1e-30 .. 1e30; or any finite bit pattern.
std::vector<ValueBytes> make_values(bool typical) {
  std::mt19937_64 rng(20261230);
  std::vector<ValueBytes> out;
  while (out.size() < kValues) {
    const uint64_t m = rng();
    const auto bits = static_cast<uint16_t>(rng());
    if (typical) {
      const int e = int(rng() % 198) - 99;
      out.push_back(bytes_of(m | uint64_t{1} << 63,
                             uint16_t((bits & 0x8000) | (kExponentBias + e))));
      continue;
    }
    const unsigned field = bits & 0x7fffu;
    if (field == 0x7fff || ((m >> 63) != 0) != (field != 0) || m == 0) continue;
    out.push_back(bytes_of(m, bits));
  }
  return out;
}

// The values of a band, as the benchmark times them.
std::vector<ValueBytes> band_bytes(const Band &band) {
  std::vector<ValueBytes> out;
  for (const RawValue &r : band_values(band))
    out.push_back(bytes_of(r.significand, r.sign_exponent));
  return out;
}

char g_out[QEFGCVT_BUFFER_SIZE];
int g_sink;

// The benchmark's MPFR contender (contenders.cpp): the value from its raw
// significand and exponent, then `count` significant digits, nearest.
mpfr_t g_mpfr;
long mpfr_digits(const ValueBytes &v, int count) {
  uint64_t m;
  uint16_t se;
  std::memcpy(&m, v.word, 8);
  std::memcpy(&se, reinterpret_cast<const char *>(v.word) + 8, 2);
  constexpr long kBias = 16383 + 63;
  const long field = se & 0x7fff;
  mpfr_set_uj(g_mpfr, m, MPFR_RNDN);
  mpfr_mul_2si(g_mpfr, g_mpfr, (field ? field : 1) - kBias, MPFR_RNDN);
  if (se >> 15) mpfr_neg(g_mpfr, g_mpfr, MPFR_RNDN);
  mpfr_exp_t exp10;
  mpfr_get_str(g_out, &exp10, 10, size_t(count), g_mpfr, MPFR_RNDN);
  return exp10;
}

// `text` holds qgcvt's max(COUNT, 1) + 9 bytes.
[[gnu::noinline]] void run_calls(const std::vector<ValueBytes> &values,
                                 const std::vector<int> &arg, char style,
                                 char *text) {
  int decpt, sign;
  for (int pass = 0; pass < kPasses; ++pass)
    for (size_t i = 0; i < values.size(); ++i) {
      if (style == 'g')
        g_sink += qgcvt_bytes(values[i], arg[i], text)[0];
      else if (style == 'm')
        g_sink += int(mpfr_digits(values[i], arg[i]));
      else if (style == 'e')
        g_sink += qecvt_r_bytes(values[i], arg[i], &decpt, &sign, g_out,
                                sizeof g_out);
      else if (style == 'f')
        g_sink += qfcvt_r_bytes(values[i], arg[i], &decpt, &sign, g_out,
                                sizeof g_out);
      else  // it reads the bytes in place
        g_sink += best_case_kernel(
            reinterpret_cast<const long double *>(values[i].word), arg[i],
            g_out);
    }
}

#ifdef QEFGCVT_BENCH_FORMATS
// The same cell for another format's engine: its values from the x87 ones
// (double-double: its own sets), each call through the module.
[[gnu::noinline]] void run_format_calls(const FormatEngine &e, Format format,
                                        const std::vector<FormatBytes> &values,
                                        const std::vector<int> &arg, char style,
                                        int count, char *text) {
  mpfr_t x;
  mpfr_init2(x, mpfr_format_precision(format));
  int decpt, sign;
  for (int pass = 0; pass < kPasses; ++pass)
    for (size_t i = 0; i < values.size(); ++i) {
      const void *v = values[i].b;
      if (style == 'g') {
        g_sink += e.gcvt(v, arg[i], text)[0];
      } else if (style == 'm') {
        mpfr_set_format(x, format, values[i]);
        mpfr_exp_t exp10;
        mpfr_get_str(text, &exp10, 10, size_t(count), x, MPFR_RNDN);
        g_sink += int(exp10);
      } else if (style == 'e') {
        g_sink += e.ecvt_r(v, arg[i], &decpt, &sign, g_out, sizeof g_out);
      } else {
        g_sink += e.fcvt_r(v, arg[i], &decpt, &sign, g_out, sizeof g_out);
      }
    }
  mpfr_clear(x);
}

int format_cell(const std::string &format_name, const std::string &set,
                const Band *band, const std::string &style, int count) {
  const FormatEngine *e = nullptr;
  Format format = Format::kX87Extended;
  if (format_name == "x87_extended") {
    e = qefgcvt_bench_x87_extended();
  } else if (format_name == "binary128") {
    e = qefgcvt_bench_binary128();
    format = Format::kBinary128;
  } else if (format_name == "double_double") {
    e = qefgcvt_bench_double_double();
    format = Format::kDoubleDouble;
  }
  bool known_set = set == "typical" || set == "full" || band;
  if (format == Format::kDoubleDouble) {
    known_set = false;
    for (const char *name : kDoubleDoubleSets) known_set |= set == name;
  }
  if (!e || !known_set || count < 1 ||
      (style != "e" && style != "f" && style != "g" && style != "mpfr")) {
    std::fprintf(stderr, "qefgcvt_profile: no such cell\n");
    return 2;
  }
  std::vector<FormatBytes> values;
  std::mt19937_64 rng(20261231);
  if (format == Format::kDoubleDouble) {
    std::vector<RawValue> typical;
    for (const ValueBytes &v : make_values(true)) typical.push_back(raw_of(v.word));
    values = double_double_set(set, typical, kValues, rng());
  } else {
    for (const ValueBytes &v :
         band ? band_bytes(*band) : make_values(set == "typical")) {
      const RawValue r = raw_of(v.word);
      values.push_back(format == Format::kBinary128 ? binary128_of(r, rng())
                                                    : x87_bytes(r));
    }
  }
  std::vector<int> arg;
  for (const FormatBytes &v : values) {
    int decpt = 0, sign;
    if (style == "f") e->ecvt_r(v.b, 0, &decpt, &sign, g_out, sizeof g_out);
    arg.push_back(style == "f" ? count - decpt : count);
  }
  std::vector<char> text(size_t(count) + 9);
  run_format_calls(*e, format, values, arg, style[0], count, text.data());
  std::printf("%zu\n", values.size() * kPasses);
  return 0;
}
#endif

}  // namespace

int main(int argc, char **argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr,
                 "usage: %s typical|full|BAND e|f|g|kernel|mpfr COUNT "
                 "[FORMAT]\n",
                 argv[0]);
    return 2;
  }
  const std::string set = argv[1], style = argv[2];
  const int count = std::atoi(argv[3]);
  const Band *band = find_band(argv[1]);
  if (argc == 5) {
#ifdef QEFGCVT_BENCH_FORMATS
    return format_cell(argv[4], set, band, style, count);
#else
    std::fprintf(stderr, "%s: no other formats in this build\n", argv[0]);
    return 2;
#endif
  }
  if ((set != "typical" && set != "full" && !band) ||
      (style != "e" && style != "f" && style != "g" && style != "kernel" &&
       style != "mpfr") ||
      count < 1 ||
      (style == "kernel" && (set != "typical" || count > kKernelMaxDigits))) {
    std::fprintf(stderr, "%s: no such cell\n", argv[0]);
    return 2;
  }
  const std::vector<ValueBytes> values =
      band ? band_bytes(*band) : make_values(set == "typical");
  std::vector<int> arg;
  for (const ValueBytes &v : values) {
    int decpt = 0, sign;
    // f: the places that give `count` digits, from the value's decpt.
    if (style == "f") qecvt_r_bytes(v, 0, &decpt, &sign, g_out, sizeof g_out);
    arg.push_back(style == "f" ? count - decpt : count);
  }
  if (style == "kernel") kernel_init();
  mpfr_init2(g_mpfr, 64);  // every long double exactly
  std::vector<char> text(size_t(count) + 9);
  run_calls(values, arg, style[0], text.data());
  std::printf("%zu\n", values.size() * kPasses);
  return g_sink == 42 ? 1 : 0;  // keeps the calls
}
