// qfcvt_r with the value taken by address, for qfcvt and qfcvt_r alike.
#ifndef QEFGCVT_SRC_FCVT_AT_H
#define QEFGCVT_SRC_FCVT_AT_H

#include <stddef.h>

// qfcvt_r(*value, ...).  qfcvt passes the address of its own argument
// rather than a copy: on i386 the copy, a second store and load of the
// value ahead of everything else, cost qfcvt about a tenth of an everyday
// conversion.  Internal to the library: hidden, never exported.
extern "C" __attribute__((visibility("hidden"))) int qefgcvt_fcvt_at(
    const long double *value, int ndigit, int *decpt, int *sign, char *buf,
    size_t len) noexcept;

#endif
