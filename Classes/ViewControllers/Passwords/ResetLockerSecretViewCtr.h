#pragma once
// "删除门锁所有密码": renews the current lock's secret key, which voids every keypad password issued so
// far. Its one button fetches the renewal command for the stored lock and hands it to the model, which
// finds the lock, reads its new key back, registers it and shows its own result dialog.

#include <memory>
#include <string>

#include "Classes/Ble/ResetLockerSecretVCModel.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Platform/UIKit/MaterialControls.h"

class ResetLockerSecretViewCtr : public BaseViewController {
  public:
    static constexpr const char* kTitle = "删除门锁所有密码";
    static constexpr const char* kNoCommand = "重置密钥，获取指令失败";

    static void registerMaker();
    std::string className() const override { return "ResetLockerSecretViewCtr"; }
    // The model lets the lock go with the screen.
    ~ResetLockerSecretViewCtr() override;

    void viewDidLoad() override;
    // The bar's back button.
    void buttonClicked(platform::ui::Control& sender) override;
    void setPWButtonClicked(platform::ui::Control& sender);
    // Fetches the command for the stored "lock_id" and runs the renewal for the stored "lock_no".
    void resetLockerSecret();

    const std::shared_ptr<ResetLockerSecretVCModel>& setSecretModel() const { return setSecretModel_; }
    platform::ui::MaterialButtonPtr setPWButton;

  private:
    std::shared_ptr<ResetLockerSecretVCModel> setSecretModel_;
};
