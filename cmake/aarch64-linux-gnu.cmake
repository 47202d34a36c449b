# aarch64 (arm64) build on an x86_64 Debian host: clang with Debian's cross
# C library, libgcc and libstdc++ (libc6-dev-arm64-cross,
# libgcc-12-dev-arm64-cross, libstdc++-12-dev-arm64-cross) and its binutils
# (binutils-aarch64-linux-gnu), the arm64 multiarch libraries
# (libgtest-dev:arm64, libmpfr-dev:arm64, ...), and the programs run under
# qemu-user.  clang rather than Debian's aarch64 cross gcc, which conflicts
# with gcc-multilib and so with the i386 build.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
# clang finds the cross gcc's libraries and headers (/usr/lib/gcc-cross,
# /usr/aarch64-linux-gnu) and its linker from the target alone.
set(CMAKE_C_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)
# The target's binutils throughout: the host's strip cannot read arm64
# objects and its objdump cannot disassemble them.
foreach(tool ar ranlib nm objdump readelf strip)
  string(TOUPPER ${tool} variable)
  set(CMAKE_${variable} /usr/bin/aarch64-linux-gnu-${tool})
endforeach()

# Programs, tests included, run under qemu-user.  `-L /` makes it load the
# program's dynamic linker and libraries from the host's arm64 multiarch
# directories, where libc6:arm64 (which the multiarch libraries depend on)
# is the C library, and never from a prefix such as /usr/aarch64-linux-gnu
# or the emulator's default /etc/qemu-binfmt/aarch64: the cross packages
# carry an older build of the same glibc, whose dynamic linker would load
# the multiarch libc.so.6 from the standard directories, and the two
# disagree on the layout of their shared data (_rtld_global grew by 8 bytes
# in a Debian update), so that the first pthread_create spins forever.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)

# Look for packages only under the arm64 multiarch directories, never at
# the host's x86_64 ones.
set(CMAKE_FIND_ROOT_PATH /usr)
set(CMAKE_PREFIX_PATH /usr/lib/aarch64-linux-gnu/cmake)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(FIND_LIBRARY_USE_LIB64_PATHS OFF)
