/* qcvt: shows what qecvt, qfcvt and qgcvt make of long double values.
 * Written in C, as the library's C callers would use it. */
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <getopt.h>
#include <limits.h>
#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "qcvt_value.h"
#include "qefgcvt.h"

enum { show_e = 1, show_f = 2, show_g = 4, show_all = 7 };
enum { default_digits = 21 };
/* Status: bad input (the good values are still shown), or output failed. */
enum { status_bad_input = 2, status_output_error = 1 };
/* An error quotes no more of the bad text than this. */
enum { quote_limit = 60 };

static const char usage[] =
    "usage: qcvt [-e] [-f] [-g] [-n DIGITS] [--] [VALUE...]\n";

/* printf's format, given the static buffer's size in bytes and the digits
 * it holds. */
static const char help[] =
    "Shows the conversions of long double values by qecvt, qfcvt and qgcvt.\n"
    "\n"
    "  -n, --digits=DIGITS  the ndigit argument of all three: any int\n"
    "                       (default 21)\n"
    "  -e, --ecvt           show qecvt      \\  any of these; without any,\n"
    "  -f, --fcvt           show qfcvt       > all three are shown\n"
    "  -g, --gcvt           show qgcvt      /\n"
    "  -h, --help           show this text\n"
    "  -V, --version        show qcvt's version\n"
    "  --                   the arguments after it are values\n"
    "\n"
    "Options may come before, between or after the values.  A VALUE is a\n"
    "number as strtold reads it (123.5, -1e-4000, 0x1.8p3, inf, nan; one that\n"
    "starts with '-' and a digit, '.', \"inf\" or \"nan\" is a value, not an\n"
    "option).  Blanks around a value are ignored.  A number that overflows\n"
    "or underflows to zero is an error; subnormal ones are shown.  - reads\n"
    "values from standard input, one a line, blank lines skipped.  Without\n"
    "values a built-in set is shown.\n"
#ifdef QCVT_RAW_PATTERN_HELP
    QCVT_RAW_PATTERN_HELP
#endif
    "\n"
    "For each value, after the value and its raw pattern:\n"
    "  qecvt DIGITS decpt D sign S   DIGITS significant digits; the value\n"
    "                                is 0.DIGITS x 10^D, negative if S is 1\n"
    "  qfcvt DIGITS decpt D sign S   the digits with DIGITS places after\n"
    "                                the point, read the same way\n"
    "  qgcvt TEXT                    the printable number (\"%%.*Lg\")\n"
    "No digits at all (qecvt with -n 0) are shown as \"\".\n"
    "A qecvt or qfcvt result longer than its %d-byte buffer is cut to the\n"
    "%d digits that fit, and its line says so.\n"
    "\n"
    "Bad input is named on standard error, the other values are still shown,\n"
    "and the exit status is then 2; it is 1 if the output could not be\n"
    "written.  A bad option or digit count stops qcvt at once with status 2.\n";

/* The most significant digits of a finite long double: one is m * 2^e
 * with m < 2^P and e >= E, and below 1 it has as many significant digits
 * as m * 5^-e without trailing zeros, at most those of (2^P - 1) * 5^-E
 * (the header's figures).  x87 extended: P 64, E -16445, 11514 digits;
 * binary128: 113, -16494, 11563; binary64: 53, -1074, 767; double-double,
 * hi + lo exactly: the largest value's integer digits and lo's 1074
 * fraction digits, 1383. */
#if LDBL_MANT_DIG == 64
enum { most_exact_digits = 11514 };
#elif LDBL_MANT_DIG == 113
enum { most_exact_digits = 11563 };
#elif LDBL_MANT_DIG == 106
enum { most_exact_digits = 1383 };
#else
enum { most_exact_digits = 767 };
#endif
/* The longest text "%.*Lg" makes of a finite long double at any precision,
 * without its NUL.  Below 1e-4 a value is printed d.ddd...e-XXXX, at most
 * the sign, most_exact_digits digits, the point and an exponent of four
 * digits ("e-4932" for the longest on x87: 11522 bytes for -(2^64 - 1) *
 * 2^-16445).  Fixed notation is shorter: from 1e-4 up, a value with a
 * fraction has at most those of m * 2^e with e > -P - 14, an integer at
 * most 4933 digits and the sign. */
enum { longest_finite_gcvt_text = 1 + 1 + 1 + (most_exact_digits - 1) + 6 };

struct options {
  int digits;
  int which;
};

static void print_quoted(FILE *out, const char *text, size_t length) {
  size_t shown = length < quote_limit ? length : quote_limit;
  size_t i;
  fputc('\'', out);
  for (i = 0; i < shown; ++i) {
    unsigned char byte = (unsigned char)text[i];
    if (byte >= 0x20 && byte < 0x7f && byte != '\\')
      fputc(byte, out);
    else
      fprintf(out, "\\x%02x", byte);
  }
  fputc('\'', out);
  if (shown < length) fprintf(out, "... (%zu bytes)", length);
}

static void report(const char *what, const char *text, size_t length,
                   const char *problem) {
  fprintf(stderr, "qcvt: %s", what);
  print_quoted(stderr, text, length);
  fprintf(stderr, ": %s\n", problem);
}

/* An option error: one line saying what is wrong, then the usage. */
static int option_error(const char *what, const char *text,
                        const char *problem) {
  report(what, text, strlen(text), problem);
  fputs(usage, stderr);
  return status_bad_input;
}

/* Returns 0, or the status after an error. */
static int parse_digits(const char *text, int *digits) {
  size_t length = strlen(text);
  const char *start = qcvt_trim(text, &length);
  char *end = NULL;
  long count;
  errno = 0;
  count = strtol(start, &end, 10);
  if (length == 0 || end != start + length)
    return option_error("digit count ", text, "not an integer");
  if (errno == ERANGE || count < INT_MIN || count > INT_MAX) {
    /* "outside the int range " and two ints of up to 11 bytes */
    char range[48];
    snprintf(range, sizeof range, "outside the int range %d..%d", INT_MIN,
             INT_MAX);
    return option_error("digit count ", text, range);
  }
  *digits = (int)count;
  return 0;
}

/* A value that starts like a negative number is not an option. */
static int is_negative_number(const char *arg) {
  const char *rest = arg + 1;
  size_t i;
  static const char *const words[] = {"inf", "nan"};
  if (arg[0] != '-') return 0;
  if ((rest[0] >= '0' && rest[0] <= '9') || rest[0] == '.') return 1;
  for (i = 0; i < sizeof words / sizeof words[0]; ++i) {
    size_t j = 0;
    while (words[i][j] != '\0' && (rest[j] | 0x20) == words[i][j]) ++j;
    if (words[i][j] == '\0') return 1;
  }
  return 0;
}

static int is_value(const char *arg) {
  return arg[0] != '-' || arg[1] == '\0' || is_negative_number(arg);
}

/* Parses the options wherever they are and moves the values, in order, to
 * argv[1] onwards (slots already read).  Returns the number of values, or -1
 * with *status set after an error, --help or --version. */
static int parse_options(int argc, char **argv, struct options *options,
                         int *status) {
  static const struct option long_options[] = {
      {"digits", required_argument, NULL, 'n'},
      {"ecvt", no_argument, NULL, 'e'},
      {"fcvt", no_argument, NULL, 'f'},
      {"gcvt", no_argument, NULL, 'g'},
      {"help", no_argument, NULL, 'h'},
      {"version", no_argument, NULL, 'V'},
      {NULL, 0, NULL, 0},
  };
  /* '+': stop at values, which are taken here; ':': report a missing
   * argument as ':'. */
  static const char short_options[] = "+:efghn:V";
  int values = 0;
  opterr = 0;
  optind = 1;
  while (optind < argc) {
    const char *element = argv[optind];
    int is_long = strncmp(element, "--", 2) == 0;
    int option;
    if (strcmp(element, "--") == 0) {
      for (++optind; optind < argc; ++optind) argv[++values] = argv[optind];
      break;
    }
    if (is_value(element)) {
      argv[++values] = argv[optind++];
      continue;
    }
    option = getopt_long(argc, argv, short_options, long_options, NULL);
    switch (option) {
      case 'e': options->which |= show_e; break;
      case 'f': options->which |= show_f; break;
      case 'g': options->which |= show_g; break;
      case 'n':
        *status = parse_digits(optarg, &options->digits);
        if (*status != 0) return -1;
        break;
      case 'h':
        fputs(usage, stdout);
        printf(help, QEFGCVT_BUFFER_SIZE, QEFGCVT_BUFFER_SIZE - 1);
        *status = 0;
        return -1;
      case 'V':
        printf("qcvt %d.%d.%d\n", QEFGCVT_VERSION_MAJOR, QEFGCVT_VERSION_MINOR,
               QEFGCVT_VERSION_PATCH);
        *status = 0;
        return -1;
      case ':':
        *status = option_error("option ", is_long ? "--digits" : "-n",
                               "needs a digit count");
        return -1;
      default: {
        /* An unknown short option is the character getopt stopped at. */
        char name[3] = {'-', (char)optopt, '\0'};
        *status = is_long ? option_error("option ", element,
                                         "unknown, or takes no argument")
                          : option_error("option ", name, "unknown");
        return -1;
      }
    }
  }
  if (options->which == 0) options->which = show_all;
  return values;
}

/* Room for qgcvt's text.  The header's rule, max(ndigit, 1) + 9 bytes (6 + 9
 * for a negative ndigit), is enough at every precision; so is the longest
 * finite text with its NUL ("inf" and "-nan" are shorter), since qgcvt
 * writes no byte past its text.  The smaller of the two suffices, and keeps
 * -n 2147483647 at 11.5 KB.  Each grows by the extra bytes of a decimal
 * point longer than one byte. */
static size_t qgcvt_room(int digits) {
  size_t rule = (digits < 0 ? 6u : digits < 1 ? 1u : (size_t)digits) + 9;
  size_t longest = (size_t)longest_finite_gcvt_text + 1;
  size_t point = strlen(localeconv()->decimal_point);
  return (rule < longest ? rule : longest) + (point > 1 ? point - 1 : 0);
}

/* qecvt and qfcvt report no status; their reentrant forms, given the same
 * buffer size, make the same text and say whether it was cut. */
static void print_cut_note(int (*convert)(long double, int, int *, int *,
                                          char *, size_t),
                           long double value, int digits) {
  static char scratch[QEFGCVT_BUFFER_SIZE];
  int decpt;
  int sign;
  if (convert(value, digits, &decpt, &sign, scratch, sizeof scratch) != 0)
    printf(" (cut: only %d digits fit the %d-byte buffer)",
           QEFGCVT_BUFFER_SIZE - 1, QEFGCVT_BUFFER_SIZE);
}

/* An empty digit string (ndigit 0, say) is shown as "", which a reader
 * cannot mistake for a missing field. */
static const char *shown_digits(const char *text) {
  return text[0] != '\0' ? text : "\"\"";
}

static void show(const char *label, size_t label_length, long double value,
                 const struct options *options, char *gbuf) {
  char pattern[qcvt_raw_room];
  int decpt = 0;
  int sign = 0;
  qcvt_raw_pattern(value, pattern);
  printf("%.*s", (int)label_length, label);
  if (pattern[0] != '\0') printf(" (%s)", pattern);
  putchar('\n');
  if (options->which & show_e) {
    const char *text = qecvt(value, options->digits, &decpt, &sign);
    printf("  qecvt %s decpt %d sign %d", shown_digits(text), decpt, sign);
    print_cut_note(qecvt_r, value, options->digits);
    putchar('\n');
  }
  if (options->which & show_f) {
    const char *text = qfcvt(value, options->digits, &decpt, &sign);
    printf("  qfcvt %s decpt %d sign %d", shown_digits(text), decpt, sign);
    print_cut_note(qfcvt_r, value, options->digits);
    putchar('\n');
  }
  if (options->which & show_g)
    printf("  qgcvt %s\n", qgcvt(value, options->digits, gbuf));
}

/* Returns 1 if the text is bad. */
static int show_text(const char *text, size_t length,
                     const struct options *options, char *gbuf) {
  long double value = 0;
  const char *problem = qcvt_parse_value(text, length, &value);
  const char *label;
  if (problem != NULL) {
    report("", text, length, problem);
    return 1;
  }
  label = qcvt_trim(text, &length);
  show(label, length, value, options, gbuf);
  return 0;
}

static void show_builtin(const struct options *options, char *gbuf) {
  /* The format's edges and odd encodings as raw patterns: the label, then
   * the pattern. */
  static const char *const samples[][2] = {
#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
      {"-0", "0x8000:0"},
      {"largest value", "0x7ffe:ffffffffffffffff"},
      {"smallest normal", "0x0001:8000000000000000"},
      {"smallest subnormal", "0x0000:1"},
      {"pseudo-denormal", "0x0000:8000000000000000"},
      {"unnormal", "0x3fff:4000000000000000"},
      {"inf", "0x7fff:8000000000000000"},
      {"-inf", "0xffff:8000000000000000"},
      {"nan", "0x7fff:c000000000000000"},
#elif LDBL_MANT_DIG == 113 && LDBL_MAX_EXP == 16384
      {"-0", "0x8000:0"},
      {"largest value", "0x7ffe:ffffffffffffffffffffffffffff"},
      {"smallest normal", "0x0001:0"},
      {"smallest subnormal", "0x0000:1"},
      {"inf", "0x7fff:0"},
      {"-inf", "0xffff:0"},
      {"nan", "0x7fff:8000000000000000000000000000"},
      {"signalling nan", "0x7fff:1"},
#else
      /* No raw patterns here: what strtold reads. */
      {"-0", "-0"},
      {"inf", "inf"},
      {"-inf", "-inf"},
      {"nan", "nan"},
#endif
  };
  size_t i;
  show("0.1", 3, 0.1L, options, gbuf);
  show("1/3", 3, 1.0L / 3.0L, options, gbuf);
  show("pi", 2, 3.14159265358979323846264338327950288L, options, gbuf);
  for (i = 0; i < sizeof samples / sizeof samples[0]; ++i) {
    long double value = 0;
    (void)qcvt_parse_value(samples[i][1], strlen(samples[i][1]), &value);
    show(samples[i][0], strlen(samples[i][0]), value, options, gbuf);
  }
}

/* One value a line; blank lines are skipped.  Returns 1 if any was bad. */
static int show_stdin(const struct options *options, char *gbuf) {
  char *line = NULL;
  size_t capacity = 0;
  ssize_t read;
  int bad = 0;
  while ((read = getline(&line, &capacity, stdin)) >= 0) {
    size_t length = (size_t)read;
    size_t trimmed;
    if (length > 0 && line[length - 1] == '\n') line[--length] = '\0';
    trimmed = length;
    (void)qcvt_trim(line, &trimmed);
    if (trimmed == 0) continue;
    bad |= show_text(line, length, options, gbuf);
  }
  if (ferror(stdin)) {
    fprintf(stderr, "qcvt: reading standard input: %s\n", strerror(errno));
    bad = 1;
  }
  free(line);
  return bad;
}

/* The status, unless standard output could not be written. */
static int finish(int status) {
  if (fflush(stdout) != 0 || ferror(stdout)) {
    fprintf(stderr, "qcvt: writing standard output: %s\n", strerror(errno));
    return status_output_error;
  }
  return status;
}

int main(int argc, char **argv) {
  struct options options = {default_digits, 0};
  int status = 0;
  int bad = 0;
  int values = parse_options(argc, argv, &options, &status);
  int i;
  char *gbuf;
  size_t groom;

  if (values < 0) return finish(status);
  groom = qgcvt_room(options.digits);
  gbuf = malloc(groom);
  if (gbuf == NULL) {
    fprintf(stderr, "qcvt: no memory for %zu bytes\n", groom);
    return status_output_error;
  }
  for (i = 1; i <= values; ++i) {
    if (strcmp(argv[i], "-") == 0)
      bad |= show_stdin(&options, gbuf);
    else
      bad |= show_text(argv[i], strlen(argv[i]), &options, gbuf);
  }
  if (values == 0) show_builtin(&options, gbuf);
  free(gbuf);
  return finish(bad ? status_bad_input : 0);
}
