# The band chart's data from the benchmark's rows (one file per ABI): for
# each ABI and band in order, a block of e-style rows "count ours mpfr" in
# ns per call (NaN: not timed), blocks apart by two blank lines as
# gnuplot's `index` wants them; the band names, in order, on a comment line
# first.
# Usage: awk -f bench/band_chart.awk x86_64.tsv i386.tsv
BEGIN { FS = "\t" }
FNR == 1 { ++nabi }
$1 == "band" && $4 == "e" {
  if (nabi == 1 && !($2 in seen)) { seen[$2] = 1; band[++nband] = $2 }
  ours = $6 ~ /^[0-9.]+$/ ? $6 : "NaN"
  mpfr = $9 ~ /^[0-9.]+$/ ? $9 : "NaN"
  rows[nabi, $2] = rows[nabi, $2] $3 " " ours " " mpfr "\n"
}
END {
  printf "#"
  for (b = 1; b <= nband; b++) printf " %s", band[b]
  printf "\n"
  for (a = 1; a <= nabi; a++)
    for (b = 1; b <= nband; b++) {
      block = rows[a, band[b]]
      printf "%s\n\n", block == "" ? "300 NaN NaN\n" : block
    }
}
