# The install tree, which the Debian packages (debian/) are made from.
#
# Components: runtime (the shared library), dev (header, static library,
# link-time name, CMake package, pkg-config file, section 3qefgcvt man pages)
# and qcvt (the command and its man page); each carries the licence where
# Debian keeps it, share/doc/<package>/copyright.

option(QEFGCVT_INSTALL "Install the library, its header and package files"
       ${PROJECT_IS_TOP_LEVEL})

# The Debian architecture of this build (i386, amd64) and of the machine.
set(qefgcvt_deb_arch "")
find_program(QEFGCVT_DPKG_ARCHITECTURE dpkg-architecture)
mark_as_advanced(QEFGCVT_DPKG_ARCHITECTURE)
if(CMAKE_LIBRARY_ARCHITECTURE AND QEFGCVT_DPKG_ARCHITECTURE)
  execute_process(
    COMMAND ${QEFGCVT_DPKG_ARCHITECTURE} -qDEB_HOST_ARCH
            -t ${CMAKE_LIBRARY_ARCHITECTURE}
    OUTPUT_VARIABLE qefgcvt_deb_arch OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
  execute_process(COMMAND ${QEFGCVT_DPKG_ARCHITECTURE} -qDEB_BUILD_ARCH
    OUTPUT_VARIABLE qefgcvt_deb_build_arch OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
endif()

# One qcvt per machine: its output is the same on every ABI, so only the
# build for the machine's own architecture installs it (and packages it).
if(qefgcvt_deb_arch)
  string(COMPARE EQUAL "${qefgcvt_deb_arch}" "${qefgcvt_deb_build_arch}"
         qefgcvt_native_build)
elseif(CMAKE_CROSSCOMPILING)
  set(qefgcvt_native_build OFF)
else()
  set(qefgcvt_native_build ON)
endif()
if(PROJECT_IS_TOP_LEVEL AND qefgcvt_native_build)
  set(qefgcvt_tools_default ON)
else()
  set(qefgcvt_tools_default OFF)
endif()
option(QEFGCVT_TOOLS "Build and install the qcvt command (the tests build it anyway)"
       ${qefgcvt_tools_default})

# Debian keeps each ABI's libraries in lib/<multiarch triplet> under any
# prefix, so that i386 and x86_64 share one; GNUInstallDirs does that for
# /usr only.
if(NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR} AND CMAKE_LIBRARY_ARCHITECTURE
   AND EXISTS /etc/debian_version)
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH
      "Object code libraries (Debian multiarch)")
endif()
include(GNUInstallDirs)

if(NOT QEFGCVT_INSTALL)
  return()
endif()

# Debian's compressed man pages; -n leaves out the name and time stamp, so
# that each ABI's package holds the same bytes, as Multi-Arch: same requires.
find_program(QEFGCVT_GZIP gzip REQUIRED)
mark_as_advanced(QEFGCVT_GZIP)
set(qefgcvt_man_pages_gz "")
foreach(page qecvt.3qefgcvt qfcvt.3qefgcvt qgcvt.3qefgcvt qecvt_r.3qefgcvt
                 qfcvt_r.3qefgcvt qcvt.1)
  set(gz ${PROJECT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND sh -c "\"$1\" -9nc \"$2\" > \"$3\"" sh ${QEFGCVT_GZIP}
            ${PROJECT_SOURCE_DIR}/man/${page} ${gz}
    DEPENDS ${PROJECT_SOURCE_DIR}/man/${page} VERBATIM)
  list(APPEND qefgcvt_man_pages_gz ${gz})
endforeach()
add_custom_target(qefgcvt_man_pages ALL DEPENDS ${qefgcvt_man_pages_gz})
set(qefgcvt_man3_pages_gz ${qefgcvt_man_pages_gz})
list(FILTER qefgcvt_man3_pages_gz INCLUDE REGEX "\\.3[a-z]*\\.gz$")

set(qefgcvt_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/qefgcvt)
set_target_properties(qefgcvt_static PROPERTIES EXPORT_NAME static)
set_target_properties(qefgcvt_shared PROPERTIES EXPORT_NAME shared)
install(TARGETS qefgcvt_static qefgcvt_shared EXPORT qefgcvt_targets
        ARCHIVE COMPONENT dev
        LIBRARY COMPONENT runtime NAMELINK_COMPONENT dev)
install(FILES include/qefgcvt.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT dev)

install(EXPORT qefgcvt_targets NAMESPACE qefgcvt:: FILE qefgcvtTargets.cmake
        DESTINATION ${qefgcvt_cmake_dir} COMPONENT dev)
include(CMakePackageConfigHelpers)
# Not ARCH_INDEPENDENT: the check of the pointer size makes an i386 project
# pass over an x86_64 package that its search finds, and the other way round.
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/qefgcvtConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES cmake/qefgcvtConfig.cmake
              ${PROJECT_BINARY_DIR}/qefgcvtConfigVersion.cmake
        DESTINATION ${qefgcvt_cmake_dir} COMPONENT dev)

# The .pc names the prefix it is installed under, which the Debian packages
# choose at install time (/usr), so it is written then.
install(CODE "
  set(qefgcvt_version \"${PROJECT_VERSION}\")
  set(qefgcvt_libdir \"${CMAKE_INSTALL_LIBDIR}\")
  set(qefgcvt_includedir \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(qefgcvt_pc_template \"${PROJECT_SOURCE_DIR}/cmake/qefgcvt.pc.in\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/qefgcvt_write_pc.cmake\")
  " COMPONENT dev)

install(FILES ${qefgcvt_man3_pages_gz}
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT dev)
foreach(component_package "runtime|libqefgcvt${PROJECT_VERSION_MAJOR}"
                          "dev|libqefgcvt-dev")
  string(REPLACE "|" ";" component_package "${component_package}")
  list(GET component_package 0 component)
  list(GET component_package 1 package)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
          RENAME copyright COMPONENT ${component})
endforeach()
