#include "Classes/Core/Security/TouchIDManager.h"

#include "Classes/Core/Screens/AppScreenServices.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Services/FingerprintReader.h"
#include "Platform/UIKit/Application.h"

using platform::FingerprintReader;

TouchIDManager& TouchIDManager::sharedInstance() {
    return *platform::Registry::shared<TouchIDManager>();
}

bool TouchIDManager::touchIDAvaliable(platform::ErrorPtr* error) {
    platform::ErrorPtr refusal;
    if (FingerprintReader::shared().canEvaluate(&refusal)) {
        status_ = kAvailable;
        return true;
    }
    switch (refusal->code) {
        case FingerprintReader::kErrorBiometryNotEnrolled:
            status_ = kNotEnrolled;
            break;
        case FingerprintReader::kErrorBiometryNotAvailable:
            status_ = kNoSensor;
            break;
        default:
            status_ = kOtherReason;
    }
    if (error) *error = refusal;
    return false;
}

bool TouchIDManager::securityVerifyStatusOpen() {
    if (!touchIDAvaliable()) return false;
    return platform::Preferences::standard().boolForKey(kSwitchKey);
}

void TouchIDManager::setSecurityVerifyStatusOpen(bool open) {
    if (!touchIDAvaliable()) return;
    platform::Preferences::standard().setObject(kSwitchKey, open);
}

void TouchIDManager::touchIDSecurityVerify(Finish finish) {
    prompt(std::make_shared<Finish>(std::move(finish)));
}

void TouchIDManager::prompt(std::shared_ptr<Finish> finish) {
    if (!securityVerifyStatusOpen()) {
        (*finish)(true, nullptr);
        return;
    }
    // Nothing under the prompt can be touched while it shows.
    std::shared_ptr<platform::ui::View> cover;
    if (auto window = AppScreenServices::applicationWindow()) {
        cover = platform::ui::View::make<platform::ui::View>(window->bounds());
        window->addSubview(cover);
    }
    auto removeCover = [cover] {
        if (cover) cover->removeFromSuperview();
    };
    auto& reader = FingerprintReader::shared();
    platform::ErrorPtr refusal;
    if (!reader.canEvaluate(&refusal)) {
        (*finish)(false, refusal);
        removeCover();
        return;
    }
    reader.evaluate(kReason, [this, finish, removeCover](bool passed, platform::ErrorPtr) {
        removeCover();
        if (passed) {
            (*finish)(true, nullptr);
        } else {
            prompt(finish);
        }
    });
}
