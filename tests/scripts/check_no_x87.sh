#!/bin/sh
# check_no_x87.sh OBJECT...
# Fails if any function in the given libraries, objects or programs executes
# an x87 instruction.  The conversions read a long double's bytes as
# integers: an x87 load and store of the argument is exact on hardware but
# not under emulators that keep x87 values at 64 bits.  Reading the control
# word (fnstcw, or fstcw = fwait + fnstcw) for the rounding mode is the one
# use allowed.
set -eu
status=0
for object in "$@"; do
  [ -r "$object" ] || { echo "$object: cannot read" >&2; exit 1; }
  # Every x87 mnemonic starts with "f" (fld, fstp, fild, fistp, fisttp, fxch,
  # fadd, fucomi, fcmov, fchs, fldz, fwait, fxsave, ...) and no other x86
  # instruction does.  Prefixes such as "lock" or "data16" come first.
  objdump -d -C --no-show-raw-insn "$object" | awk -v object="$object" '
    /^In archive / { next }
    /: +file format / { member = $1; sub(/:$/, "", member); next }
    /^[0-9a-f]+ <.*>:$/ { fn = $0; sub(/^[0-9a-f]+ </, "", fn); sub(/>:$/, "", fn); next }
    /^ *[0-9a-f]+:\t/ {
      ++scanned
      split($0, part, "\t")
      n = split(part[2], word, " ")
      for (i = 1; i <= n && word[i] ~ /^(lock|rep|repz|repnz|repe|repne|data16|data32|addr16|addr32|cs|ds|es|ss|fs|gs|notrack|bnd)$/; ++i) {}
      mnemonic = word[i]
      if (mnemonic ~ /^f/ && mnemonic !~ /^f(n)?stcw$/) {
        ++found
        where = member == object ? object : object "(" member ")"
        printf "%s: %s executes %s\n", where, fn, part[2]
      }
    }
    END {
      if (scanned == 0) { printf "%s: no instructions disassembled\n", object; exit 2 }
      if (found) { printf "%s: %d x87 instructions\n", object, found; exit 1 }
      printf "ok: %s: %d instructions, no x87 but the control-word read\n", object, scanned
    }' || status=1
done
exit $status
