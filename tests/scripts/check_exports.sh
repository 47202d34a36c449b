#!/bin/sh
# check_exports.sh SHARED_LIBRARY
# The shared library exports exactly the five conversions and needs neither
# the C++ runtime nor libgcc_s.
set -eu
library=$1
fail() { echo "$library: $*" >&2; exit 1; }

exported=$(readelf --dyn-syms -W "$library" |
  awk '$7 != "UND" && ($5 == "GLOBAL" || $5 == "WEAK") && $4 != "SECTION" {
         sub(/@.*/, "", $8); print $8 }' | sort | tr '\n' ' ')
expected="qecvt qecvt_r qfcvt qfcvt_r qgcvt "
[ "$exported" = "$expected" ] || fail "exports '$exported', not '$expected'"

needed=$(readelf -d -W "$library" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
case $needed in
  *libstdc++*|*libgcc_s*) fail "needs the C++ runtime: $needed" ;;
esac
soname=$(readelf -d -W "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libqefgcvt.so.1 ] || fail "soname is '$soname'"
echo "ok: exports $exported; needs $needed"
