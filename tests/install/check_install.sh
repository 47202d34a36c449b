#!/bin/sh
# check_install.sh SCRIPT_DIR VERSION BUILD_TYPE ABI=BUILD_DIR...
# Installs every tree into one DESTDIR prefix, checks the files there (each
# ABI under lib/<triplet>, one qcvt, for the machine's own ABI), then builds
# and runs the consumer for each ABI: through find_package (shared, static
# and the default target), pkg-config (shared, and --static in a static
# program) and plain cc -I -L -lqefgcvt.
set -eu
here=$1 version=$2 build_type=$3
shift 3
. "$here/abi.sh"
work=$PWD/install-prefix
soname=libqefgcvt.so.${version%%.*}
prefix=/usr/local
root=$work/root
rm -rf "$work"
mkdir -p "$work"

for pair in "$@"; do
  run_quietly "$work/install-${pair%%=*}.log" env DESTDIR="$root" \
    cmake --install "${pair#*=}" --prefix "$prefix"
done

# The file list, symbolic links with their targets.
expected=$work/expected-files
{
  echo "bin/qcvt"
  echo "include/qefgcvt.h"
  for pair in "$@"; do
    lib=lib/${pair%%=*}
    for file in qefgcvtConfig.cmake qefgcvtConfigVersion.cmake \
                "qefgcvtTargets-$build_type.cmake" qefgcvtTargets.cmake; do
      echo "$lib/cmake/qefgcvt/$file"
    done
    echo "$lib/libqefgcvt.a"
    echo "$lib/libqefgcvt.so -> $soname"
    echo "$lib/$soname -> libqefgcvt.so.$version"
    echo "$lib/libqefgcvt.so.$version"
    echo "$lib/pkgconfig/qefgcvt.pc"
  done
  for package in libqefgcvt-dev "libqefgcvt${version%%.*}" qcvt; do
    echo "share/doc/$package/copyright"
  done
  echo "share/man/man1/qcvt.1.gz"
  for page in qecvt qecvt_r qfcvt qfcvt_r qgcvt; do
    echo "share/man/man3/$page.3qefgcvt.gz"
  done
} | LC_ALL=C sort > "$expected"
(cd "$root$prefix" && find . ! -type d -printf '%P\n' | LC_ALL=C sort |
   while read -r file; do
     if [ -L "$file" ]; then
       echo "$file -> $(readlink "$file")"
     else
       echo "$file"
     fi
   done) > "$work/installed-files"
diff -u "$expected" "$work/installed-files" ||
  fail "the installed files under $prefix differ from the list above"
readelf -h "$root$prefix/bin/qcvt" | grep -q 'Machine: *Advanced Micro Devices X86-64' ||
  fail "bin/qcvt is not the x86_64 build"
# Compressed pages that are only .so requests still show their target.
(cd "$root$prefix/share/man" &&
 for alias in qfcvt:qecvt qgcvt:qecvt qfcvt_r:qecvt_r; do
   mandoc -Tascii "man3/${alias%%:*}.3qefgcvt.gz" > "$work/alias.txt" &&
   mandoc -Tascii "man3/${alias#*:}.3qefgcvt.gz" | cmp -s - "$work/alias.txt" ||
     fail "man3/${alias%%:*}.3qefgcvt.gz does not show man3/${alias#*:}.3qefgcvt.gz"
 done)
echo "ok: installed files of $*"

# The install manifests, read line by line (they end without a newline),
# name exactly the files installed, those both ABIs install in both: removing
# what they name uninstalls.
for pair in "$@"; do
  awk -v root="$root" '{ print root $0 }' "${pair#*=}/install_manifest.txt"
done | LC_ALL=C sort -u > "$work/manifest"
(cd "$root" && find . ! -type d | sed 's|^\.||' | sed "s|^|$root|" |
   LC_ALL=C sort) > "$work/installed-paths"
diff -u "$work/installed-paths" "$work/manifest" ||
  fail "the install manifests differ from the files installed"
echo "ok: the install manifests name every file installed"

for pair in "$@"; do
  abi=${pair%%=*}
  flags=$(abi_cflags "$abi")
  libdir=$root$prefix/lib/$abi
  out=$work/$abi
  mkdir -p "$out"

  # A Release consumer of trees built RelWithDebInfo: the imported targets
  # must still find their files.
  find_package_consumer "$abi find_package" "$abi" "$out/cmake" \
    "$libdir/cmake/qefgcvt" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$root$prefix"

  pc() {
    PKG_CONFIG_PATH="" PKG_CONFIG_LIBDIR="$libdir/pkgconfig" \
      PKG_CONFIG_SYSROOT_DIR="$root" pkg-config "$@" qefgcvt
  }
  # shellcheck disable=SC2046,SC2086
  run_quietly "$out/pc.log" cc $flags "$here/consumer.c" \
    $(pc --cflags --libs) -o "$out/pkg-config"
  run_consumer shared "$abi pkg-config --cflags --libs: $(pc --cflags --libs)" \
    "$out/pkg-config" "$libdir"
  # shellcheck disable=SC2046,SC2086
  run_quietly "$out/pc-static.log" cc $flags -static "$here/consumer.c" \
    $(pc --static --cflags --libs) -o "$out/pkg-config-static"
  run_consumer static "$abi pkg-config --static, cc -static" \
    "$out/pkg-config-static"
  # shellcheck disable=SC2086
  run_quietly "$out/cc.log" cc $flags "$here/consumer.c" \
    -I"$root$prefix/include" -L"$libdir" -lqefgcvt -o "$out/cc"
  run_consumer shared "$abi cc -I -L -lqefgcvt" "$out/cc" "$libdir"

  # The pointer-size check of the version file turns the other ABI's
  # package away when it is named outright.
  for other in "$@"; do
    other=${other%%=*}
    [ "$other" != "$abi" ] || continue
    if env CFLAGS="$flags" cmake -S "$here/consumer" -B "$out/wrong-abi" \
         -Dqefgcvt_DIR="$root$prefix/lib/$other/cmake/qefgcvt" \
         > "$out/wrong-abi.log" 2>&1; then
      fail "$abi: find_package accepted the $other package"
    fi
    grep -q 'not accepted' "$out/wrong-abi.log" ||
      { cat "$out/wrong-abi.log" >&2; fail "$abi: $other package refused for another reason"; }
    echo "ok: $abi find_package turns away the $other package"
  done
done
