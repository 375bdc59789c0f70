// The lock link over the simulated radio: simulated time from "connect" to "ready" and for a
// 289-byte frame and its reply at a 30 ms connection interval, beside the floor the interval allows
// (one write or notification per interval), and the CPU time per frame through the whole stack
// (BleService, core, transport, central layer, radio, simulated lock).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>

#include "Classes/Ble/BleCmd.h"
#include "Classes/Ble/BleService.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"

namespace {

using Cmd = CN_Quorvex_Locker_Ble_BleCmd;
using platform::Bytes;
using platform::ErrorPtr;

// A fresh process state: registry, home, virtual clock, radio with one lock of type 1.
struct Bench {
    Bench() {
        platform::Registry::reset();
        home = std::filesystem::temp_directory_path() / "lockapp-ble-bench";
        std::filesystem::create_directories(home);
        platform::Paths::setHome(home);
        platform::RunLoop::main().setClock(std::make_shared<platform::VirtualClock>());
        radio = platform::bt::SimulatedRadio::shared();
        lock = locksim::SimulatedLock::create();
        radio->add(lock);
        service = BleService::sharedInstance();
        loop().runFor(0.01);
    }
    ~Bench() {
        platform::Registry::reset();
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    static platform::RunLoop& loop() { return platform::RunLoop::main(); }

    BleDevicePtr find() {
        BleDevicePtr found;
        service->scanMorvanesUpdateHandle([&](const std::vector<BleDevicePtr>& devices, ErrorPtr) {
            if (!devices.empty()) found = devices.front();
        });
        loop().runUntil([&] { return found != nullptr; }, 15);
        service->stopMorvanesScan();
        return found;
    }
    BleDevicePtr connect(const BleDevicePtr& device) {
        BleDevicePtr ready;
        service->connect(device, [&](const BleDevicePtr& d, ErrorPtr) { ready = d; });
        loop().runUntil([&] { return ready != nullptr; }, 60);
        return ready;
    }
    std::optional<Bytes> send(const Bytes& frame) {
        std::optional<Bytes> reply;
        bool done = false;
        service->send(frame, [&](const std::optional<Bytes>& r, ErrorPtr) {
            reply = r;
            done = true;
        });
        loop().runUntil([&] { return done; }, 30);
        return reply;
    }

    std::filesystem::path home;
    std::shared_ptr<platform::bt::SimulatedRadio> radio;
    std::shared_ptr<locksim::SimulatedLock> lock;
    std::shared_ptr<BleService> service;
};

// A 289-byte packet: the Wi-Fi name and password line of 260 bytes.
Bytes frame289() {
    const Bytes line(260, 'w');
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setWifiPwd(static_cast<std::uint16_t>(line.size()),
                                                                line);
}

std::size_t pieces(std::size_t bytes) {
    return (bytes + 19) / 20;
}

void BM_ConnectToReady(benchmark::State& state) {
    double simulated = 0;
    for (auto _ : state) {
        Bench bench;
        auto device = bench.find();
        const auto start = Bench::loop().now();
        if (!bench.connect(device)) state.SkipWithError("not connected");
        simulated = platform::toSeconds(Bench::loop().now() - start);
    }
    const double interval = platform::bt::SimulatedRadio::shared()->timing.connectionInterval;
    // Link set-up: one advertising interval and one connection interval; discovery of services and
    // characteristics, notifications on and the first read, one interval each.
    const double floor = 0.1 + interval + 4 * interval;
    state.counters["sim_ms"] = simulated * 1000;
    state.counters["floor_ms"] = floor * 1000;
    // The link layers' own pauses: 0.3 s before discovery, 0.1 s before "ready" is reported.
    state.counters["pauses_ms"] = 400;
}
BENCHMARK(BM_ConnectToReady)->Unit(benchmark::kMillisecond);

void BM_Frame289AndReply(benchmark::State& state) {
    Bench bench;
    if (!bench.connect(bench.find())) {
        state.SkipWithError("not connected");
        return;
    }
    const Bytes frame = frame289();
    double simulated = 0;
    std::size_t replyBytes = 0;
    for (auto _ : state) {
        const auto start = Bench::loop().now();
        auto reply = bench.send(frame);
        if (!reply) {
            state.SkipWithError("no reply");
            break;
        }
        simulated = platform::toSeconds(Bench::loop().now() - start);
        replyBytes = reply->size();
    }
    const double interval = bench.radio->timing.connectionInterval;
    const double floor = static_cast<double>(pieces(frame.size()) + pieces(replyBytes)) * interval;
    state.counters["frame_bytes"] = static_cast<double>(frame.size());
    state.counters["reply_bytes"] = static_cast<double>(replyBytes);
    state.counters["sim_ms"] = simulated * 1000;
    state.counters["floor_ms"] = floor * 1000;
    state.counters["sim/floor"] = floor > 0 ? simulated / floor : 0;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_Frame289AndReply)->Unit(benchmark::kMicrosecond);

}  // namespace
