#pragma once
// "WiFi设置" of a lock with its own Wi-Fi module: the networks the lock sees, read and set over
// Bluetooth LE through the lock's Wi-Fi model. The lock is the current lock record, or else the
// screen's `lockerModel`, which then becomes the current lock; with neither it shows "数据异常" and
// goes back. Opened by the Wi-Fi help and made by name with {"lockerModel": a lock's text values}.
//
// The lock stays connected between a read and a set (a type-16 lock exchanges keys once); the
// screen's destruction closes the link.

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Ble/HFSettingWIFIVCModel.h"
#include "Classes/Core/Models/LockRecords.h"
#include "Classes/ViewControllers/LockSettings/HFWIFIListBaseViewCtr.h"

class HFWiFiViewController : public HFWIFIListBaseViewCtr {
  public:
    static constexpr const char* kHeaderText = "请选择门锁要连接的WiFi，并输入WiFi密码";

    // Made by name (option "lockerModel").
    static std::shared_ptr<HFWiFiViewController> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(HFWiFiViewController);
    ~HFWiFiViewController() override;

    std::shared_ptr<HFUserLockerModel> lockerModel;
    // Made at load, with this screen as the model's screen.
    const std::shared_ptr<HFSettingWIFIVCModel>& vcModel() const { return vcModel_; }
    // Rows show the networks' details while set; nothing turns it on yet.
    bool showDetailWIFIInfoFlag = false;

    void viewDidLoad() override;
    void showDetailWIFIInfo();
    // A hidden gesture for testers' details; none yet.
    void addDebugInfoGesture() {}

  protected:
    WIFISetupVCModel& wifiModel() override { return *vcModel_; }
    bool hasDevice() override;
    void fetchNetworks(WIFISetupVCModel::ListFinish finish) override;
    void setNetwork(const WIFIItem& network, const std::string& password,
                    WIFISetupVCModel::FinishHandle finish) override;
    std::string headerText() const override { return kHeaderText; }

  private:
    // The current lock record, or `lockerModel` made current; none without both.
    std::shared_ptr<HFUserLockerModel> currentLock();

    std::shared_ptr<HFSettingWIFIVCModel> vcModel_;
    // The lock of the running read.
    std::shared_ptr<HFUserLockerModel> readLock_;
};
