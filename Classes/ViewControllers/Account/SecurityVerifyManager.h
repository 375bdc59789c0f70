#pragma once
// The identity check before a sensitive action (revealing or setting a keypad password, deleting
// members with their passwords, lock settings, the key reset): the fingerprint when the user switched
// it on, else the gesture password when one is set, else it passes at once. Signed out it fails.
// Callers go on only on YES; leaving the gesture screen with its back button answers nothing.

#include <cstdint>
#include <functional>

#include "Platform/Foundation/Error.h"

class SecurityVerifyManager {
  public:
    using Finish = std::function<void(bool passed, platform::ErrorPtr error)>;

    // Options: 0 the fingerprint, 1 the gesture password, 2 the fingerprint when switched on else the
    // gesture password, 3 the gesture password when set else the fingerprint; any other passes.
    static constexpr std::int64_t kFingerprint = 0, kGesture = 1, kFingerprintFirst = 2, kGestureFirst = 3;
    static constexpr const char* kErrorDomain = "SecurityVerifyErrorDomain";
    static constexpr int kForgotGestureCode = -1000;
    static constexpr const char* kForgotGestureMessage = "安全验证失败,忘记密码";

    static void securityVerifyOption(std::int64_t option, Finish finish) {
        securityVerifyOption(option, true, std::move(finish));
    }
    // `canCancel`: the gesture screen offers its back button.
    static void securityVerifyOption(std::int64_t option, bool canCancel, Finish finish);
};
