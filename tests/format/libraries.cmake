# The engine built for each long double format, the conversions taking the
# value's bytes (format_conversions.h): every format is tested on this
# machine.  binary128 and double-double need 64x64-bit products.  Included
# by the tests and the fuzz targets alike; qefgcvt_formats lists them as
# NAME|QEFGCVT_FORMAT.
set(qefgcvt_formats "x87_extended|1" "binary64|4")
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  list(APPEND qefgcvt_formats "binary128|2" "double_double|3")
endif()
if(TARGET qefgcvt_format_x87_extended)
  return()
endif()
foreach(entry ${qefgcvt_formats})
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 name)
  list(GET entry 1 format)
  set(lib qefgcvt_format_${name})
  list(TRANSFORM qefgcvt_engine_sources PREPEND ${PROJECT_SOURCE_DIR}/
       OUTPUT_VARIABLE sources)
  add_library(${lib} STATIC ${sources} ${CMAKE_CURRENT_LIST_DIR}/format_conversions.cpp)
  target_compile_definitions(${lib} PRIVATE QEFGCVT_BUILDING
                             QEFGCVT_FORMAT=${format})
  target_compile_options(${lib} PRIVATE ${qefgcvt_library_options})
  target_include_directories(${lib} PUBLIC ${CMAKE_CURRENT_LIST_DIR}
                             PRIVATE ${PROJECT_SOURCE_DIR}/include)
  add_library(qefgcvt::format_${name} ALIAS ${lib})
endforeach()

