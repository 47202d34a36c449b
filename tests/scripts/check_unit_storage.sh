#!/bin/sh
# check_unit_storage.sh OBJECT BUFFER_SIZE
# The unit's only writable data are its two result buffers in .bss, of
# BUFFER_SIZE bytes each (the format's QEFGCVT_BUFFER_SIZE: 4950 for x87).
set -eu
object=$1 buffer_size=$2
fail() { echo "$object: $*" >&2; exit 1; }

# name, hexadecimal size and flags of every section
sections=$(readelf -S -W "$object" |
  sed -n 's/^ *\[ *[0-9]*\] *//p' | awk 'NF >= 7 { print $1, $5, $7 }')

bss_size=0
printf '%s\n' "$sections" > sections.txt
while read -r name size flags; do
  case $flags in *W*) ;; *) continue ;; esac
  bytes=$((0x$size))
  if [ "$name" = .bss ]; then
    bss_size=$bytes
  elif [ "$bytes" -ne 0 ]; then
    fail "writable section $name holds $bytes bytes"
  fi
done < sections.txt

bss_index=$(readelf -S -W "$object" |
  sed -n 's/^ *\[ *\([0-9]*\)\] \.bss .*/\1/p')
[ -n "$bss_index" ] || fail "no .bss section"
readelf -s -W "$object" |
  awk -v bss="$bss_index" '$4 == "OBJECT" && $7 == bss { print $3, $8 }' \
  > bss_objects.txt
count=$(wc -l < bss_objects.txt)
[ "$count" -eq 2 ] || fail "expected 2 objects in .bss, found: $(cat bss_objects.txt)"
while read -r bytes name; do
  [ "$bytes" -eq "$buffer_size" ] || fail "$name has $bytes bytes, not $buffer_size"
done < bss_objects.txt
# Both buffers and at most alignment padding between them.
[ "$bss_size" -ge $((2 * buffer_size)) ] && [ "$bss_size" -lt $((2 * buffer_size + 64)) ] ||
  fail ".bss holds $bss_size bytes, not the two buffers alone"
echo "ok: .bss $bss_size bytes:" $(cat bss_objects.txt)
