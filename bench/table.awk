# Renders the benchmark's tab-separated rows as three tables, the cells
# and the band grid with the ABIs side by side, and the other long double
# formats; then the targets.  Each file starts with its ABI's row, and the
# files of one ABI (qefgcvt_bench's and qefgcvt_format_bench's) merge.
# Usage: awk -f bench/table.awk x86_64.tsv x86_64-formats.tsv i386.tsv
BEGIN { FS = "\t" }
FNR == 1 {
  if (!($2 in abi_index)) { abi[++nabi] = $2; abi_index[$2] = nabi }
  cur = abi_index[$2]
}
# Columns of a cell row: 6 ours, 7 snprintf, 8 to_chars, 9 mpfr, 10 fmt,
# 11 wrapper, 12 kernel (ns per call, "-" or "wrong").
function ratio(peer, ours) {
  if (peer == "-" || peer == "wrong") return peer
  if (ours == "-" || ours == "wrong") return "-"
  return sprintf("%.3g", peer / ours)
}
# One table: the ABIs' names over their columns, the columns' names, then a
# row per key (set or band, count, style) with its inputs and the ABIs'
# columns side by side.
function print_table(name, key_format, abi_width, columns, keys, nkeys,
                     inputs, values,   a, i, k) {
  printf key_format, "", "", "", ""
  for (a = 1; a <= nabi; a++) printf " | %-" abi_width "s", abi[a]
  printf "\n" key_format, name, "count", "st", "n"
  for (a = 1; a <= nabi; a++) printf " | %s", columns
  printf "\n"
  for (i = 1; i <= nkeys; i++) {
    split(keys[i], k, SUBSEP)
    printf key_format, k[1], k[2], k[3], inputs[keys[i]]
    for (a = 1; a <= nabi; a++) printf " | %s", values[a, keys[i]]
    printf "\n"
  }
}
$1 == "cell" {
  key = $2 SUBSEP $3 SUBSEP $4
  if (!(key in n)) { order[++ncell] = key; n[key] = $5 }
  wrap = $11 == "-" ? "-" : sprintf("%.3f", $6 / $11)
  v[cur, key] = sprintf("%9s %6s %6s %6s %6s %7s %6s", $6, ratio($7, $6),
                         ratio($8, $6), ratio($9, $6), ratio($10, $6), wrap,
                         $12)
}
# The band grid: ours, MPFR over ours, and the growth from the count before
# in the same band and style, over the quadratic (count / count before)^2.
$1 == "band" {
  key = $2 SUBSEP $3 SUBSEP $4
  if (!(key in bn)) { border[++nband] = key; bn[key] = $5 }
  prior = cur SUBSEP $2 SUBSEP $4
  growth = "-"
  if ((prior in last_ns) && last_ns[prior] > 0 && $6 + 0 > 0) {
    steps = $3 / last_count[prior]
    growth = sprintf("%.2f", $6 / last_ns[prior] / (steps * steps))
  }
  last_ns[prior] = $6 + 0
  last_count[prior] = $3
  bv[cur, key] = sprintf("%9s %6s %6s", $6, ratio($9, $6), growth)
}
# The other formats: ours, MPFR and the x87 engine, ns per call.
$1 == "format" {
  fv[++nformat] = sprintf("%-13s %-16s %5s %2s %3s | %9s %6s %9s %6s", $2, $3,
                          $4, $5, $6, $7, ratio($8, $7), $9,
                          ratio($7, $9))
  fabi[nformat] = abi[cur]
}
$1 == "target" {
  if (!($2 in seen)) { seen[$2] = 1; torder[++ntarget] = $2 }
  t[cur, $2] = sprintf("%-7s %s", $4, $3)
}
END {
  print "ours: ns per call of qecvt_r (e), qfcvt_r (f), qgcvt (g); snprintf,"
  print "to_chars, mpfr, fmt: their time / ours (\"wrong\": its results are wrong"
  print "there, so not timed; \"-\": does not apply); _r/wrap: qecvt_r or qfcvt_r"
  print "time / qecvt or qfcvt time; bound: ns per call of the best-case kernel,"
  print "a lower bound (no rounding check), not a contender; n: inputs per cell"
  print_table("set", "%-8s %7s %2s %3s", 56,
              sprintf("%9s %6s %6s %6s %6s %7s %6s", "ours ns", "snprnt",
                      "tochar", "mpfr", "fmt", "_r/wrap", "bound"),
              order, ncell, n, v)
  if (nband) {
    print ""
    print "band grid: |value| in [from, to), log-uniform, the same n values at every"
    print "count (the last band is the whole range); f: the places that give count"
    print "digits (negative above 10^count); ours: ns per call; mpfr: its time /"
    print "ours; growth: ours / ours at the count before, over (count / count"
    print "before)^2 (a quadratic method's growth is 1)"
    print_table("band", "%-16s %5s %2s %3s", 23,
                sprintf("%9s %6s %6s", "ours ns", "mpfr", "growth"),
                border, nband, bn, bv)
  }
  if (nformat) {
    print ""
    print "other formats, natively on " fabi[1] ": the engine built for each from the"
    print "value's bytes; ours: ns per call; mpfr: its time / ours (set from the raw"
    print "bits at the format's precision); x87: the x87 engine's ns per call over the"
    print "same values cut to 64 bits; /x87: ours / x87 (binary128 values are the x87"
    print "cells' with 49 more bits; double-double has sets of its own)"
    printf "%-13s %-16s %5s %2s %3s | %9s %6s %9s %6s\n", "format", "set", "count",
           "st", "n", "ours ns", "mpfr", "x87 ns", "/x87"
    for (i = 1; i <= nformat; i++) print fv[i]
  }
  printf "\ntargets (x|y: x86_64 | i386; \"shown\": a figure with no target)\n"
  for (i = 1; i <= ntarget; i++) {
    printf "%s\n", torder[i]
    for (a = 1; a <= nabi; a++)
      if ((a, torder[i]) in t) printf "    %-7s %s\n", abi[a], t[a, torder[i]]
  }
}
