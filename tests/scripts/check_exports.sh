#!/bin/sh
# check_exports.sh SHARED_LIBRARY SYMBOLS_FILE
# The shared library exports exactly the names of the Debian symbols file
# (debian/libqefgcvt1.symbols: the five conversions), under its soname, and
# needs neither the C++ runtime nor libgcc_s.
set -eu
library=$1 symbols=$2
fail() { echo "$library: $*" >&2; exit 1; }

exported=$(readelf --dyn-syms -W "$library" |
  awk '$7 != "UND" && ($5 == "GLOBAL" || $5 == "WEAK") && $4 != "SECTION" {
         sub(/@.*/, "", $8); print $8 }' | sort | tr '\n' ' ')
expected=$(sed -n 's/^ \([^ ]*\)@Base .*/\1/p' "$symbols" | sort | tr '\n' ' ')
[ -n "$expected" ] || fail "no names in $symbols"
[ "$exported" = "$expected" ] ||
  fail "exports '$exported', not '$expected' as $symbols says"

needed=$(readelf -d -W "$library" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
case $needed in
  *libstdc++*|*libgcc_s*) fail "needs the C++ runtime: $needed" ;;
esac
soname=$(readelf -d -W "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = "$(sed -n '1s/ .*//p' "$symbols")" ] ||
  fail "soname is '$soname', not the first word of $symbols"
echo "ok: exports $exported; needs $needed"
