/*
 * Fills the shared current-password form with the custom unlock password's texts and command
 * model. A confirmed entry is checked here, then handed to the shared keypad helper.
 */
#include "Classes/ViewControllers/Passwords/SetCustomizePWViewCtr.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Passwords/KeypadPasswordSupport.h"

using namespace platform::ui;

SetCustomizePWViewCtr::SetCustomizePWViewCtr()
    : CurrentPasswordFormViewCtr(
          {kTitle, "1", kNotSet, "设置开锁密码（6到16位数字）", "确认开锁密码", "my_Locker"}) {}

std::shared_ptr<PasswordCommandVCModel> SetCustomizePWViewCtr::makeCommandModel() {
    // Kept under its own type as well, since the helper called in modfiyPWAction takes this model.
    setCTModel_ = SetCustomPWVCModel::create();
    return setCTModel_;
}

void SetCustomizePWViewCtr::modfiyPWAction() {
    if (auto problem =
            keypad_password::customPasswordProblem(setNewPasswordTF->text(), ensureNewPasswordTF->text()))
        return alert(*problem);
    // Reached only when the check found no problem.
    const auto change = beginChange();
    keypad_password::changeCustomPassword(*this, setCTModel_, change.lockId, change.lockNo, change.password,
                                          std::string(kNoCommand));
}
