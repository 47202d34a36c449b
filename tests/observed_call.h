// What one call of qecvt_r / qfcvt_r did inside a buffer with canaries,
// and its comparison with what it should have given: one copy for every
// format's suite, whatever its reference (an exact oracle or the
// platform's printf).  Nothing here calls the library.
#ifndef QEFGCVT_TESTS_OBSERVED_CALL_H
#define QEFGCVT_TESTS_OBSERVED_CALL_H

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace observed_call {

// What one call did.  Buffers are filled with kCanary before the call.
struct Observed {
  int ret = 0;
  int decpt = 0;
  int sign = 0;
  std::string text;    // up to the first NUL within len
  bool nul = false;    // a NUL within len
  bool buffer_untouched = false;   // every byte still the canary
  bool tail_intact = false;        // bytes after the NUL (and after len) kept
  bool operator==(const Observed &) const = default;
};

constexpr unsigned char kCanary = 0xA5;
constexpr int kIntSentinel = 0x5A5A5A5A;
// Canary bytes checked past the end of len.
constexpr size_t kTail = 32;

// What `call(decpt, sign, buf, len)` did in a buffer of len bytes filled
// with kCanary, kTail more checked after it; *decpt and *sign start as
// kIntSentinel.  The caller sets the rounding mode around it.
template <class Call>
Observed observe(size_t len, std::vector<unsigned char> &scratch, Call call) {
  const size_t span = len + kTail;
  if (scratch.size() < span) scratch.resize(span);
  std::memset(scratch.data(), kCanary, span);
  char *buf = reinterpret_cast<char *>(scratch.data());
  Observed o;
  o.decpt = kIntSentinel;
  o.sign = kIntSentinel;
  o.ret = call(&o.decpt, &o.sign, buf, len);
  const auto *nul = static_cast<const unsigned char *>(std::memchr(buf, 0, len));
  o.nul = nul != nullptr;
  const unsigned char *from = scratch.data();
  if (o.nul) {
    o.text.assign(buf, static_cast<size_t>(nul - scratch.data()));
    from = nul + 1;
  }
  const unsigned char *end = scratch.data() + span;
  const bool kept = std::all_of(from, end, [](unsigned char b) { return b == kCanary; });
  o.tail_intact = o.nul && kept;
  o.buffer_untouched = !o.nul && kept;
  return o;
}

// A text for a message, long ones cut in the middle.
inline std::string shown(const std::string &s) {
  if (s.size() <= 80) return '"' + s + '"';
  return '"' + s.substr(0, 40) + "..." + s.substr(s.size() - 30) + "\" (" +
         std::to_string(s.size()) + " chars)";
}

// Empty when `got` is what `want` describes (its text, decpt, sign, ret,
// and whether the call writes at all), else what differs.
template <class Result>
std::string mismatch(const Result &want, const Observed &got) {
  std::string why;
  const auto add = [&](const std::string &s) { why += "\n  " + s; };
  if (got.ret != want.ret)
    add("return " + std::to_string(got.ret) + ", expected " + std::to_string(want.ret));
  if (!want.written) {
    if (!got.buffer_untouched) add("wrote into the buffer");
    if (got.decpt != kIntSentinel) add("wrote *decpt");
    if (got.sign != kIntSentinel) add("wrote *sign");
    return why;
  }
  if (!got.nul) {
    add("no NUL within len");
    return why;
  }
  if (got.text != want.text) add("text " + shown(got.text) + ", expected " + shown(want.text));
  if (got.decpt != want.decpt)
    add("decpt " + std::to_string(got.decpt) + ", expected " + std::to_string(want.decpt));
  if (got.sign != want.sign)
    add("sign " + std::to_string(got.sign) + ", expected " + std::to_string(want.sign));
  if (!got.tail_intact) add("bytes after the NUL were changed");
  return why;
}

}  // namespace observed_call

#endif
