#!/bin/sh
# check_debs.sh SCRIPT_DIR SOURCE_DIR VERSION DEBS_DIR
# The packages that scripts/debs built into DEBS_DIR, without installing
# them: the packages made, their file lists (dpkg-deb -c), control fields,
# control files and time stamps; that the ABIs' Multi-Arch: same packages
# share only identical files; that no installed package owns a file of
# theirs (manpages-dev owned the section 3 pages once); and the consumer
# against the runtime and development packages of both ABIs unpacked into
# one root.
set -eu
here=$1 source_dir=$2 version=$3 debs=$4
. "$here/abi.sh"
work=$PWD/debian-contents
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

# The debug file that dh_strip made of an ELF file: named by its build ID.
debug_file() {
  id=$(readelf -n "$1" | sed -n 's/^ *Build ID: *//p')
  [ -n "$id" ] || fail "$1 has no build ID"
  echo "usr/lib/debug/.build-id/$(echo "$id" | cut -c1-2)/$(echo "$id" | cut -c3-).debug"
}

# Every entry dated from the changelog's last entry (SOURCE_DATE_EPOCH), so
# that no build's time reaches the package.
changelog_date=$(cd "$source_dir" &&
  date -u -d "@$(dpkg-parsechangelog -S Timestamp)" '+%Y-%m-%d %H:%M:%S')
expect_dates() {
  dates=$(dpkg-deb --fsys-tarfile "$1" | TZ=UTC tar -tv --full-time |
    awk '{ print $4, $5 }' | sort -u)
  [ "$dates" = "$changelog_date" ] ||
    fail "$(basename "$1"): dated $dates, not $changelog_date (debian/changelog)"
}

host_arch=$(dpkg --print-architecture)
for arch in amd64 i386; do
  abi=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2> /dev/null)
  lib=usr/lib/$abi
  made=$(cd "$debs" && ls -- *_"$arch".deb | LC_ALL=C sort | tr '\n' ' ')
  want="libqefgcvt-dev_${version}_$arch.deb ${runtime}-dbgsym_${version}_$arch.deb"
  want="$want ${runtime}_${version}_$arch.deb "
  # qcvt from the machine's own architecture only.
  [ "$arch" != "$host_arch" ] ||
    want="${want}qcvt-dbgsym_${version}_$arch.deb qcvt_${version}_$arch.deb "
  [ "$made" = "$want" ] || fail "$debs holds '$made' for $arch, not '$want'"

  for deb in "$debs"/*_"$arch".deb; do
    name=$(dpkg-deb -f "$deb" Package)
    mkdir -p "$work/$arch/$name"
    dpkg-deb -x "$deb" "$work/$arch/$name"
    dpkg-deb -e "$deb" "$work/$arch/$name/DEBIAN"
    (cd "$work/$arch/$name" && md5sum -c --quiet DEBIAN/md5sums) ||
      fail "$(basename "$deb"): md5sums do not match its files"
    field "$deb" Version "$version"
    field "$deb" Architecture "$arch"
    expect_dates "$deb"
  done

  deb=$debs/${runtime}_${version}_$arch.deb
  expect_contents "$deb" "$lib/$soname -> libqefgcvt.so.$version" \
    "$lib/libqefgcvt.so.$version" "usr/share/doc/$runtime/changelog.gz" \
    "usr/share/doc/$runtime/copyright"
  field "$deb" Multi-Arch same
  field "$deb" Depends 'libc6 \(>= [0-9.]+\)'
  control=$work/$arch/$runtime/DEBIAN
  [ "$(cat "$control/shlibs")" = "libqefgcvt ${version%%.*} $runtime (>= $version)" ] ||
    fail "$(basename "$deb"): shlibs is '$(cat "$control/shlibs")'"
  grep -qx 'activate-noawait ldconfig' "$control/triggers" ||
    fail "$(basename "$deb"): no ldconfig trigger"
  grep -v '^#' "$source_dir/debian/$runtime.symbols" |
    cmp -s - "$control/symbols" ||
    fail "$(basename "$deb"): its symbols file is not debian/$runtime.symbols"

  deb=$debs/${runtime}-dbgsym_${version}_$arch.deb
  expect_contents "$deb" \
    "$(debug_file "$work/$arch/$runtime/$lib/libqefgcvt.so.$version")" \
    "usr/share/doc/$runtime-dbgsym -> $runtime"
  field "$deb" Depends "$runtime \\(= $version\\)"

  deb=$debs/libqefgcvt-dev_${version}_$arch.deb
  man3=usr/share/man/man3
  cmake_dir=$lib/cmake/qefgcvt
  expect_contents "$deb" usr/include/qefgcvt.h "$lib/libqefgcvt.a" \
    "$lib/libqefgcvt.so -> $soname" "$lib/pkgconfig/qefgcvt.pc" \
    "$cmake_dir/qefgcvtConfig.cmake" "$cmake_dir/qefgcvtConfigVersion.cmake" \
    "$cmake_dir/qefgcvtTargets.cmake" "$cmake_dir/qefgcvtTargets-none.cmake" \
    usr/share/doc/libqefgcvt-dev/changelog.gz \
    usr/share/doc/libqefgcvt-dev/copyright \
    $man3/qecvt.3qefgcvt.gz $man3/qecvt_r.3qefgcvt.gz \
    "$man3/qfcvt.3qefgcvt.gz -> qecvt.3qefgcvt.gz" \
    "$man3/qgcvt.3qefgcvt.gz -> qecvt.3qefgcvt.gz" \
    "$man3/qfcvt_r.3qefgcvt.gz -> qecvt_r.3qefgcvt.gz"
  field "$deb" Multi-Arch same
  field "$deb" Depends "$runtime \\(= $version\\)"

  deb=$debs/qcvt_${version}_$arch.deb
  if [ -f "$deb" ]; then
    expect_contents "$deb" usr/bin/qcvt usr/share/doc/qcvt/changelog.gz \
      usr/share/doc/qcvt/copyright usr/share/man/man1/qcvt.1.gz
    field "$deb" Multi-Arch foreign
    # The shared library: a fixed library reaches qcvt.
    field "$deb" Depends "libc6 \\(>= [0-9.]+\\), $runtime \\(>= $version\\)"
    readelf -d "$work/$arch/qcvt/usr/bin/qcvt" |
      grep -q "(NEEDED).*\\[$soname\\]" || fail "qcvt does not need $soname"
    deb=$debs/qcvt-dbgsym_${version}_$arch.deb
    expect_contents "$deb" "$(debug_file "$work/$arch/qcvt/usr/bin/qcvt")" \
      "usr/share/doc/qcvt-dbgsym -> qcvt"
    field "$deb" Depends "qcvt \\(= $version\\)"
  fi

  for name in "$runtime" libqefgcvt-dev; do
    dpkg-deb -x "$debs/${name}_${version}_$arch.deb" "$root"
  done
  echo "ok: $arch packages: $made"
done

# Compressed files name no file and carry no time of their own (gzip -n:
# flags and MTIME zero), or each ABI's would differ.
find "$work" -name '*.gz' -type f | while read -r gz; do
  header=$(od -An -tx1 -N8 "$gz" | tr -d ' \n')
  [ "$header" = 1f8b080000000000 ] ||
    fail "$gz: gzip header $header has a name or time stamp"
done

# Multi-Arch: same lets dpkg install a path from two architectures only
# when both hold the same bytes.
for name in "$runtime" libqefgcvt-dev "$runtime-dbgsym"; do
  (cd "$work/amd64/$name" && find . ! -type d ! -path './DEBIAN/*') |
    while read -r path; do
      [ -e "$work/i386/$name/$path" ] || [ -L "$work/i386/$name/$path" ] ||
        continue
      if [ -L "$work/amd64/$name/$path" ]; then
        [ "$(readlink "$work/amd64/$name/$path")" = \
          "$(readlink "$work/i386/$name/$path")" ]
      else
        cmp -s "$work/amd64/$name/$path" "$work/i386/$name/$path"
      fi || fail "$name: $path differs between amd64 and i386"
      echo "ok: $name: $path is the same for amd64 and i386"
    done
done

# No other installed package owns a path of ours: dpkg would refuse to
# unpack it.  (Ours may be installed meanwhile: the machine install test.)
for deb in "$debs"/*.deb; do contents "$deb"; done | sed 's/ -> .*//' |
  LC_ALL=C sort -u | sed 's|^|/|' > "$work/paths"
for deb in "$debs"/*.deb; do dpkg-deb -f "$deb" Package; done |
  LC_ALL=C sort -u > "$work/ours"
# shellcheck disable=SC2046
owners=$(dpkg-query -S $(cat "$work/paths") 2> /dev/null |
  sed 's/: .*//; s/, /\n/g' | sed 's/:.*//' | LC_ALL=C sort -u |
  LC_ALL=C comm -23 - "$work/ours")
[ -z "$owners" ] || fail "installed packages own files of ours: $(echo $owners)"
for package in manpages-dev libc6-dev; do
  if dpkg-query -W -f '${Status}' "$package" 2> /dev/null |
     grep -q ' installed$'; then
    echo "ok: no file of ours belongs to $package or another installed package"
  fi
done

# The consumer against the unpacked packages: their files name /usr, which
# lies under $root here.  Release, where the packages are built with
# CMAKE_BUILD_TYPE None: the imported targets must still have a location.
for arch in amd64 i386; do
  abi=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2> /dev/null)
  flags=$(abi_cflags "$abi")
  out=$work/$arch/consumer
  find_package_consumer "$arch find_package, unpacked," "$abi" "$out" \
    "$root/usr/lib/$abi/cmake/qefgcvt" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$root/usr"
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
