set(BENCH_DEPS ble lockservice locksim platform_bluetooth)
