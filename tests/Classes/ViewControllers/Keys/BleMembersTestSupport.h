#pragma once
// The members tab of a Bluetooth-only lock and the member screens it opens, against the lock service
// emulator in process on the virtual clock (2026-01-01 08:00 in Shanghai): lock 3 (kind "1") of the
// owner 7 (房主) with the current members 张三 (11, may authorise, added by the owner), 李四 (12,
// added by 张三) and 赵六 (14, added by the owner with the remark ""), and 王五 (13), whose key ended
// a week ago. The lock list lies at the bottom of the stack and the lock's tab screen is pushed over
// it, as the device list does.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Classes/Ble/BleService.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/HFMainTabberViewCtr.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Screens/StandInScreens.h"
#include "Classes/ViewControllers/Home/LockHomeScreens.h"
#include "Classes/ViewControllers/Keys/HFBleAddMembersViewController.h"
#include "Classes/ViewControllers/Keys/HFBleDeleteMembersGuideViewController.h"
#include "Classes/ViewControllers/Keys/HFBleDetailsMembersViewController.h"
#include "Classes/ViewControllers/Keys/HFBleExpiredMembersListViewCtr.h"
#include "Classes/ViewControllers/Keys/HFBleMenebersViewController.h"
#include "Classes/ViewControllers/LockSettings/HFGuideToBleLockViewController.h"
#include "Classes/ViewControllers/Passwords/HFBleLongTimePWDetailViewCtr.h"
#include "Classes/ViewControllers/Passwords/HFBleLongTimePWListViewCtr.h"
#include "Classes/ViewControllers/Passwords/HFBleOneTimePWDetailViewCtr.h"
#include "Classes/ViewControllers/Passwords/HFBleOneTimePWListViewCtr.h"
#include "Classes/ViewControllers/Passwords/HFBleSendPWViewCtr.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/StatisticsClient.h"
#include "tests/support/ServiceScreenTest.h"

namespace ble_members_test {

using lockservice::Json;
using namespace platform::ui;

// Stands for the device list at the bottom of the stack.
class HFLockerListViewCtr : public HFBaseViewController {};

// The fixture's clock: 2026-01-01 08:00 in Shanghai.
constexpr std::int64_t kBleMembersNow = 1767225600;  // seconds
constexpr std::int64_t kBleMembersDay = 24 * 3600;

inline Json bleMembersSeed() {
    auto person = [](const char* id, const char* account, const char* name) {
        return Json{{"user_id", id},
                    {"account", account},
                    {"password", std::string("pw-") + account},
                    {"name", name},
                    {"mobile", account}};
    };
    auto member = [](const char* id, const char* allowAuth, const char* from, std::int64_t untilDays) {
        return Json{{"user_id", id},
                    {"allow_auth", allowAuth},
                    {"from_user_id", from},
                    {"valid_from", std::to_string(kBleMembersNow - 30 * kBleMembersDay)},
                    {"valid_until", std::to_string(kBleMembersNow + untilDays * kBleMembersDay)}};
    };
    auto unnamed = member("14", "N", "7", 30);
    unnamed["remark_user_name"] = "";
    return {
        {"users",
         {person("7", "13800138000", "房主"), person("11", "13900139001", "张三"),
          person("12", "13900139002", "李四"), person("13", "13900139003", "王五"),
          person("14", "13900139004", "赵六")}},
        {"locks",
         {{{"lock_id", "3"},
           {"address", "10.1.2.5"},
           {"kind", 1},
           {"owner", "7"},
           {"members",
            {member("11", "Y", "7", 180), member("12", "N", "11", 90), unnamed, member("13", "N", "7", -7)}}},
          {{"lock_id", "4"}, {"address", "10.1.2.6"}, {"kind", 1}, {"owner", "7"}}}}};
}

class BleMembersTest : public testing_support::ServiceScreenTest {
  protected:
    void SetUp() override {
        ServiceScreenTest::SetUp();
        // The adapter reports its state first, as it does in the running application.
        BleService::sharedInstance();
        runFor(0.01);
        service.seed(bleMembersSeed());
        registerStandInScreens();
        registerLockHomeScreens();
        HFBleMenebersViewController::registerMaker();
        HFBleAddMembersViewController::registerMaker();
        HFBleExpiredMembersListViewCtr::registerMaker();
        HFBleDeleteMembersGuideViewController::registerMaker();
        HFBleDetailsMembersViewController::registerMaker();
        HFGuideToBleLockViewController::registerMaker();
        HFBleSendPWViewCtr::registerMaker();
        HFBleOneTimePWListViewCtr::registerMaker();
        HFBleLongTimePWListViewCtr::registerMaker();
        HFBleOneTimePWDetailViewCtr::registerMaker();
        HFBleLongTimePWDetailViewCtr::registerMaker();
        ScreenMakers::registerMaker(
            "HFLockerListViewCtr", [](const Json&) { return ViewController::create<HFLockerListViewCtr>(); });
    }
    void TearDown() override {
        nav.reset();
        tabs.reset();
        ServiceScreenTest::TearDown();
    }

    // Signs in as a user of lock 3 with the lock's stored fields as the device list stores them.
    void viewAs(const std::string& account, const std::string& userId, const char* authType = "20",
                const char* allowAuth = nullptr, const std::string& lockId = "3") {
        signIn(account, userId);
        SaveUserDataHelp::saveUserMessage(lockId, "lock_id");
        SaveUserDataHelp::saveUserMessage(authType, "auth_type");
        if (allowAuth)
            SaveUserDataHelp::saveUserMessage(allowAuth, "allow_auth");
        else
            SaveUserDataHelp::removeUser("allow_auth");
        auto lock = std::make_shared<HFUserLockerModel>();
        lock->setValuesForKeys({{"lock_id", lockId},
                                {"lock_no", lockId == "3" ? "10.1.2.5" : "10.1.2.6"},
                                {"lock_kind", "1"},
                                {"auth_type", authType},
                                {"auth_time_start", "1000"},
                                {"auth_time_end", "4102444800000"}});
        auto helper = SaveUserDataHelp::sharedLockDataHelper();
        helper->saveCurrentLockerData(lock);
        helper->saveCurrentFirstUsedLockerData(lock);
    }
    // The lock's tab screen pushed over the lock list (view type 1) or as the first screen (0), on its
    // "管理" tab, once the first load is over.
    std::shared_ptr<HFBleMenebersViewController> openTab(int viewType = 1) {
        nav = HFBaseNavigationController::create(ViewController::create<HFLockerListViewCtr>());
        show(nav);
        auto helper = HFMainTabbarViewCtrHelper::sharedInstance();
        tabs = viewType == 0 ? helper->loadHomeFirstMainViewWith(0) : helper->loadNormalMainViewWith(0);
        nav->push(tabs, false);
        ui.settle();
        EXPECT_TRUE(ui.tap(HFMainTabberViewCtr::kManageTitle)) << ui.error();
        ui.settle();
        auto tab =
            std::dynamic_pointer_cast<HFBleMenebersViewController>(ownStack()->viewControllers().front());
        settle(tab);
        return tab;
    }
    // Waits until the tab's loads are over.
    void settle(const std::shared_ptr<HFBleMenebersViewController>& tab) {
        if (tab && tab->refreshHeader()) runUntil([&] { return !tab->refreshHeader()->isRefreshing(); }, 10);
        runFor(1);
        ui.settle();
    }
    std::shared_ptr<NavigationController> ownStack() {
        return std::dynamic_pointer_cast<NavigationController>(tabs->viewControllers()[1]);
    }
    ViewControllerPtr tabTop() { return ownStack()->topViewController(); }
    long count(const std::string& path) const { return std::count(paths.begin(), paths.end(), path); }
    Json serviceCall(const std::string& account, const std::string& path, lockservice::Form form) {
        return service.call(path, testing_support::signedIn(service, account, std::move(form)));
    }
    // The names of lock 3's members as the owner lists them ("N" current, "Y" expired).
    std::vector<std::string> serviceMembers(const char* expired) {
        std::vector<std::string> names;
        const auto reply =
            serviceCall("13800138000", "lock/auth_user.do", {{"lock_id", "3"}, {"expired_flag", expired}});
        for (const auto& entry : reply["data"])
            names.push_back(entry.value("remark_user_name", entry.value("name", std::string())));
        return names;
    }
    // The six-digit usage events of the screens (request outcomes left out).
    std::vector<std::string> events() const {
        auto ids = platform::StatisticsClient::shared().eventIds();
        std::erase_if(ids, [](const std::string& id) { return id.size() != 6; });
        return ids;
    }

    std::shared_ptr<HFBaseNavigationController> nav;
    std::shared_ptr<HFMainTabberViewCtr> tabs;
};

using Texts = std::vector<std::string>;

}  // namespace ble_members_test
