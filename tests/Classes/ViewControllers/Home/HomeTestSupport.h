#pragma once
// Screens of the lock's tab screen and home against the lock service emulator, in process
// (tests/support/InProcessService.h).

#include <SQLiteCpp/SQLiteCpp.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/Ble/BleService.h"
#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Core/Screens/AppScreenServices.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Core/Screens/HFMainTabberViewCtr.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Screens/StandInScreens.h"
#include "Classes/Core/Screens/StandInViewController.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Home/HFHomeViewController.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Bluetooth/SimulatedRadio.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/URLSession.h"
#include "Platform/Services/StatisticsClient.h"
#include "Utils/ServiceURL.h"
#include "tests/Platform/UIKit/UIKitTest.h"
#include "tests/support/InProcessService.h"
#include "tests/support/SeedWorld.h"

namespace home_test {

// A cached open-door command of the key for the lock at the address, as the home tab leaves it.
inline void storeKeyCommand(const std::string& keyId, const std::string& lockNo) {
    KeyCmdDB commands;
    commands.createDataBase();
    KeyCMDModel command;
    command.key_id = keyId;
    command.lock_no = lockNo;
    command.command = "AAAA";
    commands.updateKeyCMDWithKeyCMDModel(command);
}

using lockservice::Json;
using namespace platform::ui;

// Stands for the device list at the bottom of the stack.
class HFLockerListViewCtr : public HFBaseViewController {};

inline Json demoSeed() {
    return testing_support::SeedWorld("2")
        .users({{"8", "member"}})
        .front({{"remark_name", "前门"},
                {"power", "85"},
                {"comu_status", "00"},
                {"lock_status", "1"},
                {"lock_bias_status", "1"},
                {"anti_lock_status", "1"},
                {"door_status", "1"}})
        .member("8")
        .lock("6", "10.0.2.2", "1",
              {{"remark_name", "后门"}, {"power", "15"}, {"comu_status", "00"}, {"rssi_node_rcv", "3"}})
        .json();
}

// Pushes the screen made by name on the navigation controller and lets it settle; none when no
// maker makes one of that class.
template <class T>
std::shared_ptr<T> pushMade(NavigationController& nav, Driver& ui, const std::string& className,
                            const Json& options = Json::object()) {
    auto screen = std::dynamic_pointer_cast<T>(ScreenMakers::make(className, options));
    if (screen) nav.push(screen, true);
    ui.settle();
    return screen;
}

class HomeTest : public uikit_test::UIKitTest, protected testing_support::InProcessService {
  protected:
    void SetUp() override {
        UIKitTest::SetUp();
        AppScreenServices::install();
        platform::Settings::shared().set(kStatisticsAppKeySetting, "0123456789");
        StatisticsHelper().addStatisticsManual();
        // The home checks Bluetooth when it loads: the adapter reports its state first, as it
        // has long done in the running application by then.
        BleService::sharedInstance();
        runFor(0.01);
        service.seed(demoSeed());
        registerStandInScreens();
        // The members tabs and the older key and settings tabs live in libraries above this one.
        for (const char* name : {"HFBleMenebersViewController", "HFMenebersViewController",
                                 "KeyViewController", "SettingViewController"}) {
            ScreenMakers::registerStandIn(name, [name](const Json& options) {
                return ViewController::create<StandInViewController>(name, "管理", options);
            });
        }
        // So do the system settings, which the menu opens; a stand-in keeps the options it was given.
        ScreenMakers::registerStandIn("HFSystemSettingViewCtr", [](const Json& options) {
            return ViewController::create<StandInViewController>("HFSystemSettingViewCtr", "系统设置",
                                                                 options);
        });
        ScreenMakers::registerScreens<HFMainTabberViewCtr, HFHomeViewController>();
        ScreenMakers::registerMaker(
            "HFLockerListViewCtr", [](const Json&) { return ViewController::create<HFLockerListViewCtr>(); });
        installService();
    }
    void TearDown() override {
        if (lock) platform::bt::SimulatedRadio::shared()->remove(lock);
        uninstallService();
        UIKitTest::TearDown();
    }

    // The service's lock 5 (kind "2", type 16, 10.0.2.1) in range until the test ends.
    void lockInRange() {
        locksim::LockState state;
        state.address = 0x0A000201u;
        state.lockType = 16;
        lock = locksim::SimulatedLock::create(state);
        platform::bt::SimulatedRadio::shared()->add(lock);
    }

    void signIn(const std::string& account, const std::string& userId) {
        testing_support::storeSignIn(service, account, userId);
    }

    // A lock as the device list knows it.
    static std::shared_ptr<HFUserLockerModel> lockRow(const std::string& id, const std::string& kind,
                                                      const std::string& authType = "20",
                                                      const std::string& comuStatus = "00") {
        auto lock = std::make_shared<HFUserLockerModel>();
        lock->setValuesForKeys({{"lock_id", id},
                                {"lock_no", "10.0.2." + id},
                                {"lock_kind", kind},
                                {"auth_type", authType},
                                {"comu_status", comuStatus},
                                {"auth_time_start", "1000"},
                                {"auth_time_end", "4102444800000"}});
        return lock;
    }

    // The device list alone at the bottom, with lock `lockId` at lock 5's address (10.0.2.1) current.
    void showListWithCurrentLock(const std::string& lockId) {
        auto row = lockRow(lockId, "2");
        row->lock_no = testing_support::kFrontLockAddress;
        SaveUserDataHelp::sharedLockDataHelper()->saveCurrentLockerData(row);
        list = ViewController::create<HFLockerListViewCtr>();
        nav = HFBaseNavigationController::create(list);
        show(nav);
    }

    // The device list at the bottom, the lock's tab screen pushed over it as the device list does.
    std::shared_ptr<HFMainTabberViewCtr> openLock(const std::shared_ptr<HFUserLockerModel>& lock,
                                                  int viewType) {
        auto helper = SaveUserDataHelp::sharedLockDataHelper();
        if (viewType == 0)
            helper->saveCurrentFirstUsedLockerData(lock);
        else
            helper->saveCurrentLockerData(lock);
        if (!nav) {
            list = ViewController::create<HFLockerListViewCtr>();
            nav = HFBaseNavigationController::create(list);
            show(nav);
        }
        const int lockType = lock->getLockerType() == 1 ? 0 : 1;
        auto tabs = viewType == 0
                        ? HFMainTabbarViewCtrHelper::sharedInstance()->loadHomeFirstMainViewWith(lockType)
                        : HFMainTabbarViewCtrHelper::sharedInstance()->loadNormalMainViewWith(lockType);
        nav->push(tabs, viewType != 0);
        ui.settle();
        return tabs;
    }

    // Whether the service still has the lock.
    bool serviceHasLock(int lockId) {
        return service.withDatabase([lockId](SQLite::Database& db) {
            SQLite::Statement query(db, "SELECT COUNT(*) FROM locks WHERE lock_id = ?");
            query.bind(1, lockId);
            query.executeStep();
            return query.getColumn(0).getInt() > 0;
        });
    }

    std::string text(const std::string& name) {
        auto label = ui.find<Label>(name);
        return label ? label->text() : "<none>";
    }
    std::string image(const std::string& name) {
        auto view = ui.find<ImageView>(name);
        return view && view->image ? view->image->name() : "";
    }
    // The message of the topmost alert (its last quoted line: a title comes before it).
    std::string dialog() {
        std::string message;
        std::istringstream lines(ui.alertText());
        for (std::string line; std::getline(lines, line);) {
            const auto open = line.find('"');
            if (open != std::string::npos && line.size() > open + 1 && line.back() == '"')
                message = line.substr(open + 1, line.size() - open - 2);
        }
        return message;
    }
    std::vector<std::string> events() const { return platform::StatisticsClient::shared().eventIds(); }

    std::shared_ptr<HFBaseNavigationController> nav;
    std::shared_ptr<HFLockerListViewCtr> list;
    std::shared_ptr<locksim::SimulatedLock> lock;
};

}  // namespace home_test
