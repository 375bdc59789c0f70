// Binding a lock of type 16 (kind "2") against the lock service emulator and the simulated lock at a
// 30 ms connection interval, through HFBindVCModel and through the older add-lock flow's progress screen.
//
// BM_BindSimulatedTime: simulated seconds from the start of a run (the lock found by a scan before)
// to its result, beside the floor of its steps (FlowFloor): connect, key exchange, the key fetched (16
// bytes), the registration (no simulated time), the clock set, the key confirmed, the service's
// function-password command relayed, the battery read (5 bytes) and the disconnection.
//
// BM_OlderBindSimulatedTime: the older flow's run (AddLockerProgressVC) from the connection of the lock
// chosen after a scan to its success screen, beside its floor: connect (no key exchange in this flow),
// the key fetched, the registration, the clock set, the key confirmed, the function password the
// service made for it relayed, the battery read; the disconnection is asked for as the success screen
// goes up and not waited for.
#include <benchmark/benchmark.h>

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/ViewControllers/Bind/AddLockerProgressVC.h"
#include "Classes/ViewControllers/Bind/HFBindVCModel.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/URLSession.h"
#include "Utils/ServiceURL.h"
#include "bench/SimLockBench.h"
#include "bench/support/FlowFloor.h"
#include "tests/support/RecordingScreenServices.h"
#include "tests/support/ServiceSession.h"

namespace {

constexpr double kInterval = 0.030;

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

    // One run from its start; the simulated seconds to its result (negative on failure) and the size
    // of the function-password command the service gave.
    double bind(std::size_t& functionPasswordBytes) {
        auto& loop = platform::RunLoop::main();
        auto device = sim.find();
        if (!device) return -1;
        auto model = HFBindVCModel::create();
        bool ended = false, success = false;
        const auto start = loop.now();
        model->bindLock(device, [&](platform::Status bound) {
            ended = true;
            success = bound.ok();
        });
        loop.runUntil([&] { return ended; }, 120);
        const double seconds = static_cast<double>(loop.now() - start) / platform::kMicrosPerSecond;
        const auto& text = device->extraInfo()["func_pwd_command"];
        if (text.is_string()) {
            auto record = std::make_shared<KeyCMDModel>();
            record->command = text.get<std::string>();
            functionPasswordBytes =
                BaseCMDVCModel::getActionCommandDataFor(record).value_or(BleBytes{}).size();
        }
        loop.runFor(2);  // the battery upload, which the run does not wait for
        return success ? seconds : -1;
    }
};

void BM_BindSimulatedTime(benchmark::State& state) {
    for (auto _ : state) {
        Bench bench;
        std::size_t functionPasswordBytes = 0;
        const double simulated = bench.bind(functionPasswordBytes);
        FlowFloor floor(*bench.sim.radio, *bench.sim.lock, 16);
        floor.connectForCommands();
        floor.command(FlowFloor::kNoParams, 16);  // the key
        floor.command(4);                         // the clock
        floor.command(4);                         // the key confirmed
        floor.relay(functionPasswordBytes);
        floor.command(FlowFloor::kNoParams, 5);  // the battery level and the lock's clock
        floor.disconnect();
        reportFloor(state, "bind", simulated, floor);
    }
}
BENCHMARK(BM_BindSimulatedTime)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OlderBindSimulatedTime(benchmark::State& state) {
    for (auto _ : state) {
        Bench bench;
        auto& loop = platform::RunLoop::main();
        double simulated = -1;
        if (auto device = bench.sim.find()) {
            auto screen = platform::ui::ViewController::create<AddLockerProgressVC>();
            auto nav = HFBaseNavigationController::create(screen);
            screen->view();
            const auto start = loop.now();
            screen->connectToDevice(device);
            loop.runUntil([&] { return nav->topViewController() != screen; }, 120);
            if (nav->topViewController() && nav->topViewController()->className() == "AddLockerSuccVC")
                simulated = platform::toSeconds(loop.now() - start);
            loop.runFor(2);  // the battery upload, which the run does not wait for
        }
        const auto relayed = bench.sim.lock->engine().receivedPackets(kBleCmdSetFuncPW);
        FlowFloor floor(*bench.sim.radio, *bench.sim.lock, 16);
        floor.connect();
        floor.command(FlowFloor::kNoParams, 16);  // the key
        floor.command(4);                         // the clock
        floor.command(4);                         // the key confirmed
        floor.relay(relayed.empty() ? 0 : relayed.back().size());
        floor.command(FlowFloor::kNoParams, 5);  // the battery level and the lock's clock
        reportFloor(state, "bind, older add-lock flow", simulated, floor);
    }
}
BENCHMARK(BM_OlderBindSimulatedTime)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
