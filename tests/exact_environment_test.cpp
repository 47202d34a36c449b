// The conversions' environment: they never touch the heap, and threads each
// with their own buffers and rounding modes get the single-thread results.
#include <fenv.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <latch>
#include <thread>
#include <vector>

#include "allocation_counter.h"
#include "exact_harness.h"
#include "qefgcvt.h"

namespace {

using exact::Case;
using ld80::Fn;

// A mix of every case class plus the largest outputs.
std::vector<Case> case_list(uint64_t salt, size_t n) {
  // The salt keeps this list apart from others drawn from the same sweep seed, while an unchanged
  // seed and salt rebuild the same cases.
  exact::Gen g(exact::sweep_seed() ^ salt);
  std::vector<Case> cases;
  for (size_t i = 0; i < n; ++i) cases.push_back(g.random());
  const auto max = ld80::from_long_double(__LDBL_MAX__);
  const auto tiny = ld80::make(true, 0, 1);
  // Adds five cases in each of four modes, so the list holds n + 20. The smallest subnormal has
  // decpt -4950, so 4960 places leave about 10 digits to write and 9000 places about 4050.
  for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    cases.push_back({Fn::Ecvt, max, 5000, 4950, mode});
    cases.push_back({Fn::Fcvt, max, 20, 4950, mode});
    cases.push_back({Fn::Fcvt, tiny, 4960, 4950, mode});
    cases.push_back({Fn::Ecvt, tiny, INT_MAX, 4950, mode});
    cases.push_back({Fn::Fcvt, tiny, 9000, 9002, mode});
  }
  return cases;
}

TEST(ExactEnvironment, NoHeapAllocation) {
  ASSERT_TRUE(alloc_counter::ready())
      << "the allocation counter is not wired (or the sanitizer refused its hooks)";
  const std::vector<Case> cases = case_list(0xa110c, 50000);
  // Allocated before any counting starts, so it is not charged to a conversion; the calls below
  // clamp len to its size.
  std::vector<char> buf(exact::kMaxLen + 16000);

  for (const Case &c : cases) {
    const long double x = ld80::to_long_double(c.v);
    int decpt = 0, sign = 0;
    fesetround(c.mode);
    // Counting covers the conversions alone, because the failure report below builds strings that
    // may allocate.
    alloc_counter::counting(true);
    if (c.fn == Fn::Ecvt)
      (void)qecvt_r(x, c.ndigit, &decpt, &sign, buf.data(), std::min(c.len, buf.size()));
    else
      (void)qfcvt_r(x, c.ndigit, &decpt, &sign, buf.data(), std::min(c.len, buf.size()));
    // The static forms go through the same conversions.
    if (c.fn == Fn::Ecvt)
      (void)qecvt(x, c.ndigit, &decpt, &sign);
    else
      (void)qfcvt(x, c.ndigit, &decpt, &sign);
    alloc_counter::counting(false);
    fesetround(FE_TONEAREST);
    if (const long calls = alloc_counter::take(); calls != 0) {
      ADD_FAILURE() << exact::describe(c) << " allocated " << calls << " times";
      break;
    }
  }
}

TEST(ExactEnvironment, ThreadsGetTheSingleThreadResults) {
  const std::vector<Case> cases = case_list(0x7123ad, 1500);
  std::vector<unsigned char> scratch;
  std::vector<exact::Observed> want;
  // The reference results are complete before any thread starts.
  for (const Case &c : cases) want.push_back(exact::run(c, scratch));

  constexpr unsigned kThreads = 16;
  // Rows are sized up front and each thread writes only its own, so the results need no lock.
  std::vector<std::vector<exact::Observed>> got(kThreads,
                                                std::vector<exact::Observed>(cases.size()));
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      std::vector<unsigned char> own;
      // Holds each thread until all 16 have arrived, so that thread start-up does not spread the
      // work out.
      start.arrive_and_wait();
      // Each thread starts elsewhere in the list, so different cases overlap.
      const size_t n = cases.size();
      for (size_t i = 0; i < n; ++i) {
        // With 1520 cases thread 1 starts at 95 and thread 2 at 190; the modulo wraps, so each
        // thread still runs the whole list.
        const size_t k = (i + t * n / kThreads) % n;
        got[t][k] = exact::run(cases[k], own);
      }
    });
  // The joins must come before the comparison, which reads what the threads wrote.
  for (std::thread &th : threads) th.join();

  for (unsigned t = 0; t < kThreads; ++t) {
    // Caps the report at five mismatches per thread.
    size_t wrong = 0;
    for (size_t k = 0; k < cases.size(); ++k)
      if (!(got[t][k] == want[k]) && ++wrong <= 5)
        ADD_FAILURE() << "thread " << t << ": " << exact::describe(cases[k]) << " gave "
                      << exact::mismatch(ld80::Result{want[k].text, want[k].decpt,
                                                      want[k].sign, want[k].ret, true},
                                         got[t][k]);
  }
}

}  // namespace
