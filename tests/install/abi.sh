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
