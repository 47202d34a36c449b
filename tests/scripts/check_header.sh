#!/bin/sh
# check_header.sh INCLUDE_DIR SOURCE COMPILER [FLAGS...]
# Compiles SOURCE with the public header, <stdlib.h> first and last.
set -eu
include_dir=$1 source=$2 compiler=$3
shift 3
for order in -DSTDLIB_FIRST -USTDLIB_FIRST; do
  "$compiler" "$@" "$order" -Wall -Wextra -pedantic -Werror -fsyntax-only \
    -I"$include_dir" "$source" || {
    echo "failed: $compiler $* $order $source" >&2
    exit 1
  }
done
