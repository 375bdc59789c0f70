set(BENCH_DEPS home lockservice locksim ble platform_bluetooth)
