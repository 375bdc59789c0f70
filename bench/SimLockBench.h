// A fresh process state for the lock benches: registry, temporary home, virtual clock, and the
// simulated radio with one simulated lock and the BLE service up. The scan the service starts at power-on
// is stopped and the lock's advertising has died down, so a flow that scans sees the lock half an
// advertising interval after its scan starts, as from a quiet radio. The state is reset on the way out.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Ble/BleService.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Bluetooth/SimulatedRadio.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"

struct SimLockBench {
    // connectionInterval <= 0 keeps the radio's own.
    SimLockBench(const std::string& homeName, const locksim::LockState& state, double connectionInterval = 0)
        : home(std::filesystem::temp_directory_path() / homeName) {
        platform::Registry::reset();
        std::filesystem::create_directories(home);
        platform::Paths::setHome(home);
        loop().setClock(std::make_shared<platform::VirtualClock>());
        radio = platform::bt::SimulatedRadio::shared();
        if (connectionInterval > 0) radio->timing.connectionInterval = connectionInterval;
        lock = locksim::SimulatedLock::create(state);
        radio->add(lock);
        service = BleService::sharedInstance();
        loop().runFor(0.01);
        service->stopMorvanesScan();
        loop().runFor(lock->advertisingInterval);
    }
    ~SimLockBench() {
        platform::Registry::reset();
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    SimLockBench(const SimLockBench&) = delete;
    SimLockBench& operator=(const SimLockBench&) = delete;

    static platform::RunLoop& loop() { return platform::RunLoop::main(); }

    // The first lock the scan finds, and the link to it made ready (null on failure).
    BleDevicePtr find() {
        BleDevicePtr found;
        service->scanMorvanesUpdateHandle([&](platform::Result<std::vector<BleDevicePtr>> devices) {
            if (devices && !devices->empty()) found = devices->front();
        });
        loop().runUntil([&] { return found != nullptr; }, 15);
        service->stopMorvanesScan();
        return found;
    }
    BleDevicePtr connect(const BleDevicePtr& device) {
        BleDevicePtr ready;
        service->connect(device, [&](platform::Result<BleDevicePtr> d) { ready = d.valueOr(nullptr); });
        loop().runUntil([&] { return ready != nullptr; }, 60);
        return ready;
    }

    std::filesystem::path home;
    std::shared_ptr<platform::bt::SimulatedRadio> radio;
    std::shared_ptr<locksim::SimulatedLock> lock;
    std::shared_ptr<BleService> service;
};
