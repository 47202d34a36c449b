// The tally of a seeded sweep: the seed printed at the start, the first few
// failures reported in full with the seed that reproduces them, and the
// count checked at the end, which fails the test if any case failed.
#ifndef QEFGCVT_TESTS_SWEEP_REPORT_H
#define QEFGCVT_TESTS_SWEEP_REPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace exact {

class SweepReport {
 public:
  SweepReport(uint64_t seed, uint64_t shown) : seed_(seed), shown_(shown) {
    std::printf("[   seed   ] QEFGCVT_SWEEP_SEED=%llu\n", static_cast<unsigned long long>(seed_));
  }
  ~SweepReport() {
    std::printf("[  cases   ] %llu checked\n", static_cast<unsigned long long>(cases_));
    EXPECT_EQ(failures_, 0u) << failures_ << " of " << cases_
                             << " cases failed; QEFGCVT_SWEEP_SEED=" << seed_;
  }
  SweepReport(const SweepReport &) = delete;
  SweepReport &operator=(const SweepReport &) = delete;

  // One case: `why` is empty when it was right, else what was wrong.
  void add(const std::string &why) {
    ++cases_;
    if (why.empty()) return;
    if (++failures_ <= shown_)
      ADD_FAILURE() << "case #" << cases_ - 1 << " (QEFGCVT_SWEEP_SEED=" << seed_ << "): " << why;
  }
  uint64_t seed() const { return seed_; }

 private:
  uint64_t seed_;
  uint64_t shown_;
  uint64_t cases_ = 0;
  uint64_t failures_ = 0;
};

}  // namespace exact

#endif
