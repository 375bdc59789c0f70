set(BENCH_DEPS protocol)
