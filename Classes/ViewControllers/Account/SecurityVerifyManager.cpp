/*
 * Decides how the user must prove ownership and passes the result to the finish callback. The
 * session check comes before any option, and the two options with a preference resolve to one
 * concrete check by calling the function again.
 */
#include "Classes/ViewControllers/Account/SecurityVerifyManager.h"

#include "Classes/Core/Security/TouchIDManager.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Account/CLLockVC.h"
#include "Classes/Views/ApplicationWindow.h"

using namespace platform::ui;

namespace {

// The window's root screen, or the topmost screen it presents.
ViewControllerPtr gatePresenter() {
    // Walks up the chain of presented screens, since a screen that already presents another cannot
    // present the lock. Null when there is no window or no root screen.
    auto window = applicationWindow();
    auto screen = window ? window->rootViewController() : nullptr;
    while (screen && screen->presentedViewController()) screen = screen->presentedViewController();
    return screen;
}

}  // namespace

void SecurityVerifyManager::securityVerifyOption(std::int64_t option, bool canCancel, Finish finish) {
    // An empty callback becomes one that does nothing, so every later path can call it without a
    // test.
    if (!finish) finish = [](bool, platform::ErrorPtr) {};
    const auto token = SaveUserDataHelp::storedToken();
    if (!token || token->empty()) return finish(false, nullptr);
    switch (option) {
        case kFingerprint:
            return TouchIDManager::sharedInstance().touchIDSecurityVerify(std::move(finish));
        case kGesture: {
            if (!CLLockVC::hasPwd()) return finish(true, nullptr);
            // A pattern that cannot be asked for is no pass.
            auto screen = gatePresenter();
            if (!screen) return finish(false, nullptr);
            // Both handlers below need the callback, and moving it into one would leave the other
            // empty, so they share it.
            auto shared = std::make_shared<Finish>(std::move(finish));
            CLLockVC::showVerifyLockVCInVC(
                screen, canCancel,
                [shared] {
                    (*shared)(false,
                              platform::makeError(kForgotGestureCode, kErrorDomain, kForgotGestureMessage));
                },
                [shared](const CLLockVCPtr& lock, const std::string&) {
                    // The answer waits until the lock screen has gone, so that the caller can
                    // present its own screen straight away.
                    lock->dismiss(0, [shared] { (*shared)(true, nullptr); });
                });
            return;
        }
        case kFingerprintFirst:
            // Calls itself only once, as the option passed on is a concrete check. The session is
            // simply read again.
            return securityVerifyOption(
                TouchIDManager::sharedInstance().securityVerifyStatusOpen() ? kFingerprint : kGesture,
                canCancel, std::move(finish));
        case kGestureFirst:
            return securityVerifyOption(CLLockVC::hasPwd() ? kGesture : kFingerprint, canCancel,
                                        std::move(finish));
        default:
            return finish(true, nullptr);
    }
}
