#pragma once
// The older key screens against the lock service emulator in process, on the virtual clock
// (2026-01-01 08:00 in Shanghai, the phone's zone here): lock 3 (kind "1", 10.1.2.5, "侧门") of the
// owner 7; 8 (王管理) may authorise others inside his window from now to 2026-01-03 08:00; 9 (李成员)
// only holds a key; 15 (孙七) has an account and no key. The manager is signed in with lock 3 stored
// as the current lock, as the device list stores it, and a navigation controller with its bar hidden
// holds the screens. The older key screens are made by their makers.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Core/Screens/MainTabberViewController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Screens/StandInScreens.h"
#include "Classes/ViewControllers/Keys/AllocationKeyViewController.h"
#include "Classes/ViewControllers/Keys/ChangeUserRemarkNameViewController.h"
#include "Classes/ViewControllers/Keys/CommonBasicKeyMassageViewController.h"
#include "Classes/ViewControllers/Keys/KeyViewController.h"
#include "Classes/ViewControllers/Keys/SendKeyViewController.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Services/StatisticsClient.h"
#include "tests/support/ServiceScreenTest.h"

namespace older_keys_test {

using lockservice::Json;

// A moment in Shanghai ("yyyy-MM-dd HH:mm") as milliseconds since 1970.
inline std::int64_t shanghaiMillis(const char* text) {
    return platform::date::toMillis(
        *platform::date::parse(text, "yyyy-MM-dd HH:mm", platform::date::kShanghai));
}

inline Json seed() {
    auto person = [](const char* id, const char* mobile, const char* name) {
        return Json{{"user_id", id},
                    {"account", mobile},
                    {"password", std::string("pw-") + mobile},
                    {"name", name},
                    {"mobile", mobile}};
    };
    return {{"users",
             {person("7", "13800138000", "房主"), person("8", "13900000008", "王管理"),
              person("9", "13900000009", "李成员"), person("15", "13900139005", "孙七")}},
            {"locks",
             {{{"lock_id", "3"},
               {"address", "10.1.2.5"},
               {"kind", 1},
               {"owner", "7"},
               {"members",
                {{{"user_id", "8"},
                  {"allow_auth", "Y"},
                  {"valid_from", shanghaiMillis("2026-01-01 08:00") / 1000},
                  {"valid_until", shanghaiMillis("2026-01-03 08:00") / 1000},
                  {"remark_user_name", "老王"},
                  {"from_user_id", "7"}},
                 {{"user_id", "9"}, {"allow_auth", "N"}, {"from_user_id", "7"}}}}}}}};
}

class OlderKeyScreensTest : public testing_support::ServiceScreenTest {
  protected:
    void SetUp() override {
        ServiceScreenTest::SetUp();
        service.seed(seed());
        signIn("13900000008", "8");
        for (const auto& [key, value] : std::initializer_list<std::pair<const char*, std::string>>{
                 {"lock_id", "3"},
                 {"lock_no", "10.1.2.5"},
                 {"lock_name", "侧门锁"},
                 {"remark_name", "侧门"},
                 {"status", "30"},
                 {"allow_auth", "Y"},
                 {"lockerStratTime", std::to_string(shanghaiMillis("2026-01-01 08:00"))},
                 {"lockerEndTime", std::to_string(shanghaiMillis("2026-01-03 08:00"))}})
            SaveUserDataHelp::saveUserMessage(value, key);
        nav = BaseNavigationController::create(platform::ui::ViewController::create<HFBaseViewController>());
        nav->setNavigationBarHidden(true);
        show(nav);
        registerStandInScreens();
        ScreenMakers::registerScreens<MainTabberViewController>();
        ScreenMakers::registerScreens<KeyViewController>();
        ScreenMakers::registerScreens<CommonBasicKeyMassageViewController>();
        ScreenMakers::registerScreens<ChangeUserRemarkNameViewController>();
        ScreenMakers::registerScreens<SendKeyViewController>();
        ScreenMakers::registerScreens<AllocationKeyViewController>();
    }
    void TearDown() override {
        tabs.reset();
        nav.reset();
        ServiceScreenTest::TearDown();
    }
    // A screen made by its maker and pushed.
    template <class T>
    std::shared_ptr<T> push(const std::string& className, const Json& options = Json::object()) {
        auto screen = std::dynamic_pointer_cast<T>(ScreenMakers::make(className, options));
        EXPECT_TRUE(screen) << className;
        if (!screen) return nullptr;
        nav->push(screen, true);
        ui.settle();
        return screen;
    }
    // The older tab screen pushed and its "管理" tab chosen, once the key list's first load is over.
    std::shared_ptr<KeyViewController> openKeyTab() {
        tabs = push<MainTabberViewController>("MainTabberViewController");
        if (!tabs) return nullptr;
        EXPECT_TRUE(ui.tap("管理")) << ui.error();
        ui.settle();
        auto tab =
            std::dynamic_pointer_cast<platform::ui::NavigationController>(tabs->viewControllers().at(1));
        auto list = std::dynamic_pointer_cast<KeyViewController>(tab->viewControllers().front());
        if (!list) return nullptr;
        waitForLoad(*list);
        return list;
    }
    void waitForLoad(const KeyListViewController& list) {
        runUntil([&] { return !list.refreshHeader()->isRefreshing(); }, 10);
        ui.settle();
    }
    // The six-digit usage events, in order.
    static std::vector<std::string> events() { return platform::StatisticsClient::shared().eventIds(); }

    std::shared_ptr<BaseNavigationController> nav;
    std::shared_ptr<MainTabberViewController> tabs;
};

}  // namespace older_keys_test
