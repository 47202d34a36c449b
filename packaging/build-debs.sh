#!/bin/sh
# build-debs.sh BUILD_DIR OUT_DIR VERSION ARCH WITH_QCVT
# Builds one ABI's Debian packages from the install components of a
# configured and built tree: libqefgcvt1 (runtime) and libqefgcvt-dev (dev),
# both Multi-Arch: same, and, when WITH_QCVT is 1, qcvt (Multi-Arch: foreign).
# The control files are the templates in deb/ beside this script.  (CPack's
# DEB generator writes no Multi-Arch field, which co-installing the ABIs
# needs.)
set -eu
build=$1 out=$2 version=$3 arch=$4 with_qcvt=$5
templates=$(cd "$(dirname "$0")" && pwd)/deb
stage=$out/stage
rm -rf "$out"
mkdir -p "$stage"

# The Depends that the package's ELF files need, as dpkg-shlibdeps finds
# them in the dpkg database (it wants a debian/control to run beside).
shlibs_depends() {
  mkdir -p "$stage/shlibdeps/debian"
  : > "$stage/shlibdeps/debian/control"
  (cd "$stage/shlibdeps" && dpkg-shlibdeps -O "$@" 2> shlibdeps.err) |
    sed -n 's/^shlibs:Depends=//p'
}

# package NAME COMPONENT [ELF-FILE-UNDER-ROOT...]
package() {
  name=$1 component=$2
  shift 2
  root=$stage/$name
  DESTDIR=$root cmake --install "$build" --component "$component" \
    --prefix /usr --strip > /dev/null
  # --strip leaves archives whole; Debian ships them without debug sections.
  find "$root" -name '*.a' -exec strip --strip-debug {} +
  depends=""
  if [ $# -gt 0 ]; then
    files=""
    for file in "$@"; do files="$files $root$file"; done
    # shellcheck disable=SC2086
    depends=$(shlibs_depends $files)
    [ -n "$depends" ] || {
      cat "$stage/shlibdeps/shlibdeps.err" >&2
      echo "build-debs.sh: no Depends found for $name" >&2
      exit 1
    }
  fi
  mkdir -p "$root/DEBIAN"
  size=$(du -sk --apparent-size --exclude=DEBIAN "$root" | cut -f1)
  sed -e "s|@VERSION@|$version|g" -e "s|@ARCH@|$arch|g" \
      -e "s|@INSTALLED_SIZE@|$size|g" -e "s|@SHLIBS_DEPENDS@|$depends|g" \
      "$templates/$name.control" > "$root/DEBIAN/control"
  for extra in shlibs triggers; do
    if [ -f "$templates/$name.$extra" ]; then
      sed "s|@VERSION@|$version|g" "$templates/$name.$extra" \
        > "$root/DEBIAN/$extra"
    fi
  done
  (cd "$root" && find . -path ./DEBIAN -prune -o -type f -print |
     sed 's|^\./||' | LC_ALL=C sort | xargs md5sum) > "$root/DEBIAN/md5sums"
  dpkg-deb --root-owner-group --build "$root" \
    "$out/${name}_${version}_$arch.deb" > /dev/null
  echo "$out/${name}_${version}_$arch.deb"
}

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH -a "$arch" 2> /dev/null)
package "libqefgcvt1" runtime "/usr/lib/$multiarch/libqefgcvt.so.1"
package "libqefgcvt-dev" dev
if [ "$with_qcvt" = 1 ]; then
  package qcvt qcvt /usr/bin/qcvt
fi
rm -rf "$stage"
