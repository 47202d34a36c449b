// The engine built for the other long double formats, timed natively on
// x86_64: binary128 against MPFR and against the x87 engine over the same
// values (binary128's are the x87 ones with 49 more fraction bits), and
// double-double against MPFR.  Every result is checked before anything is
// timed, against exact arithmetic (the digits against MPFR from the raw
// bits; qgcvt's text against strfromf128 for binary128, which also holds
// MPFR's "%.*Rg" to it, and against that for double-double; the x87
// engine's against snprintf's "%.*Lg"), and a wrong one stops the run.
// Then the targets, and each format's code, stack and heap calls.
//
// Usage: qefgcvt_format_bench [--tsv=FILE] [--code_bytes=NAME:BYTES]...
//                             [--min_time=SECONDS] [--band_min_time=SECONDS]
//                             [--rounds=N] [benchmark flags]
// NAME:BYTES is the text and read-only data of the format's module.
// Writes tab-separated rows (to FILE, or standard output): the ABI, a
// "format" row per cell (format, set, count, style, inputs, then ns per
// call of ours, MPFR and the x87 engine, "-" where not timed) and the
// targets; bench/table.awk makes them a table beside the others.
#include <cstdint>  // before mpfr.h, for mpfr_set_uj
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <mpfr.h>
#include <stdlib.h>  // strfromf128

#include "bands.h"
#include "cells.h"
#include "contenders.h"
#include "format_module.h"
#include "format_values.h"
#include "heap_count.h"
#include "input_sets.h"
#include "probes.h"
#include "rounds.h"
#include "targets.h"

namespace {

// The columns of a cell: the format's engine, MPFR on the same values, and
// (binary128 cells) the x87 engine on their leading 64 bits.
enum Column { kOursColumn, kMpfrColumn, kX87Column, kColumns };
const char *const kColumnNames[] = {"ours", "mpfr", "x87"};

// One engine's calls in a cell: its values and their ndigit.
struct Calls {
  const FormatEngine *engine = nullptr;
  Format format = Format::kX87Extended;
  std::vector<FormatBytes> values;
  std::vector<int> arg;  // count (e, g) or the places that give it (f)
};

struct FormatCell {
  std::string set;
  int count;
  Style style;
  bool band;
  Calls ours;
  Calls x87;  // binary128 cells only (engine null otherwise)
  bool timed[kColumns] = {};
  double ns[kColumns] = {};
};

// Which cells: binary128 over the typical and full sets at every count of
// the main table, e, f and g, and over a few bands of the band grid (at
// and past the wide path's widest fraction); double-double, briefly, over
// its own three sets (format_values.h) up to 100 digits.
const char *const kBinary128Bands[] = {"1e-4951..1e-1000", "1e-100..1e100",
                                       "1e1000..1e4933"};
constexpr int kBinary128BandCounts[] = {1000, 2450};
constexpr int kDoubleDoubleCounts[] = {6, 17, 21, 40, 100};

bool binary128_cell(const Cell &c) {
  if (!c.set->band) return c.set->name == "typical" || c.set->name == "full";
  bool band = false, count = false;
  for (const char *name : kBinary128Bands) band |= c.set->name == name;
  for (int n : kBinary128BandCounts) count |= c.count == n;
  return band && count;
}

char g_out[kTextSize];
int g_sink;

// floor(log10|v|) + 1, from the engine itself (ndigit 0).
int decpt_of(const Calls &c, const FormatBytes &v) {
  int decpt = 0, sign;
  c.engine->ecvt_r(v.b, 0, &decpt, &sign, g_out, sizeof g_out);
  return decpt;
}

void set_args(Calls &c, int count, Style style) {
  c.arg.clear();
  for (const FormatBytes &v : c.values)
    c.arg.push_back(style == kF ? count - decpt_of(c, v) : count);
}

const FormatEngine *engine_of(Format f) {
  switch (f) {
    case Format::kX87Extended: return qefgcvt_bench_x87_extended();
    case Format::kBinary128: return qefgcvt_bench_binary128();
    case Format::kDoubleDouble: return qefgcvt_bench_double_double();
  }
  return nullptr;
}

// An engine's calls, no values yet.
Calls calls_of(Format f) {
  Calls c;
  c.format = f;
  c.engine = engine_of(f);
  return c;
}

std::vector<FormatCell> make_format_cells() {
  const std::vector<InputSet> sets = make_sets();
  std::vector<FormatCell> out;
  // The x87 cells of the main table, each value given 49 more bits.
  std::mt19937_64 rng(20261231);
  for (const Cell &c : make_cells(sets)) {
    if (!binary128_cell(c)) continue;
    FormatCell f{c.set->name, c.count, c.style, c.set->band,
                 calls_of(Format::kBinary128), calls_of(Format::kX87Extended)};
    for (size_t i = 0; i < c.values.size(); ++i) {
      const RawValue r = raw_of(&c.values[i]);
      f.ours.values.push_back(binary128_of(r, rng()));
      f.x87.values.push_back(x87_bytes(r));
      f.x87.arg.push_back(c.arg[i]);
    }
    set_args(f.ours, c.count, c.style);
    out.push_back(std::move(f));
  }
  // Double-double: an f cell keeps the values with decpt <= count, as the
  // main table's do.
  std::vector<RawValue> typical;
  for (const InputSet &s : sets)
    if (s.name == "typical")
      for (const long double &v : s.values) typical.push_back(raw_of(&v));
  uint64_t seed = 20261232;
  for (const char *set : kDoubleDoubleSets) {
    Calls all = calls_of(Format::kDoubleDouble);
    all.values = double_double_set(set, typical, kRandomSetSize, seed++);
    for (int count : kDoubleDoubleCounts)
      for (Style style : {kE, kF, kG}) {
        FormatCell f{set, count, style, false, calls_of(all.format), {}};
        for (const FormatBytes &v : all.values) {
          if (f.ours.values.size() == inputs_per_cell(count)) break;
          if (style != kF || decpt_of(all, v) <= count)
            f.ours.values.push_back(v);
        }
        set_args(f.ours, count, style);
        out.push_back(std::move(f));
      }
  }
  return out;
}

// ---- checks ---------------------------------------------------------------

mpfr_t g_mpfr[3];  // one per Format, at its precision
mpfr_t &mpfr_for(Format f) { return g_mpfr[int(f)]; }

// who: "the NAME engine", or the oracles that disagree.
[[noreturn]] void wrong(const FormatCell &c, const Calls &calls, size_t i,
                        const std::string &who, const std::string &got,
                        const std::string &want) {
  std::fprintf(stderr,
               "qefgcvt_format_bench: WRONG RESULT of %s, nothing timed\n"
               "  set %s, count %d, style %s, ndigit %d, bytes",
               who.c_str(), c.set.c_str(), c.count, kStyleNames[c.style],
               calls.arg[i]);
  for (int b = calls.engine->value_bytes - 1; b >= 0; --b)
    std::fprintf(stderr, " %02x", calls.values[i].b[b]);
  std::fprintf(stderr, " (most significant first)\n  got:      %s\n"
               "  expected: %s\n",
               got.substr(0, 100).c_str(), want.substr(0, 100).c_str());
  std::exit(1);
}

std::string digits_text(const Digits &d) {
  return std::string(d.negative ? "-" : "+") + " decpt " +
         std::to_string(d.decpt) + " \"" + d.digits + "\"";
}

// The exact digits of ecvt_r(value, count) or fcvt_r(value, places) with
// places = count - decpt: `count` significant digits, a carry into a new
// leading digit giving f style one more (as the band grid's check does).
Digits exact_digits(const Calls &calls, size_t i, int count, Style style) {
  mpfr_t &x = mpfr_for(calls.format);
  mpfr_set_format(x, calls.format, calls.values[i]);
  mpfr_exp_t exp10;
  mpfr_get_str(g_out, &exp10, 10, size_t(count), x, MPFR_RNDN);
  Digits d;
  d.negative = g_out[0] == '-';
  d.digits = g_out + d.negative;
  d.decpt = int(exp10);
  if (style == kF) d.digits.resize(size_t(d.decpt + calls.arg[i]), '0');
  return d;
}

// "%.*g" of the value, exactly: strfromf128 for binary128 (whose text also
// holds MPFR's "%.*Rg" to it, the double-double oracle), the platform's
// snprintf for x87, MPFR for double-double.
std::string exact_general(const FormatCell &c, const Calls &calls, size_t i) {
  static char text[kTextSize];
  const FormatBytes &v = calls.values[i];
  const int precision = calls.arg[i];
  if (calls.format == Format::kX87Extended) {
    long double x;
    std::memcpy(&x, v.b, sizeof x);
    std::snprintf(text, sizeof text, "%.*Lg", precision, x);
    return text;
  }
  mpfr_t &x = mpfr_for(calls.format);
  mpfr_set_format(x, calls.format, v);
  mpfr_snprintf(text, sizeof text, "%.*Rg", precision, x);
  if (calls.format != Format::kBinary128) return text;
  const std::string from_mpfr = text;
  __float128 q;
  std::memcpy(&q, v.b, sizeof q);
  const std::string format = "%." + std::to_string(precision) + "g";
  strfromf128(text, sizeof text, format.c_str(), q);
  if (from_mpfr != text)
    wrong(c, calls, i, "MPFR's \"%.*Rg\" against strfromf128's", from_mpfr,
          text);
  return text;
}

void verify(const FormatCell &c, const Calls &calls, HeapCalls &heap) {
  const FormatEngine &e = *calls.engine;
  const std::string who = std::string("the ") + e.name + " engine";
  for (size_t i = 0; i < calls.values.size(); ++i) {
    const void *v = calls.values[i].b;
    const unsigned long before = heap_count_calls();
    heap_count_enable(1);
    int rc = 0, decpt = 0, sign = 0;
    if (c.style == kE)
      rc = e.ecvt_r(v, calls.arg[i], &decpt, &sign, g_out, sizeof g_out);
    else if (c.style == kF)
      rc = e.fcvt_r(v, calls.arg[i], &decpt, &sign, g_out, sizeof g_out);
    else
      e.gcvt(v, calls.arg[i], g_out);
    heap_count_enable(0);
    heap.library += heap_count_calls() - before;
    if (c.style == kG) {
      const std::string got = g_out;
      const std::string want = exact_general(c, calls, i);
      if (got != want) wrong(c, calls, i, who, got, want);
      continue;
    }
    Digits got;
    got.digits = g_out;
    got.decpt = decpt;
    got.negative = sign != 0;
    const Digits want = exact_digits(calls, i, c.count, c.style);
    if (rc != 0 || got.digits != want.digits || got.decpt != want.decpt ||
        got.negative != want.negative)
      wrong(c, calls, i, who, digits_text(got) + " rc " + std::to_string(rc),
            digits_text(want));
  }
}

// ---- stack ----------------------------------------------------------------

// Every call of one engine in the cells, e and f or g, through the engine
// or a do-nothing one of the same signatures (the baseline).
struct StackRun {
  const std::vector<FormatCell> *cells;
  const FormatEngine *engine;
  bool general;
  bool idle;
};

int no_conversion(const void *, int, int *, int *, char *, size_t) {
  return 0;
}
char *no_general(const void *, int, char *buf) { return buf; }
const FormatEngine kIdle = {"idle", 0, no_conversion, no_conversion,
                            no_general};

void *stack_run(void *arg) {
  const StackRun &r = *static_cast<const StackRun *>(arg);
  const FormatEngine &e = r.idle ? kIdle : *r.engine;
  int decpt, sign;
  heap_count_enable(1);
  for (const FormatCell &c : *r.cells)
    for (const Calls *calls : {&c.ours, &c.x87}) {
      if (calls->engine != r.engine || (c.style == kG) != r.general) continue;
      for (size_t i = 0; i < calls->values.size(); ++i) {
        const void *v = calls->values[i].b;
        const int a = calls->arg[i];
        if (c.style == kG)
          e.gcvt(v, a, g_out);
        else if (c.style == kE)
          e.ecvt_r(v, a, &decpt, &sign, g_out, sizeof g_out);
        else
          e.fcvt_r(v, a, &decpt, &sign, g_out, sizeof g_out);
      }
    }
  heap_count_enable(0);
  return nullptr;
}

StackDepth format_stack(const std::vector<FormatCell> &cells,
                        const FormatEngine *engine, HeapCalls &heap) {
  StackDepth depth;
  for (bool general : {false, true}) {
    StackRun idle{&cells, engine, general, true};
    StackRun ours{&cells, engine, general, false};
    (general ? depth.qgcvt : depth.digits) =
        deepest_stack(stack_run, &idle, &ours,
                      general ? &heap.qgcvt : &heap.library);
  }
  return depth;
}

// ---- timing ---------------------------------------------------------------

template <class F>
void timed(benchmark::State &state, const Calls &calls, F call) {
  const size_t n = calls.values.size();
  for (auto _ : state) {
    for (size_t i = 0; i < n; ++i) call(calls.values[i], calls.arg[i]);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(g_sink);
}

void time_engine(benchmark::State &state, const Calls &calls, Style style) {
  int decpt, sign;
  const FormatEngine e = *calls.engine;
  if (style == kE)
    timed(state, calls, [&](const FormatBytes &v, int a) {
      g_sink += e.ecvt_r(v.b, a, &decpt, &sign, g_out, sizeof g_out);
    });
  else if (style == kF)
    timed(state, calls, [&](const FormatBytes &v, int a) {
      g_sink += e.fcvt_r(v.b, a, &decpt, &sign, g_out, sizeof g_out);
    });
  else
    timed(state, calls, [&](const FormatBytes &v, int a) {
      g_sink += e.gcvt(v.b, a, g_out)[0];
    });
}

// MPFR as the main table times it: the value set from its bits, then
// `count` significant digits.
void time_mpfr(benchmark::State &state, const Calls &calls, int count) {
  mpfr_t &x = mpfr_for(calls.format);
  const Format f = calls.format;
  timed(state, calls, [&](const FormatBytes &v, int) {
    mpfr_set_format(x, f, v);
    mpfr_exp_t exp10;
    mpfr_get_str(g_out, &exp10, 10, size_t(count), x, MPFR_RNDN);
    g_sink += int(exp10);
  });
}

void time_format_cells(std::vector<FormatCell> &cells, int rounds,
                       double min_time, double band_min_time) {
  std::vector<TimedRound> timed_rounds;
  for (int round = 1; round <= rounds; ++round)
    for (FormatCell &c : cells)
      for (int col = 0; col < kColumns; ++col) {
        if (!c.timed[col]) continue;
        const FormatCell *cell = &c;
        const std::string name =
            std::string(c.ours.engine->name) + "/" + c.set + "/" +
            std::to_string(c.count) + "/" + kStyleNames[c.style] + "/" +
            kColumnNames[col] + "/" + std::to_string(round);
        timed_rounds.push_back(
            {name, c.band ? band_min_time : min_time, c.ours.values.size(),
             &c.ns[col], [cell, col](benchmark::State &state) {
               if (col == kOursColumn) time_engine(state, cell->ours, cell->style);
               if (col == kX87Column) time_engine(state, cell->x87, cell->style);
               if (col == kMpfrColumn) time_mpfr(state, cell->ours, cell->count);
             }});
      }
  run_rounds(timed_rounds);
}

// ---- targets --------------------------------------------------------------

std::string format(const char *f, double x) {
  char t[64];
  std::snprintf(t, sizeof t, f, x);
  return t;
}

std::string where(const FormatCell &c) {
  return c.set + "/" + std::to_string(c.count) + "/" + kStyleNames[c.style];
}

bool timed(const FormatCell &c, Column col) {
  return c.timed[col] && c.ns[col] > 0;
}

// The highest (or lowest) ratio num / den over an engine's cells at up to
// max_count digits, and where it is.
struct Extreme {
  double ratio = 0;
  const FormatCell *at = nullptr;
};
Extreme extreme_ratio(const std::vector<FormatCell> &cells,
                      const FormatEngine *engine, Column num, Column den,
                      int max_count, bool highest) {
  Extreme x;
  for (const FormatCell &c : cells) {
    if (c.ours.engine != engine || c.count > max_count || !timed(c, num) ||
        !timed(c, den))
      continue;
    const double r = c.ns[num] / c.ns[den];
    if (!x.at || (highest ? r > x.ratio : r < x.ratio)) x = {r, &c};
  }
  return x;
}
Target ratio_target(const std::string &name, const Extreme &x,
                    Target::State state) {
  if (!x.at) return {name, "not timed", Target::kNoData};
  return {name, format("%.2fx", x.ratio) + " (" + where(*x.at) + ")", state};
}
Target::State met_if(bool met) { return met ? Target::kMet : Target::kMissed; }

// The header's stack bounds, the same for every format.
constexpr double kStackKb = 5, kQgcvtStackKb = 17;
// binary128 at 6 to 40 digits against the x87 engine at the same counts.
constexpr double kOverX87 = 1.5;
constexpr int kShortCounts = 40;

// The code and tables budget of each format's engine (its module's text
// and read-only data): binary128 carries 128-bit kernels and a longer
// power-of-ten table than x87's 56 KB; double-double the x87 budget, its
// tables the shorter but its decoding wider.
double code_budget_kb(const std::string &name) {
  if (name == "binary128") return 64;
  if (name == "double_double") return 56;
  return 0;  // the x87 engine's budget is the library's, in the main table
}

// An engine's code and tables and stack, held to its budget and the
// header's bounds or, for the x87 engine, shown beside its own targets.
// The stack to a hundredth of a KB: binary128's lies within a few dozen
// bytes of its bound.
void add_resources(std::vector<Target> &out, const FormatEngine *engine,
                   const StackDepth &stack, long code_bytes, bool bounded) {
  auto kb = [](double bytes) { return format("%.2f KB", bytes / 1024); };
  const std::string name = engine->name;
  const double budget_kb = code_budget_kb(name);
  if (code_bytes >= 0) {
    const std::string size = format("%.1f KB", double(code_bytes) / 1024);
    if (bounded && budget_kb > 0)
      out.push_back({name + format(" module code+tables <= %g KB", budget_kb),
                     size, met_if(double(code_bytes) <= budget_kb * 1024)});
    else
      out.push_back({name + " module code+tables", size, Target::kMeasured});
  }
  auto stack_target = [&](const char *what, size_t bytes, double limit_kb) {
    if (!bounded)
      return Target{name + " " + what, kb(double(bytes)), Target::kMeasured};
    return Target{name + " " + what + format(" <= %g KB", limit_kb),
                  kb(double(bytes)), met_if(double(bytes) <= limit_kb * 1024)};
  };
  out.push_back(stack_target("stack", stack.digits, kStackKb));
  out.push_back(stack_target("qgcvt stack", stack.qgcvt, kQgcvtStackKb));
}

void write_tsv(FILE *f, const std::vector<FormatCell> &cells,
               const std::vector<Target> &result) {
  std::fprintf(f, "abi\t%s\n", abi_name());
  for (const FormatCell &c : cells) {
    std::fprintf(f, "format\t%s\t%s\t%d\t%s\t%zu", c.ours.engine->name,
                 c.set.c_str(), c.count, kStyleNames[c.style],
                 c.ours.values.size());
    for (int col = 0; col < kColumns; ++col)
      std::fprintf(f, "\t%s",
                   timed(c, Column(col)) ? format("%.1f", c.ns[col]).c_str()
                                         : "-");
    std::fprintf(f, "\n");
  }
  write_target_rows(f, result);
}

}  // namespace

int main(int argc, char **argv) {
  std::string tsv_path;
  std::map<std::string, long> code_bytes;
  double min_time = 0.03, band_min_time = 0.01;  // as qefgcvt_bench's
  int rounds = 5;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const char *const a = argv[i];
    if (const char *v = flag_value(a, "--tsv=")) {
      tsv_path = v;
    } else if (const char *v1 = flag_value(a, "--code_bytes=")) {
      const char *colon = std::strchr(v1, ':');
      if (!colon) fail("--code_bytes wants NAME:BYTES");
      code_bytes[std::string(v1, colon)] = std::atol(colon + 1);
    } else if (const char *v2 = flag_value(a, "--min_time=")) {
      min_time = std::atof(v2);
    } else if (const char *v3 = flag_value(a, "--band_min_time=")) {
      band_min_time = std::atof(v3);
    } else if (const char *v4 = flag_value(a, "--rounds=")) {
      rounds = std::atoi(v4);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  check_heap_counter();
  for (Format f : {Format::kX87Extended, Format::kBinary128,
                   Format::kDoubleDouble})
    mpfr_init2(mpfr_for(f), mpfr_format_precision(f));

  std::vector<FormatCell> cells = make_format_cells();
  std::fprintf(stderr, "checking %zu cells\n", cells.size());
  HeapCalls heap;
  for (FormatCell &c : cells) {
    verify(c, c.ours, heap);
    c.timed[kOursColumn] = true;
    c.timed[kMpfrColumn] = c.style != kG;
    if (c.x87.engine) {
      verify(c, c.x87, heap);
      c.timed[kX87Column] = true;
    }
  }
  std::fprintf(stderr, "measuring the stack\n");
  const FormatEngine *const engines[] = {engine_of(Format::kBinary128),
                                         engine_of(Format::kDoubleDouble),
                                         engine_of(Format::kX87Extended)};
  StackDepth stack[3];
  for (int i = 0; i < 3; ++i) stack[i] = format_stack(cells, engines[i], heap);

  time_format_cells(cells, rounds, min_time, band_min_time);

  std::vector<Target> result;
  const FormatEngine *binary128 = engines[0], *double_double = engines[1];
  const Extreme over_x87 =
      extreme_ratio(cells, binary128, kOursColumn, kX87Column, kShortCounts,
                    true);
  result.push_back(ratio_target(
      format("binary128 6-40 e,f,g ours/x87 engine <= %gx", kOverX87),
      over_x87, met_if(over_x87.ratio <= kOverX87)));
  const Extreme mpfr = extreme_ratio(cells, binary128, kMpfrColumn,
                                     kOursColumn, INT32_MAX, false);
  result.push_back(ratio_target("binary128 every cell e,f mpfr/ours > 1x",
                                mpfr, met_if(mpfr.ratio > 1)));
  result.push_back(ratio_target(
      "double_double every cell e,f mpfr/ours",
      extreme_ratio(cells, double_double, kMpfrColumn, kOursColumn,
                    INT32_MAX, false),
      Target::kMeasured));
  for (int i = 0; i < 3; ++i) {
    const auto it = code_bytes.find(engines[i]->name);
    add_resources(result, engines[i], stack[i],
                  it == code_bytes.end() ? -1 : it->second,
                  engines[i] != engine_of(Format::kX87Extended));
  }
  const unsigned long calls = heap.library + heap.qgcvt;
  result.push_back({"formats no heap: 0 allocations",
                    std::to_string(calls) + " calls (qgcvt: " +
                        std::to_string(heap.qgcvt) + ")",
                    met_if(calls == 0)});

  FILE *f = tsv_path.empty() ? stdout : std::fopen(tsv_path.c_str(), "w");
  if (!f) fail("cannot write the --tsv file");
  write_tsv(f, cells, result);
  if (f != stdout) std::fclose(f);
  return 0;
}
