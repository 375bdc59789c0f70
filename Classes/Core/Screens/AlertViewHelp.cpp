#include "Classes/Core/Screens/AlertViewHelp.h"

#include "Classes/Core/Screens/BaseViewController.h"
#include "Platform/UIKit/Alerts.h"

using namespace platform::ui;

namespace {

void present(const std::string& message, const ViewControllerPtr& vc, std::function<void()> finish) {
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
        auto alert = AlertView::create(kTitle, message, {}, "", {kButton});
        alert->onDismiss = [finish = std::move(finish)](int) {
            if (finish) finish();
        };
        alert->show();
        return;
    }
    present(message, vc, std::move(finish));
}
