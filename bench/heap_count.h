/* Counts the allocations made while counting is switched on, so that the
 * benchmark can show that the conversions never touch the heap. */
#ifndef QEFGCVT_BENCH_HEAP_COUNT_H
#define QEFGCVT_BENCH_HEAP_COUNT_H

#ifdef __cplusplus
extern "C" {
#endif

void heap_count_enable(int on);
unsigned long heap_count_calls(void);

#ifdef __cplusplus
}
#endif

#endif
