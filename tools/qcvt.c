/* qcvt: shows what qecvt, qfcvt and qgcvt make of extended-precision values.
 * Written in C, as the library's C callers would use it. */
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <float.h>
#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "qefgcvt.h"

enum { show_e = 1, show_f = 2, show_g = 4, show_all = 7 };
enum { default_digits = 21 };

static const char usage[] =
    "usage: qcvt [-n DIGITS] [-e|-f|-g] [VALUE...]\n";

static const char help[] =
    "Shows the conversions of long double values by qecvt, qfcvt and qgcvt.\n"
    "\n"
    "  -n DIGITS  the ndigit argument of all three (default 21)\n"
    "  -e, -f, -g show only that conversion (default: all three)\n"
    "  VALUE      a number as strtold reads it (123.5, 1e-4000, 0x1.8p3,\n"
    "             inf, nan), or the raw 80-bit pattern 0xSSSS:MMMMMMMMMMMMMMMM\n"
    "             (sign and exponent, then the 64-bit significand), so that\n"
    "             any encoding can be looked at; - reads values from standard\n"
    "             input, one a line.  Without values a built-in set is shown.\n"
    "\n"
    "For each value, after the value and its raw pattern:\n"
    "  qecvt DIGITS decpt D sign S   DIGITS significant digits; the value\n"
    "                                is 0.DIGITS x 10^D, negative if S is 1\n"
    "  qfcvt DIGITS decpt D sign S   the digits with DIGITS places after\n"
    "                                the point, read the same way\n"
    "  qgcvt TEXT                    the printable number (\"%.*Lg\")\n"
    "\n"
    "Bad input is named on standard error, the other values are still shown,\n"
    "and the exit status is then 2.\n";

struct raw_value {
  uint16_t sign_exponent;
  uint64_t significand;
};

static long double from_raw(struct raw_value raw) {
  long double value = 0;
  memcpy(&value, &raw.significand, 8);
  memcpy((char *)&value + 8, &raw.sign_exponent, 2);
  return value;
}

static struct raw_value to_raw(long double value) {
  struct raw_value raw;
  memcpy(&raw.significand, &value, 8);
  memcpy(&raw.sign_exponent, (const char *)&value + 8, 2);
  return raw;
}

static int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/* Reads up to max_digits hexadecimal digits ending at `end`. */
static int parse_hex(const char *text, const char *end, int max_digits,
                     uint64_t *out) {
  uint64_t result = 0;
  if (end == text || end - text > max_digits) return 0;
  for (; text != end; ++text) {
    int digit = hex_digit(*text);
    if (digit < 0) return 0;
    result = result << 4 | (uint64_t)digit;
  }
  *out = result;
  return 1;
}

/* 0xSSSS:MMMMMMMMMMMMMMMM */
static int parse_raw(const char *text, long double *value) {
  const char *colon = strchr(text, ':');
  struct raw_value raw;
  uint64_t sign_exponent;
  if (colon == NULL || (strncmp(text, "0x", 2) != 0 &&
                        strncmp(text, "0X", 2) != 0))
    return 0;
  if (!parse_hex(text + 2, colon, 4, &sign_exponent) ||
      !parse_hex(colon + 1, colon + 1 + strlen(colon + 1), 16,
                 &raw.significand))
    return 0;
  raw.sign_exponent = (uint16_t)sign_exponent;
  *value = from_raw(raw);
  return 1;
}

/* Returns NULL on success, else what is wrong with `text`. */
static const char *parse_value(const char *text, long double *value) {
  char *end = NULL;
  if (strchr(text, ':') != NULL)
    return parse_raw(text, value) ? NULL
                                  : "not a raw pattern 0xSSSS:MMMMMMMMMMMMMMMM";
  if (*text == '\0') return "empty";
  errno = 0;
  *value = strtold(text, &end);
  if (end == text) return "not a number";
  if (*end != '\0') return "trailing characters after the number";
  if (errno == ERANGE && isinf(*value)) return "too large for long double";
  return NULL;
}

static int parse_digits(const char *text, int *digits) {
  char *end = NULL;
  long count;
  errno = 0;
  count = strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno == ERANGE || count < INT_MIN ||
      count > INT_MAX)
    return 0;
  *digits = (int)count;
  return 1;
}

static void show(const char *label, long double value, int digits, int which,
                char *gbuf) {
  struct raw_value raw = to_raw(value);
  int decpt = 0;
  int sign = 0;
  printf("%s (0x%04x:%016llx)\n", label, (unsigned)raw.sign_exponent,
         (unsigned long long)raw.significand);
  if (which & show_e) {
    const char *text = qecvt(value, digits, &decpt, &sign);
    printf("  qecvt %s decpt %d sign %d\n", text, decpt, sign);
  }
  if (which & show_f) {
    const char *text = qfcvt(value, digits, &decpt, &sign);
    printf("  qfcvt %s decpt %d sign %d\n", text, decpt, sign);
  }
  if (which & show_g) printf("  qgcvt %s\n", qgcvt(value, digits, gbuf));
}

static int show_text(const char *text, int digits, int which, char *gbuf) {
  long double value;
  const char *problem = parse_value(text, &value);
  if (problem != NULL) {
    fprintf(stderr, "qcvt: '%s': %s\n", text, problem);
    return 1;
  }
  show(text, value, digits, which, gbuf);
  return 0;
}

static void show_builtin(int digits, int which, char *gbuf) {
  struct sample {
    const char *label;
    struct raw_value raw;
  };
  static const struct sample samples[] = {
      {"-0", {0x8000, 0}},
      {"largest value", {0x7ffe, 0xffffffffffffffffu}},
      {"smallest normal", {0x0001, 0x8000000000000000u}},
      {"smallest subnormal", {0x0000, 1}},
      {"pseudo-denormal", {0x0000, 0x8000000000000000u}},
      {"unnormal", {0x3fff, 0x4000000000000000u}},
      {"inf", {0x7fff, 0x8000000000000000u}},
      {"-inf", {0xffff, 0x8000000000000000u}},
      {"nan", {0x7fff, 0xc000000000000000u}},
  };
  size_t i;
  show("0.1", 0.1L, digits, which, gbuf);
  show("1/3", 1.0L / 3.0L, digits, which, gbuf);
  show("pi", 3.14159265358979323846264338327950288L, digits, which, gbuf);
  for (i = 0; i < sizeof samples / sizeof samples[0]; ++i)
    show(samples[i].label, from_raw(samples[i].raw), digits, which, gbuf);
}

static int show_stdin(int digits, int which, char *gbuf) {
  char *line = NULL;
  size_t capacity = 0;
  ssize_t length;
  int bad = 0;
  while ((length = getline(&line, &capacity, stdin)) >= 0) {
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
      line[--length] = '\0';
    bad |= show_text(line, digits, which, gbuf);
  }
  free(line);
  return bad;
}

int main(int argc, char **argv) {
  int digits = default_digits;
  int which = 0;
  int bad = 0;
  int values = 0;
  int i;
  char *gbuf;
  size_t groom;

  /* Options first; anything else, including "-1.5", is a value. */
  for (i = 1; i < argc; ++i) {
    const char *arg = argv[i];
    if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
      fputs(usage, stdout);
      fputs(help, stdout);
      return 0;
    } else if (strcmp(arg, "--") == 0) {
      ++i;
      break;
    } else if (strcmp(arg, "-e") == 0) {
      which |= show_e;
    } else if (strcmp(arg, "-f") == 0) {
      which |= show_f;
    } else if (strcmp(arg, "-g") == 0) {
      which |= show_g;
    } else if (strncmp(arg, "-n", 2) == 0) {
      const char *count = arg[2] != '\0'   ? arg + 2
                          : i + 1 < argc ? argv[++i]
                                         : NULL;
      if (count == NULL) {
        fprintf(stderr, "qcvt: -n needs a digit count\n%s", usage);
        return 2;
      }
      if (!parse_digits(count, &digits)) {
        fprintf(stderr, "qcvt: digit count '%s' is not an integer; using %d\n",
                count, default_digits);
        digits = default_digits;
        bad = 1;
      }
    } else {
      break;
    }
  }
  if (which == 0) which = show_all;

  /* qgcvt's rule: max(ndigit, 1) + 9 bytes, 6 + 9 for a negative ndigit. */
  groom = (digits < 0 ? 6u : digits < 1 ? 1u : (size_t)digits) + 9;
  gbuf = malloc(groom);
  if (gbuf == NULL) {
    fprintf(stderr, "qcvt: no memory for %zu bytes\n", groom);
    return 1;
  }

  for (; i < argc; ++i, ++values) {
    if (strcmp(argv[i], "-") == 0)
      bad |= show_stdin(digits, which, gbuf);
    else
      bad |= show_text(argv[i], digits, which, gbuf);
  }
  if (values == 0) show_builtin(digits, which, gbuf);
  free(gbuf);
  if (fflush(stdout) != 0) return 1;
  return bad ? 2 : 0;
}
