// Simulated time of a 64 KiB firmware upload to the simulated lock at a 30 ms connection interval,
// beside the floor that interval allows: every 20-byte piece of a packet and of its reply takes one
// connection event, one piece in flight. Reported as counters (seconds of simulated time and their
// ratio); the wall time is the cost of simulating it. The whole update runs through the firmware model
// and the update screen's wait (rescans 10 s apart until the restarted lock shows the new version, then
// the fixed 10-second final step and search), beside the upload floor plus the lock's restart and the
// fixed steps.
#include <benchmark/benchmark.h>

#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/Ble/Codec/BleCmd.h"
#include "Classes/Ble/Codec/BleSecureFrame.h"
#include "Classes/ViewControllers/Update/UpdateSoftVersionVCModel.h"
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

constexpr double kRescanSeconds = 10;
constexpr double kRestartSeconds = 5;
constexpr double kFinalStepSeconds = 10;
constexpr std::int16_t kNewVersion = 0x112;

// One update from a lock out of reach of any link: find, connect, announce, upload, then the wait.
// The simulated seconds (negative when it failed) and the seconds the upload itself took.
std::pair<double, double> updateOnce(int lockType) {
    locksim::LockState state;
    state.lockType = lockType;
    state.softwareVersion = 0x111;
    state.restartTime = kRestartSeconds;
    SimLockBench bench("lockapp-bench-firmware-update", state, kInterval);
    auto& loop = bench.loop();
    const auto address = bench.lock->ipString();
    auto model = UpdateSoftVersionVCModel::create();

    const auto start = loop.now();
    platform::Micros uploaded = 0;
    bool transferred = false, failed = false;
    model->startUpdateSoftForIpString(address, kNewVersion, 1, BleBytes(kImageBytes, 0xA5),
                                      [&](float progress, platform::ErrorPtr error) {
                                          if (error) failed = true;
                                          if (!error && progress >= 1.0f) {
                                              transferred = true;
                                              uploaded = loop.now();
                                          }
                                      });
    loop.runUntil([&] { return transferred || failed; }, 3600);
    if (!transferred) return {-1, -1};
    model->disConnectionLockForFinish(nullptr);
    bool seen = false;
    std::function<void()> rescan = [&] {
        model->findLockForIpString(address, [&] {
            const auto& lock = model->currentLock();
            if (lock && lock->softVersion == kNewVersion)
                seen = true;
            else
                loop.postAfter(kRescanSeconds, rescan);
        });
    };
    rescan();
    loop.runUntil([&] { return seen; }, 600);
    if (!seen) return {-1, -1};
    loop.runFor(kFinalStepSeconds);
    bool found = false;
    model->findLockForIpString(address, [&] { found = model->currentLock() != nullptr; });
    loop.runUntil([&] { return found; }, 60);
    const auto seconds = [&](platform::Micros from, platform::Micros to) {
        return static_cast<double>(to - from) / platform::kMicrosPerSecond;
    };
    return {found ? seconds(start, loop.now()) : -1, seconds(start, uploaded)};
}

void BM_FirmwareUpdate64KiB(benchmark::State& state) {
    const int lockType = static_cast<int>(state.range(0));
    std::pair<double, double> simulated{};
    for (auto _ : state) simulated = updateOnce(lockType);
    const double floor = floorSeconds(kImageBytes / 256, lockType) +
                         locksim::SimulatedLock::kRestartDropDelay + kRestartSeconds + kFinalStepSeconds;
    state.counters["simulated_s"] = simulated.first;
    state.counters["transfer_s"] = simulated.second;
    state.counters["floor_s"] = floor;
    state.counters["ratio"] = simulated.first / floor;
}
BENCHMARK(BM_FirmwareUpdate64KiB)
    ->ArgName("lockType")
    ->Arg(1)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
