// Main run loop throughput: posted tasks and timers per second.
#include <benchmark/benchmark.h>

#include <memory>

#include "Platform/Foundation/RunLoop.h"

using namespace platform;

static void BM_PostAndRun(benchmark::State& state) {
    RunLoop loop;
    loop.setClock(std::make_shared<VirtualClock>());
    const int batch = static_cast<int>(state.range(0));
    long long count = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) loop.post([&] { ++count; });
        loop.runUntilIdle();
    }
    state.SetItemsProcessed(count);
}
BENCHMARK(BM_PostAndRun)->Arg(1)->Arg(1000);

static void BM_TimersOnVirtualClock(benchmark::State& state) {
    RunLoop loop;
    loop.setClock(std::make_shared<VirtualClock>());
    const int batch = static_cast<int>(state.range(0));
    long long count = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) loop.postAfter(0.001 * (i % 97), [&] { ++count; });
        loop.runFor(1);
    }
    state.SetItemsProcessed(count);
}
BENCHMARK(BM_TimersOnVirtualClock)->Arg(1000);
