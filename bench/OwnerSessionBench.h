// The lock benches' fresh process state (SimLockBench, with lock 5 at 10.0.2.1 of type 16 in range)
// and the lock service emulator on loopback: the lock's owner signed in as the application keeps a
// session, the lock (kind "2") made current, a screen for the models and the recording screen seam.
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
};
