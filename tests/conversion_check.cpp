#include "conversion_check.h"

#include <fenv.h>

#include <cstdlib>

namespace exact {

using oracle::Result;

namespace {
std::string show(const std::string &s) {
  if (s.size() <= 80) return '"' + s + '"';
  return '"' + s.substr(0, 40) + "..." + s.substr(s.size() - 30) + "\" (" +
         std::to_string(s.size()) + " chars)";
}
}  // namespace

std::string mismatch(const Result &want, const Observed &got) {
  std::string why;
  auto add = [&](const std::string &s) { why += "\n  " + s; };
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
  if (got.text != want.text) add("text " + show(got.text) + ", expected " + show(want.text));
  if (got.decpt != want.decpt)
    add("decpt " + std::to_string(got.decpt) + ", expected " + std::to_string(want.decpt));
  if (got.sign != want.sign)
    add("sign " + std::to_string(got.sign) + ", expected " + std::to_string(want.sign));
  if (!got.tail_intact) add("bytes after the NUL were changed");
  return why;
}

int Random::mode() {
  static const int directed[] = {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
  if (below(5) < 2) return FE_TONEAREST;
  return directed[below(3)];
}

size_t Random::len(uint64_t full, size_t buffer) {
  const uint64_t u = below(100);
  if (full + 1 <= kMaxLen) {
    if (u < 55) return static_cast<size_t>(full + 1 + below(8));
    if (u < 70) return static_cast<size_t>(full + 1);  // exact fit
    if (u < 82) return static_cast<size_t>(full);      // one short
    if (u < 94) return static_cast<size_t>(below(6));
    if (u < 97) return static_cast<size_t>(1 + below(64));
    return buffer;
  }
  if (u < 40) return static_cast<size_t>(below(6));
  if (u < 70) return static_cast<size_t>(1 + below(64));
  if (u < 90) return buffer;
  return static_cast<size_t>(1 + below(kMaxLen));
}

size_t Random::len_at_cut(uint64_t full, size_t buffer) {
  size_t len = static_cast<size_t>(full + 1);
  if (len > kMaxLen + 8000) len = kMaxLen;  // still a valid (cut) case
  if (below(8) == 0) len = this->len(full, buffer);
  return len;
}

uint64_t sweep_env(const char *name, uint64_t fallback) {
  const char *s = std::getenv(name);
  return s && *s ? std::strtoull(s, nullptr, 0) : fallback;
}

uint64_t sweep_cases(uint64_t fallback) { return sweep_env("QEFGCVT_SWEEP_CASES", fallback); }
uint64_t sweep_seed() { return sweep_env("QEFGCVT_SWEEP_SEED", 20240611); }

}  // namespace exact
