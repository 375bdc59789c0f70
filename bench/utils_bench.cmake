set(BENCH_DEPS utils)
