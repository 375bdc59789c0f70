#pragma once
// Opening locks end to end: the lock service emulator makes the commands and keeps the uploads, the
// simulated locks on the simulated radio open for them, and UnlockVCModel runs between them on the
// virtual clock, over a base screen that records its requests.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/UnlockVCModel.h"
#include "Peers/LockService/LockService.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/URLSession.h"
#include "Platform/Services/StatisticsClient.h"
#include "Utils/ServiceURL.h"
#include "tests/Classes/Ble/FinishCalls.h"
#include "tests/Classes/Ble/SimLockFixture.h"
#include "tests/support/SeedWorld.h"
#include "tests/support/ServiceSession.h"

namespace unlock_test {

using namespace ble_test;

// A simulated lock that keeps every piece written to it and may drop the link on a chosen write.
class RecordingLock : public SimLock {
  public:
    static std::shared_ptr<RecordingLock> make(locksim::LockState state, bool advertiseType) {
        auto lock = std::shared_ptr<RecordingLock>(new RecordingLock(std::move(state)));
        if (!advertiseType) lock->advertisement.manufacturerData->pop_back();
        return lock;
    }
    Bytes written;
    // Called with each piece's index before the lock takes it; true drops the link there.
    std::function<bool(int)> dropLinkAt;
    std::weak_ptr<bt::SimulatedRadio> radio;  // the radio holds the lock

  protected:
    explicit RecordingLock(locksim::LockState state) : SimLock(std::move(state)) {}
    ErrorPtr didWrite(const std::string& service, const std::string& characteristic,
                      const Bytes& value) override {
        written.insert(written.end(), value.begin(), value.end());
        if (dropLinkAt && dropLinkAt(writes)) {
            ++writes;
            auto self = std::static_pointer_cast<RecordingLock>(shared_from_this());
            platform::dispatch::async_main([self] {
                if (auto radio = self->radio.lock()) radio->dropLink(self);
            });
            return nullptr;
        }
        return SimLock::didWrite(service, characteristic, value);
    }
};

// The command cached for the key, as the opening finds it.
inline std::shared_ptr<KeyCMDModel> cachedCommand(const std::string& keyId) {
    KeyCmdDB db;
    db.createDataBase();
    return db.getKeyCMDForKeyId(keyId);
}

class UnlockTest : public SimLockTest {
  protected:
    static constexpr const char* kUser = testing_support::kOwnerId;

    void SetUp() override {
        SimLockTest::SetUp();
        platform::Settings::shared().set(kStatisticsAppKeySetting, "0123456789");
        StatisticsHelper().addStatisticsManual();
        service_.seed(testing_support::SeedWorld(2)
                          .lock("6", "10.0.2.2", 1)
                          .lock("8", "10.0.2.3", 1)
                          .table("password_deletions",
                                 {{{"lock_id", "5"}, {"pwd_no", 1}}, {{"lock_id", "5"}, {"pwd_no", 2}}}));
        ASSERT_GT(service_.start(), 0);
        platform::Settings::shared().set(kServiceBaseURLSetting, service_.baseURL());
        token = testing_support::storeSignIn(service_, testing_support::kOwnerAccount, kUser);
        screen = platform::ui::ViewController::create<BaseViewController>();
        model = UnlockVCModel::create(screen);
    }
    void TearDown() override {
        model.reset();
        platform::URLSession::shared().setTransport(nullptr);
        service_.stop();
        SimLockTest::TearDown();
    }

    // A lock of type `type` at 10.0.2.<n>; the current lock's kind is stored as the home screen does.
    std::shared_ptr<RecordingLock> addLock(int type, std::uint32_t n, bool advertiseType = true) {
        locksim::LockState state;
        state.address = 0x0A000200u + n;
        state.lockType = type;
        auto lock = RecordingLock::make(state, advertiseType);
        lock->radio = radio;
        radio->add(lock);
        return lock;
    }
    static std::shared_ptr<HFUserLockerModel> record(const std::string& id, const std::string& address,
                                                     const std::string& kind) {
        auto lock = std::make_shared<HFUserLockerModel>();
        lock->Id = id;
        lock->lock_no = address;
        lock->lock_kind = kind;
        return lock;
    }
    void makeCurrent(const std::shared_ptr<HFUserLockerModel>& lock) {
        SaveUserDataHelp::sharedLockDataHelper()->saveCurrentLockerData(lock);
    }

    std::shared_ptr<KeyCMDModel> fetchCommand(const std::shared_ptr<MainDataModel>& lock) {
        bool done = false;
        std::shared_ptr<KeyCMDModel> command;
        model->getCurrentKeyOpenDoorCommandForWithKey(lock, [&](std::shared_ptr<KeyCMDModel> c) {
            done = true;
            command = c;
        });
        runUntil([&] { return done; }, 30);
        return command;
    }
    // Makes the lock current and the model's, then starts an opening with its command and runs until
    // the first dialog shows. The command, or none when it did not come or the opening was refused.
    std::shared_ptr<KeyCMDModel> startOpening(const std::shared_ptr<HFUserLockerModel>& lock,
                                              Finished& finished) {
        makeCurrent(lock);
        model->dataModel = lock;
        auto command = fetchCommand(lock);
        if (!command || !model->openLockWith(lock, command, finished.handler())) return nullptr;
        runUntil([&] { return !screens->alerts.empty(); }, 60);
        return command;
    }
    // The home screen's order: pending deletions, the command, the opening. The dialog the opening
    // showed first ("" when none), pressed; runs until the operation has ended.
    std::string open(const std::shared_ptr<MainDataModel>& lock, Finished& finished) {
        model->dataModel = lock;
        bool deletions = false;
        model->requestAndSaveDeletePWDCmdListForLockId(lock->Id.value_or(""),
                                                       [&](platform::Status) { deletions = true; });
        runUntil([&] { return deletions; }, 30);
        auto command = fetchCommand(lock);
        if (!command) return "no command";
        const auto before = finished.calls.size();
        EXPECT_TRUE(model->openLockWith(lock, command, finished.handler()));
        runUntil([&] { return !screens->alerts.empty() || finished.calls.size() > before; }, 120);
        const auto message = screens->alerts.empty() ? std::string() : screens->alerts.front().message;
        screens->pressAlert();
        runUntil([&] { return finished.calls.size() > before; }, 120);
        return message;
    }

    long eventCount(const std::string& id) const {
        const auto ids = platform::StatisticsClient::shared().eventIds();
        return std::count(ids.begin(), ids.end(), id);
    }
    std::int64_t count(const std::string& sql) { return testing_support::numberIn(service_, sql); }

    lockservice::LockService service_{testing_support::loopbackServiceOptions()};
    std::string token;
    std::shared_ptr<BaseViewController> screen;
    std::shared_ptr<UnlockVCModel> model;
};

}  // namespace unlock_test
