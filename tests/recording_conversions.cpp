/*
 * Defines the reentrant conversions and the general formatter so that no digits are computed: a
 * call bumps conversion_calls, overwrites last_call with its arguments, then writes to buf what
 * stand_in asks for. Tests set stand_in beforehand and read the other two globals afterwards.
 */
#include "recording_conversions.h"

#include "general_format.h"
#include "qefgcvt.h"

recorded_call last_call;
int conversion_calls = 0;
stand_in_behaviour stand_in;

namespace {
int record(which_conversion conversion, long double value, int ndigit,
           int *decpt, int *sign, char *buf, size_t len) {
  ++conversion_calls;
  last_call.conversion = conversion;
  value_bytes_of(value, last_call.value_bytes);
  last_call.ndigit = ndigit;
  last_call.decpt = decpt;
  last_call.sign = sign;
  last_call.buf = buf;
  last_call.len = len;
  // Filling wins over text and needs len of at least 1, as the NUL goes to buf[len - 1]. With
  // neither set, buf stays untouched.
  if (stand_in.fill_whole_length) {
    memset(buf, stand_in.fill, len - 1);
    buf[len - 1] = '\0';
  } else if (stand_in.text != nullptr) {
    strcpy(buf, stand_in.text);
  }
  return stand_in.result;
}
}  // namespace

extern "C" int qecvt_r(long double value, int ndigit, int *decpt, int *sign,
                       char *buf, size_t len) noexcept {
  return record(which_conversion::ecvt_r, value, ndigit, decpt, sign, buf,
                len);
}

extern "C" int qfcvt_r(long double value, int ndigit, int *decpt, int *sign,
                       char *buf, size_t len) noexcept {
  return record(which_conversion::fcvt_r, value, ndigit, decpt, sign, buf,
                len);
}

// Records like the conversions; writes stand_in.text when set.
extern "C" void qefgcvt_format_general(const void *value, int ndigit,
                                       char *buf) noexcept {
  ++conversion_calls;
  // Clears decpt, sign and len, which would otherwise keep an earlier conversion's values.
  last_call = recorded_call{};
  last_call.conversion = which_conversion::general_format;
  memcpy(last_call.value_bytes, value, sizeof last_call.value_bytes);
  last_call.ndigit = ndigit;
  last_call.buf = buf;
  if (stand_in.text != nullptr) strcpy(buf, stand_in.text);
}
