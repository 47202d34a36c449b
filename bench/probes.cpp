/*
 * Measures a run's heap calls and stack depth. deepest_stack() runs one function twice, each time
 * on a new thread with a painted stack, and subtracts the lowest overwritten addresses. The
 * function itself must switch heap counting on, since only the counter's self-check does so here.
 */
#include "probes.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "heap_count.h"

[[noreturn]] void fail(const char *what) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
  std::exit(1);
}

void check_heap_counter() {
  // Calling through a volatile pointer keeps the compiler from removing the unused malloc and free
  // pair.
  void *(*volatile allocate)(size_t) = std::malloc;
  const unsigned long before = heap_count_calls();
  heap_count_enable(1);
  void *p = allocate(16);
  heap_count_enable(0);
  std::free(p);
  if (heap_count_calls() != before + 1) fail("the heap counter counts nothing");
}

namespace {

// Runs run(arg) on a freshly painted stack; the lowest address it touched.
uintptr_t lowest_touched(void *(*run)(void *), void *arg) {
  constexpr size_t kStack = size_t{1} << 20;
  constexpr unsigned char kPaint = 0xA5;
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  void *map = mmap(nullptr, kStack + page, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (map == MAP_FAILED) fail("mmap of the stack failed");
  unsigned char *base = static_cast<unsigned char *>(map);
  // The stack grows down towards this page, so an overrun faults instead of writing below the
  // mapping.
  mprotect(base, page, PROT_NONE);
  unsigned char *stack = base + page;
  std::memset(stack, kPaint, kStack);
  pthread_attr_t attr;
  pthread_t thread;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, stack, kStack);
  if (pthread_create(&thread, &attr, run, arg) != 0)
    fail("pthread_create failed");
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  // Scans up from the deepest end; the first byte that differs from the paint marks the reach.
  size_t i = 0;
  while (i < kStack && stack[i] == kPaint) ++i;
  const uintptr_t low = reinterpret_cast<uintptr_t>(stack + i);
  munmap(map, kStack + page);
  return low;
}

}  // namespace

size_t deepest_stack(void *(*run)(void *), void *idle, void *measured,
                     unsigned long *heap_calls) {
  const uintptr_t baseline = lowest_touched(run, idle);
  // Read after the idle run, so that only the measured run's calls are added.
  const unsigned long before = heap_count_calls();
  const uintptr_t low = lowest_touched(run, measured);
  *heap_calls += heap_count_calls() - before;
  // Deeper means a lower address; the test keeps the unsigned result from wrapping.
  return baseline > low ? size_t(baseline - low) : 0;
}
