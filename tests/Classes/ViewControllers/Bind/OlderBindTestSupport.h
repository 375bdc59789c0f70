#pragma once
// The older add-lock flow's progress screen over a stand-in older home list, against the lock
// service and simulated locks on the virtual clock: a screen that records every progress value it
// sets, and helpers that wait for the list pop-up, pick a lock, name it and wait for the run's end.

#include <string>
#include <vector>

#include "Classes/ViewControllers/Bind/AddLockerProgressVC.h"
#include "tests/Classes/ViewControllers/Bind/BindTestSupport.h"

namespace older_bind_test {

using namespace bind_test;

// The older home list at the bottom of the stack, where the result screens go back to.
class MainViewController : public HFBaseViewController {
  public:
    std::string className() const override { return "MainViewController"; }
};

class RecordingProgressVC : public AddLockerProgressVC {
  public:
    void setProgressValue(double value) override {
        values.push_back(value);
        AddLockerProgressVC::setProgressValue(value);
    }
    std::vector<double> values;
};

class OlderBindTest : public BindTest {
  protected:
    void TearDown() override {
        // A pop-up still up goes down with its animation before the loop stops.
        if (screen) screen->initializeBindData();
        runFor(1);
        BindTest::TearDown();
    }
    // The older home list with the progress screen pushed over it; the search starts as it appears.
    std::shared_ptr<RecordingProgressVC> openProgress() {
        home = ViewController::create<MainViewController>();
        nav = HFBaseNavigationController::create(home);
        show(nav);
        screen = ViewController::create<RecordingProgressVC>();
        nav->push(screen, false);
        ui.settle();
        return screen;
    }
    // A dialog as the driver shows it: the message and "确定", no title.
    static std::string dialog(const std::string& message) {
        return "<alert>\n  \"" + message + "\"\n  [确定]\n";
    }
    bool listShown() const { return screen->alertController && screen->alertController->isShowing(); }
    // Runs until the list pop-up is up; its addresses, top down.
    std::vector<std::string> waitForList(double timeout = 30) {
        runUntil([&] { return listShown(); }, timeout);
        ui.settle();
        return listed();
    }
    std::vector<std::string> listed() const {
        std::vector<std::string> out;
        for (const auto& lock : screen->canUsedDevicesForScaned) out.push_back(lock->ipString);
        return out;
    }
    // Picks the lock in the list pop-up and confirms the name (the address when none is given).
    void pickAndName(const std::string& address, const std::string& name = {}) {
        ASSERT_TRUE(ui.pickRow(address)) << ui.error() << ui.dump();
        ASSERT_TRUE(runUntil(
            [&] { return screen->renameAlertController && screen->renameAlertController->isShowing(); }, 2))
            << ui.dump();
        ui.settle();
        if (!name.empty()) {
            ui.clear("renameTextField");
            ui.type("renameTextField", name);
        }
        ASSERT_TRUE(ui.tap("确定")) << ui.error();
    }
    // Runs until a screen other than the given one (the progress screen) is on top; its class.
    std::string waitForResult(double timeout = 120, ViewControllerPtr from = nullptr) {
        if (!from) from = screen;
        runUntil([&] { return nav->topViewController() != from; }, timeout);
        ui.settle();
        return topClass();
    }
    // The values set since the given index.
    std::vector<double> valuesFrom(std::size_t index) const {
        return std::vector<double>(screen->values.begin() + static_cast<std::ptrdiff_t>(index),
                                   screen->values.end());
    }

    std::shared_ptr<MainViewController> home;
    std::shared_ptr<RecordingProgressVC> screen;
};

}  // namespace older_bind_test
