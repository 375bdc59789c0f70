set(BENCH_DEPS update ble locksim)
