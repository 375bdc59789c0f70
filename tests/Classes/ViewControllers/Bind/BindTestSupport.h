#pragma once
// Adding locks against the lock service emulator in process and simulated locks on the simulated
// radio, on the virtual clock: a signed-in user (7, "owner"), a lock bound by another user
// (10.0.2.1), a factory list of unbound locks and helpers that put locks in range, find them, bind
// them through the model and open the screens over a stand-in lock list.

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Classes/Ble/BleService.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Screens/StandInScreens.h"
#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Bind/BindScreens.h"
#include "Classes/ViewControllers/Bind/HFBindVCModel.h"
#include "Classes/ViewControllers/Bind/HFSearchAndAddLockerViewCtr.h"
#include "Peers/LockService/BindRoutes.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Bluetooth/SimulatedRadio.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Utils/Base64.h"
#include "Utils/NSStringHex.h"
#include "tests/support/ServiceScreenTest.h"

namespace bind_test {

using lockservice::Json;
using namespace platform::ui;
namespace bt = platform::bt;

// Stands for the device list at the bottom of the stack.
class HFLockerListViewCtr : public HFBaseViewController {};

// The addresses the service knows: bound to user 9, and the factory list with its fixed statuses.
inline constexpr const char* kBound = "10.0.2.1";
inline constexpr const char* kFactory16 = "10.1.9.1";
inline constexpr const char* kFactory1 = "10.1.9.2";
inline constexpr const char* kFixed20 = "10.1.9.3";
inline constexpr const char* kFixed99 = "10.1.9.4";
inline constexpr const char* kFixed30 = "10.1.9.5";
inline constexpr const char* kGateway = "10.1.9.6";
inline constexpr const char* kUnknown = "10.1.9.7";

inline Json seed() {
    Json factory = Json::array();
    for (const auto& [address, kind, status] :
         std::vector<std::tuple<const char*, const char*, const char*>>{{kFactory16, "2", nullptr},
                                                                        {kFactory1, "1", nullptr},
                                                                        {kFixed20, "2", "20"},
                                                                        {kFixed99, "2", "99"},
                                                                        {kFixed30, "2", "30"},
                                                                        {kGateway, "2", nullptr}}) {
        Json entry = {{"address", address}, {"kind", kind}};
        if (status) entry["status"] = status;
        factory.push_back(entry);
    }
    return {{"users", testing_support::seedUsers({{"7", "owner"}, {"9", "other"}})},
            {"locks", {{{"lock_id", "5"}, {"address", kBound}, {"kind", 2}, {"owner", "9"}}}},
            {"lock_factory", factory}};
}

// What a bind reported.
struct BindResult {
    int calls = 0;
    bool success = false;
    std::string message;
    HFBindVCModel::BindFinish handler() {
        return [this](platform::Status bound) {
            ++calls;
            success = bound.ok();
            const auto& error = bound.error();
            message = error ? error->localizedDescription() : "";
            if (error) {
                EXPECT_EQ(error->domain, HFBindVCModel::kErrorDomain);
                EXPECT_EQ(error->code, 0);
            }
        };
    }
};

class BindTest : public testing_support::ServiceScreenTest {
  protected:
    void SetUp() override {
        ServiceScreenTest::SetUp();
        radio = bt::SimulatedRadio::shared();
        BleService::sharedInstance();
        runFor(0.01);  // the adapter reports its state
        service.seed(seed());
        signIn("owner", "7");
        registerStandInScreens();
        registerBindScreens();
        ScreenMakers::registerMaker(
            "HFLockerListViewCtr", [](const Json&) { return ViewController::create<HFLockerListViewCtr>(); });
        platform::NotificationCenter::defaultCenter().addObserver(
            observer, kBindLockSuccessNotification, [this](const platform::Notification&) { ++bindNotices; });
    }
    void TearDown() override {
        for (const auto& lock : inRange) radio->remove(lock);
        ServiceScreenTest::TearDown();
    }

    // A lock of the address and type in range, advertising hardware 2 and software 15, with its own key.
    std::shared_ptr<locksim::SimulatedLock> addLock(const std::string& address, int type) {
        locksim::LockState state;
        state.address = static_cast<std::uint32_t>(ipToInt(address));
        state.lockType = type;
        state.hardwareVersion = 2;
        state.softwareVersion = 15;
        for (std::size_t i = 0; i < state.key.size(); ++i)
            state.key[i] = static_cast<std::uint8_t>(state.address + 7 * i);
        auto lock = locksim::SimulatedLock::create(state);
        radio->add(lock);
        inRange.push_back(lock);
        return lock;
    }
    static std::string keyOf(locksim::SimulatedLock& lock) {
        const auto& key = lock.engine().state().key;
        return base64Encode(platform::Bytes(key.begin(), key.end()));
    }

    // Scans until the address is seen; the device found.
    BleDevicePtr scanFor(const std::string& address) {
        auto ble = BleService::sharedInstance();
        BleDevicePtr found;
        ble->scanMorvanesUpdateHandle([&](platform::Result<std::vector<BleDevicePtr>> devices) {
            for (const auto& d : devices.valueOr({})) {
                if (d->ipString == address) found = d;
            }
        });
        runUntil([&] { return found != nullptr; }, 15);
        ble->stopMorvanesScan();
        return found;
    }

    // Binds the device through a new model (or the given one) with the remark; runs until it ends.
    BindResult bind(const BleDevicePtr& device, const std::string& remark = "车库门",
                    std::shared_ptr<HFBindVCModel> model = nullptr) {
        if (!model) model = HFBindVCModel::create();
        if (device) device->extraInfo()[HFBindVCModel::kRemarkNameKey] = remark;
        BindResult result;
        EXPECT_TRUE(model->bindLock(device, result.handler()));
        runUntil([&] { return result.calls > 0; }, 120);
        runFor(0.5);  // whatever would come after the end
        EXPECT_EQ(result.calls, 1);
        return result;
    }

    // The number a query of the service's database gives.
    int queryNumber(const std::string& sql) {
        return service.withDatabase([&](SQLite::Database& db) { return db.execAndGet(sql).getInt(); });
    }
    // The service's record of the lock bound at the address, or 0.
    int lockIdAt(const std::string& address) {
        return queryNumber("SELECT COALESCE(MAX(lock_id), 0) FROM locks WHERE address = '" + address + "'");
    }
    // What a good bind leaves: the service's lock at the address holding the lock's key, the key
    // confirmed and the clock set on the lock, and a function password of 8 different digits on it.
    // The service's lock id and the password's digits (0 and "" when missing).
    std::pair<int, std::string> expectBound(locksim::SimulatedLock& lock, const std::string& address) {
        const int lockId = lockIdAt(address);
        EXPECT_GT(lockId, 0);
        EXPECT_EQ(
            service.withDatabase([&](SQLite::Database& db) { return lockservice::lockKeyOf(db, lockId); }),
            keyOf(lock));
        const auto& state = lock.engine().state();
        EXPECT_TRUE(state.keyConfirmed);
        // Set in whole seconds and read in whole seconds, the lock's clock runs up to two seconds (and
        // the radio's delay) behind the run loop's, never ahead.
        const double behind =
            platform::RunLoop::main().nowSeconds() - static_cast<double>(lock.engine().lockTime());
        EXPECT_GE(behind, 0);
        EXPECT_LT(behind, 2.5);
        auto password = state.passwords.find({server_commands::kFunctionPassword, 0});
        if (password == state.passwords.end()) {
            ADD_FAILURE() << "no function password on the lock";
            return {lockId, ""};
        }
        const std::string digits = password->second.digits;
        EXPECT_EQ(std::set<char>(digits.begin(), digits.end()).size(), 8u);
        return {lockId, digits};
    }
    // An open-door command cached for the address under the key "k1", as an earlier user left it.
    static void cacheCommandFor(const std::string& address) {
        KeyCmdDB commands;
        commands.createDataBase();
        KeyCMDModel cached;
        cached.key_id = "k1";
        cached.lock_no = address;
        cached.command = "AAAA";
        commands.updateKeyCMDWithKeyCMDModel(cached);
    }

    // The lock list at the bottom, the add-lock help page over it, and the search opened by its button.
    std::shared_ptr<HFSearchAndAddLockerViewCtr> openSearch() {
        list = ViewController::create<HFLockerListViewCtr>();
        nav = HFBaseNavigationController::create(list);
        show(nav);
        nav->push(ScreenMakers::make("HFAddLockerHelpViewCtr"), false);
        ui.settle();
        EXPECT_TRUE(ui.pickRow("开始添加")) << ui.error();
        ui.settle();
        return std::dynamic_pointer_cast<HFSearchAndAddLockerViewCtr>(nav->topViewController());
    }
    // The addresses the search list shows, top down.
    static std::vector<std::string> rows(const HFSearchAndAddLockerViewCtr& screen) {
        std::vector<std::string> out;
        for (const auto& lock : screen.locks()) out.push_back(lock->ipString);
        return out;
    }
    std::string topClass() const { return nav ? nav->topViewController()->className() : ""; }

    std::shared_ptr<bt::SimulatedRadio> radio;
    std::vector<std::shared_ptr<locksim::SimulatedLock>> inRange;
    std::shared_ptr<HFLockerListViewCtr> list;
    std::shared_ptr<HFBaseNavigationController> nav;
    std::shared_ptr<int> observer = std::make_shared<int>(0);
    int bindNotices = 0;
};

}  // namespace bind_test
