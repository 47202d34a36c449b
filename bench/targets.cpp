// The targets.  Where they differ by ABI the first figure is x86_64's, the
// second i386's: the same arithmetic costs more in 32-bit registers, and
// the platform's snprintf slows down differently.
#include "targets.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>

#include "bands.h"

namespace {

std::string format(const char *f, double x) {
  char t[64];
  std::snprintf(t, sizeof t, f, x);
  return t;
}

const bool kWide = sizeof(void *) == 8;
// The figure for this ABI, and the name that shows both.
double per_abi(double x86_64, double i386) { return kWide ? x86_64 : i386; }
std::string both(double x86_64, double i386) {
  return format("%g", x86_64) + (x86_64 == i386 ? "" : format("|%g", i386));
}

std::string where(const Cell &c) {
  return c.set->name + "/" + std::to_string(c.count) + "/" +
         kStyleNames[c.style];
}

bool timed(const Cell &c, Contender who) {
  return c.outcome[who] == Outcome::kTimed && c.ns[who] > 0;
}

using Pick = std::function<bool(const Cell &)>;

bool in(const Cell &c, const char *set) { return c.set->name == set; }
bool e_or_f(const Cell &c) { return c.style != kG; }
// The cells of the first table, not of the band grid.
bool first_table(const Cell &c) { return !c.set->band; }

// The highest of a ratio over some cells, and where it was.
struct Highest {
  double ratio = 0;
  std::string at;
  void see(double r, const std::string &where) {
    if (at.empty() || r > ratio) ratio = r, at = where;
  }
  Target target(const std::string &name, double limit) const {
    if (at.empty()) return {name, "not timed", Target::kMissed};
    return {name, format("%.2fx", ratio) + " (" + at + ")",
            ratio <= limit ? Target::kMet : Target::kMissed};
  }
};

// The lowest ratio peer time / ours over the picked cells.
Target lowest_ratio(const std::string &name, double need,
                    const std::vector<Cell> &cells, Contender peer,
                    const Pick &pick) {
  double low = 0;
  const Cell *at = nullptr;
  for (const Cell &c : cells) {
    if (!pick(c) || !timed(c, kOurs) || !timed(c, peer)) continue;
    const double r = c.ns[peer] / c.ns[kOurs];
    if (!at || r < low) low = r, at = &c;
  }
  if (!at) return {name, "not timed", Target::kMissed};
  return {name, format("%.2fx", low) + " (" + where(*at) + ")",
          low >= need ? Target::kMet : Target::kMissed};
}

// The highest cost of the 100-digit cell over the 40-digit cell.
Target cliff(const std::vector<Cell> &cells, double limit) {
  double high = 0;
  std::string at;
  for (const Cell &hundred : cells) {
    if (hundred.count != 100 || hundred.style == kG ||
        !(in(hundred, "full") || in(hundred, "extremes")))
      continue;
    for (const Cell &forty : cells)
      if (forty.set == hundred.set && forty.style == hundred.style &&
          forty.count == 40 && timed(forty, kOurs) && timed(hundred, kOurs)) {
        const double r = hundred.ns[kOurs] / forty.ns[kOurs];
        if (at.empty() || r > high) high = r, at = where(hundred);
      }
  }
  if (at.empty()) return {"", "not timed", Target::kMissed};
  return {"", format("%.2fx", high) + " (" + at + ")",
          high <= limit ? Target::kMet : Target::kMissed};
}

// The band grid's step from each count to the next, P1 -> P2: the time
// grows by (P2 / P1)^2 times the ratio shown, which a quadratic method
// keeps near one at every step and a change of route at some count does
// not.
Target band_growth(const std::vector<Cell> &cells, double limit) {
  Highest h;
  for (const Cell &to : cells) {
    if (!to.set->band || !timed(to, kOurs)) continue;
    const int *const at = std::find(std::begin(kBandCounts),
                                    std::end(kBandCounts), to.count);
    if (at == std::begin(kBandCounts) || at == std::end(kBandCounts)) continue;
    for (const Cell &from : cells)
      if (from.set == to.set && from.style == to.style &&
          from.count == at[-1] && timed(from, kOurs)) {
        const double steps = double(to.count) / from.count;
        const double time = to.ns[kOurs] / from.ns[kOurs];
        h.see(time / (steps * steps),
              to.set->name + "/" + kStyleNames[to.style] + " " +
                  std::to_string(from.count) + "->" +
                  std::to_string(to.count) + format(": %.2fx the time", time));
      }
  }
  return h.target(format("band grid no cliff: time grows <= %g (P2/P1)^2",
                         limit),
                  limit);
}

// qgcvt against qecvt_r in the same set, count and values.
Target general_over_significant(const std::vector<Cell> &cells,
                                double limit) {
  Highest h;
  for (const Cell &g : cells) {
    if (g.style != kG || !(in(g, "typical") || in(g, "full")) ||
        !timed(g, kOurs))
      continue;
    for (const Cell &e : cells)
      if (e.set == g.set && e.style == kE && e.count == g.count &&
          e.values == g.values && timed(e, kOurs))
        h.see(g.ns[kOurs] / e.ns[kOurs], where(g));
  }
  return h.target(
      format("qgcvt costs qecvt_r: typical,full g/e <= %gx", limit), limit);
}

// Everyday values against the best-case kernel, a bound.
Target near_the_bound(const std::vector<Cell> &cells, double limit) {
  Highest h;
  for (const Cell &c : cells)
    if (in(c, "typical") && c.style == kE &&
        (c.count == 6 || c.count == 17 || c.count == 21) &&
        timed(c, kOurs) && timed(c, kKernel))
      h.see(c.ns[kOurs] / c.ns[kKernel], where(c));
  return h.target(format("typical 6,17,21 e ours/bound <= %gx", limit),
                  limit);
}

// The wrappers: the median over the cells, as one cell's ratio is within
// timing noise of 1 and a disturbed cell would sway a mean.
Target wrapper(const std::vector<Cell> &cells, Style s, double need) {
  std::vector<double> r;
  for (const Cell &c : cells)
    if (c.style == s && timed(c, kOurs) && timed(c, kWrapper))
      r.push_back(c.ns[kOurs] / c.ns[kWrapper]);
  std::sort(r.begin(), r.end());
  const size_t n = r.size();
  const std::string name =
      format(s == kE ? "qecvt costs qecvt_r: _r/qecvt >= %.2f"
                     : "qfcvt costs qfcvt_r: _r/qfcvt >= %.2f",
             need);
  if (!n) return {name, "not timed", Target::kMissed};
  const double median = (r[(n - 1) / 2] + r[n / 2]) / 2;
  return {name,
          format("median %.3f", median) + format(", lowest cell %.3f", r[0]),
          median >= need ? Target::kMet : Target::kMissed};
}

}  // namespace

std::vector<Target> targets(const std::vector<Cell> &cells,
                            const Resources &res) {
  std::vector<Target> out;
  auto ratio = [&](const std::string &what, double x86_64, double i386,
                   Contender peer, const Pick &pick) {
    out.push_back(lowest_ratio(what + " >= " + both(x86_64, i386) + "x",
                               per_abi(x86_64, i386), cells, peer, pick));
  };

  // Values far from one with long results (the band grid), no step at a
  // change of route, qgcvt as cheap as qecvt_r, everyday values near the
  // bound.
  ratio("band grid e,f mpfr/ours", 2, 2, kMpfr,
        [](const Cell &c) { return c.set->band; });
  constexpr double kBandGrowth = 1.25;
  out.push_back(band_growth(cells, kBandGrowth));
  constexpr double kGeneral = 1.3, kBound = 1.2;
  out.push_back(general_over_significant(cells, kGeneral));
  out.push_back(near_the_bound(cells, kBound));

  // Kept from the second step: everyday values, the whole range, long
  // results (e and f).
  ratio("typical 6-21 e,f snprintf/ours", 12, 9, kSnprintf,
        [](const Cell &c) {
          return in(c, "typical") && e_or_f(c) && c.count <= 21;
        });
  ratio("typical 40 e,f snprintf/ours", 8, 6, kSnprintf, [](const Cell &c) {
    return in(c, "typical") && e_or_f(c) && c.count == 40;
  });
  ratio("full 6-40 e,f snprintf/ours", 60, 100, kSnprintf,
        [](const Cell &c) {
          return in(c, "full") && e_or_f(c) && c.count <= 40;
        });
  constexpr double kCliff = 3;
  Target t = cliff(cells, kCliff);
  t.name = format("no cliff: full,extremes 100/40 digits <= %gx", kCliff);
  out.push_back(t);
  ratio("every cell 100-4949 e,f mpfr/ours", 1.2, 1.2, kMpfr,
        [](const Cell &c) {
          return first_table(c) && e_or_f(c) && c.count >= 100 &&
                 c.count <= 4949;
        });
  constexpr double kWorst = 20;
  const std::string worst_name =
      format("near-boundary <=40 digits: slowest <= %gx median", kWorst);
  if (!res.boundary_data)
    out.push_back({worst_name, "no data", Target::kNoData});
  else if (!res.worst.measured)
    out.push_back({worst_name, "no case at <= 40 digits", Target::kNoData});
  else
    out.push_back(
        {worst_name,
         format("%.1fx: ", res.worst.ratio) +
             format("%.1f us", res.worst.slowest_ns / 1e3) + " (" +
             res.worst.which + " " + std::to_string(res.worst.digits) +
             " digits), median " + format("%.0f ns", res.worst.median_ns),
         res.worst.ratio <= kWorst ? Target::kMet : Target::kMissed});

  // Kept from the first step.
  ratio("typical 6-21 e,f snprintf/ours", 5, 5, kSnprintf, [](const Cell &c) {
    return in(c, "typical") && e_or_f(c) && c.count <= 21;
  });
  ratio("full 6-21 e,f snprintf/ours", 15, 15, kSnprintf, [](const Cell &c) {
    return in(c, "full") && e_or_f(c) && c.count <= 21;
  });
  ratio("typical,full 40 e,f snprintf/ours", 3, 3, kSnprintf,
        [](const Cell &c) {
          return (in(c, "typical") || in(c, "full")) && e_or_f(c) &&
                 c.count == 40;
        });
  ratio("every cell e,f snprintf/ours", 1, 1, kSnprintf,
        [](const Cell &c) { return first_table(c) && e_or_f(c); });

  // qgcvt.
  auto g = [](const Cell &c) { return c.style == kG; };
  ratio("g typical 6-21 snprintf/ours", 5, 5, kSnprintf, [&](const Cell &c) {
    return g(c) && in(c, "typical") && c.count <= 21;
  });
  ratio("g typical 40 snprintf/ours", 4, 4, kSnprintf, [&](const Cell &c) {
    return g(c) && in(c, "typical") && c.count == 40;
  });
  ratio("g full 6-40 snprintf/ours", 20, 20, kSnprintf, [&](const Cell &c) {
    return g(c) && in(c, "full") && c.count <= 40;
  });
  ratio("g every cell 6-4949 snprintf/ours", 2, 2, kSnprintf,
        [&](const Cell &c) {
          return first_table(c) && g(c) && c.count <= 4949;
        });
  ratio("g precision 10^6 snprintf/ours", 100, 100, kSnprintf,
        [&](const Cell &c) { return g(c) && in(c, "g-huge"); });

  // Resources.
  // A wrapper costs its _r form plus one call with two arguments more and
  // the value copied onto the stack (three words on i386): 2-4% of an
  // everyday conversion, so the median lies between 0.96 and 0.99.
  const double kCodeKb = 56, kStackKb = 12, kWrapper = 0.95;
  for (Style s : {kE, kF}) out.push_back(wrapper(cells, s, kWrapper));
  const std::string code_name = format("code+tables <= %g KB", kCodeKb);
  if (res.code_bytes >= 0)
    out.push_back({code_name, format("%.1f KB", double(res.code_bytes) / 1024),
                   double(res.code_bytes) <= kCodeKb * 1024 ? Target::kMet
                                                    : Target::kMissed});
  else
    out.push_back({code_name, "not measured", Target::kNoData});
  auto stack = [&](const char *what, size_t bytes, double limit_kb) {
    out.push_back({format(what, limit_kb), format("%.1f KB", double(bytes) / 1024),
                   double(bytes) <= limit_kb * 1024 ? Target::kMet
                                                    : Target::kMissed});
  };
  stack("stack <= %g KB", res.stack.digits, kStackKb);
  // The header's bound for qgcvt, whatever the precision.
  constexpr double kQgcvtStackKb = 17;
  stack("qgcvt stack <= %g KB", res.stack.qgcvt, kQgcvtStackKb);
  const unsigned long heap = res.heap.library + res.heap.qgcvt;
  out.push_back({"no heap: 0 allocations",
                 std::to_string(heap) + " calls (qgcvt: " +
                     std::to_string(res.heap.qgcvt) + ")",
                 heap == 0 ? Target::kMet : Target::kMissed});
  return out;
}
