#pragma once
// The standard alert: title "温馨提示", one button "确定", presented from a screen (a base screen
// queues it until it can present). Below system 8.0, the older alert view, shown at once.

#include <functional>
#include <string>

#include "Platform/UIKit/ViewController.h"

class AlertViewHelp {
  public:
    static constexpr const char* kTitle = "温馨提示";
    static constexpr const char* kButton = "确定";
    static constexpr const char* kCancel = "取消";

    // An absent screen shows nothing (from 8.0 on).
    void showAletrViews(const std::string& message, const platform::ui::ViewControllerPtr& vc);
    // The callback runs when "确定" is pressed.
    static void showAletrViews(const std::string& message, const platform::ui::ViewControllerPtr& vc,
                               std::function<void()> finish);
    // The older alert view with one button "确定", shown at once; `closed` runs once when it goes,
    // by the button or, with a delay above 0, that many seconds after it showed.
    static void showOlderAlert(const std::string& title, const std::string& message, double delay,
                               std::function<void()> closed);
};
