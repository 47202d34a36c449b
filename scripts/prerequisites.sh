# Sourced by the scripts here: makes sure the Debian packages and the locales
# that the builds and tests use are present.  As root it installs what is
# missing; otherwise it stops and prints the command to run.
#
# qefgcvt_prerequisites [EXTRA-PACKAGE...]: the packages of the test command
# plus those a script needs beyond them (the benchmark's peers, say).

# What scripts/debs builds the Debian packages with: debian/control's
# Build-Depends, with the pkg.qefgcvt.multilib profile for i386.
qefgcvt_deb_packages="cmake make gcc g++ dpkg-dev debhelper g++-multilib
  binutils-i686-linux-gnu"
# The test command's: the builds, the oracles and peers, the man page and
# layout checks, and the Debian packages' tests (lintian; piuparts, which
# runs adequate; man-db for man -w).
qefgcvt_packages="cmake make gcc g++ g++-multilib clang libclang-rt-14-dev
  binutils locales pkg-config dpkg-dev mandoc groff-base valgrind libc6-dbg:i386
  libgtest-dev libgtest-dev:i386 libbenchmark-dev libbenchmark-dev:i386
  libmpfr-dev libmpfr-dev:i386 libgmp-dev libgmp-dev:i386
  $qefgcvt_deb_packages lintian piuparts adequate man-db"
# The aarch64 preset's, beside those: clang's cross toolchain from Debian's
# arm64 cross libraries (never gcc-12-aarch64-linux-gnu, which conflicts
# with g++-multilib), the arm64 multiarch libraries of the tests, and
# qemu-user to run them.  libc6:arm64 is the C library the programs run
# with (cmake/aarch64-linux-gnu.cmake says why).
qefgcvt_aarch64_packages="binutils-aarch64-linux-gnu libc6-dev-arm64-cross
  libgcc-12-dev-arm64-cross libstdc++-12-dev-arm64-cross qemu-user
  libc6:arm64 libgtest-dev:arm64 libmpfr-dev:arm64 libgmp-dev:arm64"
# Locales for the qgcvt tests: a comma for the decimal point, and one of
# more than one byte (U+066B, the Arabic decimal separator).
qefgcvt_locales="de_DE.UTF-8 ps_AF.UTF-8"

qefgcvt_missing_packages() {
  for package in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    case $status in *" installed") ;; *) printf '%s ' "$package" ;; esac
  done
}

qefgcvt_missing_locales() {
  available=$(locale -a 2>/dev/null | sed 's/utf8$/UTF-8/')
  for name in "$@"; do
    printf '%s\n' "$available" | grep -qix "$name" || printf '%s ' "$name"
  done
}

# The foreign architectures (i386, arm64) of the packages named, that dpkg
# does not know yet.
qefgcvt_unknown_architectures() {
  known=$(dpkg --print-foreign-architectures)
  for package in "$@"; do
    case $package in *:*) printf '%s\n' "${package##*:}" ;; esac
  done | sort -u | while read -r arch; do
    printf '%s\n' "$known" | grep -qx "$arch" || printf '%s ' "$arch"
  done
}

qefgcvt_prerequisites() {
  qefgcvt_supply "$qefgcvt_packages $*" "$qefgcvt_locales"
}

# qefgcvt_supply PACKAGES LOCALES: the packages and locales named (each list
# blank-separated), as qefgcvt_prerequisites supplies its own.
qefgcvt_supply() {
  locales=$2
  missing=$(qefgcvt_missing_packages $1)
  missing=${missing% }
  unknown_architectures=$(qefgcvt_unknown_architectures $missing)
  locales_missing=$(qefgcvt_missing_locales $locales)
  locales_missing=${locales_missing% }
  if [ -z "$missing" ] && [ -z "$locales_missing" ]; then
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    # The one command that supplies exactly what is missing.
    steps=()
    for arch in $unknown_architectures; do
      steps+=("dpkg --add-architecture $arch")
    done
    [ -n "$missing" ] && steps+=("apt-get update"
      "apt-get install -y --no-install-recommends $missing")
    for name in $locales_missing; do
      steps+=("echo '$name UTF-8' >> /etc/locale.gen")
    done
    [ -n "$locales_missing" ] && steps+=("locale-gen")
    echo "Missing:${missing:+ $missing}${locales_missing:+${missing:+,} the locales $locales_missing}. Run as root:" >&2
    command=""
    for step in "${steps[@]}"; do command="${command:+$command && }$step"; done
    echo "  $command" >&2
    exit 1
  fi
  if [ -n "$missing" ]; then
    echo "Installing: $missing"
    for arch in $unknown_architectures; do
      dpkg --add-architecture "$arch"
    done
    apt-get update -q
    # Without recommends, so that i386 packages pull in no unrelated upgrades.
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
      --no-install-recommends $missing
  fi
  if [ -n "$(qefgcvt_missing_locales $locales)" ]; then
    for name in $(qefgcvt_missing_locales $locales); do
      echo "Generating the $name locale"
      if grep -q "^# *$name " /etc/locale.gen; then
        sed -i "s/^# *\\($name \\)/\\1/" /etc/locale.gen
      else
        echo "$name UTF-8" >> /etc/locale.gen
      fi
    done
    locale-gen
  fi
}
