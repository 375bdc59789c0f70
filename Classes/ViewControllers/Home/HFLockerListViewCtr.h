#pragma once
// The device list: the first screen after login. For now only its bar ("设备列表") and the
// first-screen mode (no way back); the list itself comes with the device-list screens.

#include "Classes/Core/Screens/HFBaseViewController.h"

class HFLockerListViewCtr : public HFBaseViewController {
  public:
    static constexpr const char* kTitle = "设备列表";

    // Registers the maker under "HFLockerListViewCtr" (option "hideBackButton").
    static void registerMaker();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void buttonClicked(platform::ui::Control& sender) override;
    std::string className() const override { return "HFLockerListViewCtr"; }

    void setHideBackButton(bool hide) { hideBackButton_ = hide; }
    bool hideBackButton() const { return hideBackButton_; }

  private:
    bool hideBackButton_ = false;
};
