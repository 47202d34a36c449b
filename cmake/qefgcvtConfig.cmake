# find_package(qefgcvt): the imported targets qefgcvt::shared
# (libqefgcvt.so.1), qefgcvt::static (libqefgcvt.a) and qefgcvt::qefgcvt,
# the shared library, as distributions link by default.  Each needs the C
# library only.
include("${CMAKE_CURRENT_LIST_DIR}/qefgcvtTargets.cmake")
if(NOT TARGET qefgcvt::qefgcvt)
  add_library(qefgcvt::qefgcvt INTERFACE IMPORTED)
  set_target_properties(qefgcvt::qefgcvt PROPERTIES
                        INTERFACE_LINK_LIBRARIES qefgcvt::shared)
endif()
