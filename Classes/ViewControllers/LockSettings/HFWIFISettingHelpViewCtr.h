#pragma once
// "WiFi设置说明", the help before a lock's Wi-Fi list: what the step does, what to read, and the
// confirm button, which opens the list ("HFWiFiViewController") with this screen's lock record. Opened
// from the settings menu of networked locks and the lock home screen's "添加WIFI" without a record, and
// from the binding flow's Wi-Fi step with {"lockerModel": the new lock's text values}.

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Views/HFPartsListViewController.h"
#include "Platform/UIKit/UIKit.h"

class HFWIFISettingHelpViewCtr : public HFPartsListViewController {
  public:
    static constexpr const char* kTitle = "WiFi设置说明";
    static constexpr const char* kEnsureTitle = "开始设置";

    // Made by name (option "lockerModel").
    static std::shared_ptr<HFWIFISettingHelpViewCtr> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(HFWIFISettingHelpViewCtr);

    // Handed on to the list; none but from the binding flow.
    std::shared_ptr<HFUserLockerModel> lockerModel;

    void viewDidLoad() override;

    void ensureButtonClicked(platform::ui::Control&);
    void leftBarButtonClicked(platform::ui::Control& sender) { leftBarAction(sender); }
    void leftBarAction(platform::ui::Control&) override;
    void buttonClicked(platform::ui::Control& sender) override { leftBarButtonClicked(sender); }

    // --- Views.
    platform::ui::ImageViewPtr navBarView;
    platform::ui::ViewPtr wifiSettingDescriptionView, wifiSettingReadView, wifiSettingEnsureButtonBgView;
    platform::ui::LabelPtr wifiSettingDescriptionBottomLabel, wifiSettingReadViewBottomFirstLabel,
        wifiSettingReadViewBottomSecondLabel;
    platform::ui::MaterialButtonPtr ensureButton;

  private:
    void createViews();
};
