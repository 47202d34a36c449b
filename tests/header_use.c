/* Compiled as C and as C++, with <stdlib.h> before or after the header
 * (STDLIB_FIRST), to show that the declarations agree with the platform's. */
#ifdef STDLIB_FIRST
#include <stdlib.h>
#endif
#include "qefgcvt.h"
#ifndef STDLIB_FIRST
#include <stdlib.h>
#endif

int header_use(char *buf, size_t len);

int header_use(char *buf, size_t len) {
  int decpt = 0;
  int sign = 0;
  char room[QEFGCVT_BUFFER_SIZE];
  int status = qecvt_r(1.5L, 3, &decpt, &sign, buf, len) +
               qfcvt_r(1.5L, 3, &decpt, &sign, buf, len);
  return status + qecvt(2.5L, 4, &decpt, &sign)[0] +
         qfcvt(2.5L, 4, &decpt, &sign)[0] + qgcvt(3.5L, 5, room)[0];
}
