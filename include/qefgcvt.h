/*
 * qefgcvt: decimal conversions of `long double`, in whichever format the
 * target has: the 80-bit x87 extended format (i386, x86_64), IEEE binary128
 * (aarch64 and others), IBM double-double (ppc64) or IEEE binary64 (armhf
 * and others).
 *
 * qecvt, qfcvt  the digits of a value, with the position of the decimal point
 *               and the sign delivered apart, in storage this library owns.
 * qgcvt         a complete printable number in the caller's buffer.
 * qecvt_r, qfcvt_r
 *               the reentrant conversions underneath qecvt and qfcvt; the
 *               caller supplies the buffer and its length.
 *
 * Usable from C89 and later and from C++98 and later, before or after
 * <stdlib.h>.
 */
#ifndef QEFGCVT_H
#define QEFGCVT_H

#include <float.h>
#include <stddef.h>

/* The library's version; the build takes its project version from here.
 * QEFGCVT_VERSION is MAJOR * 10000 + MINOR * 100 + PATCH. */
#define QEFGCVT_VERSION_MAJOR 1
#define QEFGCVT_VERSION_MINOR 0
#define QEFGCVT_VERSION_PATCH 0
#define QEFGCVT_VERSION                                          \
  (QEFGCVT_VERSION_MAJOR * 10000 + QEFGCVT_VERSION_MINOR * 100 + \
   QEFGCVT_VERSION_PATCH)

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
#if __cplusplus >= 201103L
#define QEFGCVT_NOEXCEPT noexcept
#else
#define QEFGCVT_NOEXCEPT throw()
#endif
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

/* The size of the static buffers of qecvt and qfcvt: LDBL_MAX_10_EXP +
 * LDBL_DIG of the target's long double, 4950 for the x87 format (4932 + 18;
 * binary128 4965, double-double 339, binary64 323).  That holds every
 * integer digit of the largest value with some places, or that many
 * significant digits less one, and the NUL. */
#define QEFGCVT_BUFFER_SIZE (LDBL_MAX_10_EXP + LDBL_DIG)

/*
 * qgcvt: `value` as a printable number, exactly the text that
 * sprintf(buf, "%.*Lg", ndigit, value) produces on this platform: `ndigit`
 * significant digits (0 counts as 1, a negative count as 6) rounded once in
 * the current rounding mode, fixed or exponent notation by the decimal
 * exponent after rounding, trailing zeros dropped, "inf"/"nan" in lower case,
 * "-" for a set sign bit ("-0", "-nan"; invalid encodings are NaNs), and the
 * decimal-point character of LC_NUMERIC in the calling thread's locale
 * (uselocale, else setlocale), without grouping.  Deliberate differences:
 * on x87, a pseudo-denormal gets the value the x87 gives it, significand *
 * 2^-16445, as in qecvt_r, where the platform's printf misreads the
 * encoding; a double-double's text is that of its exact value hi + lo,
 * where the platform's printf rounds some values (1 + 2^-107 prints as 1
 * at 45 digits there).  Returns buf.
 *
 * Never fails, for any ndigit from INT_MIN to INT_MAX: the digits are the
 * library's own, and no value has more than 11514 significant digits (x87;
 * binary128 11563, double-double 1383, binary64 767), so a larger ndigit
 * adds nothing and costs nothing.  No byte past the text's NUL is written:
 * a buffer that holds the text suffices.  A buffer of max(ndigit, 1) + 9
 * bytes (6 + 9 for a negative ndigit) always does: the sign, the point, an
 * exponent of up to four digits ("e-4951") and the NUL; with a
 * decimal-point character longer than one byte add its extra bytes.  No
 * call writes more than those digits + 9 bytes (plus those extra bytes).
 * No heap, no static state, no locks: any number of threads may call it at
 * once, each with its own buffer.  A call uses under 17 KB of stack,
 * whatever its arguments.
 */
QEFGCVT_API char *qgcvt(long double value, int ndigit,
                        char *buf) QEFGCVT_NOEXCEPT;

/*
 * qecvt_r, qfcvt_r: the conversions of qecvt and qfcvt into the caller's
 * `buf` of `len` bytes.
 *
 * The digits are the exact value rounded once, in the current rounding mode
 * (fesetround: to nearest with ties to even by default, upward, downward,
 * toward zero), so they are those that snprintf prints for "%.*Le" / "%.*Lf"
 * under the same mode (for a double-double, those of its exact value).
 * Integer arithmetic only: the result is the same on every target and
 * whatever the x87 precision control says.
 *
 * *sign is 1 when the sign bit is set (-0.0, -inf and negative NaNs too),
 * else 0.  The text holds digits only, or "inf" / "nan" with *decpt 0.
 * On x87, encodings it treats as invalid (unnormals, pseudo-infinities,
 * pseudo-NaNs) are NaNs, and pseudo-denormals have the value the x87 gives
 * them, significand * 2^-16445.  A double-double is its exact sum hi + lo,
 * whatever the pair (a non-canonical one too); hi decides infinities, NaNs
 * and zeros, and a lo that is infinite or NaN makes a NaN.
 *
 * qecvt_r: ndigit >= 1: ndigit significant digits, the first non-zero, with
 *   value ~ 0.d1d2...dn * 10^decpt; a carry keeps the count (9.99 with 2
 *   gives "10", decpt 2).  Zero gives ndigit zeros, decpt 1.  ndigit <= 0:
 *   the empty text, decpt = floor(log10 |value|) + 1 (1 for zero).
 * qfcvt_r: R = |value| * 10^ndigit rounded to an integer (a negative ndigit
 *   rounds to tens, hundreds, ...).  R > 0: R's digits, decpt = their count
 *   - ndigit (1234.5678 with 2 gives "123457", decpt 4; 0.0006 with 3 gives
 *   "1", decpt -2).  R = 0: "0" followed by max(ndigit, 0) zeros, decpt 1.
 *   An ndigit below 1 - INT_MAX counts as 1 - INT_MAX, so that decpt fits.
 *
 * Return 0 when the whole text fits in len bytes with its NUL, -1 otherwise.
 * Then buf holds the value correctly rounded to the len - 1 digits that fit
 * (rounded once, at that coarser position) with *decpt to match; "inf" and
 * "nan" that do not fit leave the empty text.  len 1 holds the NUL alone:
 * the empty text, and -1 unless the whole text is empty (qecvt_r with
 * ndigit <= 0).  *decpt is then qecvt_r's for ndigit <= 0, and qfcvt_r's
 * for the whole text, a carry included (9.5 with 0 gives decpt 2, the text
 * being "10"): a call with len 1 tells the room that R > 0 needs, decpt +
 * ndigit + 1 bytes.  A null buf, decpt or sign, or len 0: -1 and nothing is
 * written.  That check is a safety net, not a licence: the platform's
 * <stdlib.h> declares functions of these names with nonnull pointer
 * arguments, so a program that includes it and passes a null pointer has
 * undefined behaviour at its own call site, whatever this library does.
 *
 * Any ndigit from INT_MIN to INT_MAX is valid.  No heap, no static state, no
 * locks: any number of threads may call these at once, each with its own
 * buffer.  A call uses under 5 KB of stack, whatever its arguments.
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
