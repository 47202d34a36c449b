// qgcvt's formatter: the text of "%.*Lg" made from the library's own
// digits, without the platform's formatted output.
//
// The text is that of the platform's printf for every encoding but one:
// pseudo-denormals (exponent field 0, integer bit set) get the value the
// x87 gives them, significand * 2^-16445, as qecvt_r does, where the
// platform's printf misreads them.
#ifndef QEFGCVT_SRC_GENERAL_FORMAT_H
#define QEFGCVT_SRC_GENERAL_FORMAT_H

// Writes the text for *value into buf.  The value is taken by address so
// that its bytes are read as integers, never copied through the x87.
// Internal to the library: hidden, never exported.
extern "C" __attribute__((visibility("hidden"))) void qefgcvt_format_general(
    const void *value, int ndigit, char *buf) noexcept;

#endif
