// The lock benches' fresh process state (SimLockBench, with lock 5 at 10.0.2.1 of type 16 in range)
// and the lock service emulator on loopback: the lock's owner signed in as the application keeps a
// session, the lock (kind "2") made current, a screen for the models and the recording screen seam. The cold
// floor of an operation that must find and connect the lock: the fixed delays the sequence keeps (the first
// advertisement after the scan starts, connection set-up, 0.3 s before service discovery, 0.1 s before the
// link counts as ready) plus one connection interval per link event of the set-up (discovery, subscription,
// the readiness read).
#pragma once

#include <memory>

#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Peers/LockService/LockService.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/URLSession.h"
#include "Utils/ServiceURL.h"
#include "bench/SimLockBench.h"
#include "tests/support/RecordingScreenServices.h"
#include "tests/support/ServiceSession.h"

struct OwnerSessionBench {
    static constexpr double kFixedDelays = 0.3 + 0.1;
    static constexpr int kDiscoveryEvents = 4;  // services, characteristics, subscription, readiness read

    SimLockBench sim;  // first: it resets the process state the others fill
    lockservice::LockService service;
    std::shared_ptr<testing_support::RecordingScreenServices> screens;
    std::shared_ptr<BaseViewController> screen;
    std::shared_ptr<HFUserLockerModel> lock;

    OwnerSessionBench(const std::string& homeName, double connectionInterval)
        : sim(homeName, lockOfType16(), connectionInterval) {
        screens = testing_support::RecordingScreenServices::install();
        service.seed({{"users", {{{"user_id", "7"}, {"account", "owner"}, {"password", "pw"}}}},
                      {"locks", {{{"lock_id", "5"}, {"address", "10.0.2.1"}, {"kind", 2}, {"owner", "7"}}}}});
        service.start();
        platform::Settings::shared().set(kServiceBaseURLSetting, service.baseURL());
        testing_support::storeSignIn(service, "owner", "7", "pw");
        lock = std::make_shared<HFUserLockerModel>();
        lock->Id = "5";
        lock->lock_no = "10.0.2.1";
        lock->lock_kind = "2";
        SaveUserDataHelp::sharedLockDataHelper()->saveCurrentLockerData(lock);
        screen = platform::ui::ViewController::create<BaseViewController>();
    }
    ~OwnerSessionBench() {
        platform::URLSession::shared().setTransport(nullptr);
        service.stop();
    }

    static locksim::LockState lockOfType16() {
        locksim::LockState state;
        state.address = 0x0A000201u;
        state.lockType = 16;
        return state;
    }
    // The floor of finding and setting up the link of a lock not connected yet.
    double coldFloor(double interval) const {
        const double advertising = sim.lock->advertisingInterval;
        return 0.5 * advertising + advertising + interval + kFixedDelays + kDiscoveryEvents * interval;
    }
    // The link events (pieces written and notified) the radio has counted so far.
    std::uint64_t linkEvents() const {
        const auto& stats = sim.radio->stats();
        return stats.writes + stats.notifications;
    }
};
