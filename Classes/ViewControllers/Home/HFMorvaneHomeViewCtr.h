#pragma once
// The older unlock screen with the menu of the lock management list (view type 1) or a back item.

#include "Classes/ViewControllers/Home/UnlockViewController.h"

class HFMorvaneHomeViewCtr : public UnlockViewController, public LKPopoverControllerDelegate {
  public:
    LOCKAPP_SCREEN(HFMorvaneHomeViewCtr);
    // Made by name as UnlockViewController is, and "viewType" (0 when absent).
    static std::shared_ptr<HFMorvaneHomeViewCtr> fromOptions(const nlohmann::json& options);

    std::int64_t viewType = 0;
    platform::ui::ButtonPtr moreButton;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void moreActionButtonClicked(platform::ui::Control& sender);
    void backBUttonClicked(platform::ui::Control& sender);
    // 0 the device list, 1 (the menu's "系统设置") and 2 the system settings; others nothing.
    void popViewSelectedAtIndex(std::int64_t index);
    // The popover held (a tap outside closes it but it stays held until the button is tapped).
    const std::shared_ptr<LockTabMenu>& menu() const { return menu_; }

    void lkPopoverControllerDidDismissPopover(LKPopoverViewController&) override {}

  private:
    std::shared_ptr<LockTabMenu> menu_;
};
