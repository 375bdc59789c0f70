#pragma once
// "删除门锁所有密码": renews the current lock's secret key, which voids every keypad password issued so
// far. It shows the lock and a warning; its footer button asks, passes the security gate, fetches the
// renewal command for the stored lock and hands it to the model, which finds the lock, reads its new
// key back, registers it and shows its own result dialog. The screen stays open afterwards.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Ble/ResetLockerSecretVCModel.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/TableView.h"

class ResetLockerSecretViewCtr : public BaseViewController,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "删除门锁所有密码";
    static constexpr const char* kNoCommand = "重置密钥，获取指令失败";
    static constexpr const char* kNoAddress = "房东暂未设置门锁地址";
    static constexpr const char* kWarning =
        "删除所有门锁密码操作，会让门锁生成新的密钥，这样会导致之前下发给用户的所有的时效密码、一次性密码和自"
        "定义密码"
        "失效，将无法再使用。请谨慎使用。";
    static constexpr const char* kAsk =
        "您确认要删除所有门锁密码？这样会导致之前下发给用户的所有的时效密码、一次性密码和自定义密码失效，将无"
        "法再使用"
        "。点击确定将删除所有门锁密码。";
    LOCKAPP_SCREEN(ResetLockerSecretViewCtr);
    // The model lets the lock go with the screen.
    ~ResetLockerSecretViewCtr() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The bar's back button.
    void buttonClicked(platform::ui::Control& sender) override;
    // Asks, then the gate, then the renewal.
    void setPWButtonClicked(platform::ui::Control& sender);
    // Fetches the command for the stored "lock_id" and runs the renewal for the stored "lock_no".
    void resetLockerSecret();
    void loadData();

    const std::shared_ptr<ResetLockerSecretVCModel>& setSecretModel() const { return setSecretModel_; }
    platform::ui::MaterialButtonPtr setPWButton;
    platform::ui::TableViewPtr tableView;
    // Rows: "imgName", "text", "detailtext".
    std::vector<nlohmann::json> dataArray;

    int numberOfRows(platform::ui::TableView&, int) override { return static_cast<int>(dataArray.size()); }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath p) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath p) override {
        return p.row == 0 ? 70 : 100;
    }
    double heightForHeader(platform::ui::TableView&, int) override { return 5; }
    double heightForFooter(platform::ui::TableView&, int) override { return 10; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView& table, int) override;

  private:
    std::shared_ptr<ResetLockerSecretVCModel> setSecretModel_;
};
