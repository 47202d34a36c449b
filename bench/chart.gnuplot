# The benchmark's chart: ns per call against digit count (e style),
# log-log, one line per contender, one panel per ABI and input set.
# Usage: gnuplot -e "data='chart.dat'; out='chart.svg'; term='svg';
#                    abis='x86_64 i386'; note='machine, date'" bench/chart.gnuplot
if (term eq "svg") {
  set terminal svg size 1600,820 dynamic font "sans,11" noenhanced
} else {
  set terminal pngcairo size 1280,680 font "sans,9" noenhanced
}
set output out
sets = "typical full integers extremes"
names = "ours snprintf to_chars MPFR fmt"
set logscale xy
set xtics ("6" 6, "17" 17, "40" 40, "100" 100, "1000" 1000, "4949" 4949)
set format y "%.0s%c"
set xrange [5:6000]
set grid
set key top left font ",9" samplen 2
set xlabel "digits (e style)"
set ylabel "ns per call"
set style data linespoints
set multiplot layout words(abis), 4 title "qecvt_r and peers: time per call, ".note
do for [a = 1:words(abis)] {
  do for [s = 1:4] {
    set title word(abis, a).", ".word(sets, s)
    block = (a - 1) * 4 + s - 1
    # The kernel dashed: a lower bound, not a contender.
    plot for [c = 2:6] data index block using 1:c \
           title word(names, c - 1) lw 2 pt 7 ps 0.6, \
         data index block using 1:7 title "kernel (bound)" lw 2 dt 2 \
           pt 7 ps 0.6
    unset key
  }
  set key
}
unset multiplot
