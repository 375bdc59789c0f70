#pragma once
// The base of the tab screens: the busy indicator over the whole window (so it covers the tab
// bar), the dialogs and bottom messages of the base screen. It records no page views, switches no
// pan-back gesture and keeps no request URLs; `showDialog` leaves a running indicator up.

#include <functional>
#include <memory>
#include <string>

#include "Classes/Core/Screens/XTProgressHUD.h"
#include "Platform/UIKit/ViewController.h"

class BaseTabbarViewController : public platform::ui::TabBarController {
  public:
    static constexpr double kDialogForever = 10000000;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Over the application's window, only while the tab screen's view is in a window; at most one.
    void showHUB();
    void showHUBWithBaseView(const platform::ui::ViewPtr& view);
    void hideHUB();
    const std::shared_ptr<XTProgressHUD>& xtHud() const { return xtHud_; }

    // Hides the busy indicator first; the form with a callback leaves it up.
    void showBottomMessage(const std::string& text, double delay);
    void showBottomMessage(const std::string& text, double delay, std::function<void()> finish);
    void showDialog(const std::string& message);
    void showDialog(const std::string& message, double delay, std::function<void()> finish = nullptr);
    void showDialogTitle(const std::string& title, const std::string& message, double delay,
                         std::function<void()> finish = nullptr);
    void showUIAlertFor(const std::string& title, const std::string& message);
    void showUIAlertFor(const std::string& title, const std::string& message, double delay,
                        std::function<void()> delayBlock);

    // Has a parent or is a window's root, its view is in a window, and dialogs are allowed.
    bool canPresentViewController() const;
    bool canShowDialog() const { return canShowDialog_; }
    void setCanShowDialog(bool can) { canShowDialog_ = can; }

  private:
    std::shared_ptr<XTProgressHUD> xtHud_;
    bool canShowDialog_ = false;
};
