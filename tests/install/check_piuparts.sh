#!/bin/sh
# check_piuparts.sh DEBS_DIR ARCH
# piuparts, as root: ARCH's packages installed together into a fresh chroot
# of this machine's Debian release, from the mirror its apt uses, then
# removed and purged, with adequate's checks and no file left behind.
# Exits 77 (skipped) for another user.
set -eu
debs=$1 arch=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: piuparts needs root (chroot, mount)"
  exit 77
fi
work=$PWD/piuparts-$arch
rm -rf "$work"
mkdir -p "$work"

. /etc/os-release
mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
           'Identifier: Packages' |
         awk -v release="$VERSION_CODENAME" '$2 == release && $3 == "main" {
               print $1; exit }')
[ -n "$mirror" ] || fail "no apt source of $VERSION_CODENAME main to take the chroot from"
arch_option=""
[ "$arch" = "$(dpkg --print-architecture)" ] || arch_option=--arch=$arch
echo "--- piuparts ${arch_option:+$arch_option }-d $VERSION_CODENAME -m $mirror $(cd "$debs" && echo *_"$arch".deb)"
# shellcheck disable=SC2086
if ! piuparts $arch_option -d "$VERSION_CODENAME" -m "$mirror" \
       --no-upgrade-test --fail-if-inadequate --tmpdir="$work" \
       -l "$work/piuparts.log" "$debs"/*_"$arch".deb > /dev/null 2>&1; then
  tail -n 60 "$work/piuparts.log" >&2
  fail "piuparts (log: $work/piuparts.log)"
fi
grep -E 'INFO: (PASS|Installation of|Running adequate)' "$work/piuparts.log"
echo "ok: piuparts $arch"
