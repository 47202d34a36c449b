// Second reference: the platform's "%.*Le" / "%.*Lf", which round the exact
// value once in the current rounding mode, mapped to (digits, decpt).
#include <fenv.h>

#include <cstdio>
#include <cstdlib>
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

  size_t i = s[0] == '-' ? 1 : 0;
  if (s.compare(i, 3, "inf") == 0 || s.compare(i, 3, "nan") == 0) {
    text = s.substr(i, 3);
    decpt = 0;
    return true;
  }
  std::string digits;
  for (; i < s.size() && s[i] != 'e'; ++i)
    if (s[i] != '.') digits += s[i];
  if (fn == Fn::Ecvt) {
    text = digits;
    decpt = std::atoi(s.c_str() + i + 1) + 1;
    return true;
  }
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    text.assign(static_cast<size_t>(ndigit) + 1, '0');
    decpt = 1;
  } else {
    text = digits.substr(first);
    decpt = static_cast<int>(text.size()) - ndigit;
  }
  return true;
}

}  // namespace ld80
