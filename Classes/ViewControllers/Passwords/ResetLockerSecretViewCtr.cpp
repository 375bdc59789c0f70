#include "Classes/ViewControllers/Passwords/ResetLockerSecretViewCtr.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;

namespace {
constexpr double kBarHeight = 64;
}  // namespace

void ResetLockerSecretViewCtr::registerMaker() {
    ScreenMakers::registerMaker("ResetLockerSecretViewCtr", [](const nlohmann::json&) {
        return ViewController::create<ResetLockerSecretViewCtr>();
    });
}

ResetLockerSecretViewCtr::~ResetLockerSecretViewCtr() {
    if (setSecretModel_) setSecretModel_->disConnectionLockForFinish(nullptr);
}

void ResetLockerSecretViewCtr::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
    createNavBarWith("HF_back_button_icon", kTitle, 17, true);
    setSecretModel_ = ResetLockerSecretVCModel::create();
    setSecretModel_->setCurrentViewController(shared_from_this());

    setPWButton = view()->add<MaterialButton>({10, kBarHeight + 20, Screen::width() - 20, 45}, "setPWButton");
    setPWButton->setTitle("确定");
    setPWButton->setTitleColor(Color::black());
    setPWButton->setBackgroundColor(Color::clear());
    setPWButton->setRaised(false);
    setPWButton->layer()->cornerRadius = 3;
    setPWButton->layer()->borderWidth = 1;
    setPWButton->layer()->borderColor = Color::black();
    setPWButton->addTarget(selfAs<ResetLockerSecretViewCtr>(), &ResetLockerSecretViewCtr::setPWButtonClicked,
                           TouchUpInside);
}

void ResetLockerSecretViewCtr::buttonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

void ResetLockerSecretViewCtr::setPWButtonClicked(Control&) {
    resetLockerSecret();
}

void ResetLockerSecretViewCtr::resetLockerSecret() {
    const auto lockId = SaveUserDataHelp::readUserText("lock_id").value_or("");
    const auto lockNo = SaveUserDataHelp::readUserText("lock_no").value_or("");
    showHUB();
    auto weak = weakAs<ResetLockerSecretViewCtr>();
    setSecretModel_->requestForInitKeyCMDForLockId(
        lockId, [weak, lockNo](std::shared_ptr<KeyCMDModel> command, platform::ErrorPtr) {
            auto self = weak.lock();
            if (!self) return;
            self->hideHUB();
            if (!command) {
                self->showDialog(kNoCommand);
                return;
            }
            self->setSecretModel_->findLockAndInitKeyPWForIpString(lockNo, command, nullptr);
        });
}
