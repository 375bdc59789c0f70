#pragma once
// What the tests of the two members tabs share: the lock service emulator in process on the virtual
// clock, the lock list at the bottom of the stack with a lock's tab screen pushed over it (as the
// device list does) and its "管理" tab chosen, the lock stored as the device list stores it, and the
// lock menu's opening and closing.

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
#include "Classes/Core/Screens/StandInViewController.h"
#include "Classes/ViewControllers/Home/HFHomeViewController.h"
#include "Classes/Views/LKPopoverViewController.h"
#include "Platform/Services/StatisticsClient.h"
#include "tests/support/ServiceScreenTest.h"

namespace lock_tabs_test {

using lockservice::Json;

// Stands for the device list at the bottom of the stack.
class HFLockerListViewCtr : public HFBaseViewController {};

// A user of the seeds: the account is the mobile number, the password "pw-" and it.
inline Json person(const char* id, const char* mobile, const char* name) {
    return Json{{"user_id", id},
                {"account", mobile},
                {"password", std::string("pw-") + mobile},
                {"name", name},
                {"mobile", mobile}};
}

class LockTabsTest : public testing_support::ServiceScreenTest {
  protected:
    void SetUp() override {
        ServiceScreenTest::SetUp();
        // The adapter reports its state first, as it does in the running application.
        BleService::sharedInstance();
        runFor(0.01);
        registerStandInScreens();
        // The system settings live in a library above this one; a stand-in keeps the options it was given.
        ScreenMakers::registerStandIn("HFSystemSettingViewCtr", [](const Json& options) {
            return platform::ui::ViewController::create<StandInViewController>("HFSystemSettingViewCtr",
                                                                               "系统设置", options);
        });
        ScreenMakers::registerScreens<HFMainTabberViewCtr, HFHomeViewController>();
        ScreenMakers::registerMaker("HFLockerListViewCtr", [](const Json&) {
            return platform::ui::ViewController::create<HFLockerListViewCtr>();
        });
    }
    void TearDown() override {
        nav.reset();
        tabs.reset();
        ServiceScreenTest::TearDown();
    }

    // Stores the lock as the device list does, current and first-used.
    static std::shared_ptr<HFUserLockerModel> storeLock(const std::string& lockId, const std::string& address,
                                                        const std::string& kind,
                                                        const std::string& authType) {
        auto lock = std::make_shared<HFUserLockerModel>();
        lock->setValuesForKeys({{"lock_id", lockId},
                                {"lock_no", address},
                                {"lock_kind", kind},
                                {"auth_type", authType},
                                {"auth_time_start", "1000"},
                                {"auth_time_end", "4102444800000"}});
        auto helper = SaveUserDataHelp::sharedLockDataHelper();
        helper->saveCurrentLockerData(lock);
        helper->saveCurrentFirstUsedLockerData(lock);
        return lock;
    }
    // The lock's tab screen pushed over the lock list (view type 1) or as the first screen (0), on its
    // "管理" tab (`beforeTab` runs just before it is chosen); the tab once its first load is over.
    template <class Tab>
    std::shared_ptr<Tab> openTabScreen(int viewType, std::int64_t lockType,
                                       const std::function<void()>& beforeTab = {}) {
        nav = HFBaseNavigationController::create(platform::ui::ViewController::create<HFLockerListViewCtr>());
        show(nav);
        auto helper = HFMainTabbarViewCtrHelper::sharedInstance();
        tabs = viewType == 0 ? helper->loadHomeFirstMainViewWith(lockType)
                             : helper->loadNormalMainViewWith(lockType);
        nav->push(tabs, false);
        ui.settle();
        if (beforeTab) beforeTab();
        EXPECT_TRUE(ui.tap(HFMainTabberViewCtr::kManageTitle)) << ui.error();
        ui.settle();
        auto tab = std::dynamic_pointer_cast<Tab>(ownStack()->viewControllers().front());
        if (tab && tab->refreshHeader()) runUntil([&] { return !tab->refreshHeader()->isRefreshing(); }, 10);
        ui.settle();
        return tab;
    }
    // The "管理" tab's own stack and the screen on top of it.
    std::shared_ptr<platform::ui::NavigationController> ownStack() {
        return std::dynamic_pointer_cast<platform::ui::NavigationController>(tabs->viewControllers()[1]);
    }
    platform::ui::ViewControllerPtr tabTop() { return ownStack()->topViewController(); }
    Json serviceCall(const std::string& account, const std::string& path, lockservice::Form form) {
        return service.call(path, testing_support::signedIn(service, account, std::move(form)));
    }
    // The six-digit usage events of the screens (request outcomes left out).
    std::vector<std::string> events() const {
        auto ids = platform::StatisticsClient::shared().eventIds();
        std::erase_if(ids, [](const std::string& id) { return id.size() != 6; });
        return ids;
    }
    // The menu of "rightBarButton" opens 150 × 80, closes by the button (pressed through `press`, as
    // the popover's dimming covers it from the driver) and by a tap outside, and opens again.
    void expectMenuToggles(const std::function<LKPopoverViewControllerPtr()>& popover,
                           const std::function<void()>& press) {
        ASSERT_TRUE(ui.tap("rightBarButton")) << ui.error();
        ASSERT_TRUE(popover());
        EXPECT_EQ(popover()->popoverContentSize(), (platform::ui::Size{150, 80}));
        press();
        ui.wait(1);
        EXPECT_FALSE(popover());
        ASSERT_TRUE(ui.tap("rightBarButton")) << ui.error();
        ASSERT_TRUE(ui.tapAt({10, platform::ui::Screen::height() - 100})) << ui.error();
        ui.wait(1);
        EXPECT_FALSE(popover());
        ASSERT_TRUE(ui.tap("rightBarButton")) << ui.error();
        ASSERT_TRUE(popover());
    }

    std::shared_ptr<HFBaseNavigationController> nav;
    std::shared_ptr<HFMainTabberViewCtr> tabs;
};

}  // namespace lock_tabs_test
