# Included by the install script: writes qefgcvt.pc for the prefix being
# installed to (CMAKE_INSTALL_PREFIX, under DESTDIR).
set(qefgcvt_prefix "${CMAKE_INSTALL_PREFIX}")
foreach(dir libdir includedir)
  if(IS_ABSOLUTE "${qefgcvt_${dir}}")
    set(qefgcvt_pc_${dir} "${qefgcvt_${dir}}")
  else()
    set(qefgcvt_pc_${dir} "\${prefix}/${qefgcvt_${dir}}")
  endif()
endforeach()
set(qefgcvt_pc_dir "${qefgcvt_libdir}/pkgconfig")
if(NOT IS_ABSOLUTE "${qefgcvt_pc_dir}")
  set(qefgcvt_pc_dir "${CMAKE_INSTALL_PREFIX}/${qefgcvt_pc_dir}")
endif()
set(qefgcvt_pc "$ENV{DESTDIR}${qefgcvt_pc_dir}/qefgcvt.pc")
message(STATUS "Installing: ${qefgcvt_pc}")
configure_file("${qefgcvt_pc_template}" "${qefgcvt_pc}" @ONLY)
# The manifest names installed paths without DESTDIR, as install() does.
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${qefgcvt_pc_dir}/qefgcvt.pc")
