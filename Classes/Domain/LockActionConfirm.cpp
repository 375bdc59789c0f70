/*
 * Puts a confirmation alert and then a security check in front of an action, which travels through
 * both as a callback. confirmThenVerify picks the alert by system version, and the confirm button
 * of either one leads to verifyThen.
 */
#include "Classes/Domain/LockActionConfirm.h"

#include <utility>

#include "Classes/Domain/SecurityVerifyManager.h"
#include "Platform/UIKit/Alerts.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;

namespace lock_action {

void verifyThen(std::function<void()> action) {
    SecurityVerifyManager::securityVerifyOption(
        SecurityVerifyManager::kOptionTouchIDElseGesture,
        [action = std::move(action)](bool passed, platform::ErrorPtr) {
            // The error is not passed on, so a failed check shows itself to the caller only by the
            // action not running.
            if (passed && action) action();
        });
}

void olderConfirmThenVerify(const std::string& title, const std::string& message, const std::string& cancel,
                            const std::string& confirm, std::function<void()> action,
                            std::function<void()> closed) {
    auto alert = AlertView::create(title, message, {}, cancel, {confirm});
    alert->onDismiss = [action = std::move(action), closed = std::move(closed)](int index) {
        if (closed) closed();
        // The single button after cancel has index 1. The closed callback has already run by now,
        // before the security check begins.
        if (index == 1) verifyThen(action);
    };
    alert->show();
}

void confirmThenVerify(const ViewControllerPtr& screen, const Confirmation& ask,
                       std::function<void()> action) {
    if (Device::systemVersionNumber() < 8.0) {
        olderConfirmThenVerify(ask.title, "", ask.olderCancel, ask.olderConfirm, std::move(action));
        return;
    }
    // Only this path needs a screen to present from; the older alert above shows itself, so it
    // works with a null one.
    if (!screen) return;
    auto alert = AlertController::create(ask.title, "");
    alert->addAction(AlertAction::make(ask.confirm, AlertAction::Style::Default,
                                       [action = std::move(action)](AlertAction&) { verifyThen(action); }));
    alert->addAction(AlertAction::make("取消", AlertAction::Style::Cancel));
    screen->present(alert, true);
}

}  // namespace lock_action
