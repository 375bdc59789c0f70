// The lock link over the simulated radio: simulated time from "connect" to "ready" and for a
// 289-byte frame and its reply at a 30 ms connection interval, beside the floor of those steps
// (FlowFloor), and the CPU time per frame through the whole stack (BleService, core, transport,
// central layer, radio, simulated lock).
#include <benchmark/benchmark.h>

#include <optional>

#include "Protocol/BleCmd.h"
#include "bench/SimLockBench.h"
#include "bench/support/FlowFloor.h"

namespace {

using Cmd = CN_Quorvex_Locker_Ble_BleCmd;
using platform::Bytes;

// One lock of type 1 at the radio's own interval.
struct Bench : SimLockBench {
    Bench() : SimLockBench("lockapp-ble-bench", {}) {}

    std::optional<Bytes> send(const Bytes& frame) {
        std::optional<Bytes> reply;
        bool done = false;
        service->send(frame, [&](platform::Result<Bytes> r) {
            if (r) reply = *r;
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

void BM_ConnectToReady(benchmark::State& state) {
    double simulated = 0;
    std::optional<FlowFloor> floor;
    for (auto _ : state) {
        Bench bench;
        auto device = bench.find();
        const auto start = Bench::loop().now();
        simulated = bench.connect(device) ? platform::toSeconds(Bench::loop().now() - start) : -1;
        floor.emplace(*bench.radio, *bench.lock, 1);
        floor->connect();
    }
    reportFloor(state, "connect to ready", simulated, *floor);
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
    FlowFloor floor(*bench.radio, *bench.lock, 1);
    floor.frame(frame.size(), replyBytes);
    reportFloor(state, "289-byte frame and its reply", simulated, floor);
    state.counters["frame_bytes"] = static_cast<double>(frame.size());
    state.counters["reply_bytes"] = static_cast<double>(replyBytes);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_Frame289AndReply)->Unit(benchmark::kMicrosecond);

}  // namespace
