// The library's conversions against the platform's snprintf and
// std::to_chars, over four input sets and seven digit counts, with every
// result of ours checked against snprintf before anything is timed.
//
// Usage: qefgcvt_bench [--tsv=FILE] [--code_bytes=N] [--min_time=SECONDS]
//                      [--rounds=N] [benchmark flags]
// Prints a table per cell and the targets; --tsv also writes them as
// tab-separated rows for scripts/bench, which merges the two ABIs.
//
// Styles (each cell: one input set, one digit count, one style):
//   e  qecvt_r(v, count) and qecvt; peers "%.*Le" and to_chars scientific,
//      both with precision count - 1: count significant digits for all.
//   f  qfcvt_r(v, places) and qfcvt with places = count - decpt, decpt =
//      floor(log10|v|) + 1, so that `count` digits come out; peers "%.*Lf"
//      and to_chars fixed with the same places.  Those peers cannot take a
//      negative precision, so an f cell keeps only the values of its set
//      with decpt <= count (places >= 0): then every contender makes the
//      same `count` significant digits.
//   g  qgcvt(v, count) against "%.*Lg" (qgcvt is defined as that text).

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "heap_count.h"
#include "qefgcvt.h"

namespace {

constexpr int kCounts[] = {6, 17, 21, 40, 100, 1000, 4949};
// Room for any text a contender writes: "%.*Lf" of a tiny value with
// places up to 4949 + 4951, or 4949 digits and an exponent.
constexpr size_t kTextSize = 16384;
// Enough precision for the exact expansion of every long double (at most
// about 11500 significant digits, for the subnormals).
constexpr int kExactPrecision = 12000;

enum Style { kE, kF, kG };
const char *const kStyleNames[] = {"e", "f", "g"};
// Contender slots: 0 ours (_r, or qgcvt), 1 snprintf, 2 to_chars,
// 3 the static-buffer wrapper.
constexpr int kSlots = 4;

struct InputSet {
  std::string name;
  std::vector<long double> values;
  std::vector<int> decpt;  // floor(log10|v|) + 1
  bool stride;             // take an even spread (not a prefix) when capping
};

struct Cell {
  const InputSet *set;
  int count;
  Style style;
  std::vector<long double> values;
  std::vector<int> arg;  // ndigit for ours, precision for the peers
  double ns[kSlots] = {0, 0, 0, 0};
};

// Fewer inputs for the slow cells keep the run short; every contender of a
// cell gets the same inputs.
size_t cap_for(int count) {
  if (count <= 40) return 512;
  if (count <= 100) return 256;
  if (count <= 1000) return 48;
  return 16;
}

[[noreturn]] void fail(const char *what) {
  std::fprintf(stderr, "qefgcvt_bench: %s\n", what);
  std::exit(1);
}

// ---- input sets ---------------------------------------------------------

long double from_bits(uint64_t mantissa, uint16_t sign_exponent) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &mantissa, 8);
  std::memcpy(bytes + 8, &sign_exponent, 2);
  long double v;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

// floor(log10|v|) + 1, exactly: 41 digits decide it unless they rounded up
// to a power of ten, and then the exact expansion does.
int decimal_point(long double v) {
  static char text[kExactPrecision + 64];
  std::snprintf(text, sizeof text, "%.40Le", v);
  const char *p = text + (text[0] == '-');
  bool power = p[0] == '1';
  for (const char *q = p + 2; *q != 'e'; ++q) power = power && *q == '0';
  if (power)
    std::snprintf(text, sizeof text, "%.*Le", kExactPrecision, v);
  return std::atoi(std::strchr(text, 'e') + 1) + 1;
}

InputSet make_set(const std::string &name, std::vector<long double> values,
                  bool stride) {
  InputSet s{name, std::move(values), {}, stride};
  for (long double v : s.values) s.decpt.push_back(decimal_point(v));
  return s;
}

constexpr size_t kRandomSetSize = 2048;

std::vector<InputSet> make_sets() {
  std::mt19937_64 rng(20240601);
  auto sign = [&](long double v) { return (rng() & 1) ? -v : v; };
  std::vector<InputSet> sets;

  // Random 64-bit significands; binary exponents uniform over the range of
  // 1e-30 ... 1e30, i.e. log-uniform magnitudes.
  std::vector<long double> typical;
  while (typical.size() < kRandomSetSize) {
    const uint64_t m = rng() | (uint64_t{1} << 63);
    const int e = int(rng() % 200) - 100;
    const long double v = std::ldexp(static_cast<long double>(m), e - 63);
    if (v >= 1e-30L && v <= 1e30L) typical.push_back(sign(v));
  }
  sets.push_back(make_set("typical", std::move(typical), false));

  // Uniform over the valid bit patterns of finite values: normals have the
  // explicit integer bit set, subnormals (and zero) have it clear.
  std::vector<long double> full;
  while (full.size() < kRandomSetSize) {
    const uint64_t m = rng();
    const auto se = static_cast<uint16_t>(rng());
    const unsigned exponent = se & 0x7fffu;
    const bool integer_bit = (m >> 63) != 0;
    if (exponent == 0x7fff || integer_bit != (exponent != 0)) continue;
    const long double v = from_bits(m, se);
    if (v != 0) full.push_back(v);
  }
  sets.push_back(make_set("full", std::move(full), false));

  // Integers of 1 to 64 bits, all exactly representable.
  std::vector<long double> integers;
  while (integers.size() < kRandomSetSize) {
    const unsigned bits = unsigned(rng() % 64) + 1;
    const uint64_t m = (rng() >> (64 - bits)) | (uint64_t{1} << (bits - 1));
    integers.push_back(sign(static_cast<long double>(m)));
  }
  sets.push_back(make_set("integers", std::move(integers), false));

  // The ends of the range and the neighbours of powers of ten across it.
  std::vector<long double> extremes = {
      LDBL_MAX, LDBL_TRUE_MIN, LDBL_MIN, std::nextafter(LDBL_MIN, 0.0L),
      std::nextafter(LDBL_MAX, 0.0L), 2 * LDBL_TRUE_MIN};
  std::vector<int> powers;
  for (int k = -4950; k <= 4932; k += 50) powers.push_back(k);
  for (int k = -30; k <= 30; ++k) powers.push_back(k);
  powers.push_back(4932);
  for (int k : powers) {
    char text[16];
    std::snprintf(text, sizeof text, "1e%d", k);
    const long double p = std::strtold(text, nullptr);
    if (p == 0 || std::isinf(p)) continue;
    extremes.push_back(std::nextafter(p, 0.0L));
    extremes.push_back(p);
    if (p < LDBL_MAX) extremes.push_back(std::nextafter(p, LDBL_MAX));
  }
  sets.push_back(make_set("extremes", std::move(extremes), true));
  return sets;
}

Cell make_cell(const InputSet &set, int count, Style style) {
  Cell c{&set, count, style, {}, {}};
  std::vector<size_t> eligible;
  for (size_t i = 0; i < set.values.size(); ++i)
    if (style != kF || set.decpt[i] <= count) eligible.push_back(i);
  const size_t cap = cap_for(count);
  const size_t n = eligible.size() < cap ? eligible.size() : cap;
  for (size_t j = 0; j < n; ++j) {
    const size_t i = eligible[set.stride ? j * eligible.size() / n : j];
    c.values.push_back(set.values[i]);
    c.arg.push_back(style == kF ? count - set.decpt[i] : count);
  }
  return c;
}

// ---- checks against the oracle ------------------------------------------

char g_ours[QEFGCVT_BUFFER_SIZE];  // same size as qecvt's and qfcvt's own
char g_text[kTextSize];
char g_oracle[kTextSize];
char g_check[kTextSize];

struct Parsed {
  std::string digits;
  int decpt;
  int sign;
};

// "%.*Le" text: [-]d.ddde[+-]x -> digits and decpt = x + 1.
Parsed parse_e(const char *t) {
  Parsed r{{}, 0, t[0] == '-'};
  const char *p = t + r.sign;
  for (; *p != 'e'; ++p)
    if (*p != '.') r.digits += *p;
  r.decpt = std::atoi(p + 1) + 1;
  return r;
}

// "%.*Lf" text with `places` places: R = the digits without the point and
// leading zeros, decpt = len(R) - places.
Parsed parse_f(const char *t, int places) {
  Parsed r{{}, 0, t[0] == '-'};
  for (const char *p = t + r.sign; *p; ++p)
    if (*p != '.' && (*p != '0' || !r.digits.empty())) r.digits += *p;
  r.decpt = int(r.digits.size()) - places;
  return r;
}

[[noreturn]] void wrong(const Cell &c, long double v, int arg,
                        const char *ours, int decpt, int sign,
                        const std::string &expected, int edecpt, int esign) {
  std::fprintf(stderr,
               "qefgcvt_bench: WRONG RESULT, nothing timed\n"
               "  set %s, count %d, style %s, ndigit %d\n"
               "  value %La (%.25Le)\n"
               "  ours:     sign %d decpt %d \"%.80s%s\"\n"
               "  expected: sign %d decpt %d \"%.80s%s\"\n",
               c.set->name.c_str(), c.count, kStyleNames[c.style], arg, v, v,
               sign, decpt, ours, std::strlen(ours) > 80 ? "..." : "", esign,
               edecpt, expected.c_str(),
               expected.size() > 80 ? "..." : "");
  std::exit(1);
}

void check_peer(const Cell &c, long double v, const char *slot,
                const char *got, const char *expected) {
  if (std::strcmp(got, expected) != 0)
    std::fprintf(stderr,
                 "qefgcvt_bench: note: %s differs from snprintf for %La "
                 "(set %s, count %d, style %s); it is still timed\n",
                 slot, v, c.set->name.c_str(), c.count, kStyleNames[c.style]);
}

std::string to_chars_text(long double v, Style style, int precision) {
  const auto fmt = style == kE ? std::chars_format::scientific
                               : std::chars_format::fixed;
  const auto r = std::to_chars(g_text, g_text + kTextSize - 1, v, fmt,
                               precision);
  if (r.ec != std::errc()) return "(to_chars error)";
  return std::string(g_text, r.ptr);
}

// Allocations inside qgcvt, i.e. the platform's sprintf, kept apart from
// those of the library's own conversions.
unsigned long g_qgcvt_heap;

// Every value of the cell: ours against the digits of snprintf, the
// wrapper against ours, and (as a note only) to_chars against snprintf.
void verify(const Cell &c) {
  for (size_t i = 0; i < c.values.size(); ++i) {
    const long double v = c.values[i];
    const int arg = c.arg[i];
    int decpt = 0, sign = 0, wdecpt = 0, wsign = 0;
    if (c.style == kG) {
      std::snprintf(g_oracle, kTextSize, "%.*Lg", arg, v);
      const unsigned long before = heap_count_calls();
      heap_count_enable(1);
      qgcvt(v, arg, g_text);
      heap_count_enable(0);
      g_qgcvt_heap += heap_count_calls() - before;
      if (std::strcmp(g_text, g_oracle) != 0)
        wrong(c, v, arg, g_text, 0, 0, g_oracle, 0, 0);
      continue;
    }
    Parsed want;
    int rc;
    const char *ours;
    heap_count_enable(1);
    if (c.style == kE) {
      rc = qecvt_r(v, arg, &decpt, &sign, g_ours, sizeof g_ours);
      ours = g_ours;
    } else {
      // A roomy buffer here: the timed call's one holds the same text.
      rc = qfcvt_r(v, arg, &decpt, &sign, g_check, sizeof g_check);
      ours = g_check;
    }
    heap_count_enable(0);
    if (c.style == kE) {
      std::snprintf(g_oracle, kTextSize, "%.*Le", arg - 1, v);
      want = parse_e(g_oracle);
    } else {
      std::snprintf(g_oracle, kTextSize, "%.*Lf", arg, v);
      want = parse_f(g_oracle, arg);
    }
    if (rc != 0 || want.digits != ours || want.decpt != decpt ||
        want.sign != sign)
      wrong(c, v, arg, ours, decpt, sign, want.digits, want.decpt, want.sign);
    check_peer(c, v, "to_chars",
               to_chars_text(v, c.style, c.style == kE ? arg - 1 : arg).c_str(),
               g_oracle);

    heap_count_enable(1);
    const char *w = c.style == kE ? qecvt(v, arg, &wdecpt, &wsign)
                                  : qfcvt(v, arg, &wdecpt, &wsign);
    heap_count_enable(0);
    if (std::strcmp(w, ours) != 0 || wdecpt != decpt || wsign != sign)
      wrong(c, v, arg, w, wdecpt, wsign, ours, decpt, sign);
  }
}

// ---- worst-case stack ---------------------------------------------------

using Conversion = int (*)(long double, int, int *, int *, char *, size_t);
using Wrapper = char *(*)(long double, int, int *, int *);

struct StackRun {
  const std::vector<Cell> *cells;
  Conversion ecvt_r, fcvt_r;
  Wrapper ecvt, fcvt;
};

int no_conversion(long double, int, int *, int *, char *, size_t) {
  return 0;
}
char *no_wrapper(long double, int, int *, int *) { return g_ours; }

void *stack_run(void *arg) {
  const StackRun &r = *static_cast<const StackRun *>(arg);
  int decpt, sign;
  heap_count_enable(1);
  for (const Cell &c : *r.cells) {
    if (c.style == kG) continue;  // qgcvt is the platform's sprintf
    for (size_t i = 0; i < c.values.size(); ++i) {
      if (c.style == kE) {
        r.ecvt_r(c.values[i], c.arg[i], &decpt, &sign, g_ours, sizeof g_ours);
        r.ecvt(c.values[i], c.arg[i], &decpt, &sign);
      } else {
        r.fcvt_r(c.values[i], c.arg[i], &decpt, &sign, g_ours, sizeof g_ours);
        r.fcvt(c.values[i], c.arg[i], &decpt, &sign);
      }
    }
  }
  heap_count_enable(0);
  return nullptr;
}

// Runs `run` on a thread whose stack is a freshly painted mapping (with a
// guard page below it) and returns the lowest address it touched.
uintptr_t lowest_touched(StackRun run) {
  constexpr size_t kStack = size_t{1} << 20;
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  void *map = mmap(nullptr, kStack + page, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (map == MAP_FAILED) fail("mmap of the stack failed");
  unsigned char *base = static_cast<unsigned char *>(map);
  mprotect(base, page, PROT_NONE);
  unsigned char *stack = base + page;
  std::memset(stack, 0xA5, kStack);
  pthread_attr_t attr;
  pthread_t thread;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, stack, kStack);
  if (pthread_create(&thread, &attr, stack_run, &run) != 0)
    fail("pthread_create failed");
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  size_t i = 0;
  while (i < kStack && stack[i] == 0xA5) ++i;
  const uintptr_t low = reinterpret_cast<uintptr_t>(stack + i);
  munmap(map, kStack + page);
  return low;
}

// Stack below the caller's frame: the same loop run with do-nothing
// functions in place of the conversions marks the caller's own depth.
size_t worst_stack(const std::vector<Cell> &cells) {
  const uintptr_t baseline =
      lowest_touched({&cells, no_conversion, no_conversion, no_wrapper,
                      no_wrapper});
  const uintptr_t low =
      lowest_touched({&cells, qecvt_r, qfcvt_r, qecvt, qfcvt});
  return baseline > low ? size_t(baseline - low) : 0;
}

// ---- our code, not the host's -------------------------------------------

void check_ours() {
  Dl_info self, info;
  static int anchor;
  if (dladdr(&anchor, &self) == 0) fail("dladdr failed");
  const void *fns[] = {
      reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(&qecvt_r)),
      reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(&qfcvt_r)),
      reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(&qecvt)),
      reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(&qfcvt)),
      reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(&qgcvt))};
  for (const void *fn : fns)
    if (dladdr(fn, &info) == 0 || info.dli_fbase != self.dli_fbase)
      fail("a conversion does not resolve into this program's own "
           "(statically linked) library code");
}

// ---- timing -------------------------------------------------------------

int g_sink;

template <class F>
void timed(benchmark::State &state, const Cell &c, F call) {
  const size_t n = c.values.size();
  for (auto _ : state) {
    for (size_t i = 0; i < n; ++i) call(c.values[i], c.arg[i]);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(g_sink);
}

void bench(benchmark::State &state, const Cell *cell, int slot) {
  const Cell &c = *cell;
  int decpt, sign;
  const auto fmt_tc = c.style == kE ? std::chars_format::scientific
                                    : std::chars_format::fixed;
  const char *fmt_pf = c.style == kE ? "%.*Le" : c.style == kF ? "%.*Lf"
                                                               : "%.*Lg";
  const int shift = c.style == kE ? 1 : 0;  // count digits: precision count-1
  switch (slot) {
    case 0:
      if (c.style == kE)
        timed(state, c, [&](long double v, int a) {
          g_sink += qecvt_r(v, a, &decpt, &sign, g_ours, sizeof g_ours);
        });
      else if (c.style == kF)
        timed(state, c, [&](long double v, int a) {
          g_sink += qfcvt_r(v, a, &decpt, &sign, g_ours, sizeof g_ours);
        });
      else
        timed(state, c, [&](long double v, int a) {
          g_sink += qgcvt(v, a, g_text)[0];
        });
      break;
    case 1:
      timed(state, c, [&](long double v, int a) {
        g_sink += std::snprintf(g_text, kTextSize, fmt_pf, a - shift, v);
      });
      break;
    case 2:
      timed(state, c, [&](long double v, int a) {
        g_sink += int(std::to_chars(g_text, g_text + kTextSize - 1, v,
                                    fmt_tc, a - shift)
                          .ptr -
                      g_text);
      });
      break;
    case 3:
      if (c.style == kE)
        timed(state, c, [&](long double v, int a) {
          g_sink += qecvt(v, a, &decpt, &sign)[0];
        });
      else
        timed(state, c, [&](long double v, int a) {
          g_sink += qfcvt(v, a, &decpt, &sign)[0];
        });
      break;
  }
}

// Collects CPU time per call into the cells; prints progress to stderr.
class Collector : public benchmark::BenchmarkReporter {
 public:
  std::map<std::string, std::pair<Cell *, int>> slots;
  bool ReportContext(const Context &) override { return true; }
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      const auto it = slots.find(run.run_name.function_name);
      if (it == slots.end() || run.error_occurred || run.iterations == 0)
        continue;
      Cell &c = *it->second.first;
      double &best = c.ns[it->second.second];
      const double ns = run.cpu_accumulated_time * 1e9 /
                        double(run.iterations) / double(c.values.size());
      if (best <= 0 || ns < best) best = ns;
      if (tty_)
        std::fprintf(stderr, "\r%-40s", run.run_name.function_name.c_str());
    }
  }
  void Finalize() override {
    if (tty_) std::fprintf(stderr, "\r%-40s\r", "");
  }

 private:
  bool tty_ = isatty(2) != 0;
};

// ---- report -------------------------------------------------------------

struct Target {
  std::string name, value;
  bool met;
};

std::string fmt(const char *format, double x) {
  char t[64];
  std::snprintf(t, sizeof t, format, x);
  return t;
}

std::vector<Target> targets(const std::vector<Cell> &cells, size_t stack,
                            unsigned long heap, long code_bytes) {
  std::vector<Target> out;
  // The lowest snprintf ratio over the e and f cells that pass `pick`.
  auto worst = [&](const char *name, double need, auto pick) {
    double low = 1e300;
    std::string where;
    for (const Cell &c : cells) {
      if (c.style == kG || !pick(c) || c.ns[0] <= 0) continue;
      const double r = c.ns[1] / c.ns[0];
      if (r < low) {
        low = r;
        where = c.set->name + "/" + std::to_string(c.count) + "/" +
                kStyleNames[c.style];
      }
    }
    if (where.empty())
      out.push_back({name, "not timed", false});
    else
      out.push_back({name, fmt("%.2fx", low) + " (" + where + ")",
                     low >= need});
  };
  auto is = [](const Cell &c, const char *set) { return c.set->name == set; };
  worst("typical 6-21 digits >= 5x snprintf", 5,
        [&](const Cell &c) { return is(c, "typical") && c.count <= 21; });
  worst("full range 6-21 digits >= 15x snprintf", 15,
        [&](const Cell &c) { return is(c, "full") && c.count <= 21; });
  worst("typical, full range 40 digits >= 3x snprintf", 3,
        [&](const Cell &c) {
          return (is(c, "typical") || is(c, "full")) && c.count == 40;
        });
  worst("every cell >= 1x snprintf", 1, [](const Cell &) { return true; });
  // The wrappers: the median over the cells, as one cell's ratio is within
  // timing noise of 1 and a disturbed cell would sway a mean.
  for (Style s : {kE, kF}) {
    std::vector<double> r;
    for (const Cell &c : cells)
      if (c.style == s && c.ns[3] > 0) r.push_back(c.ns[0] / c.ns[3]);
    std::sort(r.begin(), r.end());
    const size_t n = r.size();
    const double median = n ? (r[(n - 1) / 2] + r[n / 2]) / 2 : 0;
    out.push_back({s == kE ? "qecvt costs qecvt_r: _r/qecvt >= 0.97"
                           : "qfcvt costs qfcvt_r: _r/qfcvt >= 0.97",
                   n ? fmt("median %.3f", median) +
                           fmt(", lowest cell %.3f", r[0])
                     : "not timed",
                   n && median >= 0.97});
  }
  if (code_bytes >= 0)
    out.push_back({"code+tables <= 48 KB",
                   fmt("%.1f KB", double(code_bytes) / 1024),
                   code_bytes <= 48 * 1024});
  out.push_back({"stack <= 12 KB", fmt("%.1f KB", double(stack) / 1024),
                 stack <= 12 * 1024});
  out.push_back({"no heap: 0 allocations",
                 std::to_string(heap) + " calls (qgcvt's sprintf: " +
                     std::to_string(g_qgcvt_heap) + ")",
                 heap == 0});
  return out;
}

}  // namespace

int main(int argc, char **argv) {
  std::string tsv_path;
  long code_bytes = -1;
  double min_time = 0.03;
  // Five rounds: with three, a single noisy round on a shared machine still
  // showed in the fastest one now and then.
  int rounds = 5;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--tsv=", 0) == 0)
      tsv_path = a.substr(6);
    else if (a.rfind("--code_bytes=", 0) == 0)
      code_bytes = std::atol(a.c_str() + 13);
    else if (a.rfind("--min_time=", 0) == 0)
      min_time = std::atof(a.c_str() + 11);
    else if (a.rfind("--rounds=", 0) == 0)
      rounds = std::atoi(a.c_str() + 9);
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  check_ours();
  // The counter must see an allocation, or its 0 below would mean nothing.
  {
    void *(*volatile allocate)(size_t) = std::malloc;
    const unsigned long before = heap_count_calls();
    heap_count_enable(1);
    void *p = allocate(16);
    heap_count_enable(0);
    std::free(p);
    if (heap_count_calls() != before + 1)
      fail("the heap counter counts nothing");
  }
  const unsigned long heap_base = heap_count_calls();

  const std::vector<InputSet> sets = make_sets();
  std::vector<Cell> cells;
  for (const InputSet &s : sets)
    for (int count : kCounts)
      for (Style style : {kE, kF, kG})
        cells.push_back(make_cell(s, count, style));

  std::fprintf(stderr, "checking %zu cells against snprintf\n", cells.size());
  for (const Cell &c : cells) verify(c);
  std::fprintf(stderr, "measuring the stack\n");
  const size_t stack = worst_stack(cells);
  const unsigned long heap = heap_count_calls() - heap_base - g_qgcvt_heap;

  Collector collector;
  static const char *const slot_names[] = {"ours", "snprintf", "to_chars",
                                           "wrapper"};
  // Each cell's contenders take turns, `rounds` times over, and each keeps
  // its fastest round: a passing disturbance then spoils no comparison.
  for (Cell &c : cells) {
    const int slots = c.style == kG ? 2 : kSlots;
    for (int round = 1; round <= rounds; ++round)
      for (int slot = 0; slot < slots; ++slot) {
        const std::string name = c.set->name + "/" + std::to_string(c.count) +
                                 "/" + kStyleNames[c.style] + "/" +
                                 slot_names[slot] + "/" +
                                 std::to_string(round);
        benchmark::RegisterBenchmark(name.c_str(), bench, &c, slot)
            ->MinTime(min_time);
        collector.slots[name] = {&c, slot};
      }
  }
  benchmark::RunSpecifiedBenchmarks(&collector);

  const char *abi = sizeof(void *) == 8 ? "x86_64" : "i386";
  const std::vector<Target> result = targets(cells, stack, heap, code_bytes);

  std::printf("%s: ns per call of ours (qecvt_r / qfcvt_r / qgcvt) and "
              "peer time / ours\n",
              abi);
  std::printf("%-9s %5s %2s %4s %10s %9s %9s %9s\n", "set", "count", "st",
              "n", "ours ns", "snprintf", "to_chars", "_r/wrap");
  for (const Cell &c : cells) {
    if (c.ns[0] <= 0) continue;
    std::printf("%-9s %5d %2s %4zu %10.1f %9.2f ", c.set->name.c_str(),
                c.count, kStyleNames[c.style], c.values.size(), c.ns[0],
                c.ns[1] / c.ns[0]);
    if (c.style == kG)
      std::printf("%9s %9s\n", "-", "-");
    else
      std::printf("%9.2f %9.3f\n", c.ns[2] / c.ns[0], c.ns[0] / c.ns[3]);
  }
  for (const Target &t : result)
    std::printf("%-46s %-36s %s\n", t.name.c_str(), t.value.c_str(),
                t.met ? "met" : "MISSED");

  if (!tsv_path.empty()) {
    FILE *f = std::fopen(tsv_path.c_str(), "w");
    if (!f) fail("cannot write the --tsv file");
    std::fprintf(f, "abi\t%s\n", abi);
    for (const Cell &c : cells) {
      if (c.ns[0] <= 0) continue;
      std::fprintf(f, "cell\t%s\t%d\t%s\t%zu\t%.1f\t%.2f", c.set->name.c_str(),
                   c.count, kStyleNames[c.style], c.values.size(), c.ns[0],
                   c.ns[1] / c.ns[0]);
      if (c.style == kG)
        std::fprintf(f, "\t-\t-\n");
      else
        std::fprintf(f, "\t%.2f\t%.3f\n", c.ns[2] / c.ns[0],
                     c.ns[0] / c.ns[3]);
    }
    for (const Target &t : result)
      std::fprintf(f, "target\t%s\t%s\t%s\n", t.name.c_str(), t.value.c_str(),
                   t.met ? "met" : "MISSED");
    std::fclose(f);
  }
  return 0;
}
