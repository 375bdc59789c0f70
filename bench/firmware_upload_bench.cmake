set(BENCH_DEPS ble locksim)
