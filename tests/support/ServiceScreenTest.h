#pragma once
// The fixture of screen tests against the lock service emulator in process: a window on the virtual
// clock with the driver, the screens' own services, the phone's zone Asia/Shanghai, usage statistics
// started, and the service behind the in-process transport. Alerts still up at the end are answered.

#include <string>

#include "Classes/Core/Screens/AppScreenServices.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/Foundation/Date.h"
#include "tests/Platform/UIKit/UIKitTest.h"
#include "tests/support/InProcessService.h"

namespace testing_support {

class ServiceScreenTest : public uikit_test::UIKitTest, protected InProcessService {
  protected:
    void SetUp() override {
        UIKitTest::SetUp();
        AppScreenServices::install();
        platform::Settings::shared().set("timeZone", platform::date::kShanghai);
        platform::Settings::shared().set(kStatisticsAppKeySetting, "0123456789");
        StatisticsHelper().addStatisticsManual();
        installService();
    }
    void TearDown() override {
        while (!ui.alertText().empty() && ui.pressAlert("确定")) {
        }
        uninstallService();
        UIKitTest::TearDown();
    }
    // The standard alert as the driver shows it.
    static std::string alert(const std::string& message) {
        return "<alert>\n  \"温馨提示\"\n  \"" + message + "\"\n  [确定]\n";
    }
    // Signs the account in on the service and stores its session as the login does (phone "SN").
    void signIn(const std::string& account, const std::string& userId) {
        storeSignIn(service, account, userId);
    }
};

}  // namespace testing_support
