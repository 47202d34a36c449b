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
//               bit 4 qfcvt_r, bits 5-7 how len is chosen (kLenRule), 7 for
//               qgcvt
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

enum LenRule : unsigned {
  kExactFit,     // the full text and its NUL
  kOneShort,     // cut by one
  kAmple,        // a few bytes to spare
  kTiny,         // 0 to 5 bytes
  kStaticSize,   // the format's QEFGCVT_BUFFER_SIZE
  kAny,          // anything up to exact::kMaxLen
  kNullPointer,  // buf, decpt or sign null
  kGeneral,      // qgcvt instead
};

size_t choose_len(const Case &c, const oracle::Value &v, unsigned rule, unsigned param) {
  const uint64_t full = oracle::full_length(c.fn, v, c.ndigit, c.mode);
  const auto capped = [](uint64_t n) {
    return static_cast<size_t>(std::min<uint64_t>(n, exact::kMaxLen));
  };
  switch (rule) {
    case kOneShort: return capped(full);
    case kAmple: return capped(full + 1 + param % 8);
    case kTiny: return param % 6;
    case kStaticSize: return static_cast<size_t>(format_sweep::traits().buffer_size());
    case kAny: return param % (exact::kMaxLen + 1);
    case kNullPointer: return 1 + param % 64;
    default: return capped(full + 1);
  }
}

// Through pointers, as a caller's would be: the library's own null check
// is under test.
using Conversion = int (*)(const void *, int, int *, int *, char *, size_t);
Conversion volatile conversions[] = {format_conversions::ecvt_r, format_conversions::fcvt_r};

// A null pointer: -1, and nothing written anywhere.
void check_null(const Case &c, const fuzz::Environment &env, unsigned which) {
  fuzz::Buffer buf(c.len);
  int decpt = exact::kIntSentinel, sign = exact::kIntSentinel;
  env.enter();
  const int ret = conversions[c.fn == Fn::Ecvt ? 0 : 1](
      c.v.b, c.ndigit, which == 1 ? nullptr : &decpt, which == 2 ? nullptr : &sign,
      which == 0 ? nullptr : buf.data(), c.len);
  env.leave();
  const bool untouched =
      std::all_of(buf.bytes.get(), buf.bytes.get() + buf.len,
                  [](unsigned char b) { return b == fuzz::Buffer::kFill; });
  static const char *const names[] = {"buf", "decpt", "sign"};
  if (ret != -1 || !untouched || decpt != exact::kIntSentinel || sign != exact::kIntSentinel)
    fuzz::fail("a null pointer was not refused cleanly",
               format_sweep::describe(c) + " with " + names[which] + " null: return " +
                   std::to_string(ret));
}

exact::Observed observe(const Case &c, const fuzz::Environment &env) {
  fuzz::Buffer buf(c.len);
  exact::Observed o;
  o.decpt = exact::kIntSentinel;
  o.sign = exact::kIntSentinel;
  env.enter();
  o.ret = conversions[c.fn == Fn::Ecvt ? 0 : 1](c.v.b, c.ndigit, &o.decpt, &o.sign,
                                                buf.data(), c.len);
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
  if (ret != buf.data()) fuzz::fail("did not return buf", what);
  const unsigned char *begin = buf.bytes.get(), *end = begin + buf.len;
  const unsigned char *nul = std::find(begin, end, 0);
  if (nul == end) fuzz::fail("no NUL within the buffer", what);
  const std::string got(buf.data(), static_cast<size_t>(nul - begin));
  if (got != want)
    fuzz::fail("differs from the exact oracle", what + ": \"" + got + "\", expected \"" + want + "\"");
  if (!std::all_of(nul + 1, end, [](unsigned char b) { return b == fuzz::Buffer::kFill; }))
    fuzz::fail("wrote past the NUL", what);
  std::string text;
  if (got.size() <= kReferenceLength && ndigit <= kReferenceMaxNdigit &&
      formats::reference_general(v, ndigit, env.mode(), text) && text != got)
    fuzz::fail("differs from the reference", what + ": \"" + got + "\", reference \"" + text + "\"");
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
  if (rule == kGeneral) {
    check_general(c.v, c.ndigit, env, param);
    return 0;
  }
  const oracle::Value v = formats::value(c.v);
  c.len = choose_len(c, v, rule, param);
  if (rule == kNullPointer) {
    check_null(c, env, param % 3);
    return 0;
  }
  const oracle::Result want = oracle::expected(c.fn, v, c.ndigit, c.len, c.mode);
  const exact::Observed got = observe(c, env);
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
