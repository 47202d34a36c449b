// qecvt_r / qfcvt_r against the exact oracle, in a buffer that ends exactly
// at len, under the rounding mode and x87 precision control of the input;
// short complete results are also checked against snprintf.
//
// Byte 10 beyond the shared layout (fuzz_input.h): bit 4 picks qfcvt_r,
// bits 5-7 how len is chosen from the full text's length (kLenRule below),
// with bytes 15-16 as its parameter.
#include <algorithm>
#include <string>

#include "exact_harness.h"
#include "fuzz_input.h"
#include "qefgcvt.h"

namespace {

using exact::Case;
using ld80::Fn;

enum LenRule : unsigned {
  kExactFit,     // the full text and its NUL
  kOneShort,     // cut by one
  kAmple,        // a few bytes to spare
  kTiny,         // 0 to 5 bytes
  kStaticSize,   // what qecvt / qfcvt pass
  kAny,          // anything up to exact::kMaxLen
  kNullPointer,  // buf, decpt or sign null
  kExactFitToo,  // the commonest case, twice as likely
};

size_t choose_len(const Case &c, unsigned rule, unsigned param) {
  const uint64_t full = ld80::full_length(c.fn, c.v, c.ndigit, c.mode);
  const auto capped = [](uint64_t n) {
    return static_cast<size_t>(std::min<uint64_t>(n, exact::kMaxLen));
  };
  switch (rule) {
    case kOneShort: return capped(full);
    case kAmple: return capped(full + 1 + param % 8);
    case kTiny: return param % 6;
    case kStaticSize: return QEFGCVT_BUFFER_SIZE;
    case kAny: return param % (exact::kMaxLen + 1);
    case kNullPointer: return 1 + param % 64;
    default: return capped(full + 1);
  }
}

// Called through a pointer: <stdlib.h> declares these names with nonnull
// arguments, so a direct call with a null pointer would be undefined at the
// call site, while the library's own check is what is under test.
using Conversion = int (*)(long double, int, int *, int *, char *, size_t);
Conversion volatile conversions[] = {qecvt_r, qfcvt_r};

int convert(const Case &c, int *decpt, int *sign, char *buf) {
  const Conversion f = conversions[c.fn == Fn::Ecvt ? 0 : 1];
  return f(ld80::to_long_double(c.v), c.ndigit, decpt, sign, buf, c.len);
}

// A null pointer: -1, and nothing written anywhere.
void check_null(const Case &c, const fuzz::Environment &env, unsigned which) {
  fuzz::Buffer buf(c.len);
  int decpt = exact::kIntSentinel, sign = exact::kIntSentinel;
  env.enter();
  const int ret = convert(c, which == 1 ? nullptr : &decpt, which == 2 ? nullptr : &sign,
                          which == 0 ? nullptr : buf.data());
  env.leave();
  const bool untouched =
      std::all_of(buf.bytes.get(), buf.bytes.get() + buf.len,
                  [](unsigned char b) { return b == fuzz::Buffer::kFill; });
  static const char *const names[] = {"buf", "decpt", "sign"};
  if (ret != -1 || !untouched || decpt != exact::kIntSentinel || sign != exact::kIntSentinel)
    fuzz::fail("a null pointer was not refused cleanly",
               exact::describe(c) + " with " + names[which] + " null: return " +
                   std::to_string(ret));
}

exact::Observed observe(const Case &c, const fuzz::Environment &env) {
  fuzz::Buffer buf(c.len);
  exact::Observed o;
  o.decpt = exact::kIntSentinel;
  o.sign = exact::kIntSentinel;
  env.enter();
  o.ret = convert(c, &o.decpt, &o.sign, buf.data());
  env.leave();
  const unsigned char *begin = buf.bytes.get(), *end = begin + buf.len;
  const unsigned char *nul = std::find(begin, end, 0);
  o.nul = nul != end;
  if (o.nul) o.text.assign(buf.data(), static_cast<size_t>(nul - begin));
  const bool kept = std::all_of(o.nul ? nul + 1 : begin, end,
                                [](unsigned char b) { return b == fuzz::Buffer::kFill; });
  o.tail_intact = o.nul && kept;
  o.buffer_untouched = !o.nul && kept;
  return o;
}

// snprintf rounds "%.*Le" / "%.*Lf" as the contract says; asked of short
// complete results only, where it is cheap, it also watches the oracle.
constexpr size_t kPrintfCheckedLength = 64;
// Past the places that reach the smallest subnormal's digits (it is about
// 3.6e-4951) and those checked, a larger ndigit only makes snprintf slow.
constexpr int kPrintfMaxNdigit = 4951 + static_cast<int>(kPrintfCheckedLength);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Reader in(data, size);
  Case c;
  c.v = in.value();
  const uint8_t control = in.byte();
  const fuzz::Environment env(control);
  c.mode = env.mode();
  c.fn = (control & 0x10) != 0 ? Fn::Fcvt : Fn::Ecvt;
  const unsigned rule = control >> 5;
  c.ndigit = in.i32();
  const unsigned param = in.u16();
  c.len = choose_len(c, rule, param);

  if (rule == kNullPointer) {
    check_null(c, env, param % 3);
    return 0;
  }
  const ld80::Result want = ld80::expected(c.fn, c.v, c.ndigit, c.len, c.mode);
  const exact::Observed got = observe(c, env);
  const std::string why = exact::mismatch(want, got);
  if (!why.empty()) fuzz::fail("differs from the exact oracle", exact::describe(c) + ":" + why);

  std::string text;
  int decpt = 0;
  if (got.ret == 0 && got.text.size() <= kPrintfCheckedLength && c.ndigit <= kPrintfMaxNdigit &&
      ld80::printf_reference(c.fn, c.v, c.ndigit, c.mode, text, decpt) &&
      (text != got.text || decpt != got.decpt))
    fuzz::fail("differs from snprintf", exact::describe(c) + ": \"" + got.text + "\" decpt " +
                                            std::to_string(got.decpt) + ", snprintf \"" +
                                            text + "\" decpt " + std::to_string(decpt));
  return 0;
}
