/*
 * Draws rounding modes and buffer lengths for generated cases from one random stream, and reads
 * the sweeps' settings from the environment.
 */
#include "conversion_check.h"

#include <fenv.h>

#include <cstdlib>

namespace exact {

int Random::mode() {
  static const int directed[] = {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
  // Leaves one draw in five for each directed mode.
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
  // Past kMaxLen no draw is computed from full, so a huge text cannot ask for a huge len.
  if (u < 40) return static_cast<size_t>(below(6));
  if (u < 70) return static_cast<size_t>(1 + below(64));
  if (u < 90) return buffer;
  return static_cast<size_t>(1 + below(kMaxLen));
}

size_t Random::len_at_cut(uint64_t full, size_t buffer) {
  size_t len = static_cast<size_t>(full + 1);
  // Up to 20000 passes unchanged; full = 20000 needs 20001 and becomes 12000.
  if (len > kMaxLen + 8000) len = kMaxLen;  // still a valid (cut) case
  // The local len hides the method, hence this->.
  if (below(8) == 0) len = this->len(full, buffer);
  return len;
}

uint64_t sweep_env(const char *name, uint64_t fallback) {
  const char *s = std::getenv(name);
  // Base 0 reads 0x10 as 16 and 010 as 8; unset or empty gives the fallback.
  return s && *s ? std::strtoull(s, nullptr, 0) : fallback;
}

uint64_t sweep_cases(uint64_t fallback) { return sweep_env("QEFGCVT_SWEEP_CASES", fallback); }
uint64_t sweep_seed() { return sweep_env("QEFGCVT_SWEEP_SEED", 20240611); }

}  // namespace exact
