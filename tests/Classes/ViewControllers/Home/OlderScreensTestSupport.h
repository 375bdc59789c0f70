#pragma once
// The older screens against the lock service emulator in process: the owner (user 7) of "前门"
// (lock 5) and "后门" (lock 6) signed in, the older screens registered, and a plain screen at the
// bottom of a navigation stack that a test pushes them onto. The screens of other features they open
// are test makers that keep the options they were given.

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/ViewControllers/Home/HomeScreens.h"
#include "tests/Classes/ViewControllers/Home/HomeTestSupport.h"

namespace older_test {

using namespace home_test;

class OlderScreensTest : public HomeTest {
  protected:
    void SetUp() override {
        HomeTest::SetUp();
        registerHomeScreens();
        for (const char* name :
             {"MainTabberViewController", "TurnOverDoorDetailViewController", "SendKeyViewController",
              "HFLockerListViewCtr", "HFUserSettingViewCtr", "HFSystemSettingViewCtr",
              "HFAddLockerHelpViewCtr", "AddLockerVC", "HFMainTabberViewCtr"})
            recordOpening(name);
        signIn("owner", "7");
        nav = HFBaseNavigationController::create(ViewController::create<BaseViewController>());
        show(nav);
    }

    // The screen made under the name is a stand-in that keeps its options.
    static void recordOpening(const std::string& className) {
        ScreenMakers::registerMaker(className, [className](const Json& options) {
            return ViewController::create<StandInViewController>(className, className, options);
        });
    }
    // Pushes the screen made by name and lets it settle.
    template <class T>
    std::shared_ptr<T> open(const std::string& className, const Json& options = Json::object()) {
        return home_test::pushMade<T>(*nav, ui, className, options);
    }
    // The stand-in on top, when the top screen is one.
    std::shared_ptr<StandInViewController> topStandIn() const {
        return std::dynamic_pointer_cast<StandInViewController>(nav->topViewController());
    }
    // The standard alert as the driver shows it.
    static std::string alert(const std::string& message) {
        return "<alert>\n  \"温馨提示\"\n  \"" + message + "\"\n  [确定]\n";
    }
    static Json okReply(Json data) {
        return {{"rlt_code", "KX0000"}, {"rlt_msg", "成功"}, {"data", std::move(data)}};
    }
};

}  // namespace older_test
