// Main run loop throughput: posted tasks and timers per second.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>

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

// A timer moved to a new fire date and back, as the radio layers arm and pause their time-outs.
static void BM_LoopTimerArmAndPause(benchmark::State& state) {
    auto loop = RunLoop::mainShared();
    loop->setClock(std::make_shared<VirtualClock>());
    auto timer = LoopTimer::create(
        15, true, [] {}, /*paused=*/true);
    for (auto _ : state) {
        timer->setFireDate(loop->now() + 15 * kMicrosPerSecond);
        timer->setFireDate(LoopTimer::kDistantFuture);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_LoopTimerArmAndPause);

// Tasks posted from another thread to a loop that sleeps between them (the wake-up path).
static void BM_PostFromAnotherThread(benchmark::State& state) {
    auto loop = RunLoop::create();
    std::atomic<long long> count{0};
    std::thread runner([&] { loop->run(); });
    for (auto _ : state) {
        const long long target = count.load() + 1;
        loop->post([&] { ++count; });
        while (count.load() < target) {
        }
    }
    loop->stop();
    runner.join();
    state.SetItemsProcessed(count.load());
}
BENCHMARK(BM_PostFromAnotherThread)->UseRealTime();
