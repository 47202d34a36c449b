# find_package(qefgcvt): the imported targets qefgcvt::static
# (libqefgcvt.a), qefgcvt::shared (libqefgcvt.so.1) and qefgcvt::qefgcvt,
# the static library, as in the library's own build.  Each needs the C
# library only.
include("${CMAKE_CURRENT_LIST_DIR}/qefgcvtTargets.cmake")
if(NOT TARGET qefgcvt::qefgcvt)
  add_library(qefgcvt::qefgcvt INTERFACE IMPORTED)
  set_target_properties(qefgcvt::qefgcvt PROPERTIES
                        INTERFACE_LINK_LIBRARIES qefgcvt::static)
endif()
