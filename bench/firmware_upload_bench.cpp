// Simulated time of a 64 KiB firmware upload to the simulated lock at a 30 ms connection interval,
// beside the floor that interval allows: every 20-byte piece of a packet and of its reply takes one
// connection event, one piece in flight. Reported as counters (seconds of simulated time and their
// ratio); the wall time is the cost of simulating it.
#include <benchmark/benchmark.h>

#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/Ble/Codec/BleCmd.h"
#include "Classes/Ble/Codec/BleSecureFrame.h"
#include "bench/SimLockBench.h"

namespace {

using H = BleCmdHelper;

constexpr std::size_t kImageBytes = 64 * 1024;
constexpr double kInterval = 0.030;

std::size_t pieces(std::size_t bytes) {
    return (bytes + 19) / 20;
}

// Connection events per packet: the request's pieces, then the reply's (each inside an 8-byte
// envelope head for a lock of type 16).
double floorSeconds(std::size_t packets, int lockType) {
    const std::size_t head = lockType == 16 ? kBleFrameHeadLength : 0;
    const BleBytes packet = H::execUpdateWithPack_type(1, 1, 0, 0, BleBytes(256, 0));
    const std::size_t reply = kBleCmdMinPacketLength + 4;  // reply code and a 32-bit status
    return static_cast<double>(packets * (pieces(head + packet.size()) + pieces(head + reply))) * kInterval;
}

// One upload from a connected link; the simulated seconds it took (negative when it failed).
double uploadOnce(int lockType) {
    locksim::LockState state;
    state.lockType = lockType;
    state.updateTarget = 2;
    SimLockBench bench("lockapp-bench-firmware", state, kInterval);
    auto& loop = bench.loop();
    auto& service = bench.service;

    const BleDevicePtr device = bench.connect(bench.find());
    if (!device) return -1;
    if (lockType == 16) {
        bool exchanged = false;
        H::startSecretExchangeAndSendPublicKeyBeforeLockOperationForService(
            service, [&](bool ok, platform::ErrorPtr) { exchanged = ok; });
        loop.runUntil([&] { return exchanged; }, 30);
    }
    H::initParams(state.address, 0, 0, std::array<std::uint8_t, 8>{}.data(), 0);

    bool done = false, ok = false;
    const auto start = loop.now();
    H::sendExecUpdateCmdForService(service, device, BleBytes(kImageBytes, 0xA5),
                                   [&](double progress, platform::ErrorPtr error) {
                                       if (error || progress == 1.0) {
                                           done = true;
                                           ok = !error;
                                       }
                                   });
    loop.runUntil([&] { return done; }, 3600);
    const double seconds = static_cast<double>(loop.now() - start) / platform::kMicrosPerSecond;
    return ok ? seconds : -1;
}

void BM_FirmwareUpload64KiB(benchmark::State& state) {
    const int lockType = static_cast<int>(state.range(0));
    double simulated = 0;
    for (auto _ : state) simulated = uploadOnce(lockType);
    const double floor = floorSeconds(kImageBytes / 256, lockType);
    state.counters["simulated_s"] = simulated;
    state.counters["floor_s"] = floor;
    state.counters["ratio"] = simulated / floor;
}
BENCHMARK(BM_FirmwareUpload64KiB)
    ->ArgName("lockType")
    ->Arg(1)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
