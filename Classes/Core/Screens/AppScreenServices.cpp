/*
 * Carries out the core's screen requests on the real windows and view controllers. install() puts
 * an instance behind ScreenServices::shared(); a request that names no screen is aimed at
 * topScreen(), which starts from applicationWindow(). Screens derived from BaseViewController show
 * alerts, dialogs and the busy indicator through their own methods, while others get a plain alert
 * or an indicator over the window. busyScreen_ and windowHud_ carry what showBusy chose over to
 * the hideBusy that ends it.
 */
#include "Classes/Core/Screens/AppScreenServices.h"

#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Screens/XTDialogHelper.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/ImagePicker.h"
#include "Platform/Services/MessageComposer.h"
#include "Platform/UIKit/Alerts.h"

using namespace platform::ui;

namespace {
constexpr const char* kLoginClass = "LogInViewController";

// Null both for a null screen and for one of another class, so callers need a single test.
std::shared_ptr<BaseViewController> baseScreen(const ScreenRef& screen) {
    return std::dynamic_pointer_cast<BaseViewController>(screen);
}
}  // namespace

std::shared_ptr<AppScreenServices> AppScreenServices::install() {
    auto services = std::make_shared<AppScreenServices>();
    ScreenServices::install(services);
    return services;
}

// Windows without a root controller are passed over, as nothing could be presented from them.
WindowPtr AppScreenServices::applicationWindow() {
    for (auto& w : Application::shared().windows())
        if (w->rootViewController()) return w;
    return nullptr;
}

ScreenRef AppScreenServices::topScreen() {
    auto window = applicationWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (!root) return nullptr;
    // The visible controller may itself be an alert; the loop below steps back to the screen that
    // presented it, so that a new alert is not hung on one about to close.
    auto vc = root->visibleViewController();
    while (vc && std::dynamic_pointer_cast<AlertController>(vc)) vc = vc->presentingViewController();
    // Into the containers, down to the screen shown: a tab screen's chosen tab may hold a stack of its
    // own, and only that screen queues an alert while another shows.
    while (vc) {
        // Null at the start of each turn, so a plain screen ends the walk. With a tab root whose
        // chosen tab holds the stack A, B, the first turn goes to the navigation controller, the
        // second to B, and the third finds nothing further in. An empty container is returned
        // itself.
        ViewControllerPtr inner;
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc)) inner = nav->topViewController();
        if (auto tabs = std::dynamic_pointer_cast<TabBarController>(vc)) inner = tabs->selectedViewController();
        if (!inner) break;
        vc = inner;
    }
    return vc ? vc : root;
}

void AppScreenServices::showStandardAlert(const std::string& message, ScreenRef over,
                                          std::function<void()> completion) {
    AlertViewHelp::showAletrViews(message, over ? over : topScreen(), std::move(completion));
}

void AppScreenServices::showTitledAlert(const std::string& title, const std::string& message,
                                        const std::vector<std::string>& buttons, ScreenRef over,
                                        std::function<void(int)> completion) {
    // The older alert belongs to no screen, so `over` plays no part here; onDismiss passes the
    // button's index to the completion.
    if (Device::systemVersionNumber() < 8.0) {
        auto alert = AlertView::create(title, message, {}, "", buttons);
        alert->onDismiss = std::move(completion);
        alert->show();
        return;
    }
    auto screen = over ? over : topScreen();
    if (auto base = baseScreen(screen)) {
        base->presentAlertWhenPossible(title, message, buttons, -1, std::move(completion));
        return;
    }
    // Nothing can be presented without a screen, and the completion does not run.
    if (!screen) return;
    auto alert = AlertController::create(title, message, AlertController::Style::Alert);
    // Each button's action keeps its own copy of the completion and of its index, which is why the
    // completion is copied here and not moved.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        alert->addAction(
            AlertAction::make(buttons[i], AlertAction::Style::Default, [completion, i](AlertAction&) {
                if (completion) completion(static_cast<int>(i));
            }));
    screen->present(alert, true);
}

void AppScreenServices::showBusy(ScreenRef over) {
    auto screen = over ? over : topScreen();
    // A base screen not yet in a window could not show its indicator, so the window carries it
    // instead.
    if (auto base = baseScreen(screen); base && base->isViewInWindow()) {
        base->showHUB();
        // Remembered because another screen may be on top by the time hideBusy is called without
        // one.
        busyScreen_ = base;
        return;
    }
    // Calls are not counted: a second request while the window's indicator is up adds nothing, and
    // one hideBusy() without a screen takes it down.
    if (windowHud_) return;
    if (auto window = applicationWindow()) windowHud_ = XTDialogHelper::showCustomHUDBaseView(window);
}

void AppScreenServices::hideBusy(ScreenRef over) {
    // With a screen given, only that screen's indicator is hidden; the remembered screen and the
    // window's indicator are left to a call without one. A remembered screen that has since been
    // destroyed gives null here and is skipped.
    auto screen = over ? over : busyScreen_.lock();
    if (auto base = baseScreen(screen)) base->hideHUB();
    if (!over) busyScreen_.reset();
    if (windowHud_ && !over) {
        windowHud_->hideHUD();
        windowHud_.reset();
    }
}

void AppScreenServices::showDialog(const std::string& message, ScreenRef over,
                                   std::function<void()> completion) {
    auto screen = over ? over : topScreen();
    if (auto base = baseScreen(screen)) {
        // The busy indicator goes first, so that it does not stay up along with a dialog that
        // waits for its button.
        base->hideHUB();
        base->showDialog(message, BaseViewController::kDialogForever, std::move(completion));
        return;
    }
    // The dialog becomes an alert with an empty title and one button, so the index it reports says
    // nothing and is ignored.
    showTitledAlert("", message, {AlertViewHelp::kButton}, screen, [completion = std::move(completion)](int) {
        if (completion) completion();
    });
}

void AppScreenServices::showBottomMessage(const std::string& message, double delay,
                                          std::function<void()> completion) {
    XTDialogHelper::showBottomMessage(message, delay, std::move(completion));
}

void AppScreenServices::backToLoginScreen() {
    // Posted ahead of the window check, so listeners are told even when there is no window to
    // change.
    platform::NotificationCenter::defaultCenter().post(kBackToLoginNotification);
    auto window = applicationWindow();
    if (!window) return;
    auto root = window->rootViewController();
    // The text composer or photo picker the ended session's screens had open goes with them: whose
    // screen is gone, it could never be closed, and would hide the sign-in screen for good. Alerts stay
    // to be read (a success told as the session ended).
    if (auto open = root ? root->presentedViewController() : nullptr;
        std::dynamic_pointer_cast<platform::MessageComposeViewController>(open) ||
        std::dynamic_pointer_cast<platform::ImagePickerController>(open))
        root->dismiss(false);
    // A login screen already in the stack is reused by popping to it, which drops the screens
    // above it. Only when the root is no BaseNavigationController, or its stack holds no login
    // screen, is a new root built below.
    if (auto nav = std::dynamic_pointer_cast<BaseNavigationController>(root)) {
        nav->setEnablePanBackPopGesture(false);
        for (auto& vc : nav->viewControllers()) {
            if (vc->className() != kLoginClass) continue;
            nav->popTo(vc, true);
            return;
        }
    }
    auto login = ScreenMakers::make(kLoginClass);
    // Without a login screen to show, the present root stays in place.
    if (!login) return;
    auto nav = BaseNavigationController::create(login);
    nav->setEnablePanBackPopGesture(false);
    window->setRootViewController(nav);
}

void AppScreenServices::popScreen(const ScreenRef& screen) {
    if (!screen) return;
    auto nav = screen->navigationController();
    // Pops only the screen on top, and only with another beneath it. In a stack A, B, asking for B
    // uncovers A; asking for B again does nothing, so a repeated call cannot take A away too.
    if (!nav || nav->topViewController() != screen || nav->viewControllers().size() < 2) return;
    nav->pop(true);
    // A screen popped while it was coming in (Bluetooth found off at load) has not shown its alert yet:
    // the screen it uncovers shows it.
    auto base = baseScreen(screen);
    // Read after the pop, when the top is the screen uncovered. Its visible controller is used
    // because something may be presented over it, and the popped screen itself is ruled out so
    // that it never hands its alerts to itself.
    auto uncovered = nav->topViewController();
    if (base && base->queuedAlertCount() > 0 && uncovered)
        if (auto beneath = baseScreen(uncovered->visibleViewController()); beneath && beneath != base)
            base->handQueuedAlertsTo(*beneath);
}

void AppScreenServices::openURL(const std::string& url) {
    Application::shared().openURL(url);
}
