#pragma once
// The fixture of the component tests: a screen in the key window on the virtual clock, and a
// driver `ui`.

#include <memory>
#include <string>
#include <vector>

#include "Platform/UIKit/UIKit.h"
#include "tests/support/LockAppTest.h"

namespace views_test {

using namespace platform::ui;

class ViewsTest : public testing_support::LockAppTest {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        screen = ViewController::create();
        window = Window::create();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        ui.settle();
    }
    void TearDown() override {
        screen.reset();
        window.reset();
        LockAppTest::TearDown();
    }

    ViewControllerPtr screen;
    WindowPtr window;
    Driver ui;
};

}  // namespace views_test
