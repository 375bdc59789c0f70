#pragma once
// "设置开锁密码" of the older settings list: the current lock's custom unlock password, shown after
// the identity check (the one fetched first stays for the screen's life, also after a change) and set
// with the newer screen's checks through SetCustomPWVCModel, which reports on the lock's outcome.

#include <memory>

#include "Classes/ViewControllers/Passwords/CurrentPasswordFormViewCtr.h"
#include "Classes/ViewControllers/Passwords/SetCustomPWVCModel.h"

class SetCustomizePWViewCtr : public CurrentPasswordFormViewCtr {
  public:
    static constexpr const char* kTitle = "设置开锁密码";
    static constexpr const char* kNotSet = "还未设置开锁密码";
    static constexpr const char* kNoCommand = "重置开锁密码获取指令失败";
    LOCKAPP_SCREEN(SetCustomizePWViewCtr);

    SetCustomizePWViewCtr();
    const std::shared_ptr<SetCustomPWVCModel>& setCTModel() const { return setCTModel_; }
    void modfiyPWAction() override;

  protected:
    std::shared_ptr<PasswordCommandVCModel> makeCommandModel() override;

  private:
    std::shared_ptr<SetCustomPWVCModel> setCTModel_;
};
