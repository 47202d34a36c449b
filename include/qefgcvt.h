/*
 * qefgcvt: decimal conversions of the 80-bit x87 extended-precision
 * `long double`.
 *
 * qecvt, qfcvt  the digits of a value, with the position of the decimal point
 *               and the sign delivered apart, in storage this library owns.
 * qgcvt         a complete printable number in the caller's buffer.
 * qecvt_r, qfcvt_r
 *               the reentrant conversions underneath qecvt and qfcvt; the
 *               caller supplies the buffer and its length.
 *
 * Usable from C99 and later and from C++, before or after <stdlib.h>.
 */
#ifndef QEFGCVT_H
#define QEFGCVT_H

#include <stddef.h>

/* Only the library's own build marks its definitions for export; the shared
 * library is otherwise built with hidden visibility. */
#if defined(QEFGCVT_BUILDING) && defined(__GNUC__)
#define QEFGCVT_API __attribute__((visibility("default")))
#else
#define QEFGCVT_API
#endif

/* The platform's <stdlib.h> declares functions of these names as
 * non-throwing; a C++ redeclaration must agree with it. */
#ifdef __cplusplus
#define QEFGCVT_NOEXCEPT noexcept
extern "C" {
#else
#define QEFGCVT_NOEXCEPT
#endif

/*
 * qecvt: `ndigit` significant digits of `value`.
 * qfcvt: the digits of `value` with `ndigit` digits after the decimal point.
 *
 * The digits are returned as a NUL-terminated string without sign or point;
 * the position of the decimal point relative to the first digit is stored in
 * *decpt and the sign (1 if negative, else 0) in *sign.  Digits, decpt and
 * sign are those of qecvt_r / qfcvt_r below, given a buffer of
 * QEFGCVT_BUFFER_SIZE bytes; a result that does not fit is cut there as
 * qecvt_r / qfcvt_r describe.  No status is reported.
 *
 * The string lives in a static buffer of QEFGCVT_BUFFER_SIZE bytes, one for
 * qecvt and another for qfcvt; the returned address is the same on every call.
 * It stays valid until the next call of the same function anywhere in the
 * process, which overwrites it; a call of the other function leaves it alone.
 * Neither function is reentrant or safe to call from two threads at once:
 * copy the result, or call qecvt_r / qfcvt_r with a buffer of your own.
 * decpt and sign must point to writable ints.
 */
QEFGCVT_API char *qecvt(long double value, int ndigit, int *decpt,
                        int *sign) QEFGCVT_NOEXCEPT;
QEFGCVT_API char *qfcvt(long double value, int ndigit, int *decpt,
                        int *sign) QEFGCVT_NOEXCEPT;

/* The size of the static buffers of qecvt and qfcvt: LDBL_MAX_10_EXP (4932)
 * + LDBL_DIG (18).  That holds every integer digit of the largest value with
 * some places, or 4949 significant digits, and the NUL. */
#define QEFGCVT_BUFFER_SIZE 4950

/*
 * qgcvt: `value` as a printable number, exactly the text that
 * sprintf(buf, "%.*Lg", ndigit, value) produces: `ndigit` significant digits
 * (0 counts as 1, a negative count as 6), fixed or exponent notation by the
 * value's decimal exponent, trailing zeros dropped, "inf"/"nan" in lower case,
 * the current locale's decimal-point character.  Returns buf.
 *
 * Nothing limits the length written: buf must have room for
 * max(ndigit, 1) + 9 bytes (6 + 9 for a negative ndigit), which covers the
 * sign, the point, an exponent of up to four digits ("e-4951") and the NUL.
 * With a decimal-point character longer than one byte add its extra bytes.
 * Safe to call from several threads at once, each with its own buffer.
 */
QEFGCVT_API char *qgcvt(long double value, int ndigit,
                        char *buf) QEFGCVT_NOEXCEPT;

/*
 * qecvt_r, qfcvt_r: the conversions of qecvt and qfcvt into the caller's
 * `buf` of `len` bytes.  Return 0 when the whole text fits with its NUL,
 * -1 otherwise.
 */
QEFGCVT_API int qecvt_r(long double value, int ndigit, int *decpt, int *sign,
                        char *buf, size_t len) QEFGCVT_NOEXCEPT;
QEFGCVT_API int qfcvt_r(long double value, int ndigit, int *decpt, int *sign,
                        char *buf, size_t len) QEFGCVT_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#undef QEFGCVT_NOEXCEPT

#endif /* QEFGCVT_H */
