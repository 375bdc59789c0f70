#pragma once
// A launched application with AppDelegate, and a driver; alerts left open are closed at the end
// (a shown alert holds itself until a button closes it).

#include <memory>

#include "App/AppDelegate.h"
#include "Platform/UIKit/Driver.h"
#include "tests/support/LockAppTest.h"

class AppDelegateTest : public testing_support::LockAppTest {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        delegate = std::make_shared<AppDelegate>();
        platform::ui::Application::shared().setDelegate(delegate);
        platform::ui::Application::shared().launch();
    }
    void TearDown() override {
        while (!ui.alertText().empty() && ui.pressAlert("确定")) {
        }
        platform::ui::Application::shared().setDelegate(nullptr);
        LockAppTest::TearDown();
    }

    std::shared_ptr<AppDelegate> delegate;
    platform::ui::Driver ui;
};
