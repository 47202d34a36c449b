// One format's qecvt_r / qfcvt_r and qgcvt (the engine built for binary128
// or double-double, tests/format/format_conversions.h) against the format
// oracle, in a heap buffer that ends exactly at len, under the rounding
// mode and x87 precision control of the input, with null pointers too;
// short complete results also against the references outside the oracle
// (strfromf128, MPFR's formatted output).
//
// The layout of fuzz_input.h with the format's 16 bytes for the value:
//   bytes 0-15  binary128: a __float128's bytes (little-endian);
//               double-double: hi's 8 bytes, then lo's
//   byte 16     bits 0-1 the rounding mode, 2-3 the x87 precision control,
//               bit 4 qfcvt_r, bits 5-7 how len is chosen (fuzz::LenRule),
//               its kTargetsOwn for qgcvt
//   bytes 17-20 ndigit, bytes 21-22 the rule's parameter
// Missing bytes read as zero, so every input, however short, is a case.
#include <locale.h>

#include <algorithm>
#include <string>

#include "format/format_harness.h"
#include "format_conversions.h"
#include "fuzz_input.h"

namespace {

using format_sweep::Case;
using oracle::Fn;

// Through pointers, as a caller's would be: the library's own null check
// is under test.
using Conversion = int (*)(const void *, int, int *, int *, char *, size_t);
Conversion volatile conversions[] = {format_conversions::ecvt_r, format_conversions::fcvt_r};

// The references print every digit asked for: only short results.
constexpr size_t kReferenceLength = 64;
constexpr int kReferenceMaxNdigit = 5000 + static_cast<int>(kReferenceLength);

// The header's room for qgcvt: max(ndigit, 1) + 9 bytes (6 + 9 for a
// negative ndigit); past the most significant digits any value has, the
// text's own length, as a larger ndigit adds nothing.
void check_general(const formats::Encoded &v, int ndigit, const fuzz::Environment &env,
                   unsigned param) {
  const oracle::Value value = formats::value(v);
  const std::string want = oracle::general_text(value, ndigit, env.mode(), ".");
  const bool fit_text = (param & 1) != 0 || ndigit > format_sweep::traits().max_exact_digits;
  const size_t room = ndigit < 0 ? 15 : static_cast<size_t>(std::max(ndigit, 1)) + 9;
  fuzz::Buffer buf(fit_text ? want.size() + 1 : room);
  env.enter();
  const char *ret = format_conversions::gcvt(v.b, ndigit, buf.data());
  env.leave();
  const std::string what = "qgcvt(" + formats::describe(v) + ", " + std::to_string(ndigit) +
                           ") under " + oracle::mode_name(env.mode()) +
                           (fit_text ? ", buffer of the text's size" : "");
  fuzz::check_text(buf, ret, want, "the exact oracle", what);
  std::string text;
  if (want.size() <= kReferenceLength && ndigit <= kReferenceMaxNdigit &&
      formats::reference_general(v, ndigit, env.mode(), text) && text != want)
    fuzz::fail("differs from the reference",
               what + ": \"" + want + "\", reference \"" + text + "\"");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  setlocale(LC_NUMERIC, "C");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Reader in(data, size);
  Case c;
  c.v.format = format_sweep::format();
  for (unsigned char &b : c.v.b) b = in.byte();
  const uint8_t control = in.byte();
  const fuzz::Environment env(control);
  c.mode = env.mode();
  c.fn = (control & 0x10) != 0 ? Fn::Fcvt : Fn::Ecvt;
  const unsigned rule = control >> 5;
  c.ndigit = in.i32();
  const unsigned param = in.u16();
  if (rule == fuzz::kTargetsOwn) {  // qgcvt
    check_general(c.v, c.ndigit, env, param);
    return 0;
  }
  const oracle::Value v = formats::value(c.v);
  c.len = fuzz::choose_len(oracle::full_length(c.fn, v, c.ndigit, c.mode), rule, param,
                           static_cast<size_t>(format_sweep::traits().buffer_size()));
  const auto call = [&](int *decpt, int *sign, char *buf) {
    return conversions[c.fn == Fn::Ecvt ? 0 : 1](c.v.b, c.ndigit, decpt, sign, buf, c.len);
  };
  if (rule == fuzz::kNullPointer) {
    fuzz::check_null(c.len, env, param % 3, call, format_sweep::describe(c));
    return 0;
  }
  const oracle::Result want = oracle::expected(c.fn, v, c.ndigit, c.len, c.mode);
  const exact::Observed got = fuzz::observe(c.len, env, call);
  const std::string why = exact::mismatch(want, got);
  if (!why.empty())
    fuzz::fail("differs from the exact oracle", format_sweep::describe(c) + ":" + why);

  std::string text;
  int decpt = 0;
  if (got.ret == 0 && got.text.size() <= kReferenceLength && c.ndigit <= kReferenceMaxNdigit &&
      formats::reference_digits(c.fn, c.v, c.ndigit, c.mode, text, decpt) &&
      (text != got.text || decpt != got.decpt))
    fuzz::fail("differs from the reference", format_sweep::describe(c) + ": \"" + got.text +
                                                 "\" decpt " + std::to_string(got.decpt) +
                                                 ", reference \"" + text + "\" decpt " +
                                                 std::to_string(decpt));
  return 0;
}
