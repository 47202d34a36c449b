// The exact tests of one long double format, in a program linked with the
// library built for it (qefgcvt::format_NAME): runs its qecvt_r / qfcvt_r
// and qgcvt on a value's bytes, compares with the format oracle, and
// generates cases of the format's encodings.
#ifndef QEFGCVT_TESTS_FORMAT_HARNESS_H
#define QEFGCVT_TESTS_FORMAT_HARNESS_H

#include <locale.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "conversion_check.h"
#include "oracle/format_oracle.h"

namespace format_sweep {

using formats::Class;
using formats::Encoded;
using formats::Format;
using oracle::Fn;

// The format of the library this program is linked with.
Format format();
const formats::Traits &traits();

struct Case {
  Fn fn = Fn::Ecvt;
  Encoded v;
  int ndigit = 0;
  size_t len = 0;
  int mode = 0;
};

std::string describe(const Case &c);

// Calls the conversion under c.mode in a canaried buffer (conversion_check.h),
// restoring FE_TONEAREST after.
exact::Observed run(const Case &c, std::vector<unsigned char> &scratch);

// Runs, compares with the oracle; empty when right, else a full report.
std::string check(const Case &c, std::vector<unsigned char> &scratch);
std::string check(const Case &c, const oracle::Value &v, std::vector<unsigned char> &scratch);

// qgcvt(v, ndigit) under `mode` in the thread locale `loc` (whose decimal
// point is `point`), into a buffer of exactly the expected text and its
// NUL with canaries around: empty when right, else a report.
std::string check_general(const Encoded &v, int ndigit, int mode, locale_t loc,
                          const std::string &point, std::vector<unsigned char> &scratch);

// Seeded case generators covering the classes of the format's values and
// parameters.
class Gen : public exact::Random {
 public:
  Gen(uint64_t seed, Format f) : Random(seed), f_(f), t_(formats::traits(f)) {}
  Format format() const { return f_; }

  int ndigit(Fn fn, const Encoded &v);
  size_t len(Fn fn, const Encoded &v, int ndigit, int mode);

  Encoded normal();         // any binary exponent, random significand
  Encoded everyday();       // exponent near 0
  Encoded short_decimal();  // nearest to d * 10^j with few digits
  Encoded power_of_ten();   // nearest to 10^j or a neighbour, anywhere
  Encoded subnormal();
  Encoded extreme();        // smallest/largest significands and values
  Encoded special();        // zeros, infinities, NaNs (double-double's pairs too)
  // Double-double: hi of any exponent, lo `gap` binary orders of magnitude
  // below it (negative: above), of either sign: canonical pairs, pairs
  // that overlap and sums of any width up to the 2099 bits a pair spans.
  Encoded with_gap(int gap);
  // The same with hi in 2^hi_exponent's binade (from -1074: subnormal).
  Encoded pair_at(int hi_exponent, int gap);
  // The neighbours of a value: one unit of its last place above or below
  // (double-double: of lo's, or the smallest subnormal for lo 0).
  Encoded neighbour(const Encoded &v, bool up);

  // Cases whose rounding position is an exact tie, or a near tie.
  Case exact_tie(long k);  // odd multiple of 2^k, cut at the 5
  Case integer_tie();      // odd * 5 * 10^j, cut before the 5
  Case near_tie();         // nearest encoding to a decimal tie

  Case with_value(const Encoded &v);  // random fn, ndigit, len, mode for v
  Case random();                      // any of the above

  // The decimal exponents of the format's least and greatest values.
  int lowest_power() const;
  int highest_power() const;

 private:
  Case at_cut(const Encoded &v, int64_t places);  // rounding `places` after the point
  Encoded ieee_random(bool neg, uint32_t field);  // a random fraction
  // A positive double of 2^exponent's binade, subnormal below -1022; 0
  // below the subnormals.
  uint64_t random_double(int exponent);
  Format f_;
  const formats::Traits &t_;
};

}  // namespace format_sweep

#endif
