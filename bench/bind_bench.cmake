set(BENCH_DEPS bind home lockservice locksim ble platform_bluetooth)
