#pragma once
// The fixture of the component tests: a screen in the key window on the virtual clock, and a
// driver `ui`.

#include <memory>
#include <string>
#include <vector>

#include "tests/Platform/UIKit/UIKitTest.h"

namespace views_test {

using namespace platform::ui;

class ViewsTest : public uikit_test::UIKitTest {
  protected:
    void SetUp() override {
        UIKitTest::SetUp();
        screen = ViewController::create();
        show(screen);
    }
    void TearDown() override {
        screen.reset();
        UIKitTest::TearDown();
    }

    ViewControllerPtr screen;
};

}  // namespace views_test
