# Sourced by the scripts here: makes sure the Debian packages and the locale
# that the builds and tests use are present.  As root it installs what is
# missing; otherwise it stops and prints the command to run.

qefgcvt_packages="cmake make gcc g++ g++-multilib clang binutils locales
  libgtest-dev libgtest-dev:i386 libbenchmark-dev libbenchmark-dev:i386
  libmpfr-dev libmpfr-dev:i386 libgmp-dev libgmp-dev:i386"
# A locale whose decimal point is a comma, for the qgcvt tests.
qefgcvt_locale=de_DE.UTF-8

qefgcvt_missing_packages() {
  for package in $qefgcvt_packages; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    case $status in *" installed") ;; *) printf '%s ' "$package" ;; esac
  done
}

qefgcvt_has_locale() {
  locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'
}

qefgcvt_prerequisites() {
  missing=$(qefgcvt_missing_packages)
  i386_known=$(dpkg --print-foreign-architectures | grep -qx i386 && echo yes || true)
  locale_missing=$(qefgcvt_has_locale || echo yes)
  if [ -z "$missing" ] && [ -z "$locale_missing" ]; then
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    # The one command that supplies exactly what is missing.
    missing=${missing% }
    steps=()
    [ -n "$missing" ] && steps+=("dpkg --add-architecture i386" "apt-get update" "apt-get install -y $missing")
    [ -n "$locale_missing" ] && steps+=("sed -i 's/^# *\\($qefgcvt_locale\\)/\\1/' /etc/locale.gen" "locale-gen")
    echo "Missing:${missing:+ $missing}${locale_missing:+${missing:+,} the $qefgcvt_locale locale}. Run as root:" >&2
    command=""
    for step in "${steps[@]}"; do command="${command:+$command && }$step"; done
    echo "  $command" >&2
    exit 1
  fi
  if [ -n "$missing" ]; then
    echo "Installing: $missing"
    [ -n "$i386_known" ] || dpkg --add-architecture i386
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing
  fi
  if ! qefgcvt_has_locale; then
    echo "Generating the $qefgcvt_locale locale"
    grep -q "^# *$qefgcvt_locale" /etc/locale.gen &&
      sed -i "s/^# *\\($qefgcvt_locale\\)/\\1/" /etc/locale.gen
    grep -q "^$qefgcvt_locale" /etc/locale.gen ||
      echo "$qefgcvt_locale UTF-8" >> /etc/locale.gen
    locale-gen
  fi
}
