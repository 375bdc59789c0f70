// The lock's clock set to the phone's (LockTimeCalibrationVCModel) for a lock of type 16 (kind "2") at a
// 30 ms connection interval, against the simulated lock, beside the floor of its steps (FlowFloor).
//
// BM_ClockCalibrationSimulatedTime: from the calibration to "校准时间成功", with no link (scan, connect,
// key exchange, the set-time command) and on the link the calibration before kept (the command alone).
#include <benchmark/benchmark.h>

#include "Classes/ViewControllers/LockSettings/LockTimeCalibrationVCModel.h"
#include "bench/OwnerSessionBench.h"
#include "bench/support/FlowFloor.h"

namespace {

constexpr double kInterval = 0.030;

// One calibration; the simulated seconds to its success dialog (negative for another end).
double calibrate(OwnerSessionBench& bench, LockTimeCalibrationVCModel& model) {
    auto& loop = platform::RunLoop::main();
    bench.screens->alerts.clear();
    model.setCurrentViewController(bench.screen);
    const auto start = loop.now();
    model.findLockAndSetTimeForIpString("10.0.2.1");
    loop.runUntil([&] { return !bench.screens->alerts.empty(); }, 60);
    const double seconds = platform::toSeconds(loop.now() - start);
    const bool ok = bench.screens->lastAlertMessage() == LockTimeCalibrationVCModel::kSucceeded;
    bench.screens->pressAlert();
    loop.runFor(1);
    return ok ? seconds : -1;
}

void BM_ClockCalibrationSimulatedTime(benchmark::State& state) {
    const bool kept = state.range(0) != 0;
    for (auto _ : state) {
        OwnerSessionBench bench("lockapp-bench-clock", kInterval);
        auto model = LockTimeCalibrationVCModel::create();
        if (kept) calibrate(bench, *model);
        const double simulated = calibrate(bench, *model);
        FlowFloor floor(*bench.sim.radio, *bench.sim.lock, 16);
        if (!kept) floor.scan().connectForCommands();
        floor.command(4);  // the phone's time
        reportFloor(state, kept ? "clock calibration, link kept" : "clock calibration, cold", simulated,
                    floor);
    }
}
BENCHMARK(BM_ClockCalibrationSimulatedTime)
    ->ArgName("link_kept")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
