#pragma once
// "添加门锁" after a lock of type 16 was bound: three ways on. "添加WiFi" opens the lock's Wi-Fi help
// ("HFWIFISettingHelpViewCtr", made by name with {"lockerModel": the lock's text values}); "门锁列表"
// goes back to the lock list; "门锁设置" asks the service for the lock's details, makes it the current
// lock and opens its tab screen at the settings tab (back to the list, silently, when the service
// gives no details). The back button also tells the lock list to reload
// ("bindLockSucessNotification").

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Ble/HFSettingWIFIVCModel.h"
#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Domain/HFHomeVCModel.h"
#include "Classes/Views/HFPartsListViewController.h"
#include "Platform/UIKit/UIKit.h"

class HFSettingWIFIViewCtr : public HFPartsListViewController {
  public:
    static constexpr const char* kTitle = "添加门锁";
    static constexpr const char* kReadText =
        "这把门锁带有WiFi模块。为门锁添加WiFi后，可以远程查看门锁状态、接收门锁消息；您也可以稍后在门锁设置中"
        "添加。";

    // Made by name (option "lockerModel": a lock's text values).
    static std::shared_ptr<HFSettingWIFIViewCtr> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(HFSettingWIFIViewCtr);
    ~HFSettingWIFIViewCtr() override;

    // The new lock: `lock_no`, `lock_kind` "2" and `Id`.
    std::shared_ptr<HFUserLockerModel> lockerModel;
    // Made on first use of the settings button.
    const std::shared_ptr<HFHomeVCModel>& homeVCModel();
    // Made at load with this screen attached; none of its operations runs here.
    const std::shared_ptr<HFSettingWIFIVCModel>& wifiVCModel() const { return wifiVCModel_; }

    void viewDidLoad() override;

    // --- Actions.
    void addWiFiButtonClicked(platform::ui::Control&);
    void lockersListButtonClicked(platform::ui::Control&);
    void lockerSettingButtonClicked(platform::ui::Control&);
    void leftBarAction(platform::ui::Control&) override;
    void buttonClicked(platform::ui::Control& sender) override { leftBarAction(sender); }

    // --- Views.
    platform::ui::ImageViewPtr navBarView;
    // The two parts of the list.
    platform::ui::ViewPtr setWiFiView, setWiFiSeparatorView, enterLockersListView;
    platform::ui::LabelPtr readLabel;
    platform::ui::MaterialButtonPtr addWiFiButton, lockersListButton, lockerSettingButton;
    double setWiFiSeparatorViewHeightConstraint = 0.5;

  private:
    void resetSubView();
    // The explanation grows to the height its text needs at the view's width.
    void setWiFiViewFrameChanged();
    void openSettingsTab(const nlohmann::json& details);

    std::shared_ptr<HFHomeVCModel> homeVCModel_;
    std::shared_ptr<HFSettingWIFIVCModel> wifiVCModel_;
    int frameObserver_ = 0;
};
