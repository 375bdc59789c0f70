#pragma once
// The gate a sensitive action passes before it runs: the user proves to be the device's owner with
// a fingerprint or the gesture password, whichever is set up. Lock screens ask with option 2
// (kOptionTouchIDElseGesture) and act only on YES.
//
// The answer: NO at once without a stored session ("token"), without an error; YES at once when
// nothing is set up (or for an unknown option); the fingerprint check's answer; YES after the
// gesture screen has gone once the pattern matched; NO with forgetPwdError() when the user chose
// the forgotten pattern. There is no answer at all when the user leaves the gesture screen with its
// back button, so act on YES only. The answer comes at most once.
//
// The gesture screen is presented from the application window's root screen, or from the topmost
// screen presented over it.

#include <functional>

#include "Classes/Core/Security/TouchIDManager.h"
#include "Platform/Foundation/Error.h"

class SecurityVerifyManager {
  public:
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

    using Finish = TouchIDManager::Finish;

    // The gate; the user may leave the gesture screen with its back button.
    static void securityVerifyOption(long long option, Finish finish);
    // The same; `canCancelOption` says whether the gesture screen has its back button.
    static void securityVerifyOption(long long option, bool canCancelOption, Finish finish);
};
