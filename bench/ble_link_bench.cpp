// The lock link over the simulated radio: simulated time from "connect" to "ready" and for a
// 289-byte frame and its reply at a 30 ms connection interval, beside the floor the interval allows
// (one write or notification per interval), and the CPU time per frame through the whole stack
// (BleService, core, transport, central layer, radio, simulated lock).
#include <benchmark/benchmark.h>

#include <optional>

#include "Classes/Ble/Codec/BleCmd.h"
#include "bench/SimLockBench.h"

namespace {

using Cmd = CN_Quorvex_Locker_Ble_BleCmd;
using platform::Bytes;
using platform::ErrorPtr;

// One lock of type 1 at the radio's own interval.
struct Bench : SimLockBench {
    Bench() : SimLockBench("lockapp-ble-bench", {}) {}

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
