#pragma once
// The gate a sensitive action passes before it runs: the user proves to be the device's owner with
// a fingerprint or the gesture password, whichever is set up. Lock screens ask with option 2
// (kOptionTouchIDElseGesture) and act only on YES:
//
//   auto weak = weakAs<MyScreen>();
//   SecurityVerifyManager::securityVerifyOption(2, [weak](bool passed, platform::ErrorPtr) {
//       auto self = weak.lock();
//       if (passed && self) self->showPasswords();
//   });
//
// The answer: NO at once without a stored session ("token"), or with no screen to show the gesture
// screen on, without an error; YES at once when nothing is set up (or for an unknown option); the
// fingerprint check's answer (a failed check,
// e.g. the reader locked out while prompting, gives NO with the reader's error); YES after the
// gesture screen has gone once the pattern matched; NO with forgetPwdError() when the user chose
// the forgotten pattern. There is no answer at all when the user leaves the gesture screen with its
// back button or when five wrong patterns end the session; so act on YES only. The answer comes at
// most once, on the main loop (at once, inside the call, when nothing has to be asked). The gate
// keeps no state: each call reads the session, the fingerprint switch and the pattern anew.
//
// The gesture screen is presented from the application window's root screen, or from the topmost
// screen presented over it.

#include <functional>

#include "Classes/Core/Security/TouchIDManager.h"
#include "Platform/Foundation/Error.h"

class SecurityVerifyManager {
  public:
    // The options: what is checked.
    static constexpr long long kOptionTouchID = 0;  // the fingerprint check (YES when switched off)
    static constexpr long long kOptionGesture = 1;  // the gesture screen (YES when no pattern is set)
    // The fingerprint when its switch reads on, else the gesture: what sensitive actions ask.
    static constexpr long long kOptionTouchIDElseGesture = 2;
    // The gesture when a pattern is set, else the fingerprint.
    static constexpr long long kOptionGestureElseTouchID = 3;

    // The error of a forgotten gesture password.
    static constexpr const char* kErrorDomain = "SecurityVerifyErrorDomain";
    static constexpr int kForgetPwdErrorCode = -1000;
    static constexpr const char* kForgetPwdErrorDescription = "安全验证失败,忘记密码";
    static platform::ErrorPtr forgetPwdError();

    // Both parts: NO without an error (no session, no screen to ask on) is an answer of its own.
    using Finish = std::function<void(bool passed, platform::ErrorPtr error)>;

    // The gate; the user may leave the gesture screen with its back button.
    static void securityVerifyOption(long long option, Finish finish);
    // The same; `canCancelOption` says whether the gesture screen has its back button.
    static void securityVerifyOption(long long option, bool canCancelOption, Finish finish);
    // The gesture check of the application's activation: the full-screen variant without a way
    // back; YES at once when no pattern is set. Nothing calls it yet.
    static void securityAppActiveVerifyFinish(Finish finish);
};
