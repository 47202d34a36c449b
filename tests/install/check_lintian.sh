#!/bin/sh
# check_lintian.sh DEBS_DIR
# lintian, pedantic and with the informational tags, over every package
# that scripts/debs built (the .changes of each ABI: the source package, the
# binary packages and the build information).  Any tag fails, but those
# overridden in debian/ with their reasons.
set -eu
debs=$1
out=$(lintian --pedantic --display-info --display-experimental \
        --fail-on error,warning,info,pedantic,experimental \
        "$debs"/*.changes 2>&1) || status=$?
# As root lintian says it should not be; that is no tag.
out=$(printf '%s\n' "$out" | grep -v '^running with root privileges' || true)
echo "--- lintian --pedantic -I -E $(cd "$debs" && echo *.changes)"
printf '%s\n' "${out:-(no tags)}"
[ "${status:-0}" -eq 0 ] || { echo "FAIL: lintian exit status $status" >&2; exit 1; }
echo "ok: lintian"
