set(BENCH_DEPS ble)
