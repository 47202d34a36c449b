#!/bin/sh
# check_memcheck.sh PROGRAM
# Runs PROGRAM natively and under memcheck: memcheck must find no error and
# no leak, and both runs must print the same bytes.
set -eu
program=$1
name=$(basename "$program")
fail() { echo "$name: $*" >&2; exit 1; }
command -v valgrind > /dev/null || fail "valgrind is missing (scripts/prerequisites.sh installs it)"

"$program" > "$name.native.out" || fail "the native run failed"
valgrind --error-exitcode=1 --leak-check=full --quiet --log-file="$name.memcheck.log" \
  "$program" > "$name.memcheck.out" || {
  cat "$name.memcheck.log" >&2
  fail "memcheck reports errors (above)"
}
[ -s "$name.native.out" ] || fail "printed nothing"
if ! cmp -s "$name.native.out" "$name.memcheck.out"; then
  differing=$(diff "$name.native.out" "$name.memcheck.out" | grep -c '^<' || true)
  diff "$name.native.out" "$name.memcheck.out" | head -20 >&2
  fail "$differing of $(wc -l < "$name.native.out") results differ under valgrind"
fi
echo "ok: $(wc -l < "$name.native.out") results, the same under memcheck, no errors"
