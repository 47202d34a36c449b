/* qcvt's value parser; see qcvt_value.h. */
#include "qcvt_value.h"

#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

/* The x87 extended format in memory: 8 bytes of significand, then 2 of sign
 * and exponent. */
enum { significand_bytes = 8, sign_exponent_bytes = 2 };
enum { sign_exponent_hex_digits = 4, significand_hex_digits = 16 };

static int is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
         c == '\f';
}

const char *qcvt_trim(const char *text, size_t *length) {
  const char *end = text + *length;
  while (text != end && is_blank(*text)) ++text;
  while (end != text && is_blank(end[-1])) --end;
  *length = (size_t)(end - text);
  return text;
}

static int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/* Reads 1 to max_digits hexadecimal digits, the whole of [text, end). */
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

/* 0xSSSS:MMMMMMMMMMMMMMMM over [text, end). */
static int parse_raw(const char *text, const char *end, long double *value) {
  const char *colon = memchr(text, ':', (size_t)(end - text));
  uint64_t sign_exponent = 0;
  uint64_t significand = 0;
  uint16_t sign_exponent_field;
  long double result = 0;
  if (colon == NULL || end - text < 2 || text[0] != '0' ||
      (text[1] != 'x' && text[1] != 'X'))
    return 0;
  if (!parse_hex(text + 2, colon, sign_exponent_hex_digits, &sign_exponent) ||
      !parse_hex(colon + 1, end, significand_hex_digits, &significand))
    return 0;
  sign_exponent_field = (uint16_t)sign_exponent;
  memcpy(&result, &significand, significand_bytes);
  memcpy((char *)&result + significand_bytes, &sign_exponent_field,
         sign_exponent_bytes);
  *value = result;
  return 1;
}

const char *qcvt_parse_value(const char *text, size_t length,
                             long double *value) {
  const char *end;
  char *number_end = NULL;
  long double result;
  if (memchr(text, '\0', length) != NULL) return "contains a NUL byte";
  text = qcvt_trim(text, &length);
  end = text + length;
  if (length == 0) return "empty";
  if (memchr(text, ':', length) != NULL)
    return parse_raw(text, end, value)
               ? NULL
               : "not a raw pattern 0xSSSS:MMMMMMMMMMMMMMMM";
  /* strtold stops at the first trailing blank or at text[length], the NUL. */
  errno = 0;
  result = strtold(text, &number_end);
  if (number_end == text) return "not a number";
  if (number_end != end) return "trailing characters after the number";
  if (errno == ERANGE && isinf(result))
    return "out of range: too large for long double";
  if (errno == ERANGE && result == 0)
    return "out of range: too small for long double (it would be 0)";
  *value = result;
  return NULL;
}
