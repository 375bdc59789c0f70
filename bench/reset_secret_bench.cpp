// Renewing the secret of a lock of type 16 (kind "2") through ResetLockerSecretVCModel with the key
// registration, against the lock service emulator and the simulated lock at a 30 ms connection
// interval.
//
// BM_ResetSecretSimulatedTime: simulated seconds from the command request to "删除所有密码成功" with no
// link yet, beside the floor of its steps (FlowFloor): scan, connect, key exchange, the service's reset
// relayed, the new key read (16 bytes), its registration (no simulated time) and its confirmation.
#include <benchmark/benchmark.h>

#include "Classes/Ble/ResetLockerSecretVCModel.h"
#include "bench/OwnerSessionBench.h"
#include "bench/support/FlowFloor.h"

namespace {

constexpr double kInterval = 0.030;

struct Bench : OwnerSessionBench {
    Bench() : OwnerSessionBench("lockapp-bench-reset-secret", kInterval) {}

    // One renewal from the command request; the simulated seconds to the success dialog (negative on
    // failure) and the size of the reset command.
    double renew(std::size_t* commandBytes) {
        auto& loop = platform::RunLoop::main();
        const auto start = loop.now();
        auto model = ResetLockerSecretVCModel::create();
        model->setCurrentViewController(screen);
        std::shared_ptr<KeyCMDModel> command;
        bool fetched = false;
        model->requestForInitKeyCMDForLockId("5", [&](platform::Result<std::shared_ptr<KeyCMDModel>> c) {
            command = c.valueOr(nullptr);
            fetched = true;
        });
        loop.runUntil([&] { return fetched; }, 30);
        if (!command) return -1;
        bool ended = false;
        model->findLockAndInitKeyPWForIpString(lock->lock_no.value_or(""), command,
                                               [&](bool, platform::ErrorPtr) { ended = true; });
        loop.runUntil([&] { return !screens->alerts.empty(); }, 60);
        const double seconds = static_cast<double>(loop.now() - start) / platform::kMicrosPerSecond;
        const bool ok = !screens->alerts.empty() && screens->alerts.front().message == "删除所有密码成功";
        *commandBytes = BaseCMDVCModel::getActionCommandDataFor(command).value_or(BleBytes{}).size();
        screens->pressAlert();
        loop.runUntil([&] { return ended; }, 10);
        return ok ? seconds : -1;
    }
};

void BM_ResetSecretSimulatedTime(benchmark::State& state) {
    for (auto _ : state) {
        Bench bench;
        std::size_t commandBytes = 0;
        const double simulated = bench.renew(&commandBytes);
        FlowFloor floor(*bench.sim.radio, *bench.sim.lock, 16);
        floor.scan().connectForCommands();
        floor.relay(commandBytes);
        floor.command(FlowFloor::kNoParams, 16);  // the new key
        floor.command(4);                         // the key confirmed
        reportFloor(state, "renew secret", simulated, floor);
    }
}
BENCHMARK(BM_ResetSecretSimulatedTime)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
