#pragma once
// The login, registration and forgotten-password screens on the real screen services, against the
// lock service emulator in process (its GET routes too): the login screen at the bottom of the root
// stack, one registered account, every image code "8888".

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Screens/StandInScreens.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Account/ForgetPasswordViewController.h"
#include "Classes/ViewControllers/Account/HelpPages.h"
#include "Classes/ViewControllers/Account/LawAgreeViewController.h"
#include "Classes/ViewControllers/Account/LogInViewController.h"
#include "Classes/ViewControllers/Account/RegisterOneViewController.h"
#include "Classes/ViewControllers/Account/RegisterTwoViewController.h"
#include "Classes/ViewControllers/Home/HFLockerListViewCtr.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockService/SmsCodeRoutes.h"
#include "tests/support/ServiceScreenTest.h"

namespace account_test {

using namespace platform::ui;
using lockservice::Json;

constexpr const char* kMobile = "13800138000";
constexpr const char* kPassword = "lock2026";
constexpr const char* kFreeMobile = "13900139000";
constexpr const char* kImageCode = "8888";

class AccountFormTest : public testing_support::ServiceScreenTest {
  protected:
    void SetUp() override {
        ServiceScreenTest::SetUp();
        service.seed({{"users",
                       {{{"user_id", "1"},
                         {"account", kMobile},
                         {"password", kPassword},
                         {"name", "演示用户"},
                         {"mobile", kMobile}}}},
                      {"fixed_image_code", kImageCode}});
        ScreenMakers::registerScreens<HFLockerListViewCtr>();
        registerStandInScreens();
        ScreenMakers::registerScreens<LogInViewController>();
        ScreenMakers::registerScreens<RegisterOneViewController>();
        ScreenMakers::registerScreens<RegisterTwoViewController>();
        ScreenMakers::registerScreens<ForgetPasswordViewController>();
        ScreenMakers::registerScreens<LawAgreeViewController>();
        nav = HFBaseNavigationController::create(ScreenMakers::make("LogInViewController"));
        show(nav);
    }

    // Answers the held requests of the path with HTTP 404 and no body.
    void refuse(const std::string& path) {
        for (auto& h : held[path]) h.reply.respond(404, "");
        held.erase(path);
        ui.settle();
    }

    std::vector<std::string> stack() const {
        std::vector<std::string> names;
        for (auto& vc : nav->viewControllers()) names.push_back(vc->className());
        return names;
    }
    template <class T>
    std::shared_ptr<T> top() const {
        return std::dynamic_pointer_cast<T>(nav->topViewController());
    }
    // Pushes the screen made by class name with the options, without animation; the screen on top.
    template <class T>
    std::shared_ptr<T> push(const std::string& className, const nlohmann::json& options = nullptr) {
        nav->push(ScreenMakers::make(className, options), false);
        ui.settle();
        return top<T>();
    }
    // Taps the login screen's link and waits for the screen's first picture.
    template <class T>
    std::shared_ptr<T> open(const std::string& link) {
        EXPECT_TRUE(ui.tap(link)) << ui.error();
        ui.settle();
        auto screen = top<T>();
        EXPECT_TRUE(screen) << ui.dump();
        if (screen) {
            EXPECT_TRUE(runUntil([&] { return !screen->codeBlock->signString.empty(); }));
        }
        return screen;
    }
    // Types the number and the image code and taps "获取验证码".
    void requestCode(const std::string& mobile, const std::string& imageCode = kImageCode) {
        ui.clear("iphoneField");
        ui.clear("imageCodeTextField");
        if (!mobile.empty()) {
            EXPECT_TRUE(ui.type("iphoneField", mobile)) << ui.error();
        }
        if (!imageCode.empty()) {
            EXPECT_TRUE(ui.type("imageCodeTextField", imageCode)) << ui.error();
        }
        EXPECT_TRUE(ui.tap("获取验证码")) << ui.error();
        ui.settle();
    }
    // The code of the newest SMS to the number, or "".
    std::string smsCodeFor(const std::string& mobile) const {
        return testing_support::newestSmsCode(service, mobile);
    }
    void fill(const std::string& field, const std::string& text) {
        ui.clear(field);
        if (!text.empty()) {
            EXPECT_TRUE(ui.type(field, text)) << ui.error();
        }
    }

    // The alert on top (empty when none); its message alone, and whether it is the only one: after
    // "确定" no other comes.
    std::string alertMessage() {
        ui.settle();
        auto text = ui.alertText();
        auto last = text.rfind("\"");
        auto first = last == std::string::npos ? last : text.rfind("\"", last - 1);
        return first == std::string::npos ? std::string() : text.substr(first + 1, last - first - 1);
    }
    bool dismissTheOnlyAlert() {
        if (!ui.pressAlert("确定")) return false;
        runFor(3);
        ui.settle();
        return ui.alertText().empty();
    }
    bool dumpHas(const std::string& text) { return ui.dump().find(text) != std::string::npos; }

    std::shared_ptr<HFBaseNavigationController> nav;
};

}  // namespace account_test
