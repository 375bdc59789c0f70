set(BENCH_DEPS lock_settings home lockservice locksim ble platform_bluetooth)
