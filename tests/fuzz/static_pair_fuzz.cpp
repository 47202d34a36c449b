// qecvt / qfcvt against qecvt_r / qfcvt_r with a QEFGCVT_BUFFER_SIZE buffer:
// the same digits, decpt and sign, always the same buffer, and a call of one
// leaving the other's result alone.  The static buffers are sanitizer-guarded
// globals, so a write past them faults.
//
// Uses bytes 0-14 of the shared layout (fuzz_input.h); byte 10 bit 4 makes
// qfcvt run first.
#include <string>

#include "fuzz_input.h"
#include "qefgcvt.h"

namespace {

struct Result {
  std::string text;
  int decpt = 0;
  int sign = 0;
};

using Static = char *(*)(long double, int, int *, int *);
using Reentrant = int (*)(long double, int, int *, int *, char *, size_t);

struct Pair {
  const char *name;
  Static plain;
  Reentrant reentrant;
  char *buffer = nullptr;  // the address of the first call
};

Pair pairs[] = {{"qecvt", qecvt, qecvt_r}, {"qfcvt", qfcvt, qfcvt_r}};

std::string show(const char *name, int ndigit, const ld80::Bits &v,
                 const fuzz::Environment &env) {
  return std::string(name) + "(" + ld80::describe(v) + ", " + std::to_string(ndigit) +
         ") under " + ld80::mode_name(env.mode());
}

// Runs `p` and its reentrant form; returns the static result.
Result run(Pair &p, long double x, int ndigit, const ld80::Bits &v,
           const fuzz::Environment &env) {
  Result plain, reentrant;
  fuzz::Buffer buf(QEFGCVT_BUFFER_SIZE);
  env.enter();
  char *s = p.plain(x, ndigit, &plain.decpt, &plain.sign);
  // Read the static text before anything else runs.
  const size_t n = strnlen(s, QEFGCVT_BUFFER_SIZE);
  if (n < QEFGCVT_BUFFER_SIZE) plain.text.assign(s, n);
  (void)p.reentrant(x, ndigit, &reentrant.decpt, &reentrant.sign, buf.data(), buf.len);
  env.leave();
  const std::string what = show(p.name, ndigit, v, env);
  if (p.buffer == nullptr) p.buffer = s;
  if (s != p.buffer) fuzz::fail("the static buffer moved", what);
  if (n == QEFGCVT_BUFFER_SIZE) fuzz::fail("no NUL in the static buffer", what);
  reentrant.text.assign(buf.data(), strnlen(buf.data(), buf.len));
  if (plain.text != reentrant.text || plain.decpt != reentrant.decpt ||
      plain.sign != reentrant.sign)
    fuzz::fail("differs from the reentrant form",
               what + ": \"" + plain.text + "\" decpt " + std::to_string(plain.decpt) +
                   " sign " + std::to_string(plain.sign) + ", reentrant \"" +
                   reentrant.text + "\" decpt " + std::to_string(reentrant.decpt) +
                   " sign " + std::to_string(reentrant.sign));
  return plain;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Reader in(data, size);
  const ld80::Bits v = in.value();
  const uint8_t control = in.byte();
  const fuzz::Environment env(control);
  const int ndigit = in.i32();
  const long double x = ld80::to_long_double(v);

  Pair &first = pairs[(control >> 4) & 1];
  Pair &second = pairs[1 - ((control >> 4) & 1)];
  const Result kept = run(first, x, ndigit, v, env);
  (void)run(second, x, ndigit, v, env);
  if (std::string(first.buffer, strnlen(first.buffer, QEFGCVT_BUFFER_SIZE)) != kept.text)
    fuzz::fail("a call of the other function changed the result",
               show(first.name, ndigit, v, env) + " after " + second.name);
  return 0;
}
