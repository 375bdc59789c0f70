#pragma once
// A stand-in for an account screen that has not come yet (forgotten password, registration): its
// own bar with the text of the button that opened it, and a way back.

#include <string>

#include "Classes/Core/Screens/HFBaseViewController.h"

class AccountStandInViewController : public HFBaseViewController {
  public:
    explicit AccountStandInViewController(std::string barTitle) : barTitle_(std::move(barTitle)) {}

    void viewDidLoad() override;
    void buttonClicked(platform::ui::Control& sender) override;

  private:
    std::string barTitle_;
};
