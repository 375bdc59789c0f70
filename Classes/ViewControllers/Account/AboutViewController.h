#pragma once
// The version screen: the bundle's version and build, a button that asks the service for a newer
// version (hidden in the production build), and ten taps on the version label that open the unlock
// test counters.

#include <string>

#include "Classes/Core/Screens/BaseViewController.h"
#include "Platform/UIKit/Controls.h"

class AboutViewController : public BaseViewController {
  public:
    static constexpr const char* kTitle = "关于版本";
    static constexpr int kCountersTaps = 10;

    LOCKAPP_SCREEN(AboutViewController);
    void viewDidLoad() override;
    void createViews();
    // Pushes a new unlock test counters screen.
    void showUnlockHistoryList();
    // Sends "050501" and runs the manual version check.
    void checkUpdataAction(platform::ui::Control& sender);
    // Both pop the screen.
    void leftBarAction(platform::ui::Control& sender) override;
    void buttonClicked(platform::ui::Control& sender) override;

    platform::ui::LabelPtr versionLabel;
    platform::ui::ButtonPtr checkUpdataButton;
};
