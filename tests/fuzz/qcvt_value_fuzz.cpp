// qcvt's value parser over any bytes, as one argument and line by line as
// standard input gives them, each in a heap copy of exactly length + 1 bytes
// (the text and its NUL), so that a read past the end faults.  Against the
// rule qcvt_value.h states: a raw pattern is always accepted and gives
// exactly its bytes, any other text is accepted exactly when strtold reads
// all of it without overflowing or underflowing to zero, and gives
// strtold's value; a NUL byte is refused; a refusal leaves *value alone.
#include <errno.h>
#include <math.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_input.h"

extern "C" {
#include "qcvt_value.h"
}

namespace {

// The x87 encoding's bytes in memory; the rest of a long double is padding.
constexpr size_t kEncodingBytes = 10;
constexpr size_t kSignExponentDigits = 4, kSignificandDigits = 16;

bool is_blank(char c) { return c != '\0' && std::strchr(" \t\n\r\v\f", c) != nullptr; }

std::string trimmed(const std::string &s) {
  size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// 1 to max_digits hexadecimal digits, the whole of s.
bool hex_field(const std::string &s, size_t max_digits, uint64_t &out) {
  if (s.empty() || s.size() > max_digits) return false;
  out = 0;
  for (const char c : s) {
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else
      return false;
    out = out << 4 | digit;
  }
  return true;
}

// 0xSSSS:MMMMMMMMMMMMMMMM with 1-4 and 1-16 digits: its ten bytes.
bool raw_pattern(const std::string &t, unsigned char bytes[kEncodingBytes]) {
  const size_t colon = t.find(':');
  uint64_t se = 0, mant = 0;
  if (colon == std::string::npos || t.size() < 2 || t[0] != '0' || (t[1] != 'x' && t[1] != 'X') ||
      !hex_field(t.substr(2, colon - 2), kSignExponentDigits, se) ||
      !hex_field(t.substr(colon + 1), kSignificandDigits, mant))
    return false;
  std::memcpy(bytes, &mant, 8);
  std::memcpy(bytes + 8, &se, 2);
  return true;
}

std::string shown(const std::string &s) {
  std::string out;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    char hex[8];
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return '"' + out + '"';
}

void check(const std::string &text) {
  fuzz::Buffer copy(text.size() + 1);
  std::memcpy(copy.data(), text.data(), text.size());
  copy.data()[text.size()] = '\0';
  long double value;
  std::memset(&value, 0x5A, sizeof value);
  unsigned char before[sizeof value];
  std::memcpy(before, &value, sizeof value);
  const char *why = qcvt_parse_value(copy.data(), text.size(), &value);
  const std::string what = "qcvt_parse_value(" + shown(text) + ")";

  if (why != nullptr) {
    if (*why == '\0') fuzz::fail("an empty message", what);
    if (std::memcmp(&value, before, sizeof value) != 0)
      fuzz::fail("a refusal changed *value", what + ": " + why);
  }
  const bool has_nul = text.find('\0') != std::string::npos;
  if (has_nul) {
    if (why == nullptr) fuzz::fail("accepted a NUL byte", what);
    return;
  }
  const std::string t = trimmed(text);
  unsigned char bytes[kEncodingBytes];
  if (raw_pattern(t, bytes)) {
    if (why != nullptr) fuzz::fail("refused a raw pattern", what + ": " + why);
    if (std::memcmp(&value, bytes, kEncodingBytes) != 0)
      fuzz::fail("a raw pattern did not give its bytes", what);
    return;
  }
  // The same text through strtold, which reads the C locale here.
  char *end = nullptr;
  errno = 0;
  const long double number = std::strtold(t.c_str(), &end);
  const bool out_of_range = errno == ERANGE && (isinf(number) || number == 0);
  const bool readable = !t.empty() && end == t.c_str() + t.size() && !out_of_range;
  if (readable != (why == nullptr))
    fuzz::fail(readable ? "refused a number strtold reads" : "accepted what is no value",
               what + (why ? std::string(": ") + why : std::string()));
  if (readable && std::memcmp(&value, &number, kEncodingBytes) != 0)
    fuzz::fail("a number's value is not strtold's", what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string input(reinterpret_cast<const char *>(data), size);
  check(input);  // one command-line argument
  // Standard input, one value a line.
  if (input.find('\n') == std::string::npos) return 0;
  for (size_t from = 0; from <= input.size();) {
    const size_t nl = std::min(input.find('\n', from), input.size());
    check(input.substr(from, nl - from));
    from = nl + 1;
  }
  return 0;
}
