// Opening a lock of type 16 (kind "2") through UnlockVCModel against the lock service emulator and
// the simulated lock at a 30 ms connection interval.
//
// BM_UnlockSimulatedTime: simulated seconds from the tap (command lookup) to "开锁成功", with a cold
// cache (no cached command, no link: scan, connect, key exchange) and a warm one (the command cached,
// the link kept from the previous opening), beside the floor: the fixed delays the sequence must keep
// (the first advertisement after the scan starts, connection set-up, 0.3 s before service discovery,
// 0.1 s before the link counts as ready) plus one connection interval per link event it needs
// (discovery, subscription, the readiness read, and every 20-byte piece written or notified, counted
// by the radio). The server's replies take no simulated time.
//
// BM_UnlockCpu: the process CPU time (the emulator's thread included) of one warm opening with its
// whole follow-up chain, through every layer.
#include <benchmark/benchmark.h>

#include "Classes/ViewControllers/Home/UnlockVCModel.h"
#include "bench/OwnerSessionBench.h"

namespace {

constexpr double kInterval = 0.030;

struct Bench : OwnerSessionBench {
    std::shared_ptr<UnlockVCModel> model;

    Bench() : OwnerSessionBench("lockapp-bench-unlock", kInterval) {
        model = UnlockVCModel::create(screen);
        model->dataModel = lock;
    }
    ~Bench() { model.reset(); }

    // One opening from the tap; the simulated seconds to "开锁成功" (negative on failure) and the link
    // events it used. Runs on until the operation has ended and the repeat guard has passed.
    double open(std::uint64_t* events = nullptr) {
        auto& loop = platform::RunLoop::main();
        screens->alerts.clear();
        const auto before = linkEvents();
        const auto start = loop.now();
        std::shared_ptr<KeyCMDModel> command;
        bool fetched = false;
        model->getCurrentKeyOpenDoorCommandForWithKey(lock, [&](std::shared_ptr<KeyCMDModel> c) {
            command = c;
            fetched = true;
        });
        loop.runUntil([&] { return fetched; }, 30);
        bool ended = false;
        if (!command || !model->openLockWith(lock, command, [&](bool, platform::ErrorPtr) { ended = true; }))
            return -1;
        loop.runUntil([&] { return !screens->alerts.empty(); }, 60);
        const double seconds = static_cast<double>(loop.now() - start) / platform::kMicrosPerSecond;
        const bool ok = !screens->alerts.empty() && screens->alerts.front().message == "开锁成功";
        if (events) *events = linkEvents() - before;
        screens->pressAlert();
        loop.runUntil([&] { return ended; }, 60);
        loop.runFor(6);
        return ok ? seconds : -1;
    }
};

void BM_UnlockSimulatedTime(benchmark::State& state) {
    const bool warm = state.range(0) != 0;
    double simulated = 0;
    double floor = 0;
    for (auto _ : state) {
        Bench bench;
        if (warm) bench.open();
        std::uint64_t events = 0;
        simulated = bench.open(&events);
        floor = static_cast<double>(events) * kInterval;
        if (!warm) floor += bench.coldFloor(kInterval);
    }
    state.counters["simulated_s"] = simulated;
    state.counters["floor_s"] = floor;
    state.counters["ratio"] = simulated / floor;
}
BENCHMARK(BM_UnlockSimulatedTime)
    ->ArgName("warm")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_UnlockCpu(benchmark::State& state) {
    Bench bench;
    bench.open();
    for (auto _ : state) {
        if (bench.open() < 0) state.SkipWithError("the opening failed");
    }
}
BENCHMARK(BM_UnlockCpu)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
