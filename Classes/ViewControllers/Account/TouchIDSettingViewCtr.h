#pragma once
// The fingerprint switch of the security settings: its one row turns the fingerprint check of the
// app on (with an enrolled finger) or off (after a matching one).

#include "Classes/ViewControllers/Account/SafeSettingViewController.h"

class TouchIDSettingViewCtr : public SafeSettingListViewController {
  public:
    static constexpr const char* kTitle = "指纹";
    static constexpr const char* kNotEnrolledTitle = "当前设备尚未录入指纹，请求先录入指纹再开启此功能";
    // The switch's change was not kept by the phone's disk.
    static constexpr const char* kNotStored = "指纹开关未能保存，请检查手机存储空间";
    static constexpr int kSwitchTagBase = 100;

    LOCKAPP_SCREEN(TouchIDSettingViewCtr);
    void viewDidLoad() override;
    // The row again from the stored switch (and a new availability check).
    void initData();
    // On: stores the switch (only when a check can run), with an alert when no finger is enrolled.
    // Off: needs a fingerprint check; the row shows the outcome either way. A change the disk did not
    // keep is told (kNotStored), and the row shows the switch as kept.
    void switchAction(platform::ui::Control& sender);
    void notStored();

    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;

  protected:
    std::string screenTitle() const override { return kTitle; }
};
