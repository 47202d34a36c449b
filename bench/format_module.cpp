// The entry of one format's module: built once per format, with
// QEFGCVT_BENCH_FORMAT_NAME the format's name and QEFGCVT_BENCH_FORMAT_ENTRY
// the function format_module.h declares for it.
#include "format_conversions.h"
#include "format_module.h"

#define QEFGCVT_BENCH_STRING(x) QEFGCVT_BENCH_STRING_(x)
#define QEFGCVT_BENCH_STRING_(x) #x

extern "C" [[gnu::visibility("default")]] const FormatEngine *
QEFGCVT_BENCH_FORMAT_ENTRY() {
  static const FormatEngine engine = {
      QEFGCVT_BENCH_STRING(QEFGCVT_BENCH_FORMAT_NAME),
      format_conversions::value_bytes(), format_conversions::ecvt_r,
      format_conversions::fcvt_r, format_conversions::gcvt};
  return &engine;
}
