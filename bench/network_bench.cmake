set(BENCH_DEPS core lockservice)
