/* Replaces the allocation entry points of the process (the platform's C
 * library supports this and routes its own internal calls through them too)
 * and forwards to its allocator, counting the calls made while counting is
 * on. */
#include "heap_count.h"

#include <errno.h>
#include <stddef.h>

extern void *__libc_malloc(size_t size);
extern void *__libc_calloc(size_t count, size_t size);
extern void *__libc_realloc(void *ptr, size_t size);
extern void *__libc_memalign(size_t alignment, size_t size);

static volatile int counting;
static unsigned long calls;

static void note(void) {
  if (counting) __atomic_add_fetch(&calls, 1, __ATOMIC_RELAXED);
}

void heap_count_enable(int on) { counting = on; }
unsigned long heap_count_calls(void) {
  return __atomic_load_n(&calls, __ATOMIC_RELAXED);
}

void *malloc(size_t size) {
  note();
  return __libc_malloc(size);
}
void *calloc(size_t count, size_t size) {
  note();
  return __libc_calloc(count, size);
}
void *realloc(void *ptr, size_t size) {
  note();
  return __libc_realloc(ptr, size);
}
void *memalign(size_t alignment, size_t size) {
  note();
  return __libc_memalign(alignment, size);
}
void *aligned_alloc(size_t alignment, size_t size) {
  note();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void **out, size_t alignment, size_t size) {
  void *p;
  note();
  p = __libc_memalign(alignment, size);
  if (p == NULL) return ENOMEM;
  *out = p;
  return 0;
}
