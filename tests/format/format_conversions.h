// qecvt_r, qfcvt_r and qgcvt of the library built for one long double
// format (the library target qefgcvt::format_NAME), taking the value's
// bytes as that format stores them, so that one machine tests every format.
#ifndef QEFGCVT_TESTS_FORMAT_CONVERSIONS_H
#define QEFGCVT_TESTS_FORMAT_CONVERSIONS_H

#include <stddef.h>

namespace format_conversions {

// The format the library serves: QEFGCVT_FORMAT_* of src/ldbl_format.h
// (1 x87 extended, 2 binary128, 3 double-double, 4 binary64), and its
// size in bytes.
int format();
int value_bytes();
// kMaxLeadingNines of src/ldbl_format.h: the most leading nines the engine
// expects of any finite value, for the test that finds them.
int max_leading_nines();

int ecvt_r(const void *value, int ndigit, int *decpt, int *sign, char *buf,
           size_t len);
int fcvt_r(const void *value, int ndigit, int *decpt, int *sign, char *buf,
           size_t len);
char *gcvt(const void *value, int ndigit, char *buf);

}  // namespace format_conversions

#endif
