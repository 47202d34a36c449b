/* The value parser of qcvt: a text to a long double, or what is wrong with
 * it.  Kept apart from qcvt's input and output so that a fuzz target can link
 * it: it neither prints nor exits, and keeps no state. */
#ifndef QCVT_VALUE_H
#define QCVT_VALUE_H

#include <stddef.h>

/* The blanks trimmed from both ends of a value: space, tab, CR, LF, VT, FF
 * (fixed, whatever the locale says).  Returns the first byte that is not a
 * blank and stores in *length the count of bytes from there to the last one
 * that is not (0 for an all-blank text). */
const char *qcvt_trim(const char *text, size_t *length);

/* Reads `text` of `length` bytes (text[length] is '\0'), surrounding blanks
 * trimmed: a number as strtold reads it in the C locale (123.5, -1e-4000,
 * 0x1.8p3, inf, nan), or a raw 80-bit pattern 0xSSSS:MMMMMMMMMMMMMMMM (sign
 * and exponent in up to 4 hexadecimal digits, significand in up to 16), which
 * can be any encoding, valid or not.  A number that overflows or underflows to
 * zero is out of range; one that becomes subnormal is accepted.  Returns NULL
 * and stores the value on success, else a static message saying what is
 * wrong (and leaves *value alone). */
const char *qcvt_parse_value(const char *text, size_t length,
                             long double *value);

#endif /* QCVT_VALUE_H */
