/* qcvt's value parser; see qcvt_value.h. */
#include "qcvt_value.h"

#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The raw pattern's fields (qcvt_value.h): the sign and exponent, then the
 * rest of the encoding, in up to two 64-bit words. */
enum { sign_exponent_hex_digits = 4 };
#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
enum { rest_hex_digits = 16 };
#elif LDBL_MANT_DIG == 113 && LDBL_MAX_EXP == 16384
enum { rest_hex_digits = 28 };
/* The 112-bit fraction's top 48 bits share the high word with the sign and
 * exponent; the words lie in the target's byte order. */
enum { fraction_high_bits = 48 };
enum {
  high_word_at = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 0 : 8,
  low_word_at = 8 - high_word_at
};
#endif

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

#ifdef QCVT_RAW_PATTERN
static int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/* Reads 1 to max_digits (at most 32) hexadecimal digits, the whole of
 * [text, end): a number of up to 128 bits, out[0] its low word. */
static int parse_hex(const char *text, const char *end, int max_digits,
                     uint64_t out[2]) {
  uint64_t low = 0;
  uint64_t high = 0;
  if (end == text || end - text > max_digits) return 0;
  for (; text != end; ++text) {
    int digit = hex_digit(*text);
    if (digit < 0) return 0;
    high = high << 4 | low >> 60;
    low = low << 4 | (uint64_t)digit;
  }
  out[0] = low;
  out[1] = high;
  return 1;
}

/* The encoding of the fields, in the target's byte order: x87's, or
 * binary128's. */
static long double from_fields(uint64_t sign_exponent, const uint64_t rest[2]) {
  long double value = 0;
#if LDBL_MANT_DIG == 64
  /* 8 bytes of significand, then 2 of sign and exponent (x86 only). */
  uint16_t sign_exponent_field = (uint16_t)sign_exponent;
  memcpy(&value, &rest[0], 8);
  memcpy((char *)&value + 8, &sign_exponent_field, 2);
#else
  uint64_t high = sign_exponent << fraction_high_bits | rest[1];
  memcpy((char *)&value + high_word_at, &high, 8);
  memcpy((char *)&value + low_word_at, &rest[0], 8);
#endif
  return value;
}

/* 0xSSSS:REST over [text, end). */
static int parse_raw(const char *text, const char *end, long double *value) {
  const char *colon = memchr(text, ':', (size_t)(end - text));
  uint64_t sign_exponent[2] = {0, 0};
  uint64_t rest[2] = {0, 0};
  if (colon == NULL || end - text < 2 || text[0] != '0' ||
      (text[1] != 'x' && text[1] != 'X'))
    return 0;
  if (!parse_hex(text + 2, colon, sign_exponent_hex_digits, sign_exponent) ||
      !parse_hex(colon + 1, end, rest_hex_digits, rest))
    return 0;
  *value = from_fields(sign_exponent[0], rest);
  return 1;
}

void qcvt_raw_pattern(long double value, char out[qcvt_raw_room]) {
#if LDBL_MANT_DIG == 64
  uint64_t significand;
  uint16_t sign_exponent;
  memcpy(&significand, &value, 8);
  memcpy(&sign_exponent, (const char *)&value + 8, 2);
  snprintf(out, qcvt_raw_room, "0x%04x:%016llx", (unsigned)sign_exponent,
           (unsigned long long)significand);
#else
  uint64_t high;
  uint64_t low;
  memcpy(&high, (const char *)&value + high_word_at, 8);
  memcpy(&low, (const char *)&value + low_word_at, 8);
  snprintf(out, qcvt_raw_room, "0x%04x:%012llx%016llx",
           (unsigned)(high >> fraction_high_bits),
           (unsigned long long)(high & (((uint64_t)1 << fraction_high_bits) - 1)),
           (unsigned long long)low);
#endif
}
#else
void qcvt_raw_pattern(long double value, char out[qcvt_raw_room]) {
  (void)value;
  out[0] = '\0';
}
#endif

const char *qcvt_parse_value(const char *text, size_t length,
                             long double *value) {
  const char *end;
  char *number_end = NULL;
  long double result;
  if (memchr(text, '\0', length) != NULL) return "contains a NUL byte";
  text = qcvt_trim(text, &length);
  end = text + length;
  if (length == 0) return "empty";
#ifdef QCVT_RAW_PATTERN
  if (memchr(text, ':', length) != NULL)
    return parse_raw(text, end, value) ? NULL
                                       : "not a raw pattern " QCVT_RAW_PATTERN;
#endif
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
