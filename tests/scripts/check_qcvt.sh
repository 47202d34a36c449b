#!/bin/sh
# check_qcvt.sh QCVT VERSION FORMAT
# End-to-end cases of the qcvt command: output, errors and exit status.
# FORMAT is the target's long double format (x87_extended, binary128): the
# cases that show values are the format's, since every value is shown with
# its raw pattern.
set -u
qcvt=$1
version=$2
format=$3
failures=0

# expect NAME STATUS STDOUT STDERR -- ARGS...
# Standard input is $input, with printf %b's escapes (\0 for a NUL byte).
expect() {
  name=$1 status=$2 out=$3 err=$4
  shift 5
  actual_out=$(printf '%b' "${input:-}" | "$qcvt" "$@" 2> stderr.txt)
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

usage='usage: qcvt [-e] [-f] [-g] [-n DIGITS] [--] [VALUE...]'

# A bad option or digit count stops qcvt before any value is shown.
for count in 1.5 '' 99999999999 2147483648 -2147483649; do
  case $count in
    1.5|'') problem='not an integer' ;;
    *) problem='outside the int range -2147483648..2147483647' ;;
  esac
  expect "bad-digit-count '$count'" 2 '' "qcvt: digit count '$count': $problem
$usage" -- -g 0.5 -n "$count" 0.25
done
for option in -x --bogus --ecvt=3 -n --digits; do
  case $option in
    -n|--digits) problem='needs a digit count' ;;
    -x) problem='unknown' ;;
    *) problem='unknown, or takes no argument' ;;
  esac
  expect "bad-option $option" 2 '' "qcvt: option '$option': $problem
$usage" -- -g 0.5 "$option"
done

a64=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
expect quoting 2 '' "qcvt: '${a64%aaaa}'... (64 bytes): not a number
qcvt: 'x\\x01\\xff\\x5c\\x1b': not a number" \
  -- -g "$a64" "$(printf 'x\001\377\\\033')"

if [ -w /dev/full ]; then
  "$qcvt" 1 > /dev/full 2> stderr.txt
  [ $? -eq 1 ] && grep -q '^qcvt: writing standard output' stderr.txt &&
    echo "ok output-error" ||
    { echo "FAIL output-error"; failures=$((failures + 1)); }
fi

expect version 0 "qcvt $version" '' -- --version

"$qcvt" --help > help.txt 2>&1 && grep -q 'usage: qcvt' help.txt &&
  grep -q 'decpt' help.txt && echo "ok help" ||
  { echo "FAIL help"; failures=$((failures + 1)); }

# The values, each shown with its raw pattern: x87's 0xSSSS:M{16}.
x87_extended_cases() {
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
qcvt: '1e99999': out of range: too large for long double
qcvt: '0x1:zz': not a raw pattern 0xSSSS:MMMMMMMMMMMMMMMM" -- -g 1.5x 2 1e99999 0x1:zz

expect digit-count-extremes 0 '1.5 (0x3fff:c000000000000000)
  qecvt "" decpt 1 sign 0
  qfcvt 0 decpt 1 sign 0
  qgcvt 1.5' '' -- -n -2147483648 1.5

# Options apply to every value, wherever they stand; -- ends them.
expect options-between-values 2 '0.125 (0x3ffc:8000000000000000)
  qecvt 12 decpt 0 sign 0
  qgcvt 0.12
-2.375 (0xc000:9800000000000000)
  qecvt 24 decpt 1 sign 1
  qgcvt -2.4' "qcvt: '-n': not a number" -- -e 0.125 --digits=2 --gcvt -- -2.375 -n

expect negative-values 0 '-inf (0xffff:8000000000000000)
  qgcvt -inf
-NaN (0xffff:c000000000000000)
  qgcvt -nan
-.5 (0xbffe:8000000000000000)
  qgcvt -0.5
-0x1p3 (0xc002:8000000000000000)
  qgcvt -8' '' -- -g -inf -NaN -.5 -0x1p3

# Overflow and underflow to zero are alike errors; a subnormal is a value.
expect out-of-range 2 '-0x1p-16445 (0x8000:0000000000000001)
  qgcvt -3.64519953188247460253e-4951
0e99999 (0x0000:0000000000000000)
  qgcvt 0' "qcvt: '1e5000': out of range: too large for long double
qcvt: '1e-5000': out of range: too small for long double (it would be 0)" \
  -- -g 1e5000 1e-5000 -0x1p-16445 0e99999

expect blanks-around-arguments 2 '2.5 (0x4000:a000000000000000)
  qgcvt 2.5
0x4000:c (0x4000:000000000000000c)
  qgcvt nan' "qcvt: '   ': empty" -- -g ' 2.5 ' "$(printf '\t0x4000:c\t')" '   '

input='\n 1.5 \r\n\t\n2\0x\n  \n-0x1p-16445\n3'
expect standard-input-lines 2 '1.5 (0x3fff:c000000000000000)
  qgcvt 1.5
-0x1p-16445 (0x8000:0000000000000001)
  qgcvt -3.6e-4951
3 (0x4000:c000000000000000)
  qgcvt 3' "qcvt: '2\\x00x': contains a NUL byte" -- -g -n 2 -
input=

# Results longer than the 4950-byte buffers of qecvt and qfcvt.
cut=' (cut: only 4949 digits fit the 4950-byte buffer)'
expect qecvt-cut 0 "1.5 (0x3fff:c000000000000000)
  qecvt 15$(printf '%04947d' 0) decpt 1 sign 0$cut" '' -- -e -n 100000 1.5
expect qfcvt-cut 0 "1 (0x3fff:8000000000000000)
  qfcvt 1$(printf '%04948d' 0) decpt 1 sign 0$cut" '' -- -f -n 5000 1
expect qfcvt-fits 0 "1 (0x3fff:8000000000000000)
  qfcvt 1$(printf '%04948d' 0) decpt 1 sign 0" '' -- -f -n 4948 1

# qgcvt's buffer is sized by the longest text of any long double, not by a
# huge digit count: -(2^64 - 1) * 2^-16445 has 11514 significant digits,
# "-d.ddd...e-4932" 11522 bytes.
expect qgcvt-any-precision 0 '1.5 (0x3fff:c000000000000000)
  qgcvt 1.5' '' -- -g -n 2147483647 1.5
"$qcvt" -g -n 2147483647 -- -0x1.fffffffffffffffep-16382 > longest.txt &&
  line=$(sed -n 2p longest.txt) && [ ${#line} -eq $((8 + 11522)) ] &&
  [ "${line#  qgcvt -6.72420628}" != "$line" ] &&
  [ "${line%e-4932}" != "$line" ] && echo "ok qgcvt-longest-text" ||
  { echo "FAIL qgcvt-longest-text"; failures=$((failures + 1)); }

"$qcvt" > builtin.txt && grep -q '^largest value' builtin.txt &&
  grep -q '^unnormal' builtin.txt && echo "ok built-in set" ||
  { echo "FAIL built-in set"; failures=$((failures + 1)); }
}

# binary128's: 0xSSSS:F{28}, the 112-bit fraction (the integer bit implicit).
binary128_cases() {
input=
expect carries 0 '9.99 (0x4002:3fae147ae147ae147ae147ae147b)
  qecvt 10 decpt 2 sign 0
  qfcvt 999 decpt 1 sign 0
  qgcvt 10
-99.5 (0xc005:8e00000000000000000000000000)
  qecvt 10 decpt 3 sign 1
  qfcvt 9950 decpt 2 sign 1
  qgcvt -1e+02' '' -- -n 2 9.99 -99.5

# Hexadecimal input: a short one, the smallest subnormal and the largest
# value, each exactly.
expect hexadecimal 0 '0x1.8p3 (0x4002:8000000000000000000000000000)
  qecvt 12000 decpt 2 sign 0
  qgcvt 12
-0x1p-16494 (0x8000:0000000000000000000000000001)
  qecvt 64752 decpt -4965 sign 1
  qgcvt -6.4752e-4966
0x1.ffffffffffffffffffffffffffffp+16383 (0x7ffe:ffffffffffffffffffffffffffff)
  qecvt 11897 decpt 4933 sign 0
  qgcvt 1.1897e+4932' '' -- -e -g -n 5 0x1.8p3 -0x1p-16494 \
  0x1.ffffffffffffffffffffffffffffp+16383

# 1/3's pattern; a short fraction field is its low digits (1 + 2^-49); the
# fraction's top bit makes a NaN quiet, without it a NaN is signalling, and
# both are NaNs to the conversions.
expect raw-patterns 0 '0x3ffd:5555555555555555555555555555 (0x3ffd:5555555555555555555555555555)
  qecvt 333333333333333333333333333333333317 decpt 0 sign 0
0x3fff:8000000000000000 (0x3fff:0000000000008000000000000000)
  qecvt 100000000000000177635683940025046468 decpt 1 sign 0
0x1:0 (0x0001:0000000000000000000000000000)
  qecvt 336210314311209350626267781732175260 decpt -4931 sign 0
0xffff:8000000000000000000000000000 (0xffff:8000000000000000000000000000)
  qecvt nan decpt 0 sign 1
0x7fff:1 (0x7fff:0000000000000000000000000001)
  qecvt nan decpt 0 sign 0
0x7fff:0 (0x7fff:0000000000000000000000000000)
  qecvt inf decpt 0 sign 0' '' -- -e -n 36 0x3ffd:5555555555555555555555555555 \
  0x3fff:8000000000000000 0x1:0 0xffff:8000000000000000000000000000 \
  0x7fff:1 0x7fff:0

input='1e-30
-0
nope
-inf
'
expect standard-input 2 '1e-30 (0x3f9b:4484bfeebc29f863424b06f3529a)
  qfcvt 0000 decpt 1 sign 0
-0 (0x8000:0000000000000000000000000000)
  qfcvt 0000 decpt 1 sign 1
-inf (0xffff:0000000000000000000000000000)
  qfcvt inf decpt 0 sign 1' "qcvt: 'nope': not a number" -- -n 3 -f -
input=

expect bad-values 2 '2 (0x4000:0000000000000000000000000000)
  qgcvt 2' "qcvt: '0x1:zz': not a raw pattern 0xSSSS:FFFFFFFFFFFFFFFFFFFFFFFFFFFF
qcvt: '0x1:12345678901234567890123456789': not a raw pattern 0xSSSS:FFFFFFFFFFFFFFFFFFFFFFFFFFFF
qcvt: '0x12345:0': not a raw pattern 0xSSSS:FFFFFFFFFFFFFFFFFFFFFFFFFFFF" \
  -- -g 0x1:zz 2 0x1:12345678901234567890123456789 0x12345:0

# Below half the smallest subnormal (6.5e-4966) a number is zero, an error;
# above it, the smallest subnormal.
expect out-of-range 2 '4e-4966 (0x0000:0000000000000000000000000001)
  qgcvt 6.47517511943802511092e-4966' "qcvt: '1e5000': out of range: too large for long double
qcvt: '3e-4966': out of range: too small for long double (it would be 0)" \
  -- -g 1e5000 3e-4966 4e-4966

expect blanks-around-arguments 0 '2.5 (0x4000:4000000000000000000000000000)
  qgcvt 2.5
0x4000:c (0x4000:000000000000000000000000000c)
  qgcvt 2.000000000000000000000000000000004622232' '' \
  -- -g -n 40 ' 2.5 ' "$(printf '\t0x4000:c\t')"

# Results longer than the 4965-byte buffers of qecvt and qfcvt.
cut=' (cut: only 4964 digits fit the 4965-byte buffer)'
expect qecvt-cut 0 "1.5 (0x3fff:8000000000000000000000000000)
  qecvt 15$(printf '%04962d' 0) decpt 1 sign 0$cut" '' -- -e -n 100000 1.5
expect qfcvt-cut 0 "1 (0x3fff:0000000000000000000000000000)
  qfcvt 1$(printf '%04963d' 0) decpt 1 sign 0$cut" '' -- -f -n 5000 1
expect qfcvt-fits 0 "1 (0x3fff:0000000000000000000000000000)
  qfcvt 1$(printf '%04963d' 0) decpt 1 sign 0" '' -- -f -n 4963 1

# -(2^113 - 1) * 2^-16494 has 11563 significant digits, "-d.ddd...e-4932"
# 11571 bytes.
"$qcvt" -g -n 2147483647 -- -0x1.ffffffffffffffffffffffffffffp-16382 > longest.txt &&
  line=$(sed -n 2p longest.txt) && [ ${#line} -eq $((8 + 11571)) ] &&
  [ "${line#  qgcvt -6.724206286224187012}" != "$line" ] &&
  [ "${line%4375e-4932}" != "$line" ] && echo "ok qgcvt-longest-text" ||
  { echo "FAIL qgcvt-longest-text"; failures=$((failures + 1)); }

"$qcvt" > builtin.txt && grep -q '^largest value (0x7ffe:f\{28\})$' builtin.txt &&
  grep -q '^signalling nan' builtin.txt && echo "ok built-in set" ||
  { echo "FAIL built-in set"; failures=$((failures + 1)); }
}

case $format in
  x87_extended) x87_extended_cases ;;
  binary128) binary128_cases ;;
  *) echo "FAIL: no cases for the format '$format'"; failures=$((failures + 1)) ;;
esac

[ "$failures" -eq 0 ]
