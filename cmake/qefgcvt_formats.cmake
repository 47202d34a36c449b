# The engine built for each long double format, the conversions taking the
# value's bytes (tests/format/format_conversions.h), so that one machine
# tests and times every format: qefgcvt::format_NAME, a static library of
# position-independent code (the benchmark links each into a shared module
# of its own, as their internal names are the same).  binary128 and
# double-double need 64x64-bit products, so a 64-bit target.
set(qefgcvt_formats "x87_extended|1" "binary64|4")
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  list(APPEND qefgcvt_formats "binary128|2" "double_double|3")
endif()
foreach(entry ${qefgcvt_formats})
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 name)
  list(GET entry 1 format)
  set(lib qefgcvt_format_${name})
  list(TRANSFORM qefgcvt_engine_sources PREPEND ${PROJECT_SOURCE_DIR}/
       OUTPUT_VARIABLE sources)
  add_library(${lib} STATIC ${sources}
              ${PROJECT_SOURCE_DIR}/tests/format/format_conversions.cpp)
  target_compile_definitions(${lib} PRIVATE QEFGCVT_BUILDING
                             QEFGCVT_FORMAT=${format})
  target_compile_options(${lib} PRIVATE ${qefgcvt_library_options})
  target_include_directories(${lib}
                             PUBLIC ${PROJECT_SOURCE_DIR}/tests/format
                             PRIVATE ${PROJECT_SOURCE_DIR}/include)
  set_target_properties(${lib} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  add_library(qefgcvt::format_${name} ALIAS ${lib})
endforeach()
