# The chart's data from the benchmark's rows (one file per ABI): for each
# ABI and input set in order, a block of e-style rows "count ours snprintf
# to_chars mpfr fmt kernel" in ns per call (NaN: not timed), blocks apart by
# two blank lines as gnuplot's `index` wants them.
# Usage: awk -f bench/chart.awk x86_64.tsv i386.tsv
BEGIN {
  FS = "\t"
  nsets = split("typical full integers extremes", sets, " ")
}
FNR == 1 { ++nabi }
$1 == "cell" && $4 == "e" {
  row = $3
  for (f = 6; f <= 12; f++) {
    if (f == 11) continue  # the wrapper: the same line as ours
    row = row " " ($f ~ /^[0-9.]+$/ ? $f : "NaN")
  }
  rows[nabi, $2] = rows[nabi, $2] row "\n"
}
END {
  for (a = 1; a <= nabi; a++)
    for (s = 1; s <= nsets; s++) {
      block = rows[a, sets[s]]
      printf "%s\n\n", block == "" ? "6 NaN NaN NaN NaN NaN NaN\n" : block
    }
}
