/*
 * Shows the busy indicator, bottom messages and alerts for tab screens. The dialog calls funnel
 * into the four-argument showUIAlertFor, which presents an alert at once or not at all; there is
 * no queue here. canShowDialog_ follows the appearance of the screen and is one of the conditions
 * canPresentViewController checks. xtHud_ holds the one indicator, which must be hidden before
 * another takes its place.
 */
#include "Classes/Core/Screens/BaseTabbarViewController.h"

#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/AppScreenServices.h"
#include "Classes/Core/Screens/XTDialogHelper.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/Alerts.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;

namespace {}  // namespace

void BaseTabbarViewController::viewDidLoad() {
    TabBarController::viewDidLoad();
    canShowDialog_ = true;
}

void BaseTabbarViewController::viewDidAppear(bool animated) {
    TabBarController::viewDidAppear(animated);
    canShowDialog_ = true;
}

void BaseTabbarViewController::viewWillDisappear(bool animated) {
    TabBarController::viewWillDisappear(animated);
    // The indicator may sit on the window rather than on this view, so it would stay over the next
    // screen if it were not taken down here.
    hideHUB();
    canShowDialog_ = false;
}

void BaseTabbarViewController::showHUB() {
    if (xtHud_ || !isViewLoaded() || !isViewInWindow()) return;
    auto window = AppScreenServices::applicationWindow();
    // Falls back to the window this view is in when no application window is found.
    if (!window) window = view()->window();
    if (window) xtHud_ = XTDialogHelper::showCustomHUDBaseView(window);
}

void BaseTabbarViewController::showHUBWithBaseView(const ViewPtr& baseView) {
    if (xtHud_ && xtHud_->baseView() == baseView) return;
    hideHUB();
    if (baseView) xtHud_ = XTDialogHelper::showCustomHUDBaseView(baseView);
}

void BaseTabbarViewController::hideHUB() {
    if (xtHud_) xtHud_->hideHUD();
    xtHud_.reset();
}

void BaseTabbarViewController::showBottomMessage(const std::string& text, double delay) {
    hideHUB();
    showBottomMessage(text, delay, nullptr);
}

void BaseTabbarViewController::showBottomMessage(const std::string& text, double,
                                                 std::function<void()> finish) {
    XTDialogHelper::showDarkBottomMessage(text, std::move(finish));
}

void BaseTabbarViewController::showDialog(const std::string& message) {
    showDialog(message, kDialogForever, nullptr);
}

void BaseTabbarViewController::showDialog(const std::string& message, double delay,
                                          std::function<void()> finish) {
    showDialogTitle("", message, delay, std::move(finish));
}

void BaseTabbarViewController::showDialogTitle(const std::string& title, const std::string& message,
                                               double delay, std::function<void()> finish) {
    // Raises short delays so that the user closes the dialog: 3 becomes 10000000 seconds. A
    // negative delay stays negative and sets no timer at all.
    if (delay >= 0 && delay < kDialogForever) delay = kDialogForever;
    showUIAlertFor(title, message, delay, std::move(finish));
}

void BaseTabbarViewController::showUIAlertFor(const std::string& title, const std::string& message) {
    showUIAlertFor(title, message, -1, nullptr);
}

void BaseTabbarViewController::showUIAlertFor(const std::string& title, const std::string& message,
                                              double delay, std::function<void()> delayBlock) {
    // Runs once, whichever closes the alert first: the button or the timer.
    auto once = std::make_shared<std::function<void()>>(std::move(delayBlock));
    auto finish = [once] {
        auto block = std::move(*once);
        *once = nullptr;
        if (block) block();
    };
    if (Device::systemVersionNumber() < 8.0) {
        AlertViewHelp::showOlderAlert(title, message, delay, finish);
        return;
    }
    // Nothing is kept for later: if the screen cannot present now, no alert appears and the block
    // does not run.
    if (!canPresentViewController()) return;
    auto alert = AlertController::create(title, message, AlertController::Style::Alert);
    alert->addAction(AlertAction::make(AlertViewHelp::kButton, AlertAction::Style::Default,
                                       [finish](AlertAction&) { finish(); }));
    present(alert, true);
    if (delay > 0) {
        std::weak_ptr<AlertController> weak = alert;
        platform::RunLoop::main().postAfter(delay, [weak, finish] {
            auto a = weak.lock();
            // A button press has already taken the alert down and run the block, so the timer has
            // nothing left to do. The weak pointer keeps the timer from holding a closed alert for
            // the whole delay.
            if (!a || !a->presentingViewController()) return;
            a->dismiss(true, finish);
        });
    }
}

bool BaseTabbarViewController::canPresentViewController() const {
    if (!parentViewController() && !isWindowRoot()) return false;
    return isViewInWindow() && canShowDialog_;
}
