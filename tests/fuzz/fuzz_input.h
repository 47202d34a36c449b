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

#include <algorithm>

#include "conversion_check.h"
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

// How the reentrant targets choose len (byte 10's bits 5-7).
enum LenRule : unsigned {
  kExactFit,     // the full text and its NUL
  kOneShort,     // cut by one
  kAmple,        // a few bytes to spare
  kTiny,         // 0 to 5 bytes
  kStaticSize,   // what qecvt / qfcvt pass
  kAny,          // anything up to exact::kMaxLen
  kNullPointer,  // buf, decpt or sign null
  kTargetsOwn,   // the target's own use (else an exact fit)
};

// len for a text of `full` bytes by `rule` and its parameter; the static
// buffers have `static_size` bytes.
inline size_t choose_len(uint64_t full, unsigned rule, unsigned param, size_t static_size) {
  const auto capped = [](uint64_t n) {
    return static_cast<size_t>(std::min<uint64_t>(n, exact::kMaxLen));
  };
  switch (rule) {
    case kOneShort: return capped(full);
    case kAmple: return capped(full + 1 + param % 8);
    case kTiny: return param % 6;
    case kStaticSize: return static_size;
    case kAny: return param % (exact::kMaxLen + 1);
    case kNullPointer: return 1 + param % 64;
    default: return capped(full + 1);
  }
}

// What call(decpt, sign, buf) did in a Buffer of exactly len bytes under
// the case's environment.
template <class Call>
exact::Observed observe(size_t len, const Environment &env, Call call) {
  Buffer buf(len);
  exact::Observed o;
  o.decpt = exact::kIntSentinel;
  o.sign = exact::kIntSentinel;
  env.enter();
  o.ret = call(&o.decpt, &o.sign, buf.data());
  env.leave();
  const unsigned char *begin = buf.bytes.get(), *end = begin + buf.len;
  const unsigned char *nul = std::find(begin, end, 0);
  o.nul = nul != end;
  if (o.nul) o.text.assign(buf.data(), static_cast<size_t>(nul - begin));
  const bool kept =
      std::all_of(o.nul ? nul + 1 : begin, end, [](unsigned char b) { return b == Buffer::kFill; });
  o.tail_intact = o.nul && kept;
  o.buffer_untouched = !o.nul && kept;
  return o;
}

// call(decpt, sign, buf) with buf (which 0), decpt (1) or sign (2) null
// must return -1 and write nothing.
template <class Call>
void check_null(size_t len, const Environment &env, unsigned which, Call call,
                const std::string &what) {
  Buffer buf(len);
  int decpt = exact::kIntSentinel, sign = exact::kIntSentinel;
  env.enter();
  const int ret = call(which == 1 ? nullptr : &decpt, which == 2 ? nullptr : &sign,
                       which == 0 ? nullptr : buf.data());
  env.leave();
  const bool untouched = std::all_of(buf.bytes.get(), buf.bytes.get() + buf.len,
                                     [](unsigned char b) { return b == Buffer::kFill; });
  static const char *const names[] = {"buf", "decpt", "sign"};
  if (ret != -1 || !untouched || decpt != exact::kIntSentinel || sign != exact::kIntSentinel)
    fail("a null pointer was not refused cleanly",
         what + " with " + names[which] + " null: return " + std::to_string(ret));
}

// qgcvt's result in `buf`: `ret` is buf, the text `want` and its NUL, and
// nothing written after them; `reference` names where `want` came from.
inline void check_text(const Buffer &buf, const char *ret, const std::string &want,
                       const char *reference, const std::string &what) {
  const char *text = reinterpret_cast<const char *>(buf.bytes.get());
  if (ret != text) fail("did not return buf", what);
  const unsigned char *begin = buf.bytes.get(), *end = begin + buf.len;
  const unsigned char *nul = std::find(begin, end, 0);
  if (nul == end) fail("no NUL within the buffer", what);
  const std::string got(text, static_cast<size_t>(nul - begin));
  if (got != want)
    fail((std::string("differs from ") + reference).c_str(),
         what + ": \"" + got + "\", " + reference + " \"" + want + "\"");
  if (!std::all_of(nul + 1, end, [](unsigned char b) { return b == Buffer::kFill; }))
    fail("wrote past the NUL", what);
}

}  // namespace fuzz

#endif
