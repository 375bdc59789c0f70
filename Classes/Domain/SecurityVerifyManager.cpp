/*
 * Decides whether a sensitive action may go on, by asking for a fingerprint or the gesture pattern
 * and passing the answer to the caller's callback. Both entry points first turn away a user
 * without a session. The option then picks the check, where options 2 and 3 resolve to 0 or 1 and
 * enter the function again. For the gesture screen the callback is wrapped by answeredOnce and
 * shared by the handlers for a match and for a forgotten pattern.
 */
#include "Classes/Domain/SecurityVerifyManager.h"

#include <memory>
#include <string>
#include <utility>

#include "Classes/Core/Screens/AppScreenServices.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/CLLockVC.h"

using namespace platform::ui;

namespace {

using GateFinish = SecurityVerifyManager::Finish;

// The caller hears at most one answer, whichever of the gesture screen's callbacks comes.
GateFinish answeredOnce(GateFinish finish) {
    // Copies of a std::function each hold their own target; the shared pointer makes all copies of
    // the wrapper empty the same slot.
    auto held = std::make_shared<GateFinish>(std::move(finish));
    return [held](bool passed, platform::ErrorPtr error) {
        // Emptied before the call, so a callback that leads back here finds nothing left to run.
        auto call = std::exchange(*held, nullptr);
        if (call) call(passed, std::move(error));
    };
}

// The window's root screen, or the topmost screen presented over it: a screen that presents
// already cannot present the gesture screen.
ViewControllerPtr gesturePresenter() {
    auto window = AppScreenServices::applicationWindow();
    auto vc = window ? window->rootViewController() : nullptr;
    while (vc && vc->presentedViewController()) vc = vc->presentedViewController();
    return vc;
}

bool signedIn() {
    const auto token = SaveUserDataHelp::storedToken();
    // An empty stored token counts as signed out.
    return token && !token->empty();
}

CLLockVC::ForgetBlock forgottenAnswer(const GateFinish& finish) {
    return [finish] { finish(false, SecurityVerifyManager::forgetPwdError()); };
}

// The caller's action starts only after the gesture screen has gone.
CLLockVC::SuccessBlock verifiedAnswer(const GateFinish& finish) {
    return [finish](const CLLockVCPtr& screen, const std::string&) {
        screen->dismiss(0, [finish] { finish(true, nullptr); });
    };
}

}  // namespace

platform::ErrorPtr SecurityVerifyManager::forgetPwdError() {
    return platform::makeError(kForgetPwdErrorCode, kErrorDomain, kForgetPwdErrorDescription);
}

void SecurityVerifyManager::securityVerifyOption(long long option, Finish finish) {
    securityVerifyOption(option, true, std::move(finish));
}

void SecurityVerifyManager::securityVerifyOption(long long option, bool canCancelOption, Finish finish) {
    if (!finish) finish = [](bool, platform::ErrorPtr) {};
    if (!signedIn()) {
        finish(false, nullptr);
        return;
    }
    switch (option) {
        case kOptionTouchID:
            TouchIDManager::sharedInstance().touchIDSecurityVerify([finish = std::move(finish)](
                                                                       platform::Status passed) {
                finish(passed.ok(), passed.error());
            });
            return;
        case kOptionGesture: {
            // Without a pattern the break leads to the pass at the end of the function.
            if (!CLLockVC::hasPwd()) break;
            // A pattern that cannot be asked for is no pass.
            auto presenter = gesturePresenter();
            if (!presenter) {
                finish(false, nullptr);
                return;
            }
            finish = answeredOnce(std::move(finish));
            CLLockVC::showVerifyLockVCInVC(presenter, canCancelOption, forgottenAnswer(finish),
                                           verifiedAnswer(finish));
            return;
        }
        case kOptionTouchIDElseGesture:
            // With the fingerprint switch off and no pattern set, option 2 becomes 1, hasPwd() is
            // false, and the answer is a pass.
            securityVerifyOption(
                TouchIDManager::sharedInstance().securityVerifyStatusOpen() ? kOptionTouchID : kOptionGesture,
                canCancelOption, std::move(finish));
            return;
        case kOptionGestureElseTouchID:
            // Without a pattern this becomes option 0, so the fingerprint check gives the answer.
            securityVerifyOption(CLLockVC::hasPwd() ? kOptionGesture : kOptionTouchID, canCancelOption,
                                 std::move(finish));
            return;
        default:
            break;
    }
    finish(true, nullptr);
}

// The fingerprint plays no part here, even when its switch is on.
void SecurityVerifyManager::securityAppActiveVerifyFinish(Finish finish) {
    if (!finish) finish = [](bool, platform::ErrorPtr) {};
    if (!signedIn()) {
        finish(false, nullptr);
        return;
    }
    if (!CLLockVC::hasPwd()) {
        finish(true, nullptr);
        return;
    }
    auto presenter = gesturePresenter();
    if (!presenter) {
        finish(false, nullptr);
        return;
    }
    finish = answeredOnce(std::move(finish));
    CLLockVC::showAppActiveVerifyLockVCInVC(presenter, false, forgottenAnswer(finish),
                                            verifiedAnswer(finish));
}
