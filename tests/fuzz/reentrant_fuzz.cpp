// qecvt_r / qfcvt_r against the exact oracle, in a buffer that ends exactly
// at len, under the rounding mode and x87 precision control of the input;
// short complete results are also checked against snprintf.
//
// Byte 10 beyond the shared layout (fuzz_input.h): bit 4 picks qfcvt_r,
// bits 5-7 how len is chosen from the full text's length (fuzz::LenRule),
// with bytes 15-16 as its parameter.
#include <algorithm>
#include <string>

#include "exact_harness.h"
#include "fuzz_input.h"
#include "qefgcvt.h"

namespace {

using exact::Case;
using ld80::Fn;

// Called through a pointer: <stdlib.h> declares these names with nonnull
// arguments, so a direct call with a null pointer would be undefined at the
// call site, while the library's own check is what is under test.
using Conversion = int (*)(long double, int, int *, int *, char *, size_t);
Conversion volatile conversions[] = {qecvt_r, qfcvt_r};

int convert(const Case &c, int *decpt, int *sign, char *buf) {
  const Conversion f = conversions[c.fn == Fn::Ecvt ? 0 : 1];
  return f(ld80::to_long_double(c.v), c.ndigit, decpt, sign, buf, c.len);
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
  // Rule kTargetsOwn: the commonest case, an exact fit, twice as likely.
  c.len = fuzz::choose_len(ld80::full_length(c.fn, c.v, c.ndigit, c.mode), rule, param,
                           QEFGCVT_BUFFER_SIZE);

  const auto call = [&](int *decpt, int *sign, char *buf) { return convert(c, decpt, sign, buf); };
  if (rule == fuzz::kNullPointer) {
    fuzz::check_null(c.len, env, param % 3, call, exact::describe(c));
    return 0;
  }
  const ld80::Result want = ld80::expected(c.fn, c.v, c.ndigit, c.len, c.mode);
  const exact::Observed got = fuzz::observe(c.len, env, call);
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
