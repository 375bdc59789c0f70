// The Wi-Fi set-up over the lock link at a 30 ms connection interval: a lock's own (HFSettingWIFIVCModel,
// a lock of type 16) and a gateway's (HFGatewaySettingVCModel, type 160), each against a simulated
// device that sees "Home-5G" and is on "Office", beside the floor of its steps (FlowFloor).
//
// BM_*WifiListSimulatedTime: from a listing with no link to "获取WIFI列表成功": scan, connect (with
// the key exchange of type 16), the networks in range, the network it is on.
//
// BM_*WifiSetupSimulatedTime: from the set to "设置WIFI成功" on the link the listing kept, for a device
// whose link comes up 0, 5 or 7 s after it took the network: the network line sent, the link status
// polled 3 s after each reply until a poll reaches the device after its link came up, and the outcome
// sent.
#include <benchmark/benchmark.h>

#include "Classes/Ble/HFGatewaySettingVCModel.h"
#include "Classes/Ble/HFSettingWIFIVCModel.h"
#include "Platform/UIKit/ViewController.h"
#include "bench/SimLockBench.h"
#include "bench/support/FlowFloor.h"
#include "tests/support/RecordingScreenServices.h"

namespace {

constexpr double kInterval = 0.030;
constexpr std::size_t kLinkStatusData = 8;  // the link's state and the device's clock

locksim::LockState deviceWithWifi(int type, double linkDelay) {
    locksim::LockState state;
    state.address = type == 160 ? 0x0A000301u : 0x0A000201u;
    state.lockType = type;
    state.visibleNetworks = {{"Home-5G", "aa:01", "WPA2", 80, "home-2026"},
                             {"Office", "aa:02", "WPA2", 60, "office-8888"}};
    state.wifiSsid = "Office";
    state.wifiPassword = "office-8888";
    state.wifiLinkDelay = linkDelay;
    return state;
}

// The data of the replies to a listing: the count, then a line "name,address,security,signal\r\n" per
// network in range; the count, then "name,password\r\n" of the network the device is on.
std::size_t inRangeData(const locksim::LockState& state) {
    std::size_t bytes = 2;
    for (const auto& n : state.visibleNetworks)
        bytes +=
            (n.ssid + "," + n.bssid + "," + n.security + "," + std::to_string(n.strength) + "\r\n").size();
    return bytes;
}
std::size_t onNetworkData(const locksim::LockState& state) {
    return 2 + (state.wifiSsid + "," + state.wifiPassword + "\r\n").size();
}

template <class Model, class Record>
struct Bench {
    int type;
    SimLockBench sim;
    std::shared_ptr<testing_support::RecordingScreenServices> screens;
    std::shared_ptr<platform::ui::ViewController> screen;
    std::shared_ptr<Model> model;
    std::shared_ptr<Record> record;

    Bench(int deviceType, double linkDelay)
        : type(deviceType), sim("lockapp-bench-wifi", deviceWithWifi(deviceType, linkDelay), kInterval) {
        screens = testing_support::RecordingScreenServices::install();
        screen = platform::ui::ViewController::create<platform::ui::ViewController>();
        model = Model::create();
        model->setCurrentViewController(screen);
        record = std::make_shared<Record>();
        address(*record) = sim.lock->ipString();
    }
    static std::optional<std::string>& address(Record& r) {
        if constexpr (std::is_same_v<Record, HFUserGatewayListModel>)
            return r.node_no;
        else
            return r.lock_no;
    }

    // Waits for the model's dialog and presses it; its text.
    std::string dialog() {
        sim.loop().runUntil([&] { return !screens->alerts.empty(); }, 180);
        const auto message = screens->lastAlertMessage();
        screens->pressAlert();
        return message;
    }
    // The simulated seconds from the start of a listing to its dialog (negative on failure).
    double list() {
        const auto start = sim.loop().now();
        model->getConnectWIFIAndWIFIListFor(record, nullptr);
        const bool ok = dialog() == "获取WIFI列表成功";
        const double seconds = platform::toSeconds(sim.loop().now() - start);
        return ok ? seconds : -1;
    }
    // The simulated seconds from the set to its dialog (negative on failure), after a listing.
    double set() {
        if (list() < 0) return -1;
        const auto start = sim.loop().now();
        WIFIItem network;
        network.SSID = "Home-5G";
        model->setWIFIFor(network, record, "home-2026", nullptr);
        const bool ok = dialog() == "设置WIFI成功";
        const double seconds = platform::toSeconds(sim.loop().now() - start);
        return ok ? seconds : -1;
    }
    FlowFloor floor() const { return FlowFloor(*sim.radio, *sim.lock, type); }
    std::string name() const { return type == 160 ? "gateway Wi-Fi" : "lock Wi-Fi"; }
};

template <class Model, class Record>
void listSimulatedTime(benchmark::State& state, int type) {
    for (auto _ : state) {
        Bench<Model, Record> bench(type, 0);
        const double simulated = bench.list();
        auto floor = bench.floor();
        const auto& lock = bench.sim.lock->engine().state();
        floor.scan().connectForCommands();
        floor.command(FlowFloor::kNoParams, inRangeData(lock));
        floor.command(FlowFloor::kNoParams, onNetworkData(lock));
        reportFloor(state, bench.name() + " list, no link", simulated, floor);
    }
}

template <class Model, class Record>
void setSimulatedTime(benchmark::State& state, int type) {
    const double linkDelay = static_cast<double>(state.range(0));
    for (auto _ : state) {
        Bench<Model, Record> bench(type, linkDelay);
        const double simulated = bench.set();
        auto floor = bench.floor();
        floor.command(2 + std::string("Home-5G,home-2026\r\n").size());
        floor.pollUntil(linkDelay, WIFISetupVCModel::kPollInterval, FlowFloor::kNoParams, kLinkStatusData,
                        kLinkStatusData);
        floor.command(4);
        reportFloor(state, bench.name() + " set, link up after " + std::to_string(state.range(0)) + " s",
                    simulated, floor);
    }
}

void BM_LockWifiListSimulatedTime(benchmark::State& state) {
    listSimulatedTime<HFSettingWIFIVCModel, HFUserLockerModel>(state, 16);
}
void BM_LockWifiSetupSimulatedTime(benchmark::State& state) {
    setSimulatedTime<HFSettingWIFIVCModel, HFUserLockerModel>(state, 16);
}
void BM_GatewayWifiListSimulatedTime(benchmark::State& state) {
    listSimulatedTime<HFGatewaySettingVCModel, HFUserGatewayListModel>(state, 160);
}
void BM_GatewayWifiSetupSimulatedTime(benchmark::State& state) {
    setSimulatedTime<HFGatewaySettingVCModel, HFUserGatewayListModel>(state, 160);
}

BENCHMARK(BM_LockWifiListSimulatedTime)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LockWifiSetupSimulatedTime)
    ->ArgName("link_delay_s")
    ->Arg(0)
    ->Arg(5)
    ->Arg(7)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_GatewayWifiListSimulatedTime)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GatewayWifiSetupSimulatedTime)
    ->ArgName("link_delay_s")
    ->Arg(0)
    ->Arg(5)
    ->Arg(7)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
