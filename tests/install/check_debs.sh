#!/bin/sh
# check_debs.sh SCRIPT_DIR VERSION ABI=BUILD_DIR...
# Builds each tree's Debian packages (the deb target) and checks, without
# installing them: the packages made, their file lists (dpkg-deb -c) and
# control fields (dpkg-deb -f), that the ABIs' Multi-Arch: same packages
# share only identical files, and that the consumer builds against the
# runtime and development packages of every ABI unpacked into one root.
set -eu
here=$1 version=$2
shift 2
. "$here/abi.sh"
work=$PWD/debian-packages
soname=libqefgcvt.so.${version%%.*}
runtime=libqefgcvt${version%%.*}
root=$work/root
rm -rf "$work"
mkdir -p "$work"

# field PACKAGE FIELD EXPECTED-EXTENDED-REGEX
field() {
  value=$(dpkg-deb -f "$1" "$2")
  printf '%s\n' "$value" | grep -Eqx "$3" ||
    fail "$(basename "$1"): $2 is '$value', not /$3/"
}

# The regular files and links, with their targets; every entry root's.
contents() {
  dpkg-deb -c "$1" | awk -v deb="$1" '
    $2 != "root/root" { print "owner " $2 " in " deb > "/dev/stderr"; exit 1 }
    $1 !~ /^d/ { sub(/^[^.]*\.\//, ""); print }' | LC_ALL=C sort
}

expect_contents() {
  deb=$1
  shift
  printf '%s\n' "$@" | LC_ALL=C sort > "$work/expected"
  contents "$deb" > "$work/actual"
  diff -u "$work/expected" "$work/actual" ||
    fail "$(basename "$deb"): contents differ from the list above"
}

for pair in "$@"; do
  abi=${pair%%=*} tree=${pair#*=}
  arch=$(abi_debarch "$abi")
  lib=usr/lib/$abi
  run_quietly "$work/build-$arch.log" cmake --build "$tree" --target deb
  packages=$tree/packages
  made=$(cd "$packages" && ls | LC_ALL=C sort | tr '\n' ' ')
  want="libqefgcvt-dev_${version}_$arch.deb ${runtime}_${version}_$arch.deb "
  # qcvt only from the machine's own architecture.
  [ "$arch" != "$(dpkg --print-architecture)" ] ||
    want="${want}qcvt_${version}_$arch.deb "
  [ "$made" = "$want" ] || fail "$tree/packages holds '$made', not '$want'"

  deb=$packages/${runtime}_${version}_$arch.deb
  expect_contents "$deb" "$lib/$soname -> libqefgcvt.so.$version" \
    "$lib/libqefgcvt.so.$version" "usr/share/doc/$runtime/copyright"
  field "$deb" Package "$runtime"
  field "$deb" Version "$version"
  field "$deb" Architecture "$arch"
  field "$deb" Multi-Arch same
  field "$deb" Depends 'libc6 \(>= [0-9.]+\)'
  [ "$(dpkg-deb -I "$deb" shlibs)" = "libqefgcvt ${version%%.*} $runtime (>= $version)" ] ||
    fail "$(basename "$deb"): shlibs is '$(dpkg-deb -I "$deb" shlibs)'"

  deb=$packages/libqefgcvt-dev_${version}_$arch.deb
  cmake_dir=$lib/cmake/qefgcvt
  expect_contents "$deb" usr/include/qefgcvt.h "$lib/libqefgcvt.a" \
    "$lib/libqefgcvt.so -> $soname" "$lib/pkgconfig/qefgcvt.pc" \
    "$cmake_dir/qefgcvtConfig.cmake" "$cmake_dir/qefgcvtConfigVersion.cmake" \
    "$cmake_dir/qefgcvtTargets.cmake" \
    "$cmake_dir/qefgcvtTargets-$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' \
       "$tree/CMakeCache.txt" | tr A-Z a-z).cmake" \
    usr/share/doc/libqefgcvt-dev/copyright \
    usr/share/man/man3/qecvt.3qefgcvt.gz usr/share/man/man3/qecvt_r.3qefgcvt.gz \
    usr/share/man/man3/qfcvt.3qefgcvt.gz usr/share/man/man3/qfcvt_r.3qefgcvt.gz \
    usr/share/man/man3/qgcvt.3qefgcvt.gz
  field "$deb" Package libqefgcvt-dev
  field "$deb" Architecture "$arch"
  field "$deb" Multi-Arch same
  field "$deb" Depends "$runtime \\(= $version\\)"

  deb=$packages/qcvt_${version}_$arch.deb
  if [ -f "$deb" ]; then
    expect_contents "$deb" usr/bin/qcvt usr/share/doc/qcvt/copyright \
      usr/share/man/man1/qcvt.1.gz
    field "$deb" Architecture "$arch"
    field "$deb" Multi-Arch foreign
    field "$deb" Depends 'libc6 \(>= [0-9.]+\)'
  fi

  for name in "$runtime" libqefgcvt-dev; do
    mkdir -p "$work/$arch/$name"
    dpkg-deb -x "$packages/${name}_${version}_$arch.deb" "$work/$arch/$name"
    dpkg-deb -x "$packages/${name}_${version}_$arch.deb" "$root"
  done
  echo "ok: $arch packages: $made"
done

# Multi-Arch: same lets dpkg install a path from two architectures only
# when both hold the same bytes.
# Trees built here share the sources' time stamps; packages built apart do
# not, so a compressed page must carry no name or time stamp of its own
# (gzip -n: flags and MTIME zero).
find "$work" -name '*.gz' | while read -r page; do
  header=$(od -An -tx1 -N8 "$page" | tr -d ' \n')
  [ "$header" = 1f8b080000000000 ] ||
    fail "$page: gzip header $header has a name or time stamp"
done
arches=""
for pair in "$@"; do arches="$arches $(abi_debarch "${pair%%=*}")"; done
set -- $arches
first=$1
shift
for arch in "$@"; do
  for name in "$runtime" libqefgcvt-dev; do
    (cd "$work/$first/$name" && find . ! -type d) | while read -r path; do
      [ -e "$work/$arch/$name/$path" ] || [ -L "$work/$arch/$name/$path" ] ||
        continue
      cmp -s "$work/$first/$name/$path" "$work/$arch/$name/$path" ||
        fail "$name: $path differs between $first and $arch"
      echo "ok: $name: $path is the same for $first and $arch"
    done
  done
done

# The consumer against the unpacked packages: their files name /usr, which
# lies under $root here.
for arch in $first "$@"; do
  abi=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2> /dev/null)
  flags=$(abi_cflags "$abi")
  out=$work/$arch/consumer
  run_quietly "$out-configure.log" env CFLAGS="$flags" \
    cmake -S "$here/consumer" -B "$out" -DCMAKE_PREFIX_PATH="$root/usr"
  run_quietly "$out-build.log" cmake --build "$out"
  run_consumer shared "$arch find_package qefgcvt::shared, unpacked" \
    "$out/consumer_shared"
  run_consumer static "$arch find_package qefgcvt::static, unpacked" \
    "$out/consumer_static"
  # /usr/include and the multiarch library directory are the system's, so
  # pkg-config leaves them out unless told to keep them.
  pc=$(PKG_CONFIG_PATH="" PKG_CONFIG_LIBDIR="$root/usr/lib/$abi/pkgconfig" \
       PKG_CONFIG_SYSROOT_DIR="$root" PKG_CONFIG_ALLOW_SYSTEM_CFLAGS=1 \
       PKG_CONFIG_ALLOW_SYSTEM_LIBS=1 pkg-config --cflags --libs qefgcvt)
  # shellcheck disable=SC2086
  run_quietly "$out-pc.log" cc $flags "$here/consumer.c" $pc -o "$out/pc"
  run_consumer shared "$arch pkg-config, unpacked: $pc" "$out/pc" \
    "$root/usr/lib/$abi"
done
