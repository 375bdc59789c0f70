#pragma once
// "设置功能密码": the current lock's function password, shown after the identity check and set through
// the command the service makes, which SetLockerPWVCModel relays to the lock and reports on.

#include <memory>

#include "Classes/Ble/SetLockerPWVCModel.h"
#include "Classes/ViewControllers/Passwords/CurrentPasswordFormViewCtr.h"

class SetLockerPWViewCtr : public CurrentPasswordFormViewCtr {
  public:
    static constexpr const char* kTitle = "设置功能密码";
    static constexpr const char* kNotSet = "还未设置功能密码";
    static constexpr const char* kNoCommand = "重置功能钥匙获取指令失败";
    LOCKAPP_SCREEN(SetLockerPWViewCtr);

    SetLockerPWViewCtr();
    const std::shared_ptr<SetLockerPWVCModel>& setPWModel() const { return setPWModel_; }
    void modfiyPWAction() override;

  protected:
    std::shared_ptr<PasswordCommandVCModel> makeCommandModel() override;

  private:
    std::shared_ptr<SetLockerPWVCModel> setPWModel_;
};
