# The target's long double format, for the tests that depend on it:
#   QEFGCVT_TARGET_FORMAT       x87_extended, binary128, double_double or
#                               binary64, as src/ldbl_format.h picks it from
#                               the compiler's <float.h> (asked here through
#                               that header, so there is one rule);
#   QEFGCVT_TARGET_BUFFER_SIZE  the format's QEFGCVT_BUFFER_SIZE,
#                               LDBL_MAX_10_EXP + LDBL_DIG.
include(CheckCXXSourceCompiles)

set(qefgcvt_known_formats
    "x87_extended|1|4950"   # 4932 + 18
    "binary128|2|4965"      # 4932 + 33
    "double_double|3|339"   # 308 + 31
    "binary64|4|323")       # 308 + 15
set(CMAKE_REQUIRED_INCLUDES ${PROJECT_SOURCE_DIR}/src)
set(CMAKE_REQUIRED_QUIET ON)
unset(QEFGCVT_TARGET_FORMAT)
foreach(entry ${qefgcvt_known_formats})
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 name)
  list(GET entry 1 number)
  list(GET entry 2 buffer_size)
  check_cxx_source_compiles("#include \"ldbl_format.h\"
static_assert(QEFGCVT_FORMAT == ${number}, \"another format\");
int main() { return 0; }" QEFGCVT_LDBL_IS_${name})
  if(QEFGCVT_LDBL_IS_${name})
    set(QEFGCVT_TARGET_FORMAT ${name})
    set(QEFGCVT_TARGET_BUFFER_SIZE ${buffer_size})
    break()
  endif()
endforeach()
unset(CMAKE_REQUIRED_INCLUDES)
unset(CMAKE_REQUIRED_QUIET)
if(NOT DEFINED QEFGCVT_TARGET_FORMAT)
  message(FATAL_ERROR "the target's long double is none of: ${qefgcvt_known_formats}")
endif()
message(STATUS "long double format: ${QEFGCVT_TARGET_FORMAT}")
