#pragma once
// The gesture screens on the real screen services: a root navigation stack of a login stand-in and
// an opener screen, a signed-in session on the lock service emulator in process, the settings
// screens registered, and a finger that draws patterns on the visible grid.

#include <memory>
#include <string>
#include <vector>

#include "Classes/Core/Screens/AppScreenServices.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Security/GesturePasswordStore.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/CLLockVC.h"
#include "Classes/ViewControllers/Account/HFGestruePassWordViewController.h"
#include "tests/Platform/UIKit/UIKitTest.h"
#include "tests/support/InProcessService.h"
#include "tests/support/ServiceTestSupport.h"

namespace gesture_test {

using namespace platform::ui;

constexpr const char* kAccount = "13800138000";
constexpr const char* kPassword = "pw-13800138000";

// Stands for the login screen at the bottom of the stack.
class LoginScreen : public HFBaseViewController {
  public:
    std::string className() const override { return "LogInViewController"; }
};

// The screen that opens the gesture screens.
class OpenerScreen : public HFBaseViewController {
  public:
    std::string className() const override { return "OpenerScreen"; }
};

class GestureTest : public uikit_test::UIKitTest, protected testing_support::InProcessService {
  protected:
    static constexpr const char* kLoginPath = "common/user/login";

    void SetUp() override {
        UIKitTest::SetUp();
        AppScreenServices::install();
        platform::Settings::shared().set(kStatisticsAppKeySetting, "0123456789");
        StatisticsHelper().addStatisticsManual();
        service.seed({{"users", testing_support::seedUsers({{"7", kAccount}})}});
        installService();
        ScreenMakers::registerScreens<HFGestruePassWordViewController>();
        ScreenMakers::registerScreens<GestureViewController>();
        signIn();
    }
    void TearDown() override {
        while (!ui.alertText().empty() && ui.pressAlert("确定")) {
        }
        uninstallService();
        UIKitTest::TearDown();
    }

    // The session a sign-in leaves.
    void signIn() {
        testing_support::storeSignIn(service, kAccount, "7");
        SaveUserDataHelp::saveUserMessage(kAccount, "iphoneNumber");
        SaveUserDataHelp::saveUserMessage(kPassword, "password");
    }
    // Whether the stored token still opens a session route.
    bool sessionValid() {
        const auto token = SaveUserDataHelp::storedToken();
        if (!token) return false;
        return service
                   .call("common/user/view.do",
                         {{"access_token", *token}, {"user_id", "7"}, {"phone_sn", "SN"}})
                   .value("rlt_code", "") == "KX0000";
    }

    // The root stack: the login stand-in with the opener (or `top`) over it.
    void showOpener(const ViewControllerPtr& top = nullptr) {
        opener = ViewController::create<OpenerScreen>();
        root = HFBaseNavigationController::create(ViewController::create<LoginScreen>());
        root->push(opener, false);
        if (top) root->push(top, false);
        show(root);
    }
    std::vector<std::string> rootStack() const {
        std::vector<std::string> names;
        for (auto& vc : root->viewControllers()) names.push_back(vc->className());
        return names;
    }
    // The gesture screen on top, if any.
    std::shared_ptr<CLLockVC> lockScreen() {
        return std::dynamic_pointer_cast<CLLockVC>(window->rootViewController()->visibleViewController());
    }

    // Draws the digits on the visible grid, from dot centre to dot centre in straight lines.
    void draw(const std::string& digits) {
        auto grid = ui.find<CLLockView>("lockView");
        ASSERT_TRUE(grid) << ui.dump();
        auto points = grid->tracePoints(digits);
        ASSERT_TRUE(points);
        ASSERT_TRUE(ui.drag(*points)) << ui.error();
    }
    std::string message() {
        auto label = ui.find<CLLockLabel>("label");
        return label ? label->text() : std::string();
    }
    bool dumpHas(const std::string& text) { return ui.dump().find(text) != std::string::npos; }
    // The driver's text of an alert (or sheet) with these texts and buttons.
    static std::string alert(const std::vector<std::string>& texts, const std::vector<std::string>& buttons,
                             const std::string& role = "alert") {
        std::string out = "<" + role + ">\n";
        for (auto& t : texts) out += "  \"" + t + "\"\n";
        for (auto& b : buttons) out += "  [" + b + "]\n";
        return out;
    }

    std::shared_ptr<HFBaseNavigationController> root;
    std::shared_ptr<OpenerScreen> opener;
};

}  // namespace gesture_test
