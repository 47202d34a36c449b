// The exact tests of the library's own format, x87: runs qecvt_r / qfcvt_r
// on one case inside a buffer with canaries, compares with the oracle, and
// generates cases.
#ifndef QEFGCVT_TESTS_EXACT_HARNESS_H
#define QEFGCVT_TESTS_EXACT_HARNESS_H

#include <cstddef>
#include <string>
#include <vector>

#include "conversion_check.h"
#include "oracle/ld80_oracle.h"

namespace exact {

using ld80::Bits;
using ld80::Fn;

struct Case {
  Fn fn = Fn::Ecvt;
  Bits v;
  int ndigit = 0;
  size_t len = 0;
  int mode = 0;
};

std::string describe(const Case &c);

// Calls the conversion under c.mode with a scratch buffer of at least
// c.len + kTail bytes, restoring FE_TONEAREST after.
Observed run(const Case &c, std::vector<unsigned char> &scratch);

// Runs, compares with the oracle; empty when right, else a full report.
std::string check(const Case &c, std::vector<unsigned char> &scratch);

// Seeded case generators covering the classes of x87 values and parameters.
class Gen : public Random {
 public:
  explicit Gen(uint64_t seed) : Random(seed) {}

  int ndigit(Fn fn, Bits v);
  size_t len(Fn fn, Bits v, int ndigit, int mode);

  Bits normal();          // any binary exponent, random significand
  Bits everyday();        // exponent near 0
  Bits short_decimal();   // nearest to d * 10^j with few digits
  Bits power_of_ten();    // nearest to 10^j or a neighbour, anywhere
  Bits subnormal();
  Bits pseudo_denormal();
  Bits extreme();         // smallest/largest significands and values
  Bits special();         // zeros, infinities, NaNs, invalid encodings

  // Cases whose rounding position is an exact tie, or a near tie.
  Case exact_tie(long k);  // odd multiple of 2^k, cut at the 5
  Case integer_tie();      // odd * 5 * 10^j, cut before the 5
  Case near_tie();         // nearest encoding to a decimal tie

  Case with_value(Bits v);  // random fn, ndigit, len, mode for v
  Case random();            // any of the above

 private:
  Case at_cut(Bits v, int64_t places);  // rounding `places` after the point
};

}  // namespace exact

#endif
