// Second reference: the platform's "%.*Le" / "%.*Lf", which round the exact
// value once in the current rounding mode, mapped to (digits, decpt).
#include <fenv.h>

#include <cstdio>
#include <string>

#include "ld80_oracle.h"

namespace ld80 {

bool printf_reference(Fn fn, Bits b, int ndigit, int mode, std::string &text,
                      int &decpt) {
  if (is_pseudo_denormal(b)) return false;
  if (fn == Fn::Ecvt ? ndigit < 1 : ndigit < 0) return false;
  const long double x = to_long_double(b);
  const char *fmt = fn == Fn::Ecvt ? "%.*Le" : "%.*Lf";
  const int prec = fn == Fn::Ecvt ? ndigit - 1 : ndigit;
  const int saved = fegetround();
  fesetround(mode);
  // Room for 4933 integer digits, the point, the places and an exponent.
  std::string s(static_cast<size_t>(prec) + 4950, '\0');
  const int n = std::snprintf(s.data(), s.size(), fmt, prec, x);
  fesetround(saved);
  if (n < 0 || static_cast<size_t>(n) >= s.size()) return false;
  s.resize(static_cast<size_t>(n));
  return oracle::digits_from_printf(fn, s, ndigit, text, decpt);
}

}  // namespace ld80
