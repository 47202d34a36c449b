#!/bin/sh
# build_companion.sh SOURCE_DIR BUILD_DIR ABI BUILD_TYPE CC CXX
# Configures and builds the libraries of the other ABI (and qcvt, where
# that ABI is the machine's own), without tests or benchmark, for the
# install tests of this tree.  A second run only rebuilds what changed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/abi.sh"
source_dir=$1 build_dir=$2 abi=$3 build_type=$4 cc=$5 cxx=$6
toolchain=""
case $abi in
  i386-linux-gnu) toolchain=-DCMAKE_TOOLCHAIN_FILE=$source_dir/cmake/i386-linux-gnu.cmake ;;
esac
mkdir -p "$build_dir"
run_quietly "$build_dir/configure.log" cmake -S "$source_dir" -B "$build_dir" \
  -DCMAKE_BUILD_TYPE="$build_type" -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_CXX_COMPILER="$cxx" -DQEFGCVT_TESTS=OFF -DQEFGCVT_BENCH=OFF \
  $toolchain
jobs=$(nproc 2> /dev/null || echo 2)
run_quietly "$build_dir/build.log" cmake --build "$build_dir" -j "$jobs"
grep -q "^CMAKE_INSTALL_LIBDIR:PATH=lib/$abi\$" "$build_dir/CMakeCache.txt" ||
  fail "the companion build is not for $abi"
echo "ok: $abi built in $build_dir"
