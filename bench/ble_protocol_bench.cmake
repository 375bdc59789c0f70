set(BENCH_DEPS ble_codec)
