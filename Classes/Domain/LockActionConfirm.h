#pragma once
// The two guards of a lock action that cannot be undone: the user confirms it, then passes the
// security gate (option 2). The action runs only when both say yes; "取消" or a failed gate end it.

#include <functional>
#include <memory>
#include <string>

#include "Platform/UIKit/ViewController.h"

namespace lock_action {

struct Confirmation {
    std::string title;  // the question; no message
    std::string confirm = "删除";
    // The older alert view's buttons (below system 8.0).
    std::string olderCancel = "取消";
    std::string olderConfirm = "确定";
};

// From system 8.0 on an alert controller presented by `screen` ("取消" cancels), before it the
// older alert view.
void confirmThenVerify(const platform::ui::ViewControllerPtr& screen, const Confirmation& ask,
                       std::function<void()> action);
// The older alert view whatever the system: title, message, cancel index 0 and the confirm button.
// `closed` runs first whenever the alert goes, whichever button was pressed.
void olderConfirmThenVerify(const std::string& title, const std::string& message, const std::string& cancel,
                            const std::string& confirm, std::function<void()> action,
                            std::function<void()> closed = nullptr);
// The gate alone.
void verifyThen(std::function<void()> action);

}  // namespace lock_action
