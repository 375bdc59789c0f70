#pragma once
// The lock-password models end to end: the lock service emulator (on loopback) makes the commands,
// simulated locks on the simulated radio take them, and a model runs between them on the virtual
// clock over a plain screen whose dialogs the recording screen seam keeps.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes/Ble/PasswordCommandVCModel.h"
#include "Peers/LockService/LockService.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/URLSession.h"
#include "Platform/UIKit/ViewController.h"
#include "Utils/ServiceURL.h"
#include "tests/Classes/Ble/FinishCalls.h"
#include "tests/Classes/Ble/SimLockFixture.h"
#include "tests/support/ServiceSession.h"

namespace ble_test {

class PasswordCommandTest : public SimLockTest {
  protected:
    // Seeds the service with the user "owner" (id 7, password "pw") and the document's locks and
    // more, starts it, points the application at it and signs the owner in.
    void startService(lockservice::Json seed) {
        seed["users"] = {{{"user_id", "7"}, {"account", "owner"}, {"password", "pw"}}};
        service_.seed(seed);
        ASSERT_GT(service_.start(), 0);
        platform::Settings::shared().set(kServiceBaseURLSetting, service_.baseURL());
        testing_support::storeSignIn(service_, "owner", "7", "pw");
        screen = platform::ui::ViewController::create<platform::ui::ViewController>();
    }
    void TearDown() override {
        platform::URLSession::shared().setTransport(nullptr);
        service_.stop();
        SimLockTest::TearDown();
    }

    // The command a model asks for (none when none came), with the error it was given (none where the
    // service said nothing to show).
    static ErrorPtr failureOf(const platform::Result<std::shared_ptr<KeyCMDModel>>& record) {
        return platform::reasonOf(record);
    }
    template <class Model>
    std::shared_ptr<KeyCMDModel> requestRecord(Model& model, const std::string& lockId,
                                               const std::string& digits, ErrorPtr* error = nullptr) {
        bool done = false;
        std::shared_ptr<KeyCMDModel> record;
        model.requestForSetLockerPWCMDForLockId(lockId, digits,
                                                [&](platform::Result<std::shared_ptr<KeyCMDModel>> r) {
                                                    done = true;
                                                    record = r.valueOr(nullptr);
                                                    if (error) *error = failureOf(r);
                                                });
        runUntil([&] { return done; }, 30);
        return record;
    }

    lockservice::LockService service_{testing_support::loopbackServiceOptions()};
    std::shared_ptr<platform::ui::ViewController> screen;
};

}  // namespace ble_test
