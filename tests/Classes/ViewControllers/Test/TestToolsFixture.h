#pragma once
// The tester's screens against the lock service emulator in process: the owner (user 7) of the home
// tests' "前门" (lock 5) and "后门" (lock 6) signed in, the screens registered, and a plain screen at
// the bottom of the application's navigation stack (its bar hidden) that a test pushes them onto.

#include <string>
#include <vector>

#include "Classes/Ble/BleService.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Test/TestScreens.h"
#include "Platform/Bluetooth/SimulatedRadio.h"
#include "Platform/Services/StatisticsClient.h"
#include "tests/Classes/ViewControllers/Home/HomeTestSupport.h"
#include "tests/support/ServiceScreenTest.h"
#include "tests/support/ServiceSession.h"

namespace test_tools_test {

using namespace platform::ui;
using lockservice::Json;

class TestToolsTest : public testing_support::ServiceScreenTest {
  protected:
    void SetUp() override {
        ServiceScreenTest::SetUp();
        registerTestScreens();
        service.seed(home_test::demoSeed());
        signIn("owner", "7");
        nav = HFBaseNavigationController::create(ViewController::create<BaseViewController>());
        show(nav);
    }
    void TearDown() override {
        for (const auto& device : inRange_) platform::bt::SimulatedRadio::shared()->remove(device);
        ServiceScreenTest::TearDown();
    }

    // Bluetooth reports its state first, as it has long done in the running application by then.
    void bluetoothOn() {
        BleService::sharedInstance();
        runFor(0.01);
    }
    // The simulated device is in range until the test ends.
    void putInRange(const std::shared_ptr<platform::bt::SimulatedPeripheral>& device) {
        platform::bt::SimulatedRadio::shared()->add(device);
        inRange_.push_back(device);
    }

    // Pushes the screen made by name and lets it settle.
    template <class T>
    std::shared_ptr<T> open(const std::string& className, const Json& options = Json::object()) {
        return home_test::pushMade<T>(*nav, ui, className, options);
    }
    static std::vector<std::string> events() { return platform::StatisticsClient::shared().eventIds(); }

    std::shared_ptr<HFBaseNavigationController> nav;

  private:
    std::vector<std::shared_ptr<platform::bt::SimulatedPeripheral>> inRange_;
};

}  // namespace test_tools_test
