#pragma once
// Screens on the virtual clock for the base-screen tests: an application window with a
// BaseNavigationController, a driver, the statistics client started (page views are recorded) and
// sample screens built only on the bases.

#include <memory>
#include <string>
#include <vector>

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Platform/Services/StatisticsClient.h"
#include "Platform/UIKit/UIKit.h"
#include "tests/support/LockAppTest.h"

namespace screen_test {

using namespace platform::ui;

// A screen of the kind the features write: a button that does the work.
class SampleScreen : public HFBaseViewController {
  public:
    std::vector<std::string> hooks;
    void viewDidLoad() override {
        HFBaseViewController::viewDidLoad();
        auto button = Button::create(Button::Type::Custom, {20, 200, 280, 44});
        button->setTitle("开始");
        button->addTarget(selfAs<SampleScreen>(), &SampleScreen::buttonClicked, TouchUpInside);
        view()->addSubview(button);
    }
    void buttonClicked(Control&) override { hooks.push_back("button"); }
    void leftBarAction(Control&) override { hooks.push_back("left"); }
    void rigthBarAction(Control&) override { hooks.push_back("right"); }
    std::string className() const override { return "SampleScreen"; }
};

// Notes what the base has done by the end of its viewWillDisappear.
class LeavingProbe : public BaseViewController {
  public:
    bool panBackOnWhenLeaving = true, canShowDialogWhenLeaving = true;
    void viewWillDisappear(bool animated) override {
        BaseViewController::viewWillDisappear(animated);
        auto nav = std::dynamic_pointer_cast<BaseNavigationController>(navigationController());
        panBackOnWhenLeaving = nav && nav->enablePanBackPopGesture();
        canShowDialogWhenLeaving = canShowDialog();
    }
};

// A stand-in of the lock list, found by its class name.
class LockListScreen : public BaseViewController {
  public:
    std::string className() const override { return "HFLockerListViewCtr"; }
};

class LoginScreen : public BaseViewController {
  public:
    std::string className() const override { return "LogInViewController"; }
};

class ScreenTest : public testing_support::LockAppTest {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        platform::StatisticsClient::shared().start("0123456789");
    }
    void TearDown() override {
        if (window) window->setRootViewController(nullptr);
        window.reset();
        LockAppTest::TearDown();
    }
    // The application window with a navigation controller over `root`.
    std::shared_ptr<BaseNavigationController> showInNavigation(const ViewControllerPtr& root) {
        auto nav = HFBaseNavigationController::create(root);
        window = Window::create();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        ui.settle();
        return nav;
    }
    std::vector<std::string> pageViews() const {
        std::vector<std::string> out;
        for (auto& r : platform::StatisticsClient::shared().records())
            if (r.kind == "pageStart" || r.kind == "pageEnd") out.push_back(r.kind + ":" + r.id);
        return out;
    }
    // The driver's text of an alert with these labels and one button "确定".
    static std::string alertDump(const std::vector<std::string>& texts) {
        std::string out = "<alert>\n";
        for (auto& t : texts) out += "  \"" + t + "\"\n";
        return out + "  [确定]\n";
    }
    bool dumpHas(const std::string& text) { return ui.dump().find(text) != std::string::npos; }
    int count(const std::string& text) {
        auto dump = ui.dump();
        int n = 0;
        for (auto pos = dump.find(text); pos != std::string::npos; pos = dump.find(text, pos + 1)) ++n;
        return n;
    }

    WindowPtr window;
    Driver ui;
};

}  // namespace screen_test
