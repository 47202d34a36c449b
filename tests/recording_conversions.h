// A stand-in for the library's reentrant conversions and qgcvt's formatter
// that records each call, so that tests can see exactly what the unit passes
// on.
#pragma once

#include <stddef.h>
#include <string.h>

#include <cstdint>

#include "long_double_bits.h"

enum class which_conversion { none, ecvt_r, fcvt_r, general_format };

struct recorded_call {
  which_conversion conversion = which_conversion::none;
  unsigned char value_bytes[kValueBytes] = {};  // the encoding's bytes
  int ndigit = 0;
  int *decpt = nullptr;
  int *sign = nullptr;
  char *buf = nullptr;
  size_t len = 0;  // 0 for the formatter, which takes no length
};

struct stand_in_behaviour {
  int result = 0;              // what the conversion returns
  const char *text = nullptr;  // written to buf unless null
  bool fill_whole_length = false;  // write len - 1 bytes of `fill` and a NUL
  char fill = 'x';
};

extern recorded_call last_call;
extern int conversion_calls;
extern stand_in_behaviour stand_in;

inline void value_bytes_of(long double value, unsigned char out[kValueBytes]) {
  memcpy(out, &value, kValueBytes);
}
