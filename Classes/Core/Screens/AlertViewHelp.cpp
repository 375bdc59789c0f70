/*
 * Shows the one-button alert along one of two paths, chosen by the system version. From 8.0 on it
 * is presented from a screen, through BaseViewController's own method where the screen is one,
 * else as a plain alert controller. Below 8.0 an AlertView is shown without a screen, and
 * showOlderAlert can also close it after a delay.
 */
#include "Classes/Core/Screens/AlertViewHelp.h"

#include "Classes/Core/Screens/BaseViewController.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/Alerts.h"

using namespace platform::ui;

namespace {

void present(const std::string& message, const ViewControllerPtr& vc, std::function<void()> finish) {
    // With no screen `finish` is dropped without being run, so a caller must not count on it for
    // work that has to happen.
    if (!vc) return;
    if (auto base = std::dynamic_pointer_cast<BaseViewController>(vc)) {
        base->presentAlertWhenPossible(AlertViewHelp::kTitle, message, {AlertViewHelp::kButton}, -1,
                                       [finish = std::move(finish)](int) {
                                           if (finish) finish();
                                       });
        return;
    }
    auto alert = AlertController::create(AlertViewHelp::kTitle, message, AlertController::Style::Alert);
    alert->addAction(AlertAction::make(AlertViewHelp::kButton, AlertAction::Style::Default,
                                       [finish = std::move(finish)](AlertAction&) {
                                           if (finish) finish();
                                       }));
    vc->present(alert, true);
}

}  // namespace

void AlertViewHelp::showAletrViews(const std::string& message, const ViewControllerPtr& vc) {
    if (Device::systemVersionNumber() < 8.0) {
        AlertView::create(kTitle, message, {}, kButton, {})->show();
        return;
    }
    present(message, vc, nullptr);
}

void AlertViewHelp::showAletrViews(const std::string& message, const ViewControllerPtr& vc,
                                   std::function<void()> finish) {
    if (Device::systemVersionNumber() < 8.0) {
        // A delay of -1 sets no timer, so the alert stays until its button is pressed; the screen
        // is not used on this path.
        showOlderAlert(kTitle, message, -1, std::move(finish));
        return;
    }
    present(message, vc, std::move(finish));
}

void AlertViewHelp::showOlderAlert(const std::string& title, const std::string& message, double delay,
                                   std::function<void()> closed) {
    auto alert = AlertView::create(title, message, {}, "", {kButton});
    // The button and the timer both end in onDismiss, so `closed` needs no second call from the
    // timer below.
    alert->onDismiss = [closed = std::move(closed)](int) {
        if (closed) closed();
    };
    alert->show();
    if (delay <= 0) return;
    // The timer holds the alert weakly so as not to keep it alive. With a delay of 3 and the
    // button pressed after 1 second, the timer still fires at 3, finds the alert gone or no longer
    // visible, and does nothing.
    std::weak_ptr<LegacyAlert> weak = alert;
    platform::RunLoop::main().postAfter(delay, [weak] {
        if (auto a = weak.lock(); a && a->isVisible()) a->dismissWithClickedButtonIndex(0, true);
    });
}
