// A lower bound, not a contender: the least work that e-style digits of an
// everyday normal value can cost.  The 64-bit significand times a 128-bit
// power of ten from a direct table, then the digits by pairs, truncated:
// no check of the rounding at all, so its last digits may be wrong.  The
// table shows its time to say how far the library is from the bound.
#ifndef QEFGCVT_BENCH_BEST_CASE_KERNEL_H
#define QEFGCVT_BENCH_BEST_CASE_KERNEL_H

// The largest digit count and the magnitudes the table covers.
inline constexpr int kKernelMaxDigits = 21;
inline constexpr long double kKernelLowest = 1e-30L;
inline constexpr long double kKernelHighest = 1e30L;

// Builds the table of powers (exact arithmetic, once, before timing).
void kernel_init();
// `ndigit` (1..kKernelMaxDigits) digits of |*v| into out[0..ndigit) and a
// NUL; returns decpt.  *v must be normal and within the table's magnitudes.
// By address, as a kernel that reads its argument's bytes in place would.
int best_case_kernel(const long double *v, int ndigit, char *out);

#endif
