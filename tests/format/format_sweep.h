// The sweeps' checker for the program's format: the cases of a seeded
// generator against the oracle, e/f and qgcvt in the three locales, with
// their tally.
#ifndef QEFGCVT_TESTS_FORMAT_SWEEP_H
#define QEFGCVT_TESTS_FORMAT_SWEEP_H

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "format_harness.h"
#include "sweep_report.h"
#include "test_locales.h"

namespace format_sweep {

#ifdef QEFGCVT_SANITIZED_BUILD
// The sanitizers slow every call several times over: a tenth of the cases.
inline constexpr uint64_t kScale = 10;
#else
inline constexpr uint64_t kScale = 1;
#endif

// Checks cases of the program's format, collecting the failures.
class Sweep {
 public:
  explicit Sweep(uint64_t salt)
      : report_(exact::sweep_seed(), exact::sweep_env("QEFGCVT_SWEEP_SHOW", 12)),
        gen_(report_.seed() ^ salt ^ static_cast<uint64_t>(format_sweep::format()) << 40,
             format_sweep::format()) {}
  Gen &gen() { return gen_; }
  void check(const Case &c) { report_.add(format_sweep::check(c, scratch_)); }

  // qgcvt in one of the locales.
  void general(const Encoded &v, int ndigit, int mode) {
    const test_locales::Locales &l = test_locales::locales();
    const locale_t loc = l.loc[gen_.below(static_cast<uint64_t>(l.available))];
    general(v, ndigit, mode, loc);
  }
  void general(const Encoded &v, int ndigit, int mode, locale_t loc) {
    report_.add(format_sweep::check_general(v, ndigit, mode, loc, point(loc), scratch_));
  }
  // A Case as a %g case: the same value, mode and rounding position as a
  // count of significant digits.
  void general(const Case &c) {
    int64_t p = c.ndigit;
    const oracle::Value x = formats::value(c.v);
    if (c.fn == Fn::Fcvt && x.cls() == Class::Finite) p += x.decimal_exponent();
    if (p < 1) p = gen_.between(-1, 6);
    if (p > INT_MAX) p = INT_MAX;
    general(c.v, static_cast<int>(p), c.mode);
  }
  // %g precisions: up to the most digits any value has, and past them.
  int precision() { return gen_.precision(format_sweep::traits().max_exact_digits, INT_MAX); }

 private:
  static const std::string &point(locale_t loc) {
    static std::string points[test_locales::kCount];
    const test_locales::Locales &l = test_locales::locales();
    for (int i = 0; i < l.available; ++i)
      if (l.loc[i] == loc) {
        if (points[i].empty()) points[i] = test_locales::point_of(loc);
        return points[i];
      }
    static const std::string dot = ".";
    return dot;
  }
  exact::SweepReport report_;
  Gen gen_;
  std::vector<unsigned char> scratch_;
};

}  // namespace format_sweep

#endif
