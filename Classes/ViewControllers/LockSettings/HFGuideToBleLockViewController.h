#pragma once
// The guide page before a lock hand-over: what handing over means, and the button that opens the form.
// The members tab of a Bluetooth lock opens it for the lock's owner; the gateway's guide page derives
// from it with its own title, text and form.

#include "Classes/Core/Screens/HFBaseViewController.h"

class HFGuideToBleLockViewController : public HFBaseViewController {
  public:
    LOCKAPP_SCREEN(HFGuideToBleLockViewController);

    platform::ui::ImageViewPtr navView;
    platform::ui::MaterialButtonPtr changeBtn;

    void viewDidLoad() override;
    // Pushes a new hand-over form.
    void turnGatewayOver(platform::ui::Control& sender);
    void back(platform::ui::Control& sender);
    void buttonClicked(platform::ui::Control& sender) override { back(sender); }

  protected:
    virtual std::string pageTitle() const { return "移交门锁"; }
    virtual std::string guideText() const;
    virtual platform::ui::ViewControllerPtr makeForm() const;
};
