# The band grid's chart: ns per call against digit count (e style),
# log-log, ours solid and MPFR dashed in one colour per band, one panel per
# ABI.
# Usage: gnuplot -e "data='band_chart.dat'; out='band_chart.svg'; term='svg';
#                    abis='x86_64 i386'; bands='NAME...'; note='machine, date'"
#                bench/band_chart.gnuplot
if (term eq "svg") {
  set terminal svg size 1600,700 dynamic font "sans,11" noenhanced
} else {
  set terminal pngcairo size 1280,560 font "sans,9" noenhanced
}
set output out
set logscale xy
set xtics ("300" 300, "600" 600, "1000" 1000, "2000" 2000, "2450" 2450, \
           "3000" 3000, "4949" 4949)
set format y "%.0s%c"
set xrange [280:5300]
set grid
set key top left font ",9" samplen 2
set xlabel "digits (e style)"
set ylabel "ns per call"
set style data linespoints
n = words(bands)
set multiplot layout 1, words(abis) \
  title "qecvt_r (solid) and MPFR (dashed) by magnitude band: time per call, ".note
do for [a = 1:words(abis)] {
  set title word(abis, a)
  plot for [b = 1:n] data index (a - 1) * n + b - 1 using 1:2 \
         title word(bands, b) lc b lw 2 pt 7 ps 0.6, \
       for [b = 1:n] data index (a - 1) * n + b - 1 using 1:3 \
         notitle lc b lw 1 dt 2 pt 6 ps 0.5
  unset key
}
unset multiplot
