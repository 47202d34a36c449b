// The conversions' environment: they never touch the heap, and threads each
// with their own buffers and rounding modes get the single-thread results.
#include <fenv.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <latch>
#include <thread>
#include <vector>

#include "exact_harness.h"
#include "qefgcvt.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QEFGCVT_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define QEFGCVT_SANITIZER_ALLOCATOR 1
#endif
#endif

namespace {

// Counts allocations made by this thread while `t_counting` is set.
std::atomic<long> g_allocations{0};
thread_local bool t_counting = false;

inline void note_allocation() {
  if (t_counting) g_allocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

#ifdef QEFGCVT_SANITIZER_ALLOCATOR
// A sanitizer owns malloc and friends, so it reports them through its hook.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void *, size_t),
    void (*free_hook)(const volatile void *));

namespace {
void on_malloc(const volatile void *, size_t) { note_allocation(); }
void on_free(const volatile void *) { note_allocation(); }
bool install_hooks() {
  static const bool ok = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) != 0;
  return ok;
}
}  // namespace
#else
// Interposed allocation functions, forwarding to the C library's allocator
// (the rest of the process, gtest included, allocates as usual).
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void __libc_free(void *);
void *__libc_memalign(size_t, size_t);
void *__libc_valloc(size_t);
void *__libc_pvalloc(size_t);

void *malloc(size_t n) noexcept {
  note_allocation();
  return __libc_malloc(n);
}
void *calloc(size_t n, size_t size) noexcept {
  note_allocation();
  return __libc_calloc(n, size);
}
void *realloc(void *p, size_t n) noexcept {
  note_allocation();
  return __libc_realloc(p, n);
}
void free(void *p) noexcept {
  if (p) note_allocation();
  __libc_free(p);
}
void *memalign(size_t align, size_t n) noexcept {
  note_allocation();
  return __libc_memalign(align, n);
}
void *aligned_alloc(size_t align, size_t n) noexcept {
  note_allocation();
  return __libc_memalign(align, n);
}
int posix_memalign(void **out, size_t align, size_t n) noexcept {
  note_allocation();
  if (align < sizeof(void *) || (align & (align - 1)) != 0) return 22;  // EINVAL
  void *p = __libc_memalign(align, n);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
void *valloc(size_t n) noexcept {
  note_allocation();
  return __libc_valloc(n);
}
void *pvalloc(size_t n) noexcept {
  note_allocation();
  return __libc_pvalloc(n);
}
}
namespace {
bool install_hooks() { return true; }
}  // namespace
#endif

namespace {

using exact::Case;
using ld80::Fn;

// A mix of every case class plus the largest outputs.
std::vector<Case> case_list(uint64_t salt, size_t n) {
  exact::Gen g(exact::sweep_seed() ^ salt);
  std::vector<Case> cases;
  for (size_t i = 0; i < n; ++i) cases.push_back(g.random());
  const auto max = ld80::from_long_double(__LDBL_MAX__);
  const auto tiny = ld80::make(true, 0, 1);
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
  ASSERT_TRUE(install_hooks()) << "the sanitizer refused the allocation hooks";
  const std::vector<Case> cases = case_list(0xa110c, 50000);
  std::vector<char> buf(exact::kMaxLen + 16000);
  // The window's own machinery must not count: prove it sees an allocation.
  // Called through variables: the compiler may move a known malloc across
  // the flag's stores, as it assumes malloc reads no variable of ours.
  void *(*volatile do_malloc)(size_t) = std::malloc;
  void (*volatile do_free)(void *) = std::free;
  t_counting = true;
  void *probe = do_malloc(16);
  t_counting = false;
  do_free(probe);
  ASSERT_EQ(g_allocations.exchange(0), 1) << "the allocation counter is not wired";

  for (const Case &c : cases) {
    const long double x = ld80::to_long_double(c.v);
    int decpt = 0, sign = 0;
    fesetround(c.mode);
    t_counting = true;
    if (c.fn == Fn::Ecvt)
      (void)qecvt_r(x, c.ndigit, &decpt, &sign, buf.data(), std::min(c.len, buf.size()));
    else
      (void)qfcvt_r(x, c.ndigit, &decpt, &sign, buf.data(), std::min(c.len, buf.size()));
    // The static forms go through the same conversions.
    if (c.fn == Fn::Ecvt)
      (void)qecvt(x, c.ndigit, &decpt, &sign);
    else
      (void)qfcvt(x, c.ndigit, &decpt, &sign);
    t_counting = false;
    fesetround(FE_TONEAREST);
    if (g_allocations.load() != 0) {
      ADD_FAILURE() << exact::describe(c) << " allocated " << g_allocations.load() << " times";
      g_allocations = 0;
      break;
    }
  }
}

TEST(ExactEnvironment, ThreadsGetTheSingleThreadResults) {
  const std::vector<Case> cases = case_list(0x7123ad, 1500);
  std::vector<unsigned char> scratch;
  std::vector<exact::Observed> want;
  for (const Case &c : cases) want.push_back(exact::run(c, scratch));

  constexpr unsigned kThreads = 16;
  std::vector<std::vector<exact::Observed>> got(kThreads,
                                                std::vector<exact::Observed>(cases.size()));
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      std::vector<unsigned char> own;
      start.arrive_and_wait();
      // Each thread starts elsewhere in the list, so different cases overlap.
      const size_t n = cases.size();
      for (size_t i = 0; i < n; ++i) {
        const size_t k = (i + t * n / kThreads) % n;
        got[t][k] = exact::run(cases[k], own);
      }
    });
  for (std::thread &th : threads) th.join();

  for (unsigned t = 0; t < kThreads; ++t) {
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
