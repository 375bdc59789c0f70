set(BENCH_DEPS home lockservice core platform_uikit)
