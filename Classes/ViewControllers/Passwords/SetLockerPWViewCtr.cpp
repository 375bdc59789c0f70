/*
 * Changes the function password in two stages: the typed pair is checked on the screen, then the
 * model fetches a command and, once it arrives, passes it to the lock. The request names the lock
 * by lockId, the later search by lockNo.
 */
#include "Classes/ViewControllers/Passwords/SetLockerPWViewCtr.h"

#include "Classes/Core/Screens/ScreenMakers.h"

using namespace platform::ui;

SetLockerPWViewCtr::SetLockerPWViewCtr()
    : CurrentPasswordFormViewCtr({kTitle, "0", kNotSet, "请输入新功能密码（6到16位数字）",
                                  "请再次输入新功能密码", "Setting_password"}) {}

std::shared_ptr<PasswordCommandVCModel> SetLockerPWViewCtr::makeCommandModel() {
    setPWModel_ = SetLockerPWVCModel::create();
    return setPWModel_;
}

void SetLockerPWViewCtr::modfiyPWAction() {
    const auto fresh = setNewPasswordTF->text();
    const auto again = ensureNewPasswordTF->text();
    // The first failing check picks the message, so an unsuitable password that also differs from
    // its repeat is reported as unsuitable.
    if (fresh.empty()) return alert("新功能密码不能为空");
    if (again.empty()) return alert("确认新功能密码不能为空");
    if (!SetLockerPWVCModel::validateFuncpasswd(fresh)) return alert("新功能密码不符合要求");
    if (fresh != again) return alert("新功能密码和确认新功能密码不一致");
    const auto change = beginChange();
    auto weak = weakAs<SetLockerPWViewCtr>();
    setPWModel_->requestForSetLockerPWCMDForLockId(
        change.lockId, change.password,
        [weak, change](platform::Result<std::shared_ptr<KeyCMDModel>> command) {
            // If the screen has gone by the time the reply comes, nothing is sent to the lock.
            auto self = weak.lock();
            if (!self) return;
            self->hideHUB();
            if (!command) return self->showDialog(kNoCommand);
            self->setPWModel_->findLockAndSetFuncPWForIpString(change.lockNo, *command, change.password,
                                                               nullptr);
        });
}
