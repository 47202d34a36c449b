/* qcvt: shows what qecvt, qfcvt and qgcvt make of extended-precision values.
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
    "option), or the raw 80-bit pattern 0xSSSS:MMMMMMMMMMMMMMMM (sign and\n"
    "exponent, then the 64-bit significand), so that any encoding can be\n"
    "looked at.  Blanks around a value are ignored.  A number that overflows\n"
    "or underflows to zero is an error; subnormal ones are shown.  - reads\n"
    "values from standard input, one a line, blank lines skipped.  Without\n"
    "values a built-in set is shown.\n"
    "\n"
    "For each value, after the value and its raw pattern:\n"
    "  qecvt DIGITS decpt D sign S   DIGITS significant digits; the value\n"
    "                                is 0.DIGITS x 10^D, negative if S is 1\n"
    "  qfcvt DIGITS decpt D sign S   the digits with DIGITS places after\n"
    "                                the point, read the same way\n"
    "  qgcvt TEXT                    the printable number (\"%.*Lg\")\n"
    "No digits at all (qecvt with -n 0) are shown as \"\".\n"
    "A qecvt or qfcvt result longer than its 4950-byte buffer is cut, and\n"
    "its line says so.\n"
    "\n"
    "Bad input is named on standard error, the other values are still shown,\n"
    "and the exit status is then 2; it is 1 if the output could not be\n"
    "written.  A bad option or digit count stops qcvt at once with status 2.\n";

/* The longest text "%.*Lg" makes of a finite long double at any precision,
 * without its NUL.  A finite value is m * 2^e with m < 2^64 and
 * e >= -16445; below 1e-4 it is printed d.ddd...e-XXXX with as many
 * significant digits as m * 5^-e has without trailing zeros, at most
 * those of (2^64 - 1) * 5^16445: 11514.  With the sign, the point and
 * "e-4932" that is 11522 bytes, the text of -(2^64 - 1) * 2^-16445.  Fixed
 * notation is shorter: from 1e-4 up, a value with a fraction is below 2^64
 * (under 100 bytes), an integer has at most 4933 digits and the sign. */
enum { longest_finite_gcvt_text = 1 + 1 + 1 + (11514 - 1) + 6 };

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
        fputs(help, stdout);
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

/* qecvt and qfcvt report no status; their reentrant forms, given the same
 * buffer size, make the same text and say whether it was cut. */
static const char *cut_note(int (*convert)(long double, int, int *, int *,
                                           char *, size_t),
                            long double value, int digits) {
  static char scratch[QEFGCVT_BUFFER_SIZE];
  int decpt;
  int sign;
  return convert(value, digits, &decpt, &sign, scratch, sizeof scratch) != 0
             ? " (cut: only 4949 digits fit the 4950-byte buffer)"
             : "";
}

/* An empty digit string (ndigit 0, say) is shown as "", which a reader
 * cannot mistake for a missing field. */
static const char *shown_digits(const char *text) {
  return text[0] != '\0' ? text : "\"\"";
}

static void show(const char *label, size_t label_length, long double value,
                 const struct options *options, char *gbuf) {
  struct raw_value raw = to_raw(value);
  int decpt = 0;
  int sign = 0;
  printf("%.*s (0x%04x:%016llx)\n", (int)label_length, label,
         (unsigned)raw.sign_exponent, (unsigned long long)raw.significand);
  if (options->which & show_e) {
    const char *text = qecvt(value, options->digits, &decpt, &sign);
    printf("  qecvt %s decpt %d sign %d%s\n", shown_digits(text), decpt, sign,
           cut_note(qecvt_r, value, options->digits));
  }
  if (options->which & show_f) {
    const char *text = qfcvt(value, options->digits, &decpt, &sign);
    printf("  qfcvt %s decpt %d sign %d%s\n", shown_digits(text), decpt, sign,
           cut_note(qfcvt_r, value, options->digits));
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
  show("0.1", 3, 0.1L, options, gbuf);
  show("1/3", 3, 1.0L / 3.0L, options, gbuf);
  show("pi", 2, 3.14159265358979323846264338327950288L, options, gbuf);
  for (i = 0; i < sizeof samples / sizeof samples[0]; ++i)
    show(samples[i].label, strlen(samples[i].label),
         from_raw(samples[i].raw), options, gbuf);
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
