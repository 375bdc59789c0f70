set(BENCH_DEPS platform_uikit)
