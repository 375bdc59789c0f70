// The lock's passwords and cards set over the lock link, a lock of type 16 (kind "2") at a 30 ms
// connection interval against the lock service emulator, with no link at the start; each beside the
// floor of its steps (FlowFloor). The service's replies take no simulated time.
//
// BM_FunctionPasswordSimulatedTime: from the relay of the service's command (SetLockerPWVCModel) to
// "设置功能密码成功": scan, connect, key exchange, the command relayed.
//
// BM_DoorCardSimulatedTime: from the start of an enrolment (HFAddDoorCardVCModel) to its end, for a card
// lying on the reader already and for one held to it 5 s after the lock took the add-card command:
// scan, connect, key exchange, the service's add-card command relayed, the lock polled 3 s after each
// reply until a poll reaches it after it read the card, the registration (no simulated time) and the
// result told to the lock.
#include <benchmark/benchmark.h>

#include "Classes/Ble/SetLockerPWVCModel.h"
#include "Classes/ViewControllers/Passwords/HFAddDoorCardVCModel.h"
#include "bench/OwnerSessionBench.h"
#include "bench/support/FlowFloor.h"

namespace {

constexpr double kInterval = 0.030;
constexpr std::size_t kCardQueryWaiting = 1;  // the step status
constexpr std::size_t kCardQueryRead = 14;    // step status, slot, card number, start, end
constexpr std::uint32_t kCard = 0x7E5A0042;

std::size_t commandBytes(const std::shared_ptr<KeyCMDModel>& command) {
    return BaseCMDVCModel::getActionCommandDataFor(command).value_or(BleBytes{}).size();
}

void BM_FunctionPasswordSimulatedTime(benchmark::State& state) {
    for (auto _ : state) {
        OwnerSessionBench bench("lockapp-bench-function-password", kInterval);
        auto& loop = platform::RunLoop::main();
        auto model = SetLockerPWVCModel::create();
        model->setCurrentViewController(bench.screen);
        std::shared_ptr<KeyCMDModel> command;
        bool fetched = false;
        model->requestForSetLockerPWCMDForLockId("5", "20261213", [&](auto c) {
            command = c.valueOr(nullptr);
            fetched = true;
        });
        loop.runUntil([&] { return fetched; }, 30);
        double simulated = -1;
        if (command) {
            const auto start = loop.now();
            model->findLockAndSetFuncPWForIpString("10.0.2.1", command, "20261213", nullptr);
            loop.runUntil([&] { return !bench.screens->alerts.empty(); }, 60);
            if (!bench.screens->alerts.empty() && bench.screens->lastAlertMessage() == "设置功能密码成功")
                simulated = platform::toSeconds(loop.now() - start);
            bench.screens->pressAlert();
            loop.runFor(1);
        }
        FlowFloor floor(*bench.sim.radio, *bench.sim.lock, 16);
        floor.scan().connectForCommands().relay(commandBytes(command));
        reportFloor(state, "function password", simulated, floor);
    }
}
BENCHMARK(BM_FunctionPasswordSimulatedTime)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DoorCardSimulatedTime(benchmark::State& state) {
    const double cardAfter = static_cast<double>(state.range(0));
    for (auto _ : state) {
        OwnerSessionBench bench("lockapp-bench-door-card", kInterval);
        auto& loop = platform::RunLoop::main();
        if (cardAfter > 0)
            bench.sim.lock->engine().state().freshCardAfter = cardAfter;
        else
            bench.sim.lock->engine().presentCard(kCard);
        auto model = HFAddDoorCardVCModel::create();
        model->setCurrentViewController(bench.screen);
        std::shared_ptr<KeyCMDModel> command;
        bool fetched = false;
        model->requesetForAddCardCmdFor(bench.lock, [&](platform::Result<std::shared_ptr<KeyCMDModel>> c) {
            command = c.valueOr(nullptr);
            fetched = true;
        });
        loop.runUntil([&] { return fetched; }, 30);
        double simulated = -1;
        if (command) {
            bool ended = false, ok = false;
            const auto start = loop.now();
            model->addCardForLockData(bench.lock, command, "门卡1", [&](bool success, platform::ErrorPtr) {
                ended = true;
                ok = success;
            });
            loop.runUntil([&] { return ended; }, 120);
            if (ok) simulated = platform::toSeconds(loop.now() - start);
            loop.runFor(1);
        }
        FlowFloor floor(*bench.sim.radio, *bench.sim.lock, 16);
        floor.scan().connectForCommands().relay(commandBytes(command));
        floor.pollUntil(cardAfter, HFAddDoorCardVCModel::kPollInterval, FlowFloor::kNoParams,
                        kCardQueryWaiting, kCardQueryRead);
        floor.command(4);  // the registration's result
        reportFloor(state,
                    cardAfter > 0 ? "door card, card held up after " + std::to_string(state.range(0)) + " s"
                                  : "door card, card on the reader",
                    simulated, floor);
    }
}
BENCHMARK(BM_DoorCardSimulatedTime)
    ->ArgName("card_after_s")
    ->Arg(0)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
