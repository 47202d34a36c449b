/* The value parser of qcvt: a text to a long double, or what is wrong with
 * it.  Kept apart from qcvt's input and output so that a fuzz target can link
 * it: it neither prints nor exits, and keeps no state. */
#ifndef QCVT_VALUE_H
#define QCVT_VALUE_H

#include <float.h>
#include <stddef.h>

/* The raw pattern of the target's long double format, which qcvt reads and
 * shows: the sign and exponent in up to 4 hexadecimal digits, a colon, and
 * the rest of the encoding.
 *   x87 extended  0xSSSS:MMMMMMMMMMMMMMMM, the 64-bit significand with its
 *                 integer bit, in up to 16 digits;
 *   binary128     0xSSSS:FFFFFFFFFFFFFFFFFFFFFFFFFFFF, the 112-bit fraction
 *                 (the integer bit is implicit), in up to 28 digits.
 * QCVT_RAW_PATTERN_HELP says so in qcvt --help.  The other formats have no
 * raw pattern here (QCVT_RAW_PATTERN is not defined): a text with a colon
 * is no number. */
#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define QCVT_RAW_PATTERN "0xSSSS:MMMMMMMMMMMMMMMM"
#define QCVT_RAW_PATTERN_HELP                                                \
  "A VALUE may also be a raw 80-bit pattern 0xSSSS:MMMMMMMMMMMMMMMM (sign\n" \
  "and exponent, then the 64-bit significand), so that any encoding can be\n" \
  "looked at.\n"
#elif LDBL_MANT_DIG == 113 && LDBL_MAX_EXP == 16384
#define QCVT_RAW_PATTERN "0xSSSS:FFFFFFFFFFFFFFFFFFFFFFFFFFFF"
#define QCVT_RAW_PATTERN_HELP                                                 \
  "A VALUE may also be a raw binary128 pattern\n"                             \
  "0xSSSS:FFFFFFFFFFFFFFFFFFFFFFFFFFFF (sign and exponent, then the 112-bit\n" \
  "fraction), so that any encoding can be looked at.\n"
#endif
/* Room for the pattern qcvt_raw_pattern writes, with its NUL. */
#ifdef QCVT_RAW_PATTERN
enum { qcvt_raw_room = sizeof QCVT_RAW_PATTERN };
#else
enum { qcvt_raw_room = 1 };
#endif

/* The blanks trimmed from both ends of a value: space, tab, CR, LF, VT, FF
 * (fixed, whatever the locale says).  Returns the first byte that is not a
 * blank and stores in *length the count of bytes from there to the last one
 * that is not (0 for an all-blank text). */
const char *qcvt_trim(const char *text, size_t *length);

/* Reads `text` of `length` bytes (text[length] is '\0'), surrounding blanks
 * trimmed: a number as strtold reads it in the C locale (123.5, -1e-4000,
 * 0x1.8p3, inf, nan), or a raw pattern (above), which can be any encoding,
 * valid or not.  A number that overflows or underflows to zero is out of
 * range; one that becomes subnormal is accepted.  Returns NULL and stores
 * the value on success, else a static message saying what is wrong (and
 * leaves *value alone). */
const char *qcvt_parse_value(const char *text, size_t length,
                             long double *value);

/* The value's raw pattern with every digit shown (0x3fff:8000000000000000
 * for 1 on x87), or the empty text where the format has none. */
void qcvt_raw_pattern(long double value, char out[qcvt_raw_room]);

#endif /* QCVT_VALUE_H */
