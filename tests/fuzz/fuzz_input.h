// What the conversion targets share: reading a case from the fuzzer's bytes,
// the floating-point environment a case runs under, and a buffer whose end
// the address sanitizer guards byte for byte.
//
// The conversion targets read one layout (make_corpus.py writes it):
//   bytes 0-7   the significand, little-endian (bit 63 the integer bit)
//   bytes 8-9   sign and biased exponent, little-endian
//   byte 10     bits 0-1 the rounding mode, bits 2-3 the x87 precision
//               control, bits 4-7 the target's own choices
//   bytes 11-14 ndigit, a little-endian two's-complement int
//   bytes 15-16 a little-endian parameter the target may use
// Missing bytes read as zero, so every input, however short, is a case.
#ifndef QEFGCVT_TESTS_FUZZ_FUZZ_INPUT_H
#define QEFGCVT_TESTS_FUZZ_FUZZ_INPUT_H

#include <fenv.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "oracle/ld80_oracle.h"

namespace fuzz {

class Reader {
 public:
  Reader(const uint8_t *data, size_t size) : data_(data), size_(size) {}

  uint64_t take(size_t bytes) {
    uint64_t v = 0;
    for (size_t i = 0; i < bytes; ++i, ++at_)
      if (at_ < size_) v |= uint64_t{data_[at_]} << (8 * i);
    return v;
  }
  uint8_t byte() { return static_cast<uint8_t>(take(1)); }
  uint16_t u16() { return static_cast<uint16_t>(take(2)); }
  int i32() {
    const auto u = static_cast<uint32_t>(take(4));
    int v;
    std::memcpy(&v, &u, sizeof v);
    return v;
  }
  ld80::Bits value() {
    ld80::Bits b;
    b.mant = take(8);
    b.se = u16();
    return b;
  }

 private:
  const uint8_t *data_;
  size_t size_;
  size_t at_ = 0;
};

// The rounding mode and the x87 precision control of one case, set around
// the call under test only: the oracles run in the process's own state.
class Environment {
 public:
  explicit Environment(uint8_t control)
      : mode_(kModes[control & 3]), precision_((control >> 2) & 3u) {}
  int mode() const { return mode_; }

  void enter() const {
    fesetround(mode_);
    uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    cw = static_cast<uint16_t>((cw & ~kPrecisionMask) | precision_ << kPrecisionShift);
    __asm__ volatile("fldcw %0" : : "m"(cw));
  }
  void leave() const {
    __asm__ volatile("fldcw %0" : : "m"(kStartupControl));
    fesetround(FE_TONEAREST);
  }

 private:
  static constexpr int kModes[4] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
  // Precision control, control word bits 8-9 (3: 64-bit significands).
  static constexpr unsigned kPrecisionShift = 8;
  static constexpr uint16_t kPrecisionMask = 3u << kPrecisionShift;
  // The control word a Linux process starts with: everything masked, to
  // nearest, 64-bit precision.
  static constexpr uint16_t kStartupControl = 0x037f;
  int mode_;
  unsigned precision_;
};

// Exactly `len` bytes on the heap, filled with kFill: under the address
// sanitizer a byte read or written past len faults at once.
struct Buffer {
  static constexpr unsigned char kFill = 0xA5;
  explicit Buffer(size_t n) : len(n), bytes(new unsigned char[n]) {
    std::memset(bytes.get(), kFill, len);
  }
  char *data() { return reinterpret_cast<char *>(bytes.get()); }
  size_t len;
  std::unique_ptr<unsigned char[]> bytes;
};

[[noreturn]] inline void fail(const char *what, const std::string &detail) {
  std::fprintf(stderr, "\n*** %s\n%s\n", what, detail.c_str());
  std::abort();
}

}  // namespace fuzz

#endif
