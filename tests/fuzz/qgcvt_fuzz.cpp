// qgcvt against snprintf "%.*Lg" under the input's rounding mode and x87
// precision control, in the C locale, a comma locale and one whose decimal
// point takes two bytes, set for the process or for the thread alone, into a
// buffer of exactly the room the header states or of exactly the text.
//
// Byte 10 beyond the shared layout (fuzz_input.h): bits 4-5 pick the
// locale, bit 6 a buffer of exactly the text, bit 7 uselocale over a
// different process locale.  ndigit is any int.
#include <locale.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "qefgcvt.h"

namespace {

// The locales scripts/prerequisites.sh generates; C twice keeps it common.
const char *const kLocales[4] = {"C", "de_DE.UTF-8", "ps_AF.UTF-8", "C"};
locale_t thread_locales[4];

// Above the most significant digits any long double has (11514, the header
// says), so a larger count gives the same text: the reference is asked for
// no more, and the header's room for a count above it is never allocated.
constexpr int kMaxDigits = 12000;

// The header's rule: max(ndigit, 1) + 9 bytes, 6 + 9 for a negative ndigit,
// plus the decimal point's bytes beyond the first.
size_t room_for(int ndigit) {
  const size_t digits = ndigit < 0 ? 6 : static_cast<size_t>(std::max(ndigit, 1));
  return digits + 9 + std::strlen(localeconv()->decimal_point) - 1;
}

// snprintf takes a pseudo-denormal for a subnormal, ignoring its integer
// bit; its x87 value, significand * 2^-16445, which qgcvt gives, is that of
// the normal encoding with exponent 1.
ld80::Bits printable_twin(ld80::Bits v) {
  if (ld80::is_pseudo_denormal(v)) v.se = static_cast<uint16_t>(v.se | 1);
  return v;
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

// The process locale, set only when it changes: setlocale is slow.
void set_process_locale(int index) {
  static int current = -1;
  if (index == current) return;
  setlocale(LC_NUMERIC, kLocales[index]);
  current = index;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  for (int i = 0; i < 4; ++i) {
    thread_locales[i] = newlocale(LC_NUMERIC_MASK, kLocales[i], nullptr);
    if (thread_locales[i] == nullptr) {
      std::fprintf(stderr, "the %s locale is missing: run scripts/prerequisites.sh\n",
                   kLocales[i]);
      std::exit(1);
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Reader in(data, size);
  const ld80::Bits v = in.value();
  const uint8_t control = in.byte();
  const fuzz::Environment env(control);
  const int ndigit = in.i32();
  const int locale = (control >> 4) & 3;
  const bool fit_text = (control & 0x40) != 0 || ndigit > kMaxDigits;
  const bool per_thread = (control & 0x80) != 0;
  if (per_thread) {
    set_process_locale((locale + 1) % 4);
    uselocale(thread_locales[locale]);
  } else {
    set_process_locale(locale);
  }

  const std::string want = reference(ld80::to_long_double(printable_twin(v)),
                                     std::min(ndigit, kMaxDigits), env.mode());
  fuzz::Buffer buf(fit_text ? want.size() + 1 : room_for(ndigit));
  const long double x = ld80::to_long_double(v);
  env.enter();
  const char *ret = qgcvt(x, ndigit, buf.data());
  env.leave();
  if (per_thread) uselocale(LC_GLOBAL_LOCALE);

  const std::string what = "qgcvt(" + ld80::describe(v) + ", " + std::to_string(ndigit) +
                           ") under " + ld80::mode_name(env.mode()) + " in " +
                           kLocales[locale] + (per_thread ? " (thread)" : "") +
                           (fit_text ? ", buffer of the text's size" : "");
  fuzz::check_text(buf, ret, want, "snprintf", what);
  return 0;
}
