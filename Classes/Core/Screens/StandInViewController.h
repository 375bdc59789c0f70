#pragma once
// The one stand-in of every screen not built yet (StandInScreens.cpp lists them): a titled page with
// the self-drawn bar and a back button when it was pushed or presented. It answers to the class name
// it stands in for, so searches of a navigation stack by class name find it, and keeps the options
// its opener gave.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Core/Screens/HFBaseViewController.h"

class StandInViewController : public HFBaseViewController {
  public:
    StandInViewController(std::string className, std::string title, nlohmann::json options);

    std::string className() const override { return className_; }
    const nlohmann::json& options() const { return options_; }
    // The options the lock's screens give the screens they open.
    std::int64_t homeViewType() const;
    std::int64_t lockerType() const;
    bool isFromFirstUsedLocker() const;

    void viewDidLoad() override;
    void buttonClicked(platform::ui::Control& sender) override;

  private:
    bool isPushed() const;
    std::string className_, pageTitle_;
    nlohmann::json options_;
};
