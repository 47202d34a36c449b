/*
 * Converts each result into one common form, a digit string with a decimal point position and a
 * sign, so that texts of different styles and separate return values can be compared field by
 * field. The reference comes from snprintf for ordinary cells and from MPFR for the near-boundary
 * ones. A mismatch of the library ends the process, while one of a peer only changes that cell's
 * outcome. The MPFR number and the kernel's power table are built by contenders_init, which must
 * run before any cell or boundary case is checked. The conversions share static buffers, so each
 * result is copied out or compared before the next call.
 */
#include "checks.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "contenders.h"
#include "heap_count.h"
#include "input_sets.h"
#include "qefgcvt.h"

namespace {

char g_ours[kTextSize];
// qgcvt's room for the largest precision checked: max(ndigit, 1) + 9.
constexpr size_t kQgcvtRoom = size_t{kHugePrecision} + 9;
char g_qgcvt[kQgcvtRoom];

// "%.*Le" text: [-]d.ddde[+-]x -> digits and decpt = x + 1.
Digits parse_e(const std::string &t) {
  // "-1.50e+03" gives digits "150", decpt 4 and negative true. The loop has no other end than the
  // 'e', so the text must be that of a finite value.
  Digits r;
  r.negative = t[0] == '-';
  // The flag doubles as an index: 1 skips the minus sign, 0 starts at the first digit.
  size_t p = r.negative;
  for (; t[p] != 'e'; ++p)
    if (t[p] != '.') r.digits += t[p];
  r.decpt = std::atoi(t.c_str() + p + 1) + 1;
  return r;
}

// "%.*Lf" text with `places` places: the digits without the point and
// leading zeros, decpt = their number - places.
Digits parse_f(const std::string &t, int places) {
  // "0.0123" with 4 places gives digits "123" and decpt 3 - 4 = -1. A text of zeros only leaves
  // the digits empty and decpt at -places.
  Digits r;
  r.negative = t[0] == '-';
  for (size_t p = r.negative; p < t.size(); ++p)
    if (t[p] != '.' && (t[p] != '0' || !r.digits.empty())) r.digits += t[p];
  r.decpt = int(r.digits.size()) - places;
  return r;
}

// snprintf's text of value i and its digits in the library's terms.  A
// negative place count (the band grid's f cells of values above
// 10^count) has no "%.*Lf" text: R, |v| 10^places rounded, then has the
// count digits that "%.*Le" gives with precision count - 1, and a zero
// more when the rounding carried into a new leading digit (which moved the
// point up).
Digits expected_digits(const Cell &c, size_t i, std::string &text) {
  // Here `text` ends up in e style, which must not be compared with a peer's f text; band cells
  // avoid that because applies() admits only ours and MPFR there.
  if (c.style == kF && c.arg[i] < 0) {
    static char e_text[kTextSize];
    std::snprintf(e_text, sizeof e_text, "%.*Le", c.count - 1, c.values[i]);
    text = e_text;
    Digits r = parse_e(text);
    // As places = count - decpt, count - places is the decpt before rounding. For 99960 with count
    // 3 and places -2, "%.2Le" gives "1.00e+05", so decpt is 6 against 3 + 2 = 5, and the digits
    // become "1000", which is 999.6 rounded.
    if (r.decpt > c.count - c.arg[i]) r.digits += '0';
    return r;
  }
  text = snprintf_text(c, i);
  return c.style == kE ? parse_e(text) : parse_f(text, c.arg[i]);
}

std::string shortened(const std::string &s) {
  constexpr size_t kShown = 80;
  return s.size() > kShown ? s.substr(0, kShown) + "..." : s;
}

[[noreturn]] void wrong(const Cell &c, size_t i, const char *who,
                        const Digits &got, const Digits &want) {
  std::fprintf(stderr,
               "qefgcvt_bench: WRONG RESULT of %s, nothing timed\n"
               "  set %s, count %d, style %s, ndigit %d\n"
               "  value %La (%.25Le)\n"
               "  got:      sign %d decpt %d \"%s\"\n"
               "  expected: sign %d decpt %d \"%s\"\n",
               who, c.set->name.c_str(), c.count, kStyleNames[c.style],
               c.arg[i], c.values[i], c.values[i], got.negative, got.decpt,
               shortened(got.digits).c_str(), want.negative, want.decpt,
               shortened(want.digits).c_str());
  std::exit(1);
}

// Only the first failure of a contender in a cell is reported. The outcome set here also makes
// verify skip that contender for the cell's remaining values.
void mark_wrong(Cell &c, Contender who, size_t i, const char *why) {
  if (c.outcome[who] == Outcome::kWrong) return;
  c.outcome[who] = Outcome::kWrong;
  std::fprintf(stderr,
               "qefgcvt_bench: %s is wrong in %s/%d/%s (first: %La, %s); "
               "not timed there\n",
               kContenderNames[who], c.set->name.c_str(), c.count,
               kStyleNames[c.style], c.values[i], why);
}

// Digits are compared as text, so a missing or extra trailing zero counts as a difference even
// where the value is the same.
bool same(const Digits &a, const Digits &b) {
  return a.digits == b.digits && a.decpt == b.decpt &&
         a.negative == b.negative;
}

// The bound truncates, so only its leading digits can be held to the
// oracle's: all but the last two, and those may still differ where a
// carry runs through trailing nines.  A few such values per cell are
// expected; more mean the kernel is broken.
constexpr int kKernelUncheckedDigits = 2;
constexpr double kKernelAllowedMisses = 0.02;
// With 17 digits wanted, the first 15 must agree, and the decimal point must agree exactly.
bool kernel_close(const Digits &got, const Digits &want) {
  const size_t n = want.digits.size() - kKernelUncheckedDigits;
  return got.decpt == want.decpt &&
         got.digits.compare(0, n, want.digits, 0, n) == 0;
}

Digits library_digits(const Cell &c, size_t i, bool wrapper,
                      HeapCalls &heap) {
  Digits r;
  int decpt = 0, sign = 0, rc = 0;
  // The counter is on only around the conversion, and the difference of two readings is added, so
  // the string copies made for the comparison stay out of the library's total.
  const unsigned long before = heap_count_calls();
  heap_count_enable(1);
  const char *text = g_ours;
  if (wrapper)
    text = c.style == kE ? qecvt(c.values[i], c.arg[i], &decpt, &sign)
                         : qfcvt(c.values[i], c.arg[i], &decpt, &sign);
  else if (c.style == kE)
    rc = qecvt_r(c.values[i], c.arg[i], &decpt, &sign, g_ours, sizeof g_ours);
  else
    rc = qfcvt_r(c.values[i], c.arg[i], &decpt, &sign, g_ours, sizeof g_ours);
  heap_count_enable(0);
  heap.library += heap_count_calls() - before;
  // The wrappers return no code, so rc keeps its 0 for them.
  if (rc != 0) fail("a reentrant conversion reported an error");
  r.digits = text;
  r.decpt = decpt;
  r.negative = sign != 0;
  return r;
}

void verify_g(Cell &c, HeapCalls &heap) {
  for (size_t i = 0; i < c.values.size(); ++i) {
    const std::string want = snprintf_text(c, i);
    const unsigned long before = heap_count_calls();
    heap_count_enable(1);
    qgcvt(c.values[i], c.arg[i], g_qgcvt);
    heap_count_enable(0);
    heap.qgcvt += heap_count_calls() - before;
    if (want != g_qgcvt) {
      // The whole text, point and exponent included, travels in the digits field so that wrong()
      // can print it; the sign and decpt in that message mean nothing here.
      Digits got, expected;
      got.digits = g_qgcvt;
      expected.digits = want;
      wrong(c, i, "qgcvt", got, expected);
    }
  }
}

}  // namespace

void check_setup() {
  Dl_info self, info;
  static int anchor;
  // dladdr reports the load address of the object that holds an address. The static variable lies
  // in this program, so a conversion bound to a shared C library instead would show a different
  // base.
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
  check_heap_counter();
}

void verify(Cell &c, HeapCalls &heap) {
  // Every outcome is set afresh before any value is looked at, since the loops below test for
  // kTimed to decide which peers to run.
  for (int who = 0; who < kContenders; ++who)
    c.outcome[who] = applies(Contender(who), c) ? Outcome::kTimed
                                                : Outcome::kNotApplicable;
  if (c.style == kG) return verify_g(c, heap);
  size_t kernel_misses = 0;
  for (size_t i = 0; i < c.values.size(); ++i) {
    std::string text;
    const Digits want = expected_digits(c, i, text);
    const Digits ours = library_digits(c, i, false, heap);
    if (!same(ours, want)) wrong(c, i, "the library", ours, want);
    const Digits wrapped = library_digits(c, i, true, heap);
    // Comparing with ours is enough, because ours has just matched the reference.
    if (!same(wrapped, ours)) wrong(c, i, "the wrapper", wrapped, ours);

    // These two must reproduce snprintf's text byte for byte, exponent format included, not merely
    // the same digits.
    for (Contender who : {kToChars, kFmt})
      if (c.outcome[who] == Outcome::kTimed && peer_text(who, c, i) != text)
        mark_wrong(c, who, i, "its text differs from snprintf's");
    Digits got;
    if (c.outcome[kMpfr] == Outcome::kTimed &&
        (!peer_digits(kMpfr, c, i, got) || !same(got, want)))
      mark_wrong(c, kMpfr, i, "its digits differ from snprintf's");
    if (c.outcome[kKernel] == Outcome::kTimed) {
      peer_digits(kKernel, c, i, got);
      kernel_misses += !kernel_close(got, want);
    }
  }
  // Judged over the whole cell: among 100 values two misses pass and a third marks the kernel
  // wrong, while a cell of fewer than 50 values allows none.
  if (c.outcome[kKernel] == Outcome::kTimed &&
      double(kernel_misses) > kKernelAllowedMisses * double(c.values.size()))
    mark_wrong(c, kKernel, 0, "too many leading digits differ");
}

void verify_boundary_cases(const std::vector<BoundaryCase> &cases,
                           int max_digits, HeapCalls &heap) {
  // The cell keeps only a pointer to its set, and wrong() reads the set's name through it.
  static const InputSet set{"near-boundary", {}, {}, false};
  for (const BoundaryCase &k : cases) {
    if (k.digits > max_digits) continue;
    // A cell of one value in e style, where the argument is the digit count itself, so k.digits
    // fills both places.
    const Cell c{&set, k.digits, kE, {k.value}, {k.digits}};
    const Digits ours = library_digits(c, 0, false, heap);
    const Digits want = exact_digits(k.value, k.digits);
    if (!same(ours, want)) wrong(c, 0, "the library", ours, want);
  }
}

// ---- worst-case stack ---------------------------------------------------

namespace {

using Conversion = int (*)(long double, int, int *, int *, char *, size_t);
using Wrapper = char *(*)(long double, int, int *, int *);
using General = char *(*)(long double, int, char *);

// Either the e and f cells through the four digit conversions, or the g
// cells through qgcvt.
struct StackRun {
  const std::vector<Cell> *cells;
  bool general;
  Conversion ecvt_r, fcvt_r;
  Wrapper ecvt, fcvt;
  General gcvt;
};

int no_conversion(long double, int, int *, int *, char *, size_t) {
  return 0;
}
char *no_wrapper(long double, int, int *, int *) { return g_ours; }
char *no_general(long double, int, char *buf) { return buf; }

void *stack_run(void *arg) {
  const StackRun &r = *static_cast<const StackRun *>(arg);
  int decpt, sign;
  heap_count_enable(1);
  for (const Cell &c : *r.cells) {
    // Takes g cells when `general` is set and e and f cells otherwise, so the two depths never
    // mix.
    if ((c.style == kG) != r.general) continue;
    for (size_t i = 0; i < c.values.size(); ++i) {
      if (c.style == kG) {
        r.gcvt(c.values[i], c.arg[i], g_qgcvt);
      } else if (c.style == kE) {
        // The reentrant function and its wrapper both run on each value, so the depth covers
        // whichever goes deeper. g_ours must have at least the QEFGCVT_BUFFER_SIZE bytes promised
        // here.
        r.ecvt_r(c.values[i], c.arg[i], &decpt, &sign, g_ours,
                 QEFGCVT_BUFFER_SIZE);
        r.ecvt(c.values[i], c.arg[i], &decpt, &sign);
      } else {
        r.fcvt_r(c.values[i], c.arg[i], &decpt, &sign, g_ours,
                 QEFGCVT_BUFFER_SIZE);
        r.fcvt(c.values[i], c.arg[i], &decpt, &sign);
      }
    }
  }
  heap_count_enable(0);
  return nullptr;
}

}  // namespace

StackDepth worst_stack(const std::vector<Cell> &cells, HeapCalls &heap) {
  StackDepth depth;
  for (bool general : {false, true}) {
    // Both runs walk the same cells and differ only in the functions they call, so a difference
    // between them is due to the conversions and not to the loop.
    StackRun idle{&cells,     general,    no_conversion, no_conversion,
                  no_wrapper, no_wrapper, no_general};
    StackRun ours{&cells, general, qecvt_r, qfcvt_r, qecvt, qfcvt, qgcvt};
    (general ? depth.qgcvt : depth.digits) =
        deepest_stack(stack_run, &idle, &ours,
                      general ? &heap.qgcvt : &heap.library);
  }
  return depth;
}
