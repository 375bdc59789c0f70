// Setting a lock's Wi-Fi through HFSettingWIFIVCModel against the simulated lock at a 30 ms
// connection interval, the link kept from a listing as the Wi-Fi screen keeps it.
//
// BM_WifiSetupSimulatedTime: simulated seconds from the set to "设置WIFI成功", for a lock whose link
// comes up 0, 5 or 7 s after it got the network, beside the floor: the link delay rounded up to the
// 3-second poll grid (a poll goes 3 s after each reply), plus one connection event for each exchange
// (the network, every poll, the outcome).
#include <benchmark/benchmark.h>

#include <cmath>

#include "Classes/Ble/HFSettingWIFIVCModel.h"
#include "Platform/UIKit/ViewController.h"
#include "bench/SimLockBench.h"
#include "tests/support/RecordingScreenServices.h"

namespace {

constexpr double kInterval = 0.030;

locksim::LockState lockWithWifi(double linkDelay) {
    locksim::LockState state;
    state.address = 0x0A000201u;
    state.lockType = 16;
    state.visibleNetworks = {{"Home-5G", "aa:01", "WPA2", 80, "home-2026"}};
    state.wifiLinkDelay = linkDelay;
    return state;
}

struct Bench {
    SimLockBench sim;
    std::shared_ptr<testing_support::RecordingScreenServices> screens;
    std::shared_ptr<platform::ui::ViewController> screen;
    std::shared_ptr<HFSettingWIFIVCModel> model;
    std::shared_ptr<HFUserLockerModel> lock;

    explicit Bench(double linkDelay) : sim("lockapp-bench-wifi", lockWithWifi(linkDelay), kInterval) {
        screens = testing_support::RecordingScreenServices::install();
        screen = platform::ui::ViewController::create<platform::ui::ViewController>();
        model = HFSettingWIFIVCModel::create();
        model->setCurrentViewController(screen);
        lock = std::make_shared<HFUserLockerModel>();
        lock->lock_no = "10.0.2.1";
    }

    // Waits for the model's dialog and presses it; its text.
    std::string dialog() {
        sim.loop().runUntil([&] { return !screens->alerts.empty(); }, 120);
        const auto message = screens->lastAlertMessage();
        screens->pressAlert();
        return message;
    }

    // The simulated seconds from the set to its dialog (negative on failure), and its exchanges.
    double set(std::size_t* exchanges) {
        model->getConnectWIFIAndWIFIListFor(lock, nullptr);
        if (dialog() != "获取WIFI列表成功") return -1;
        auto& engine = sim.lock->engine();
        const auto polls = engine.receivedPackets(kBleCmdQueryWifiLinkStatus).size();
        const auto start = sim.loop().now();
        WIFIItem network;
        network.SSID = "Home-5G";
        model->setWIFIFor(network, lock, "home-2026", nullptr);
        const bool ok = dialog() == "设置WIFI成功";
        const double seconds = platform::toSeconds(sim.loop().now() - start);
        *exchanges = 2 + engine.receivedPackets(kBleCmdQueryWifiLinkStatus).size() - polls;
        return ok ? seconds : -1;
    }
};

void BM_WifiSetupSimulatedTime(benchmark::State& state) {
    const double linkDelay = static_cast<double>(state.range(0));
    double simulated = 0, floor = 0;
    for (auto _ : state) {
        Bench bench(linkDelay);
        std::size_t exchanges = 0;
        simulated = bench.set(&exchanges);
        if (simulated < 0) state.SkipWithError("the set-up failed");
        const double grid = WIFISetupVCModel::kPollInterval;
        floor = std::ceil(linkDelay / grid) * grid + static_cast<double>(exchanges) * kInterval;
    }
    state.counters["simulated_s"] = simulated;
    state.counters["floor_s"] = floor;
    state.counters["ratio"] = simulated / floor;
}
BENCHMARK(BM_WifiSetupSimulatedTime)
    ->ArgName("link_delay_s")
    ->Arg(0)
    ->Arg(5)
    ->Arg(7)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
