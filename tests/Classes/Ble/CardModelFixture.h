#pragma once
// Door-card models end to end on the virtual clock: the lock service emulator in process with the
// owner 7 signed in and lock 5 (10.0.2.1, kind "2") holding one card on the service, the model over
// a screen of its own, the lock's record as the screens pass it, and simulated locks on the
// simulated radio (SimLockTest).

#include <memory>
#include <string>

#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/UIKit/ViewController.h"
#include "tests/Classes/Ble/FinishCalls.h"
#include "tests/Classes/Ble/SimLockFixture.h"
#include "tests/support/InProcessService.h"
#include "tests/support/SeedWorld.h"

namespace ble_test {

template <class Model>
class CardModelTest : public SimLockTest, protected testing_support::InProcessService {
  protected:
    CardModelTest(std::uint32_t cardNum, std::string remark)
        : cardNum_(cardNum), remark_(std::move(remark)) {}

    void SetUp() override {
        SimLockTest::SetUp();
        server.seed(testing_support::SeedWorld(2).front(
            {{"cards", {{{"card_num", cardNum_}, {"pwd_no", 1}, {"remark_name", remark_}}}}}));
        installService();
        testing_support::storeSignIn(server, "owner", "7");
        model = Model::create();
        screen = platform::ui::ViewController::create<platform::ui::ViewController>();
        model->setCurrentViewController(screen);
        lock = std::make_shared<HFUserLockerModel>();
        lock->Id = testing_support::kFrontLockId;
        lock->lock_no = testing_support::kFrontLockAddress;
    }
    void TearDown() override {
        model.reset();
        uninstallService();
        SimLockTest::TearDown();
    }

    // The emulator (the fixtures' `service` names the Bluetooth service as well).
    lockservice::LockService& server = testing_support::InProcessService::service;
    std::shared_ptr<Model> model;
    std::shared_ptr<platform::ui::ViewController> screen;
    std::shared_ptr<HFUserLockerModel> lock;

  private:
    std::uint32_t cardNum_;
    std::string remark_;
};

}  // namespace ble_test
