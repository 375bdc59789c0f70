#pragma once
// The members tab of the lock kinds other than "1" and the screens it opens, against the lock service
// emulator in process on the virtual clock: lock 5 (kind "2", 10.0.2.1) of the owner 7 with the family
// members 张三 (11) and 李四 (12, allowed to authorise) and the cards 住户卡 and 保洁卡; lock 6 (kind
// "2") with nobody but its owner 7; lock 8 (kind "1"); lock 9 (kind "3", 10.0.2.9) with the same two
// cards. The lock list lies at the bottom of the stack
// and the lock's tab screen is pushed over it, as the device list does.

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
#include "Classes/ViewControllers/Keys/HFAddFamilyMemberViewController.h"
#include "Classes/ViewControllers/Keys/HFMemberDetailsViewController.h"
#include "Classes/ViewControllers/Keys/HFMenebersViewController.h"
#include "Classes/ViewControllers/Passwords/HFAddDoorCardViewController.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/StatisticsClient.h"
#include "tests/support/ServiceScreenTest.h"

namespace other_members_test {

using lockservice::Json;
using namespace platform::ui;

// Stands for the device list at the bottom of the stack.
class HFLockerListViewCtr : public HFBaseViewController {};

constexpr std::uint32_t kResidentCard = 0x5A3C0001, kCleanerCard = 0x5A3C0002;

inline Json seed() {
    auto person = [](const char* id, const char* account, const char* name) {
        return Json{{"user_id", id},
                    {"account", account},
                    {"password", std::string("pw-") + account},
                    {"name", name},
                    {"mobile", account}};
    };
    auto member = [](const char* id, const char* allowAuth) {
        return Json{{"user_id", id}, {"allow_auth", allowAuth}, {"from_user_id", "7"}};
    };
    auto card = [](std::uint32_t number, int slot, const char* remark) {
        return Json{{"card_num", number},
                    {"pwd_no", slot},
                    {"name", "门卡" + std::to_string(slot)},
                    {"remark_name", remark}};
    };
    return {{"users",
             {person("7", "13800138000", "房主"), person("11", "13900139001", "张三"),
              person("12", "13900139002", "李四"), person("14", "13900139004", "赵六")}},
            {"locks",
             {{{"lock_id", "5"},
               {"address", "10.0.2.1"},
               {"kind", 2},
               {"owner", "7"},
               {"members", {member("11", "N"), member("12", "Y")}},
               {"cards", {card(kResidentCard, 1, "住户卡"), card(kCleanerCard, 2, "保洁卡")}}},
              {{"lock_id", "6"}, {"address", "10.0.2.2"}, {"kind", 2}, {"owner", "7"}},
              {{"lock_id", "8"}, {"address", "10.0.2.4"}, {"kind", 1}, {"owner", "7"}},
              {{"lock_id", "9"},
               {"address", "10.0.2.9"},
               {"kind", 3},
               {"lock_kind", "3"},
               {"owner", "7"},
               {"cards", {card(kResidentCard, 1, "住户卡"), card(kCleanerCard, 2, "保洁卡")}}}}}};
}

class OtherMembersTest : public testing_support::ServiceScreenTest {
  protected:
    void SetUp() override {
        ServiceScreenTest::SetUp();
        // The adapter reports its state first, as it has long done in the running application.
        BleService::sharedInstance();
        runFor(0.01);
        service.seed(seed());
        registerStandInScreens();
        registerLockHomeScreens();
        HFMenebersViewController::registerMaker();
        HFAddFamilyMemberViewController::registerMaker();
        HFMemberDetailsViewController::registerMaker();
        HFAddDoorCardViewController::registerMaker();
        ScreenMakers::registerMaker(
            "HFLockerListViewCtr", [](const Json&) { return ViewController::create<HFLockerListViewCtr>(); });
    }
    void TearDown() override {
        nav.reset();
        ServiceScreenTest::TearDown();
    }

    // Signs in as the owner (7) or a member, with the lock chosen as the device list stores it.
    void viewAs(const std::string& account, const std::string& userId, const std::string& lockId = "5",
                const std::string& kind = "2") {
        signIn(account, userId);
        auto lock = std::make_shared<HFUserLockerModel>();
        lock->setValuesForKeys({{"lock_id", lockId},
                                {"lock_no", lockId == "5" ? "10.0.2.1" : "10.0.2." + lockId},
                                {"lock_kind", kind},
                                {"auth_type", userId == "7" ? "20" : "30"},
                                {"auth_time_start", "1000"},
                                {"auth_time_end", "4102444800000"}});
        current = lock;
        auto helper = SaveUserDataHelp::sharedLockDataHelper();
        helper->saveCurrentLockerData(lock);
        helper->saveCurrentFirstUsedLockerData(lock);
    }
    // The lock's tab screen pushed over the lock list (view type 1) or as the first screen (0), on its
    // "管理" tab (`beforeTab` runs just before it is chosen); the members tab once its first load is
    // over.
    std::shared_ptr<HFMenebersViewController> openTab(int viewType = 1,
                                                      const std::function<void()>& beforeTab = {}) {
        auto list = ViewController::create<HFLockerListViewCtr>();
        nav = HFBaseNavigationController::create(list);
        show(nav);
        auto helper = HFMainTabbarViewCtrHelper::sharedInstance();
        tabs = viewType == 0 ? helper->loadHomeFirstMainViewWith(1) : helper->loadNormalMainViewWith(1);
        nav->push(tabs, false);
        ui.settle();
        if (beforeTab) beforeTab();
        EXPECT_TRUE(ui.tap(HFMainTabberViewCtr::kManageTitle)) << ui.error();
        ui.settle();
        auto tab = std::dynamic_pointer_cast<NavigationController>(tabs->viewControllers()[1]);
        auto members = std::dynamic_pointer_cast<HFMenebersViewController>(tab->viewControllers().front());
        runUntil([&] { return !members->refreshHeader()->isRefreshing(); }, 10);
        ui.settle();
        return members;
    }
    // The screen on top of the tab's own stack.
    ViewControllerPtr tabTop() {
        auto tab = std::dynamic_pointer_cast<NavigationController>(tabs->viewControllers()[1]);
        return tab->topViewController();
    }
    long count(const std::string& path) const { return std::count(paths.begin(), paths.end(), path); }
    // The rows' texts of the members tab, by section.
    static std::vector<std::vector<std::string>> rows(const std::shared_ptr<HFMenebersViewController>& tab) {
        std::vector<std::vector<std::string>> out(3);
        for (const auto& m : tab->dataArray) out[0].push_back(HFMembersTableViewCell::memberName(*m));
        for (const auto& m : tab->homeDataArray) out[1].push_back(HFMembersTableViewCell::memberName(*m));
        for (const auto& c : tab->cardDataArray) out[2].push_back(HFMembersTableViewCell::cardName(*c));
        return out;
    }
    Json serviceCall(const std::string& account, const std::string& path, lockservice::Form form) {
        return service.call(path, testing_support::signedIn(service, account, std::move(form)));
    }
    // The six-digit usage events of the screens (request outcomes left out).
    std::vector<std::string> events() const {
        auto ids = platform::StatisticsClient::shared().eventIds();
        std::erase_if(ids, [](const std::string& id) { return id.size() != 6; });
        return ids;
    }

    std::shared_ptr<HFBaseNavigationController> nav;
    std::shared_ptr<HFMainTabberViewCtr> tabs;
    std::shared_ptr<HFUserLockerModel> current;
};

using Texts = std::vector<std::string>;

}  // namespace other_members_test
