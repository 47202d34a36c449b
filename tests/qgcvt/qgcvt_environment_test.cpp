// qgcvt's environment: threads that each use their own locale get their own
// decimal point, and huge precisions give the platform's text at once,
// without touching the heap.
#include <fenv.h>
#include <gtest/gtest.h>
#include <locale.h>

#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "../allocation_counter.h"
#include "../long_double_bits.h"
#include "qefgcvt.h"

namespace {

std::string printed(long double value, int precision) {
  const int n = std::snprintf(nullptr, 0, "%.*Lg", precision, value);
  EXPECT_GE(n, 0);
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*Lg", precision, value);
  text.pop_back();
  return text;
}

locale_t numeric_locale(const char *name) {
  return newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
}

bool locales_required() {
  const char *required = std::getenv("QEFGCVT_REQUIRE_LOCALES");
  return required != nullptr && *required != '\0';
}

// Threads on three locales at once, the process's own locale left at "C":
// each must see its own point in every text.
TEST(QgcvtThreads, EachThreadGetsItsOwnDecimalPoint) {
  const char *const names[] = {"C", "de_DE.UTF-8", "ps_AF.UTF-8"};
  std::vector<locale_t> locs;
  for (const char *name : names) {
    const locale_t l = numeric_locale(name);
    if (l == static_cast<locale_t>(0)) {
      if (locales_required()) FAIL() << name << " is not installed";
      GTEST_SKIP() << name << " is not installed";
    }
    locs.push_back(l);
  }
  const long double values[] = {-1234.5L, 1.0L / 3, 2.5e-7L, 6.02214076e23L, 0.5L,
                                encoding::smallest_subnormal(), encoding::largest()};
  const int precisions[] = {-1, 3, 17, 40, 1000};
  struct Item {
    long double value;
    int precision;
  };
  std::vector<Item> items;
  for (long double v : values)
    for (int p : precisions) items.push_back({v, p});
  std::vector<std::vector<std::string>> want(locs.size());
  for (size_t l = 0; l < locs.size(); ++l) {
    const locale_t old = uselocale(locs[l]);
    for (const Item &it : items) want[l].push_back(printed(it.value, it.precision));
    uselocale(old);
  }
  ASSERT_NE(want[0][0], want[2][0]) << "the locales share a point";

  constexpr unsigned kThreads = 12;
  constexpr int kRounds = 20;
  std::vector<std::string> first_wrong(kThreads);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      const size_t l = t % locs.size();
      uselocale(locs[l]);
      std::vector<char> buf(1100);
      start.arrive_and_wait();
      for (int round = 0; round < kRounds && first_wrong[t].empty(); ++round)
        for (size_t i = 0; i < items.size(); ++i) {
          qgcvt(items[i].value, items[i].precision, buf.data());
          if (want[l][i] != buf.data()) {
            first_wrong[t] = std::string(names[l]) + ": " + buf.data() + ", expected " + want[l][i];
            break;
          }
        }
      uselocale(LC_GLOBAL_LOCALE);
    });
  for (std::thread &th : threads) th.join();
  for (unsigned t = 0; t < kThreads; ++t) EXPECT_EQ(first_wrong[t], "") << "thread " << t;
  for (locale_t l : locs) freelocale(l);
}

// The largest precisions on the values with the longest and the most
// repetitive expansions: the platform's text at 10^6 digits (the platform
// itself allocates for that and takes milliseconds), the same at INT_MAX
// (where it would need gigabytes, or fail), in a buffer of exactly the
// text's size and without a heap call.
TEST(QgcvtHugePrecision, GivesThePrintedTextWithoutTheHeap) {
  ASSERT_TRUE(alloc_counter::ready())
      << "the allocation counter is not wired (or the sanitizer refused its hooks)";

  constexpr int kMillion = 1000000;
  const long double values[] = {encoding::smallest_subnormal(), 1.0L / 3,
                                encoding::largest(true)};
  for (long double value : values) {
    const std::string want = printed(value, kMillion);
    for (int precision : {kMillion, INT_MAX}) {
      std::vector<char> buf(want.size() + 1 + 1, '#');
      for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        fesetround(mode);
        alloc_counter::counting(true);
        qgcvt(value, precision, buf.data());
        alloc_counter::counting(false);
        fesetround(FE_TONEAREST);
        // Every digit is exact, so the mode changes nothing.
        EXPECT_EQ(std::string(buf.data()), want) << "precision " << precision;
        EXPECT_EQ(buf.back(), '#') << "wrote past the text";
      }
    }
  }
  EXPECT_EQ(alloc_counter::take(), 0) << "qgcvt allocated";
}

}  // namespace
