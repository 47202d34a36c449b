#!/bin/sh
# check_qcvt.sh QCVT
# End-to-end cases of the qcvt command: output, errors and exit status.
set -u
qcvt=$1
failures=0

# expect NAME STATUS STDOUT STDERR -- ARGS... (standard input from $input)
expect() {
  name=$1 status=$2 out=$3 err=$4
  shift 5
  actual_out=$(printf '%s' "${input:-}" | "$qcvt" "$@" 2> stderr.txt)
  actual_status=$?
  actual_err=$(cat stderr.txt)
  if [ "$actual_status" != "$status" ] || [ "$actual_out" != "$out" ] ||
     [ "$actual_err" != "$err" ]; then
    failures=$((failures + 1))
    printf 'FAIL %s: status %s (want %s)\n--- stdout\n%s\n--- want\n%s\n--- stderr\n%s\n--- want\n%s\n' \
      "$name" "$actual_status" "$status" "$actual_out" "$out" "$actual_err" "$err"
  else
    echo "ok $name"
  fi
}

input=
expect carries 0 '9.99 (0x4002:9fd70a3d70a3d70a)
  qecvt 10 decpt 2 sign 0
  qfcvt 999 decpt 1 sign 0
  qgcvt 10
-99.5 (0xc005:c700000000000000)
  qecvt 10 decpt 3 sign 1
  qfcvt 9950 decpt 2 sign 1
  qgcvt -1e+02' '' -- -n 2 9.99 -99.5

expect raw-pattern 0 '0x3ffd:aaaaaaaaaaaaaaab (0x3ffd:aaaaaaaaaaaaaaab)
  qecvt 33333333333333333334 decpt 0 sign 0' '' -- -e -n 20 0x3ffd:aaaaaaaaaaaaaaab

expect pseudo-denormal-and-unnormal 0 '0x0000:8000000000000001 (0x0000:8000000000000001)
  qecvt 33621 decpt -4931 sign 0
0x4000:1 (0x4000:0000000000000001)
  qecvt nan decpt 0 sign 0' '' -- -e -n 5 0x0000:8000000000000001 0x4000:1

input='1e-30
-0
nope
-inf
'
expect standard-input 2 '1e-30 (0x3f9b:a2425ff75e14fc32)
  qfcvt 0000 decpt 1 sign 0
-0 (0x8000:0000000000000000)
  qfcvt 0000 decpt 1 sign 1
-inf (0xffff:8000000000000000)
  qfcvt inf decpt 0 sign 1' "qcvt: 'nope': not a number" -- -n 3 -f -
input=

expect bad-values 2 '2 (0x4000:8000000000000000)
  qgcvt 2' "qcvt: '1.5x': trailing characters after the number
qcvt: '1e99999': too large for long double
qcvt: '0x1:zz': not a raw pattern 0xSSSS:MMMMMMMMMMMMMMMM" -- -g 1.5x 2 1e99999 0x1:zz

expect bad-digit-count 2 '0.5 (0x3ffe:8000000000000000)
  qgcvt 0.5' "qcvt: digit count '1.5' is not an integer; using 21" -- -g -n 1.5 0.5

"$qcvt" --help > help.txt 2>&1 && grep -q 'usage: qcvt' help.txt &&
  grep -q 'decpt' help.txt && echo "ok help" ||
  { echo "FAIL help"; failures=$((failures + 1)); }

"$qcvt" > builtin.txt && grep -q '^largest value' builtin.txt &&
  grep -q '^unnormal' builtin.txt && echo "ok built-in set" ||
  { echo "FAIL built-in set"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ]
