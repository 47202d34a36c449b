// qgcvt against snprintf "%.*Lg" under the input's rounding mode and x87
// precision control, in the C locale, a comma locale and one whose decimal
// point takes two bytes, into a buffer of exactly the room the header states.
//
// Byte 10 beyond the shared layout (fuzz_input.h): bits 4-5 pick the locale.
#include <locale.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "qefgcvt.h"

namespace {

// The locales scripts/prerequisites.sh generates; C twice keeps it common.
const char *const kLocales[4] = {"C", "de_DE.UTF-8", "ps_AF.UTF-8", "C"};

// Above every significant digit a long double has (about 11500, the
// smallest subnormals'), so larger counts only add dropped zeros.
constexpr int kMaxDigits = 12000;

// The header's rule: max(ndigit, 1) + 9 bytes, 6 + 9 for a negative ndigit,
// plus the decimal point's bytes beyond the first.
size_t room_for(int ndigit) {
  const size_t digits = ndigit < 0 ? 6 : static_cast<size_t>(ndigit < 1 ? 1 : ndigit);
  return digits + 9 + std::strlen(localeconv()->decimal_point) - 1;
}

std::string reference(long double x, int ndigit, int mode) {
  fesetround(mode);
  const int n = std::snprintf(nullptr, 0, "%.*Lg", ndigit, x);
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*Lg", ndigit, x);
  fesetround(FE_TONEAREST);
  text.pop_back();
  return text;
}

int current_locale = -1;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  for (const char *name : kLocales)
    if (setlocale(LC_NUMERIC, name) == nullptr) {
      std::fprintf(stderr, "the %s locale is missing: run scripts/prerequisites.sh\n", name);
      std::exit(1);
    }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Reader in(data, size);
  const ld80::Bits v = in.value();
  const uint8_t control = in.byte();
  const fuzz::Environment env(control);
  int ndigit = in.i32();
  if (ndigit > kMaxDigits) ndigit %= kMaxDigits + 1;
  const int locale = (control >> 4) & 3;
  if (locale != current_locale) {
    setlocale(LC_NUMERIC, kLocales[locale]);
    current_locale = locale;
  }

  fuzz::Buffer buf(room_for(ndigit));
  const long double x = ld80::to_long_double(v);
  env.enter();
  const char *ret = qgcvt(x, ndigit, buf.data());
  env.leave();
  const std::string what = "qgcvt(" + ld80::describe(v) + ", " + std::to_string(ndigit) +
                           ") under " + ld80::mode_name(env.mode()) + " in " +
                           kLocales[locale];
  if (ret != buf.data()) fuzz::fail("did not return buf", what);
  const size_t n = strnlen(buf.data(), buf.len);
  if (n == buf.len) fuzz::fail("no NUL within the stated room", what);
  // snprintf takes a pseudo-denormal for a subnormal, ignoring its integer
  // bit; qgcvt gives it its x87 value instead, so the two part here.
  if (ld80::is_pseudo_denormal(v)) return 0;
  const std::string got(buf.data(), n);
  const std::string want = reference(x, ndigit, env.mode());
  if (got != want) fuzz::fail("differs from snprintf", what + ": \"" + got + "\", snprintf \"" +
                                                           want + "\"");
  return 0;
}
