#!/bin/sh
# check_system_install.sh SCRIPT_DIR VERSION DEBS_DIR
# As root: installs every package in DEBS_DIR (both ABIs) on this machine
# with apt-get, manpages-dev first, then uses the library from the system
# paths as a C developer would (plain gcc and gcc -m32, pkg-config,
# find_package, man, qcvt), purges the packages and checks that nothing of
# theirs is left.  Whatever the run installed is purged on any exit, so a
# failing run leaves the machine's packages as it found them.  Exits 77
# (skipped) for another user.
set -eu
here=$1 version=$2 debs=$3
. "$here/abi.sh"
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: installing packages needs root"
  exit 77
fi
work=$PWD/system-install
soname=libqefgcvt.so.${version%%.*}
rm -rf "$work"
mkdir -p "$work"

# One run at a time on a machine (several trees may test at once): each
# would purge the other's packages.
lock=/run/lock/qefgcvt-system-install.lock
[ -d /run/lock ] || lock=/tmp/qefgcvt-system-install.lock
exec 9> "$lock"
flock -w 1200 9 || fail "another run has held $lock for 20 minutes"

export DEBIAN_FRONTEND=noninteractive
apt_get() {
  apt-get -y -q -o DPkg::Lock::Timeout=600 -o Dpkg::Use-Pty=0 \
    --no-install-recommends "$@"
}
installed() {
  dpkg-query -W -f '${db:Status-Abbrev} ${Package}:${Architecture}\n' |
    awk '$1 ~ /^.i/ { print $2 }' | LC_ALL=C sort
}

# apt reads the packages as its own user, from a directory it may enter.
pool=$(mktemp -d /tmp/qefgcvt-debs.XXXXXX)
chmod 755 "$pool"
cp "$debs"/*.deb "$pool"/
chmod 644 "$pool"/*.deb
ours=$(for deb in "$pool"/*.deb; do
         dpkg-deb --show --showformat '${Package}:${Architecture}\n' "$deb"
       done | LC_ALL=C sort)
# The paths of our packages: their files and links, and the directories
# that only they make.
for deb in "$pool"/*.deb; do
  dpkg-deb -c "$deb" | awk '{ sub(/^[^.]*\.\//, "/"); sub(/ -> .*/, ""); print }'
done | grep -E '^/usr/(bin/.|include/.|lib/.*(qefgcvt|\.build-id/.)|share/(doc|man/man[0-9])/.)' |
  sed 's|/$||' | LC_ALL=C sort -u > "$work/paths"

installed > "$work/before"
already=$(printf '%s\n' "$ours" | LC_ALL=C comm -12 - "$work/before")
[ -z "$already" ] ||
  fail "already installed here: $(echo $already); this test installs and purges them itself"
while read -r path; do
  [ ! -e "$path" ] && [ ! -L "$path" ] ||
    { [ -d "$path" ] && [ ! -L "$path" ]; } ||
    fail "$path is on the machine already (from $(dpkg-query -S "$path" 2>/dev/null || echo 'no package'))"
done < "$work/paths"

cleanup() {
  status=$?
  trap - EXIT INT TERM HUP
  added=$(installed | LC_ALL=C comm -13 "$work/before" -)
  if [ -n "$added" ]; then
    echo "--- purging what this run installed: $(echo $added)"
    # shellcheck disable=SC2086
    apt_get purge $added > "$work/cleanup.log" 2>&1 ||
      { cat "$work/cleanup.log" >&2; status=1; }
  fi
  rm -rf "$pool"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# manpages-dev first: it documents the C library's functions of the same
# names, in section 3.
if ! grep -qx 'manpages-dev:all' "$work/before"; then
  echo "--- apt-get install manpages-dev"
  apt_get install manpages-dev || { apt_get update && apt_get install manpages-dev; }
fi
echo "--- apt-get install $(cd "$pool" && echo *.deb)"
apt_get install "$pool"/*.deb
installed > "$work/after"
missing=$(printf '%s\n' "$ours" | LC_ALL=C comm -23 - "$work/after")
[ -z "$missing" ] || fail "not installed: $missing"
echo "ok: installed $(echo $ours)"

# The dynamic linker's cache has both ABIs' library (the ldconfig trigger).
for abi in x86_64-linux-gnu i386-linux-gnu; do
  ldconfig -p | grep -Eq "$soname .*=> (/usr)?/lib/$abi/$soname\$" ||
    fail "ldconfig -p has no /usr/lib/$abi/$soname"
done
echo "ok: ldconfig knows /usr/lib/*/$soname"

# A C program from the system paths alone, for each ABI.
for abi in x86_64-linux-gnu i386-linux-gnu; do
  flags=$(abi_cflags "$abi")
  out=$work/$abi
  mkdir -p "$out"
  # shellcheck disable=SC2086
  run_quietly "$out/gcc.log" gcc $flags "$here/consumer.c" -lqefgcvt -o "$out/gcc"
  run_consumer shared "$abi gcc${flags:+ $flags} consumer.c -lqefgcvt" "$out/gcc"

  pc_path=""
  [ "$abi" = "$(dpkg-architecture -qDEB_HOST_MULTIARCH)" ] ||
    pc_path=/usr/lib/$abi/pkgconfig
  pc=$(PKG_CONFIG_PATH=$pc_path pkg-config --cflags --libs qefgcvt)
  # shellcheck disable=SC2086
  run_quietly "$out/pc.log" gcc $flags "$here/consumer.c" $pc -o "$out/pc"
  run_consumer shared "$abi pkg-config${pc_path:+ (PKG_CONFIG_PATH=$pc_path)}: $pc" "$out/pc"

  # Release, where the packages are built with the build type None.
  find_package_consumer "$abi find_package" "$abi" "$out/cmake" \
    "/usr/lib/$abi/cmake/qefgcvt" -DCMAKE_BUILD_TYPE=Release
done

# Our pages in section 3qefgcvt, the C library's still in 3.
page=$(man -w 3qefgcvt qecvt)
[ "$page" = /usr/share/man/man3/qecvt.3qefgcvt.gz ] ||
  fail "man -w 3qefgcvt qecvt finds '$page'"
[ "$(man -w qecvt.3qefgcvt)" = "$page" ] || fail "man -w qecvt.3qefgcvt finds another page"
[ "$(man -w 3 qecvt)" = /usr/share/man/man3/qecvt.3.gz ] ||
  fail "man -w 3 qecvt finds '$(man -w 3 qecvt)', not manpages-dev's page"
MANWIDTH=80 man 3qefgcvt qfcvt_r 2> "$work/man.err" | grep -q 'qefgcvt 1' ||
  fail "man 3qefgcvt qfcvt_r does not show our page: $(cat "$work/man.err")"
echo "ok: man -w 3qefgcvt qecvt: $page; man -w 3 qecvt: $(man -w 3 qecvt)"

[ "$(qcvt --version)" = "qcvt $version" ] || fail "qcvt --version says '$(qcvt --version)'"
readelf -d "$(command -v qcvt)" | grep -q "(NEEDED).*\\[$soname\\]" ||
  fail "$(command -v qcvt) does not need $soname"
echo "ok: $(command -v qcvt) --version: $(qcvt --version); needs $soname"

# shellcheck disable=SC2086
echo "--- apt-get purge" $ours
# shellcheck disable=SC2086
apt_get purge $ours
installed > "$work/after"
left=$(printf '%s\n' "$ours" | LC_ALL=C comm -12 - "$work/after")
[ -z "$left" ] || fail "still installed after the purge: $left"
while read -r path; do
  [ ! -e "$path" ] && [ ! -L "$path" ] ||
    { [ -d "$path" ] && [ -n "$(dpkg-query -S "$path" 2> /dev/null)" ]; } ||
    fail "$path is left after the purge"
done < "$work/paths"
! ldconfig -p | grep -q "$soname" || fail "ldconfig -p still lists $soname"
echo "ok: purged; no file of ours left, and ldconfig no longer lists $soname"
