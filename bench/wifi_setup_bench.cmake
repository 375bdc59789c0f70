set(BENCH_DEPS ble locksim platform_bluetooth)
