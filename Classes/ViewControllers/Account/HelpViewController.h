#pragma once
// The help page of Bluetooth-only locks, from the lock service.

#include "Classes/ViewControllers/Account/HelpPages.h"

class HelpViewController : public ServicePageViewController<BaseViewController> {
  public:
    static constexpr const char* kTitle = "帮助";

    LOCKAPP_SCREEN(HelpViewController);
    // Inside the side drawer the bar's button shows "navBar_left_List" and toggles the drawer;
    // elsewhere it pops.
    void viewDidLoad() override;
    void addData();
    void buttonClicked(platform::ui::Control& sender) override;
};
