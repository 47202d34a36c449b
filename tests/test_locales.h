// The LC_NUMERIC locales the qgcvt tests print in: C, a comma ("," of
// de_DE.UTF-8) and a two-byte point (U+066B of ps_AF.UTF-8), made once;
// missing ones are skipped unless QEFGCVT_REQUIRE_LOCALES is set.
#ifndef QEFGCVT_TESTS_TEST_LOCALES_H
#define QEFGCVT_TESTS_TEST_LOCALES_H

#include <gtest/gtest.h>
#include <locale.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace test_locales {

inline const char *const kNames[] = {"C", "de_DE.UTF-8", "ps_AF.UTF-8"};
inline constexpr int kCount = 3;

struct Locales {
  locale_t loc[kCount] = {};
  const char *name[kCount] = {};
  int available = 0;
  std::string missing;
  Locales() {
    for (const char *n : kNames) {
      locale_t l = newlocale(LC_NUMERIC_MASK, n, static_cast<locale_t>(0));
      if (l == static_cast<locale_t>(0)) {
        missing += std::string(" ") + n;
        continue;
      }
      name[available] = n;
      loc[available++] = l;
    }
  }
};

inline const Locales &locales() {
  static const Locales l;
  return l;
}

// Fails the test if a locale is missing and QEFGCVT_REQUIRE_LOCALES is
// set, else notes it.
inline void require_locales() {
  const Locales &l = locales();
  if (l.available == kCount) return;
  const char *required = std::getenv("QEFGCVT_REQUIRE_LOCALES");
  if (required != nullptr && *required != '\0')
    ADD_FAILURE() << "locales not installed:" << l.missing;
  else
    std::printf("[   note   ] locales not installed:%s\n", l.missing.c_str());
}

// The decimal point of a locale, as snprintf prints it there.
inline std::string point_of(locale_t l) {
  const locale_t old = uselocale(l);
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", 0.5);
  uselocale(old);
  text[std::strlen(text) - 1] = '\0';  // "0" point "5"
  return text + 1;
}

inline const char *name_of(locale_t loc) {
  const Locales &l = locales();
  for (int i = 0; i < l.available; ++i)
    if (l.loc[i] == loc) return l.name[i];
  return "?";
}

}  // namespace test_locales

#endif
