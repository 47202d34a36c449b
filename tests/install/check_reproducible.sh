#!/bin/sh
# check_reproducible.sh SOURCE_DIR DEBS_DIR
# Builds the packages once more, in another directory, another time zone
# and locale and under another umask, and compares them byte for byte with
# those in DEBS_DIR: the same sources must give the same .deb files.
set -eu
source_dir=$1 debs=$2
work=$PWD/debian-again
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# The first build's environment is the test's; this one differs from it.
(umask 077 &&
 TZ=Pacific/Kiritimati LC_ALL=de_DE.UTF-8 "$source_dir/scripts/debs" \
   "$work/debs" > "$work/debs.log" 2>&1) ||
  { cat "$work/debs.log" >&2; fail "the second build failed"; }
(cd "$debs" && sha256sum -- *.deb) > "$work/first.sha256"
(cd "$work/debs" && sha256sum -- *.deb) > "$work/second.sha256"
echo "--- $debs"
cat "$work/first.sha256"
echo "--- $work/debs"
cat "$work/second.sha256"
diff -u "$work/first.sha256" "$work/second.sha256" ||
  fail "two builds of the same sources differ"
echo "ok: $(wc -l < "$work/first.sha256") packages, the same bytes from both builds"
