# Sourced by the install tests: the compiler flags that select an ABI, and
# the helpers.
abi_cflags() {
  case $1 in
    x86_64-linux-gnu) echo "" ;;
    i386-linux-gnu) echo "-m32" ;;
    *) echo "no compiler flags known for the ABI '$1'" >&2; return 1 ;;
  esac
}

abi_debarch() {
  case $1 in
    x86_64-linux-gnu) echo amd64 ;;
    i386-linux-gnu) echo i386 ;;
    *) echo "no Debian architecture known for the ABI '$1'" >&2; return 1 ;;
  esac
}

fail() { echo "FAIL: $*" >&2; exit 1; }

# run_quietly LOG COMMAND...: the command's output goes to LOG, shown if it
# fails.
run_quietly() {
  log=$1
  shift
  "$@" > "$log" 2>&1 || { cat "$log" >&2; fail "$* (log $log)"; }
}

# run_consumer shared|static LABEL PROGRAM [LIBRARY_DIR]: checks that the
# program needs $soname (or, static, no libqefgcvt), then runs it with
# LIBRARY_DIR as the one place for shared libraries beyond the system's;
# its output goes through $work/run.txt.
run_consumer() {
  kind=$1 label=$2 program=$3 library_dir=${4:-}
  needs=$(readelf -d "$program" |
    sed -n 's/.*(NEEDED).*\[\(libqefgcvt[^]]*\)\]/\1/p')
  want=""
  [ "$kind" = static ] || want=$soname
  [ "$needs" = "$want" ] || fail "$label: needs '$needs', not '$want'"
  LD_LIBRARY_PATH=$library_dir "$program" > "$work/run.txt" 2>&1 ||
    { cat "$work/run.txt" >&2; fail "$label"; }
  echo "ok: $label: $(cat "$work/run.txt")"
}

# find_package_consumer LABEL ABI BUILD_DIR PACKAGE_DIR [CMAKE-ARGUMENT...]:
# configures and builds the consumer project (consumer/ beside this file)
# for ABI in BUILD_DIR, checks that find_package took the package in
# PACKAGE_DIR, and runs its program for each target.
find_package_consumer() {
  consumer_label=$1 consumer_abi=$2 consumer_build=$3 consumer_package=$4
  shift 4
  run_quietly "$consumer_build-configure.log" \
    env CFLAGS="$(abi_cflags "$consumer_abi")" \
    cmake -S "$here/consumer" -B "$consumer_build" "$@"
  grep -qx "qefgcvt_DIR:PATH=$consumer_package" "$consumer_build/CMakeCache.txt" ||
    fail "$consumer_label: find_package took $(grep qefgcvt_DIR "$consumer_build/CMakeCache.txt")"
  run_quietly "$consumer_build-build.log" cmake --build "$consumer_build"
  for target in shared:shared static:static qefgcvt:shared; do
    run_consumer "${target#*:}" "$consumer_label qefgcvt::${target%%:*}" \
      "$consumer_build/consumer_${target%%:*}"
  done
}
