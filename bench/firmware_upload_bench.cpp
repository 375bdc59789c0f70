// Simulated time of a 64 KiB firmware upload to the simulated lock at a 30 ms connection interval,
// beside the floor that interval allows: every 20-byte piece of a packet and of its reply takes one
// connection event, one piece in flight. Reported as counters (seconds of simulated time and their
// ratio); the wall time is the cost of simulating it.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "Classes/Ble/BleCmd.h"
#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/Ble/BleSecureFrame.h"
#include "Classes/Ble/BleService.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Bluetooth/SimulatedRadio.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"

namespace {

namespace bt = platform::bt;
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
    platform::Registry::reset();
    const auto home = std::filesystem::temp_directory_path() / "lockapp-bench-firmware";
    std::filesystem::create_directories(home);
    platform::Paths::setHome(home);
    auto& loop = platform::RunLoop::main();
    loop.setClock(std::make_shared<platform::VirtualClock>());
    auto radio = bt::SimulatedRadio::shared();
    radio->timing.connectionInterval = kInterval;
    locksim::LockState state;
    state.lockType = lockType;
    state.updateTarget = 2;
    auto lock = locksim::SimulatedLock::create(state);
    radio->add(lock);
    auto service = BleService::sharedInstance();
    loop.runFor(0.01);

    BleDevicePtr device;
    service->scanMorvanesUpdateHandle([&](const std::vector<BleDevicePtr>& devices, platform::ErrorPtr) {
        for (const auto& d : devices)
            if (d->ipString == lock->ipString()) device = d;
    });
    loop.runUntil([&] { return device != nullptr; }, 15);
    service->stopMorvanesScan();
    bool connected = false;
    service->connect(device, [&](const BleDevicePtr&, platform::ErrorPtr e) { connected = !e; });
    loop.runUntil([&] { return connected; }, 60);
    if (!connected) return -1;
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
    platform::Registry::reset();
    std::filesystem::remove_all(home);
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
