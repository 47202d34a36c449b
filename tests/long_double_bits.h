// A long double from its raw 80-bit encoding, for tests that need any
// encoding (invalid ones included) without letting the FPU touch it.
#pragma once

#include <stdint.h>
#include <string.h>

inline long double from_bits(uint16_t sign_exponent, uint64_t significand) {
  long double value = 0;
  memcpy(&value, &significand, 8);
  memcpy(reinterpret_cast<char *>(&value) + 8, &sign_exponent, 2);
  return value;
}
