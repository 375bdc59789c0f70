#pragma once
// The fixture of the screen-layer tests: a window on the virtual clock, a driver and a log that
// recording controllers write their life cycle into.

#include <memory>
#include <string>
#include <vector>

#include "Platform/UIKit/UIKit.h"
#include "tests/support/LockAppTest.h"

namespace uikit_test {

using namespace platform::ui;

// Writes "name.event" lines for every life-cycle call.
class Recorder : public ViewController {
  public:
    Recorder(std::string name, std::shared_ptr<std::vector<std::string>> log)
        : name_(std::move(name)), log_(std::move(log)) {}
    ~Recorder() override { log_->push_back(name_ + ".dealloc"); }
    void viewDidLoad() override { log_->push_back(name_ + ".viewDidLoad"); }
    void viewWillAppear(bool) override { log_->push_back(name_ + ".viewWillAppear"); }
    void viewDidAppear(bool) override { log_->push_back(name_ + ".viewDidAppear"); }
    void viewWillDisappear(bool) override { log_->push_back(name_ + ".viewWillDisappear"); }
    void viewDidDisappear(bool) override { log_->push_back(name_ + ".viewDidDisappear"); }

  private:
    std::string name_;
    std::shared_ptr<std::vector<std::string>> log_;
};

class UIKitTest : public testing_support::LockAppTest {
  protected:
    void TearDown() override {
        window.reset();
        LockAppTest::TearDown();
    }
    // Shows a controller as the key window's root.
    void show(const ViewControllerPtr& root) {
        window = Window::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        ui.settle();
    }
    std::shared_ptr<Recorder> recorder(const std::string& name) {
        return ViewController::create<Recorder>(name, log);
    }
    // The log since the last call.
    std::vector<std::string> takeLog() {
        auto out = *log;
        log->clear();
        return out;
    }

    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
    WindowPtr window;
    Driver ui;
};

}  // namespace uikit_test
