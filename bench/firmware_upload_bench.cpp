// The firmware update of a lock at a 30 ms connection interval, against the simulated lock, beside the
// floor of its steps (FlowFloor).
//
// BM_FirmwareUpload64KiB: the transfer alone from a connected link: 256 packets of 256 bytes, each a
// 0x600D frame written and its reply notified, one packet in flight.
//
// BM_FirmwareUpdate64KiB: the whole update of the older firmware screen ("门锁系统更新") from the start
// of its transfer to "更新成功！": the lock found by a scan, connected (with the key exchange of type
// 16), the begin-update command, the packets, then the screen's fixed wait (its dialog coming up, then
// 101 one-second rounds), 10 seconds of the busy indicator and a last search by scan that finds the
// restarted lock with the new version. The lock restarts 1 s after its last packet and comes back 5 s
// later, within the wait.
//
// The wall time is the cost of simulating it.
#include <benchmark/benchmark.h>

#include <optional>

#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/ViewControllers/Update/UpdateSoftVersionVC.h"
#include "Classes/Views/XTAlertController.h"
#include "bench/SimLockBench.h"
#include "bench/support/FlowFloor.h"

namespace {

using H = BleCmdHelper;

constexpr std::size_t kImageBytes = 64 * 1024;
constexpr std::size_t kPacketData = 256;
constexpr std::size_t kPacketParams = 6 + kPacketData;  // type, number, end flag, end length, data
constexpr double kInterval = 0.030;

// Every packet of the image, each answered without data.
void packets(FlowFloor& floor) {
    for (std::size_t i = 0; i < kImageBytes / kPacketData; ++i) floor.command(kPacketParams);
}

// One upload from a connected link; the simulated seconds it took (negative when it failed).
double uploadOnce(int lockType, std::optional<FlowFloor>& floor) {
    locksim::LockState state;
    state.lockType = lockType;
    state.updateTarget = 2;
    SimLockBench bench("lockapp-bench-firmware", state, kInterval);
    auto& loop = bench.loop();
    auto& service = bench.service;
    floor.emplace(*bench.radio, *bench.lock, lockType);

    const BleDevicePtr device = bench.connect(bench.find());
    if (!device) return -1;
    if (lockType == 16) {
        bool exchanged = false;
        H::startSecretExchangeAndSendPublicKeyBeforeLockOperationForService(
            service, [&](platform::Status done) { exchanged = done.ok(); });
        loop.runUntil([&] { return exchanged; }, 30);
    }
    H::initParams(state.address, 0, 0, std::array<std::uint8_t, 8>{}.data(), 0);

    bool done = false, ok = false;
    const auto start = loop.now();
    H::sendExecUpdateCmdForService(service, device, BleBytes(kImageBytes, 0xA5),
                                   [&](platform::Result<double> progress) {
                                       if (!progress || *progress == 1.0) {
                                           done = true;
                                           ok = progress.ok();
                                       }
                                   });
    loop.runUntil([&] { return done; }, 3600);
    const double seconds = platform::toSeconds(loop.now() - start);
    return ok ? seconds : -1;
}

void BM_FirmwareUpload64KiB(benchmark::State& state) {
    const int lockType = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::optional<FlowFloor> floor;
        const double simulated = uploadOnce(lockType, floor);
        packets(*floor);
        reportFloor(state, "firmware transfer 64 KiB, type " + std::to_string(lockType), simulated, *floor);
    }
}
BENCHMARK(BM_FirmwareUpload64KiB)
    ->ArgName("lockType")
    ->Arg(1)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

constexpr double kRestartSeconds = 5;
constexpr std::int16_t kOldVersion = 0x111, kNewVersion = 0x112;

// One update through the older screen from the start of its transfer, with no lock found before: the
// simulated seconds to "更新成功！" (negative when it did not come).
double updateOnce(int lockType, std::optional<FlowFloor>& floor) {
    locksim::LockState state;
    state.lockType = lockType;
    state.softwareVersion = kOldVersion;
    state.restartTime = kRestartSeconds;
    SimLockBench bench("lockapp-bench-firmware-update", state, kInterval);
    floor.emplace(*bench.radio, *bench.lock, lockType);
    auto& loop = bench.loop();

    auto screen = platform::ui::ViewController::create<UpdateSoftVersionVC>();
    screen->ipString = bench.lock->ipString();
    screen->view();
    auto record = std::make_shared<UpdateSoftVersionInfoModel>();
    record->software_version = std::to_string(kNewVersion);
    screen->infoModel = record;

    // The success dialog needs a window; its message comes with the label's last text.
    const auto done = [&] { return screen->progressMessageLabel->text() == "门锁更新软件完成"; };
    const auto start = loop.now();
    screen->startUpdateSoftWithSoftData(platform::Bytes(kImageBytes, 0xA5), kNewVersion, 1);
    loop.runUntil(done, 600);
    const double seconds = platform::toSeconds(loop.now() - start);
    const bool ok = done();
    screen.reset();
    loop.runFor(1);
    return ok ? seconds : -1;
}

void BM_FirmwareUpdate64KiB(benchmark::State& state) {
    const int lockType = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::optional<FlowFloor> floor;
        const double simulated = updateOnce(lockType, floor);
        floor->scan().connectForCommands();
        floor->command(4);  // begin-update: the new software version and the hardware version
        packets(*floor);
        floor->wait(XTAlertController::kShowDuration + UpdateSoftVersionVC::kWaitSeconds + 1);
        floor->wait(UpdateSoftVersionVC::kFinalSearchDelay).scan();
        reportFloor(state, "firmware update 64 KiB (101 s wait), type " + std::to_string(lockType), simulated,
                    *floor);
    }
}
BENCHMARK(BM_FirmwareUpdate64KiB)
    ->ArgName("lockType")
    ->Arg(1)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
