#!/bin/sh
# check_dropin.sh DROPIN_C SHARED_LIBRARY CC [CFLAGS...]
# A program built against the platform's C library alone, run with the
# library in LD_PRELOAD, must get this library's five conversions.  That
# works because the exports carry no symbol version: the dynamic linker lets
# an unversioned definition satisfy the program's versioned references
# (qecvt@GLIBC_...), and a version script would silently end it.
set -eu
source=$1 library=$2
shift 2
fail() { echo "FAIL: $*" >&2; exit 1; }

# No version definitions and no versioned export.
! readelf -S -W "$library" | grep -q '\.gnu\.version_d' ||
  fail "$library defines symbol versions"
versioned=$(readelf --dyn-syms -W "$library" |
  awk '$7 != "UND" && $8 ~ /^q[efg]cvt/ && $8 ~ /@/ { print $8 }')
[ -z "$versioned" ] || fail "versioned exports: $versioned"

"$@" -o dropin "$source" || fail "cannot build $source"
if readelf -d dropin | grep -q 'NEEDED.*libqefgcvt'; then
  fail "dropin is linked with the library"
fi
readelf --dyn-syms -W dropin | grep -q ' qecvt@GLIBC_' ||
  fail "dropin has no versioned reference to qecvt: nothing to show"

cat > dropin-expected.txt <<'END'
qfcvt(1e-30L, 40): "10000000000" decpt -29 sign 0
qecvt(0.1L, 21): "100000000000000000001" decpt 0 sign 0
qecvt(-inf, 5): "inf" decpt 0 sign 1
qgcvt(1e-30L, 40): "1.000000000000000000031690123432431452023e-30"
qecvt_r(2/3, 21, len 4) = -1, buf: "667" decpt 0 sign 0
qfcvt_r(-1e-30L, 40) = 0, buf: "10000000000" decpt -29 sign 1
END

# The program is never run without the library: the C library's functions
# of these names are not ours to call.  The bindings below show whose run.
LD_PRELOAD=$library LD_DEBUG=bindings LD_DEBUG_OUTPUT=$PWD/dropin-bindings \
  ./dropin > dropin-preloaded.txt || fail "dropin fails with the library"
echo "--- with LD_PRELOAD=$library"
cat dropin-preloaded.txt
diff -u dropin-expected.txt dropin-preloaded.txt ||
  fail "the preloaded run does not print this library's results"
# Each of the five bound in the library, not in the C library.
for name in qecvt qfcvt qgcvt qecvt_r qfcvt_r; do
  grep -h "binding file [^ ]*dropin .* to .*: normal symbol \`$name'" \
    dropin-bindings.* > dropin-binding.txt || fail "$name: no binding seen"
  grep -q "to $library " dropin-binding.txt ||
    fail "$name bound elsewhere: $(cat dropin-binding.txt)"
done
rm -f dropin-bindings.*
echo "ok: all five bound in $library"
