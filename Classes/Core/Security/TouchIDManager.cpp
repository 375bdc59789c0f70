/*
 * Decides whether the application opens behind a fingerprint check and runs that check. Every path
 * first asks the reader through touchIDAvaliable, which also refreshes the shared status_, so the
 * stored switch counts only while a check can run. touchIDSecurityVerify passes at once when the
 * switch reads off and otherwise hands its callback to prompt, which starts itself again after
 * each failed check until a finger matches or the reader refuses.
 */
#include "Classes/Core/Security/TouchIDManager.h"

#include <cctype>

#include "Classes/Core/Screens/AppScreenServices.h"
#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Services/FingerprintReader.h"
#include "Platform/UIKit/Application.h"

using platform::FingerprintReader;

TouchIDManager& TouchIDManager::sharedInstance() {
    return *platform::Registry::shared<TouchIDManager>();
}

platform::Status TouchIDManager::touchIDAvaliable() {
    auto available = FingerprintReader::shared().canEvaluate();
    if (available) {
        status_ = kAvailable;
        return available;
    }
    switch (available.error()->code) {
        case FingerprintReader::kErrorBiometryNotEnrolled:
            status_ = kNotEnrolled;
            break;
        case FingerprintReader::kErrorBiometryNotAvailable:
            status_ = kNoSensor;
            break;
        default:
            status_ = kOtherReason;
    }
    return available;
}

bool TouchIDManager::securityVerifyStatusOpen() {
    if (!touchIDAvaliable()) return false;
    return platform::Preferences::standard().boolForKey(kSwitchKey);
}

bool TouchIDManager::setSecurityVerifyStatusOpen(bool open) {
    // True here means that nothing was written: without a usable reader the switch reads off
    // whatever is stored.
    if (!touchIDAvaliable()) return true;
    auto& prefs = platform::Preferences::standard();
    // Kept as an optional so that an absent switch and a stored false stay apart: after a failed
    // write the first is removed again, the second put back.
    const auto before = prefs.objectForKey(kSwitchKey);
    if (prefs.setObject(kSwitchKey, open)) return true;
    if (before) {
        prefs.setObject(kSwitchKey, *before);
    } else {
        prefs.removeObjectForKey(kSwitchKey);
    }
    return false;
}

void TouchIDManager::touchIDSecurityVerify(Finish finish) {
    if (!securityVerifyStatusOpen()) {
        finish({});
        return;
    }
    // Shared because each new prompt hands the same callback on to the next.
    prompt(std::make_shared<Finish>(std::move(finish)));
}

// A check that can no longer prompt fails: a lock-out after wrong fingers must not open the
// application.
void TouchIDManager::prompt(std::shared_ptr<Finish> finish) {
    // Nothing under the prompt can be touched while it shows.
    std::shared_ptr<platform::ui::View> cover;
    if (auto window = AppScreenServices::applicationWindow())
        cover = window->add<platform::ui::View>(window->bounds());
    auto removeCover = [cover] {
        if (cover) cover->removeFromSuperview();
    };
    // Asked again before each prompt, which is what ends the loop: once the reader refuses, its
    // error goes to the callback and no further prompt starts.
    if (auto refusal = touchIDAvaliable(); !refusal) {
        (*finish)(std::move(refusal));
        removeCover();
        return;
    }
    // The weak reference keeps a waiting prompt from holding the manager alive.
    FingerprintReader::shared().evaluate(kReason, [weak = weakAs<TouchIDManager>(), finish, removeCover](
                                                      platform::Status passed) {
        // Removed before the callback or the next prompt, which adds a cover of its own, so covers
        // do not pile up.
        removeCover();
        if (passed) return (*finish)({});
        // A manager gone with its prompt up (the program ending) fails the check closed.
        auto self = weak.lock();
        if (!self) return (*finish)(std::move(passed));
        self->prompt(finish);
    });
}

std::string TouchIDManager::keychainErrorToString(long long status) {
    switch (status) {
        case 0:
            return "SUCCESS";
        case -25299:
            return "ERROR_ITEM_ALREADY_EXISTS";
        case -25300:
            return "ERROR_ITEM_NOT_FOUND";
        case -26276:
            return "ERROR_ITEM_AUTHENTICATION_FAILED";
        default:
            return std::to_string(status);
    }
}

std::string TouchIDManager::getModel() {
    std::string model;
    for (char c : platform::Device::machine().value_or("")) {
        if (c == ',') break;
        // tolower is undefined for negative values other than EOF, hence the cast to unsigned char
        // first.
        model.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return model;
}
