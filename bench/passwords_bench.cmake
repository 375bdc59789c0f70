set(BENCH_DEPS passwords home lockservice locksim ble platform_bluetooth)
