// The double-double program's own sweep: pairs of every gap between hi
// and lo.
#include <gtest/gtest.h>

#include "format_sweep.h"

namespace {

using format_sweep::Case;
using format_sweep::Gen;
using format_sweep::Sweep;

// Double-double pairs of every gap between hi and lo: lo above hi,
// overlapping it, canonical (from 54 bits below), and sums of every width
// up to the whole range, wider than the engine's 128-bit significand from
// about 75 bits on.
TEST(FormatSweep, DoubleDoubleGaps) {
  Sweep s(0x9a9);
  Gen &g = s.gen();
  for (int gap = -60; gap <= 2100; ++gap)
    for (int i = 0; i < 8; ++i) {
      const Case c = g.with_value(g.with_gap(gap));
      s.check(c);
      if (i == 0) s.general(c);
    }
}

}  // namespace
