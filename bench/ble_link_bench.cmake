set(BENCH_DEPS locksim ble platform_bluetooth)
