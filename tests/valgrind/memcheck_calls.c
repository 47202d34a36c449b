/* Every public conversion over a fixed set of arguments, one line per
 * result.  Run natively and under memcheck, the two outputs must be the
 * same bytes and memcheck must report nothing.  Each output buffer is
 * allocated at exactly the length the call is given, so a write or read
 * past it is an error memcheck sees.
 *
 * Values are built from their raw bytes in a long double object and passed
 * as such, never through an x87 load: valgrind keeps x87 values at 64 bits,
 * so a copy through the FPU would change them before the library sees them
 * (tests/scripts/check_no_x87.sh checks this program's code too). */
#include <fenv.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "qefgcvt.h"

struct bits {
  uint16_t se; /* sign and biased exponent */
  uint64_t m;  /* significand with its explicit integer bit */
};

#define INT_BIT (UINT64_C(1) << 63)
#define EXP_BIAS 16383
#define EXP_ALL_ONES 0x7fff
#define SIGN_BIT 0x8000

/* Random cases per function on top of the fixed ones. */
#define RANDOM_CALLS 2500
/* Texts longer than this are printed as their head, length and hash. */
#define SHOWN_TEXT 48
/* Buffer for the fixed-size cases that must fit: any 40-digit result. */
#define AMPLE 64
/* A buffer that holds every result that does not run past 4949 digits:
 * the static buffers' size plus headroom. */
#define LARGE (QEFGCVT_BUFFER_SIZE + 50)

static const int modes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD,
                            FE_TOWARDZERO};
static const char mode_names[] = "NUDZ";

static uint64_t rng_state = UINT64_C(0x9e3779b97f4a7c15);
static uint64_t next_random(void) { /* splitmix64 */
  uint64_t z = (rng_state += UINT64_C(0x9e3779b97f4a7c15));
  z = (z ^ (z >> 30)) * UINT64_C(0xbf58476d1ce4e5b9);
  z = (z ^ (z >> 27)) * UINT64_C(0x94d049bb133111eb);
  return z ^ (z >> 31);
}
static int between(int lo, int hi) { /* inclusive */
  return lo + (int)(next_random() % (uint64_t)((int64_t)hi - lo + 1));
}

/* A long double object holding exactly these bytes.  Filled in place: a
 * function returning one would hand it back on the x87 stack on i386. */
static void fill(long double *v, struct bits b) {
  memset(v, 0, sizeof *v);
  memcpy(v, &b.m, sizeof b.m);
  memcpy((unsigned char *)v + sizeof b.m, &b.se, sizeof b.se);
}

static void *allocate(size_t n) {
  void *p = malloc(n ? n : 1);
  if (!p) {
    perror("malloc");
    exit(2);
  }
  return p;
}

static void print_text(const char *s) {
  const size_t n = strlen(s);
  if (n <= SHOWN_TEXT) {
    printf(" \"%s\"\n", s);
  } else {
    uint64_t h = UINT64_C(0xcbf29ce484222325); /* FNV-1a */
    size_t i;
    for (i = 0; i < n; ++i) h = (h ^ (unsigned char)s[i]) * UINT64_C(0x100000001b3);
    printf(" \"%.*s...\" (%zu digits, hash %016llx)\n", SHOWN_TEXT, s, n,
           (unsigned long long)h);
  }
}

static void print_head(const char *fn, struct bits b, int ndigit, size_t len,
                       int mode) {
  printf("%s 0x%04x:%016llx nd %d len %zu %c:", fn, b.se,
         (unsigned long long)b.m, ndigit, len, mode_names[mode]);
}

typedef int (*reentrant)(long double, int, int *, int *, char *, size_t);
typedef char *(*static_form)(long double, int, int *, int *);

static void call_r(const char *name, reentrant fn, struct bits b, int ndigit,
                   size_t len, int mode) {
  long double v;
  char *buf = allocate(len);
  int *decpt = allocate(sizeof *decpt), *sign = allocate(sizeof *sign);
  int ret;
  fill(&v, b);
  fesetround(modes[mode]);
  ret = fn(v, ndigit, decpt, sign, buf, len);
  fesetround(FE_TONEAREST);
  print_head(name, b, ndigit, len, mode);
  if (len == 0) {
    printf(" ret %d\n", ret);
  } else {
    printf(" ret %d decpt %d sign %d", ret, *decpt, *sign);
    print_text(buf);
  }
  free(buf);
  free(decpt);
  free(sign);
}

static void call_static(const char *name, static_form fn, struct bits b,
                        int ndigit, int mode) {
  long double v;
  int *decpt = allocate(sizeof *decpt), *sign = allocate(sizeof *sign);
  const char *text;
  fill(&v, b);
  fesetround(modes[mode]);
  text = fn(v, ndigit, decpt, sign);
  fesetround(FE_TONEAREST);
  print_head(name, b, ndigit, QEFGCVT_BUFFER_SIZE, mode);
  printf(" decpt %d sign %d", *decpt, *sign);
  print_text(text);
  free(decpt);
  free(sign);
}

/* The header's bound for qgcvt's buffer, allocated exactly. */
static void call_qgcvt(struct bits b, int ndigit, int mode) {
  enum { kDefaultDigits = 6, kBeyondDigits = 9 };
  const int digits = ndigit < 0 ? kDefaultDigits : ndigit < 1 ? 1 : ndigit;
  const size_t len = (size_t)digits + kBeyondDigits;
  char *buf = allocate(len);
  long double v;
  fill(&v, b);
  fesetround(modes[mode]);
  (void)qgcvt(v, ndigit, buf);
  fesetround(FE_TONEAREST);
  print_head("qgcvt", b, ndigit, len, mode);
  print_text(buf);
  free(buf);
}

/* The values of the worked cases in tests/exact_cases_test.cpp, and the
 * encodings the x87 treats as special or invalid. */
static const struct bits fixed_values[] = {
    {0x4002, UINT64_C(0x9fd70a3d70a3d70a)}, /* 9.99 */
    {0x4005, UINT64_C(0xc700000000000000)}, /* 99.5 */
    {0x3ffc, UINT64_C(0x8000000000000000)}, /* 0.125 */
    {0x3ffd, UINT64_C(0xc000000000000000)}, /* 0.375 */
    {0x3ffd, UINT64_C(0xaaaaaaaaaaaaaaab)}, /* 1/3 */
    {0x4009, UINT64_C(0x9a50000000000000)}, /* 1234.5 */
    {0x3ff6, UINT64_C(0x83126e978d4fdf3b)}, /* 0.002 */
    {0x3ff5, UINT64_C(0x83126e978d4fdf3b)}, /* 0.001, just below 10^-3 */
    {0x4008, UINT64_C(0xf9c0000000000000)}, /* 999 */
    {0x3fff, UINT64_C(0xc000000000000000)}, /* 1.5 */
    {0x400f, UINT64_C(0xf120000000000000)}, /* 123456 */
    {0x400f, UINT64_C(0xc34f800000000000)}, /* 99999 */
    {0x4009, UINT64_C(0x9a522b6ae7d566cf)}, /* 1234.5678 */
    {0x3ff4, UINT64_C(0x9d495182a9930be1)}, /* 0.0006 */
    {0x400c, UINT64_C(0xc0e6b645a1cac083)}, /* 12345.678 */
    {0x3ff1, UINT64_C(0xd1b71758e219652c)}, /* 0.0001 */
    {0x3ffe, UINT64_C(0x8000000000000000)}, /* 0.5 */
    {0x4000, UINT64_C(0xa000000000000000)}, /* 2.5 */
    {0x3fdd, UINT64_C(0xdbe6fecebdedd5bf)}, /* 1e-10 */
    {0xbfdd, UINT64_C(0xdbe6fecebdedd5bf)}, /* -1e-10 */
    {0xbfff, UINT64_C(0xa000000000000000)}, /* -1.25 */
    {0xc002, UINT64_C(0x9fd70a3d70a3d70a)}, /* -9.99 */
    /* Changed by an x87 copy under valgrind on i386. */
    {0x3f70, UINT64_C(0xc49a202bf9acab34)},
    {0xd564, UINT64_C(0x995f7eca75926651)},
    {0x0000, 0},                                  /* +0 */
    {SIGN_BIT, 0},                                /* -0 */
    {EXP_ALL_ONES, INT_BIT},                      /* inf */
    {SIGN_BIT | EXP_ALL_ONES, INT_BIT},           /* -inf */
    {EXP_ALL_ONES, UINT64_C(0xc000000000000000)}, /* quiet NaN */
    {EXP_ALL_ONES, UINT64_C(0x8000000000000001)}, /* signalling NaN */
    {SIGN_BIT | EXP_ALL_ONES, 0},                 /* pseudo-infinity */
    {EXP_ALL_ONES, UINT64_C(0x4000000000000001)}, /* pseudo-NaN */
    {EXP_BIAS, UINT64_C(0x4000000000000000)},     /* unnormal */
    {200, 0},                                     /* pseudo-zero */
    {0x0000, 1},                                  /* smallest subnormal */
    {SIGN_BIT, INT_BIT - 1},                      /* largest subnormal */
    {0x0000, INT_BIT},                            /* pseudo-denormal */
    {0x0000, ~UINT64_C(0)},                       /* largest pseudo-denormal */
    {0x0001, INT_BIT},                            /* smallest normal */
    {EXP_ALL_ONES - 1, ~UINT64_C(0)},             /* largest finite */
};
#define FIXED_VALUES (sizeof fixed_values / sizeof fixed_values[0])

/* Digit counts of the worked cases, the extremes and the static buffers'
 * edges; huge ones meet small buffers and are cut. */
static const int fixed_ndigits[] = {
    1, 2, 3, 18, 19, 20, 21, 40, 0, -1, -3, -30, 4949, 4950, 100000,
    INT_MAX, INT_MIN, 1 - INT_MAX};
#define FIXED_NDIGITS (sizeof fixed_ndigits / sizeof fixed_ndigits[0])
static const size_t fixed_lens[] = {0, 1, 2, 3, 5, 16, AMPLE};
#define FIXED_LENS (sizeof fixed_lens / sizeof fixed_lens[0])

/* Any pattern at all, a normal value anywhere, an everyday one, a
 * subnormal, or one of the fixed values. */
static struct bits random_value(void) {
  enum { kEverydaySpan = 200, kKinds = 5 };
  struct bits b;
  const uint64_t r = next_random();
  const uint16_t sign = (uint16_t)(r & SIGN_BIT);
  b.m = next_random();
  switch ((r >> 16) % kKinds) {
    case 0:
      b.se = (uint16_t)(r >> 32);
      break;
    case 1:
      b.se = (uint16_t)(sign | between(1, EXP_ALL_ONES - 1));
      b.m |= INT_BIT;
      break;
    case 2:
      b.se = (uint16_t)(sign | between(EXP_BIAS - kEverydaySpan, EXP_BIAS + kEverydaySpan));
      b.m |= INT_BIT;
      break;
    case 3:
      b.se = sign;
      b.m = (b.m & ~INT_BIT) >> between(0, 63);
      break;
    default:
      b = fixed_values[next_random() % FIXED_VALUES];
  }
  return b;
}

/* Approximately floor(log10 |value|) + 1, from the binary exponent. */
static int rough_decpt(struct bits b) {
  enum { kLog10Of2Micro = 301030, kMicro = 1000000 };
  const int e2 = (b.se & EXP_ALL_ONES) - EXP_BIAS;
  return (int)((int64_t)e2 * kLog10Of2Micro / kMicro) + 1;
}

/* Mostly everyday counts, sometimes long, sometimes an extreme. */
static int random_ndigit(int fcvt_form, struct bits b) {
  const unsigned pick = (unsigned)(next_random() % 10);
  const int base = fcvt_form ? -rough_decpt(b) : 0;
  if (pick < 6) return base + between(fcvt_form ? -2 : 1, 21);
  if (pick < 8) return base + between(22, 60);
  return fixed_ndigits[next_random() % FIXED_NDIGITS];
}

static size_t random_len(void) {
  const unsigned pick = (unsigned)(next_random() % 4);
  if (pick == 0) return (size_t)between(1, 8);
  if (pick == 1) return (size_t)between(9, AMPLE);
  if (pick == 2) return AMPLE;
  return LARGE;
}

int main(void) {
  size_t i, j, k;
  int mode, n;
  /* The fixed grid: every fixed value with every fixed count. */
  for (i = 0; i < FIXED_VALUES; ++i)
    for (j = 0; j < FIXED_NDIGITS; ++j) {
      const int nd = fixed_ndigits[j];
      mode = (int)((i + j) % 4);
      for (k = 0; k < FIXED_LENS; ++k) {
        call_r("qecvt_r", qecvt_r, fixed_values[i], nd, fixed_lens[k], mode);
        call_r("qfcvt_r", qfcvt_r, fixed_values[i], nd, fixed_lens[k], mode);
      }
      call_static("qecvt", qecvt, fixed_values[i], nd, mode);
      call_static("qfcvt", qfcvt, fixed_values[i], nd, mode);
      if (nd <= 4 * AMPLE) call_qgcvt(fixed_values[i], nd, mode);
    }
  /* The worked values to 21 digits in every mode. */
  for (i = 0; i < FIXED_VALUES; ++i)
    for (mode = 0; mode < 4; ++mode) {
      call_r("qecvt_r", qecvt_r, fixed_values[i], 21, AMPLE, mode);
      call_r("qfcvt_r", qfcvt_r, fixed_values[i], 21 - rough_decpt(fixed_values[i]), AMPLE, mode);
      call_qgcvt(fixed_values[i], 21, mode);
    }
  for (n = 0; n < RANDOM_CALLS; ++n) {
    const struct bits b = random_value();
    mode = (int)(next_random() % 4);
    call_r("qecvt_r", qecvt_r, b, random_ndigit(0, b), random_len(), mode);
    call_r("qfcvt_r", qfcvt_r, b, random_ndigit(1, b), random_len(), mode);
    call_static("qecvt", qecvt, b, random_ndigit(0, b), mode);
    call_static("qfcvt", qfcvt, b, random_ndigit(1, b), mode);
    call_qgcvt(b, between(-1, 40), mode);
  }
  return 0;
}
