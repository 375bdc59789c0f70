// Renewing the secret of a lock of type 16 (kind "2") through ResetLockerSecretVCModel with the key
// registration, against the lock service emulator and the simulated lock at a 30 ms connection
// interval.
//
// BM_ResetSecretSimulatedTime: simulated seconds from the command request to "删除所有密码成功" with no
// link yet (scan, connect, key exchange, reset, key read, registration, key confirmation), beside the
// floor: the cold set-up's fixed delays and link events (OwnerSessionBench) plus one connection
// interval per 20-byte piece written or notified, counted by the radio. The server's replies take no
// simulated time.
#include <benchmark/benchmark.h>

#include "Classes/Ble/ResetLockerSecretVCModel.h"
#include "bench/OwnerSessionBench.h"

namespace {

constexpr double kInterval = 0.030;

struct Bench : OwnerSessionBench {
    Bench() : OwnerSessionBench("lockapp-bench-reset-secret", kInterval) {}

    // One renewal from the command request; the simulated seconds to the success dialog (negative on
    // failure) and the link events it used.
    double renew(std::uint64_t* events) {
        auto& loop = platform::RunLoop::main();
        const auto before = linkEvents();
        const auto start = loop.now();
        auto model = ResetLockerSecretVCModel::create();
        model->setCurrentViewController(screen);
        std::shared_ptr<KeyCMDModel> command;
        bool fetched = false;
        model->requestForInitKeyCMDForLockId("5", [&](std::shared_ptr<KeyCMDModel> c, platform::ErrorPtr) {
            command = c;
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
        *events = linkEvents() - before;
        screens->pressAlert();
        loop.runUntil([&] { return ended; }, 10);
        return ok ? seconds : -1;
    }
};

void BM_ResetSecretSimulatedTime(benchmark::State& state) {
    double simulated = 0;
    double floor = 0;
    for (auto _ : state) {
        Bench bench;
        std::uint64_t events = 0;
        simulated = bench.renew(&events);
        floor = static_cast<double>(events) * kInterval + bench.coldFloor(kInterval);
    }
    if (simulated < 0) state.SkipWithError("the renewal failed");
    state.counters["simulated_s"] = simulated;
    state.counters["floor_s"] = floor;
    state.counters["ratio"] = simulated / floor;
}
BENCHMARK(BM_ResetSecretSimulatedTime)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
