set(BENCH_DEPS core)
