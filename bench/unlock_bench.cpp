// Opening a lock of type 16 (kind "2") through UnlockVCModel against the lock service emulator and
// the simulated lock at a 30 ms connection interval.
//
// BM_UnlockSimulatedTime: simulated seconds from the tap (command lookup) to "开锁成功", with a cold
// cache (no cached command, no link: scan, connect, key exchange, the service's command relayed) and a
// warm one (the command cached, the link kept from the previous opening: the relay alone), beside the
// floor those steps allow (FlowFloor). The server's replies take no simulated time.
//
// BM_UnlockFollowUpSimulatedTime: the cold opening to the end of its follow-up chain, beside its floor.
//
// BM_UnlockCpu: the process CPU time (the emulator's thread included) of one warm opening with its
// whole follow-up chain, through every layer.
#include <benchmark/benchmark.h>

#include "Classes/Domain/UnlockVCModel.h"
#include "bench/OwnerSessionBench.h"
#include "bench/support/FlowFloor.h"

namespace {

constexpr double kInterval = 0.030;
constexpr std::size_t kPowerData = 5;           // the battery level and the lock's clock
constexpr std::size_t kRecordData = 7;          // a record: how it opened, the slot, the time
constexpr std::size_t kClearedRecordData = 10;  // a record named for clearing

struct Bench : OwnerSessionBench {
    std::shared_ptr<UnlockVCModel> model;

    Bench() : OwnerSessionBench("lockapp-bench-unlock", kInterval) {
        model = UnlockVCModel::create(screen);
        model->dataModel = lock;
    }
    ~Bench() { model.reset(); }

    struct Opening {
        double dialog = -1;  // simulated seconds from the tap to "开锁成功"; negative on failure
        double end = -1;     // and to the end of the follow-up chain
        std::size_t commandBytes = 0;
    };
    // One opening from the tap. Runs on until the repeat guard has passed.
    Opening open() {
        auto& loop = platform::RunLoop::main();
        screens->alerts.clear();
        Opening out;
        const auto start = loop.now();
        const auto since = [&] { return platform::toSeconds(loop.now() - start); };
        std::shared_ptr<KeyCMDModel> command;
        bool fetched = false;
        model->getCurrentKeyOpenDoorCommandForWithKey(lock, [&](std::shared_ptr<KeyCMDModel> c) {
            command = c;
            fetched = true;
        });
        loop.runUntil([&] { return fetched; }, 30);
        bool ended = false, success = false;
        if (!command || !model->openLockWith(lock, command, [&](bool ok, platform::ErrorPtr) {
                ended = true;
                success = ok;
            }))
            return out;
        out.commandBytes = BaseCMDVCModel::getActionCommandDataFor(command).value_or(BleBytes{}).size();
        loop.runUntil([&] { return !screens->alerts.empty(); }, 60);
        if (!screens->alerts.empty() && screens->alerts.front().message == "开锁成功") out.dialog = since();
        screens->pressAlert();
        loop.runUntil([&] { return ended; }, 60);
        if (success && out.dialog >= 0) out.end = since();
        loop.runFor(6);
        return out;
    }
};

void BM_UnlockSimulatedTime(benchmark::State& state) {
    const bool warm = state.range(0) != 0;
    for (auto _ : state) {
        Bench bench;
        if (warm) bench.open();
        const auto opening = bench.open();
        FlowFloor floor(*bench.sim.radio, *bench.sim.lock, 16);
        if (!warm) floor.scan().connectForCommands();
        floor.relay(opening.commandBytes);
        reportFloor(state, warm ? "unlock, link kept" : "unlock, cold", opening.dialog, floor);
    }
}
BENCHMARK(BM_UnlockSimulatedTime)
    ->ArgName("warm")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The first opening of the lock, to the end of its follow-up chain: the battery read (an upload is
// due), the lock's one record read and uploaded, the fixed 0.5 s, then the record cleared on the lock.
void BM_UnlockFollowUpSimulatedTime(benchmark::State& state) {
    for (auto _ : state) {
        Bench bench;
        const auto opening = bench.open();
        FlowFloor floor(*bench.sim.radio, *bench.sim.lock, 16);
        floor.scan().connectForCommands().relay(opening.commandBytes);
        floor.command(FlowFloor::kNoParams, kPowerData);
        floor.command(FlowFloor::kNoParams, 1 + kRecordData);
        floor.wait(UnlockVCModel::kSecondClearDelay);
        floor.command(4 + 1 + kClearedRecordData);
        reportFloor(state, "unlock, cold, to the end of its follow-up", opening.end, floor);
    }
}
BENCHMARK(BM_UnlockFollowUpSimulatedTime)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_UnlockCpu(benchmark::State& state) {
    Bench bench;
    bench.open();
    for (auto _ : state) {
        if (bench.open().end < 0) state.SkipWithError("the opening failed");
    }
}
BENCHMARK(BM_UnlockCpu)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
