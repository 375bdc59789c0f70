// Binding a lock of type 16 (kind "2") through HFBindVCModel against the lock service emulator and
// the simulated lock at a 30 ms connection interval.
//
// BM_BindSimulatedTime: simulated seconds from the start of a run (the lock found by a scan before)
// to its result, beside the floor: the wait for the lock's next advertisement and one connection
// interval to connect, the fixed delays of the link's set-up (0.3 s before service discovery, 0.1 s
// before the link counts as ready), the set-up's own link events (discovery, subscription, the
// readiness read), one connection interval per 20-byte piece written or notified (the key exchange,
// the six commands and their replies, counted by the radio) and one for the disconnection. The
// service's replies take no simulated time.
#include <benchmark/benchmark.h>

#include "Classes/ViewControllers/Bind/HFBindVCModel.h"
#include "Peers/LockService/LockService.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/URLSession.h"
#include "Utils/ServiceURL.h"
#include "bench/SimLockBench.h"
#include "tests/support/RecordingScreenServices.h"
#include "tests/support/ServiceSession.h"

namespace {

constexpr double kInterval = 0.030;
constexpr double kFixedDelays = 0.3 + 0.1;
constexpr int kSetUpEvents = 4;  // services, characteristics, subscription, readiness read

locksim::LockState factoryLock() {
    locksim::LockState state;
    state.address = 0x0A010901u;  // 10.1.9.1
    state.lockType = 16;
    state.hardwareVersion = 2;
    state.softwareVersion = 15;
    state.key.fill(0x5A);
    return state;
}

struct Bench {
    SimLockBench sim{"lockapp-bench-bind", factoryLock(), kInterval};
    lockservice::LockService service;
    std::shared_ptr<testing_support::RecordingScreenServices> screens;

    Bench() {
        screens = testing_support::RecordingScreenServices::install();
        service.seed({{"users", testing_support::seedUsers({{"7", "owner"}})},
                      {"lock_factory", {{{"address", "10.1.9.1"}, {"kind", "2"}}}}});
        service.start();
        platform::Settings::shared().set(kServiceBaseURLSetting, service.baseURL());
        testing_support::storeSignIn(service, "owner", "7");
    }
    ~Bench() {
        platform::URLSession::shared().setTransport(nullptr);
        service.stop();
    }

    // One run from its start; the simulated seconds to its result (negative on failure) and the link
    // events it used.
    double bind(std::uint64_t& linkEvents) {
        auto& loop = platform::RunLoop::main();
        auto device = sim.find();
        if (!device) return -1;
        auto model = HFBindVCModel::create();
        bool ended = false, success = false;
        const auto before = sim.radio->stats();
        const auto start = loop.now();
        model->bindLock(device, [&](bool ok, platform::ErrorPtr) {
            ended = true;
            success = ok;
        });
        loop.runUntil([&] { return ended; }, 120);
        const double seconds = static_cast<double>(loop.now() - start) / platform::kMicrosPerSecond;
        const auto& after = sim.radio->stats();
        linkEvents = (after.writes - before.writes) + (after.notifications - before.notifications);
        loop.runFor(2);  // the battery upload, which the run does not wait for
        return success ? seconds : -1;
    }
};

void BM_BindSimulatedTime(benchmark::State& state) {
    double simulated = 0;
    double floor = 0;
    for (auto _ : state) {
        Bench bench;
        std::uint64_t events = 0;
        simulated = bench.bind(events);
        if (simulated < 0) state.SkipWithError("the bind failed");
        floor = bench.sim.lock->advertisingInterval + kInterval + kFixedDelays + kSetUpEvents * kInterval +
                static_cast<double>(events) * kInterval + kInterval;
    }
    state.counters["simulated_s"] = simulated;
    state.counters["floor_s"] = floor;
    state.counters["ratio"] = simulated / floor;
}
BENCHMARK(BM_BindSimulatedTime)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
