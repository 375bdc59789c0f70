#pragma once
// The members tab of a Bluetooth-only lock and the member screens it opens, against the lock service
// emulator in process on the virtual clock (2026-01-01 08:00 in Shanghai): lock 3 (kind "1") of the
// owner 7 (房主) with the current members 张三 (11, may authorise, added by the owner), 李四 (12,
// added by 张三) and 赵六 (14, added by the owner with the remark ""), and 王五 (13), whose key ended
// a week ago. The lock list lies at the bottom of the stack and the lock's tab screen is pushed over
// it, as the device list does.

#include <string>
#include <vector>

#include "Classes/Core/Screens/ScreenMakers.h"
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
#include "tests/Classes/ViewControllers/Keys/LockTabsTestSupport.h"

namespace ble_members_test {

using lockservice::Json;
using namespace platform::ui;

// The fixture's clock: 2026-01-01 08:00 in Shanghai.
constexpr std::int64_t kBleMembersNow = 1767225600;  // seconds
constexpr std::int64_t kBleMembersDay = 24 * 3600;

inline Json bleMembersSeed() {
    using lock_tabs_test::person;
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

class BleMembersTest : public lock_tabs_test::LockTabsTest {
  protected:
    void SetUp() override {
        LockTabsTest::SetUp();
        service.seed(bleMembersSeed());
        ScreenMakers::registerScreens<HFBleMenebersViewController>();
        ScreenMakers::registerScreens<HFBleAddMembersViewController>();
        ScreenMakers::registerScreens<HFBleExpiredMembersListViewCtr>();
        ScreenMakers::registerScreens<HFBleDeleteMembersGuideViewController>();
        ScreenMakers::registerScreens<HFBleDetailsMembersViewController>();
        ScreenMakers::registerScreens<HFGuideToBleLockViewController>();
        ScreenMakers::registerScreens<HFBleSendPWViewCtr>();
        ScreenMakers::registerScreens<HFBleOneTimePWListViewCtr>();
        ScreenMakers::registerScreens<HFBleLongTimePWListViewCtr>();
        ScreenMakers::registerScreens<HFBleOneTimePWDetailViewCtr>();
        ScreenMakers::registerScreens<HFBleLongTimePWDetailViewCtr>();
    }

    // Signs in as a user of the lock, with the lock's fields stored as the device list stores them.
    void viewAs(const std::string& account, const std::string& userId, const char* authType = "20",
                const char* allowAuth = nullptr, const std::string& lockId = "3") {
        signIn(account, userId);
        SaveUserDataHelp::saveUserMessage(lockId, "lock_id");
        SaveUserDataHelp::saveUserMessage(authType, "auth_type");
        if (allowAuth)
            SaveUserDataHelp::saveUserMessage(allowAuth, "allow_auth");
        else
            SaveUserDataHelp::removeUser("allow_auth");
        storeLock(lockId, lockId == "3" ? "10.1.2.5" : "10.1.2.6", "1", authType);
    }
    // The members tab of the lock's tab screen (see openTabScreen), once its loads are over.
    std::shared_ptr<HFBleMenebersViewController> openTab(int viewType = 1) {
        auto tab = openTabScreen<HFBleMenebersViewController>(viewType, 0);
        settle(tab);
        return tab;
    }
    // Waits until the tab's loads are over.
    void settle(const std::shared_ptr<HFBleMenebersViewController>& tab) {
        if (tab && tab->refreshHeader()) runUntil([&] { return !tab->refreshHeader()->isRefreshing(); }, 10);
        runFor(1);
        ui.settle();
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
};

using Texts = std::vector<std::string>;

}  // namespace ble_members_test
