#pragma once
// The busy indicator over a view, and the bottom messages.

#include <functional>
#include <memory>
#include <string>

#include "Classes/Core/Screens/XTProgressHUD.h"

class XTDialogHelper {
  public:
    // The turning "tavelaRefresh1" over the view; the caller holds it and later calls hideHUD.
    static std::shared_ptr<XTProgressHUD> showCustomHUDBaseView(const platform::ui::ViewPtr& view);
    // A bottom message (black text on white) that fades in, stays 2.0 seconds whatever `delay` says, fades out, then runs
    // `finish`. The screen takes no touches meanwhile.
    static void showBottomMessage(const std::string& text, double delay = 1.0,
                                  std::function<void()> finish = nullptr);
    // The screens' form of the bottom message: white text on black, same timing.
    static void showDarkBottomMessage(const std::string& text, std::function<void()> finish = nullptr);
};
