# qefgcvt_runnable(TARGET OUT_VAR): a program of the build as the test and
# bench scripts run it: the program itself, or where the build's programs
# run under an emulator (qemu-user for aarch64: CTest adds it only to a
# test's own command), a script beside it, run_TARGET, that runs it there.
function(qefgcvt_runnable target out_var)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    string(JOIN " " emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
    set(script ${CMAKE_CURRENT_BINARY_DIR}/run_${target})
    file(GENERATE OUTPUT ${script}
         CONTENT "#!/bin/sh\nexec ${emulator} \"$<TARGET_FILE:${target}>\" \"$@\"\n"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                          GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(${out_var} ${script} PARENT_SCOPE)
  else()
    set(${out_var} $<TARGET_FILE:${target}> PARENT_SCOPE)
  endif()
endfunction()
