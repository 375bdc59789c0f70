#pragma once
// The splash: a full-screen picture laid over the first screens at launch, faded away by the
// application delegate.

#include "Classes/Core/Screens/BaseViewController.h"
#include "Platform/UIKit/Controls.h"

class LaunchViewController : public BaseViewController {
  public:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    LOCKAPP_SCREEN(LaunchViewController);

    platform::ui::ImageViewPtr bgimgView;
};
