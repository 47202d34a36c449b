// A sampled sweep on the target's binary128 long double against the
// platform's printf: the value classes of the native sweeps (every binary
// exponent, exact ties at every cut, powers of ten and their neighbours, a
// random mix of every class and argument), at strides that keep it to a few
// seconds under an emulator.  QEFGCVT_SWEEP_SEED sets the seed (printed),
// QEFGCVT_SWEEP_CASES the random mix's size.

#include <fenv.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cases.h"
#include "reference.h"

namespace {

using b128::Bits;
using b128::Case;
using b128::Fn;

constexpr uint64_t kRandomMixCases = 8000;
// Every fifth exponent field (6554 of them); every fourth power of ten from
// 10^-4966 to 10^4932 (2475), each with its two neighbours.
constexpr unsigned kFieldStride = 5;
constexpr int kPowerStride = 4;
constexpr int kReported = 10;

class Sweep {
 public:
  explicit Sweep(uint64_t salt) : seed_(b128::sweep_seed()), gen_(seed_ ^ salt) {
    std::printf("[   seed   ] QEFGCVT_SWEEP_SEED=%llu\n",
                static_cast<unsigned long long>(seed_));
  }
  ~Sweep() {
    EXPECT_EQ(failed_, 0u) << "of " << cases_
                           << " cases failed; QEFGCVT_SWEEP_SEED=" << seed_;
  }
  b128::Gen &gen() { return gen_; }
  uint64_t seed() const { return seed_; }
  void check(const Case &c) { note(b128::check(c, scratch_)); }
  void check_general(Bits v, int ndigit, int mode) {
    note(b128::check_general(v, ndigit, mode));
  }

 private:
  void note(const std::string &why) {
    ++cases_;
    if (why.empty()) return;
    if (++failed_ <= kReported) ADD_FAILURE() << why;
  }
  uint64_t seed_;
  b128::Gen gen_;
  uint64_t cases_ = 0, failed_ = 0;
  std::vector<unsigned char> scratch_;
};

TEST(Binary128Sweep, EveryBinaryExponent) {
  Sweep s(0xe2);
  for (unsigned f = static_cast<unsigned>(s.seed() % kFieldStride);
       f < b128::kExponentMask; f += kFieldStride) {
    const Bits v = s.gen().at_field(f);
    s.check(s.gen().with_value(v));
    s.check_general(v, s.gen().between(1, 40), s.gen().mode());
  }
}

TEST(Binary128Sweep, ExactTiesAtEveryCut) {
  Sweep s(0x71e5);
  for (int i = 0; i < 1500; ++i) s.check(s.gen().fraction_tie());
  for (int i = 0; i < 1000; ++i) s.check(s.gen().integer_tie());
}

// The digits next to a power of ten: a carry to "10...0" below it, the
// exponent one higher above it, in every direction.
TEST(Binary128Sweep, PowersOfTenAndNeighbours) {
  Sweep s(0x1e4);
  for (int p = -4966 + static_cast<int>(s.seed() % kPowerStride); p <= 4932;
       p += kPowerStride)
    for (const int ulps : {-1, 0, 1}) {
      const Bits v = b128::near_power_of_ten(p, ulps);
      const int mode = s.gen().mode();
      const int count = s.gen().between(1, 40);
      s.check({Fn::Ecvt, v, count, static_cast<size_t>(count) + 1, mode});
      // Places that cut at the same digit.
      const int places = count - p - 1;
      s.check({Fn::Fcvt, v, places,
               b128::full_length(Fn::Fcvt, v, places, mode) + 1, mode});
      s.check_general(v, count, mode);
    }
}

class Binary128SweepMix : public ::testing::TestWithParam<int> {};

constexpr int kShards = 4;

TEST_P(Binary128SweepMix, RandomMix) {
  Sweep s(0x313 + static_cast<uint64_t>(GetParam()));
  const uint64_t n = b128::sweep_cases(kRandomMixCases) / kShards;
  for (uint64_t i = 0; i < n; ++i) {
    const Case c = s.gen().random();
    s.check(c);
    if (i % 4 == 0) s.check_general(c.v, s.gen().between(-1, 45), c.mode);
  }
}

INSTANTIATE_TEST_SUITE_P(Shard, Binary128SweepMix, ::testing::Range(0, kShards));

}  // namespace
