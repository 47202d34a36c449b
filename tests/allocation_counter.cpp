// In plain builds the allocation functions are interposed and forward to the
// C library's allocator (which routes its own internal calls through them
// too); a sanitizer owns them, so there its hooks report the calls.
#include "allocation_counter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QEFGCVT_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define QEFGCVT_SANITIZER_ALLOCATOR 1
#endif
#endif

namespace {

std::atomic<long> g_allocations{0};
thread_local bool t_counting = false;

inline void note_allocation() {
  if (t_counting) g_allocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

#ifdef QEFGCVT_SANITIZER_ALLOCATOR
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void *, size_t),
    void (*free_hook)(const volatile void *));

namespace {
void on_malloc(const volatile void *, size_t) { note_allocation(); }
void on_free(const volatile void *) { note_allocation(); }
bool install_hooks() {
  static const bool ok =
      __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) != 0;
  return ok;
}
}  // namespace
#else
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
  if (align < sizeof(void *) || (align & (align - 1)) != 0) return EINVAL;
  void *p = __libc_memalign(align, n);
  if (!p) return ENOMEM;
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

namespace alloc_counter {

bool ready() {
  if (!install_hooks()) return false;
  // Called through variables: the compiler may move a known malloc across
  // the flag's stores, as it assumes malloc reads no variable of ours.
  void *(*volatile do_malloc)(size_t) = std::malloc;
  void (*volatile do_free)(void *) = std::free;
  (void)take();
  t_counting = true;
  void *probe = do_malloc(16);
  t_counting = false;
  do_free(probe);
  return take() == 1;
}

void counting(bool on) { t_counting = on; }

long take() { return g_allocations.exchange(0); }

}  // namespace alloc_counter
