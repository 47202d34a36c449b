/* Long double arithmetic, which runs on the x87 on both ABIs: the object
 * check_no_x87.sh must reject, so that a check that sees nothing fails. */
long double x87_probe_scaled(long double x);
long double x87_probe_scaled(long double x) { return x * 3; }
