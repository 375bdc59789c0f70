#pragma once
// The preference switches. Only "开启连接前扫描" stores anything (the lock link's scan before
// connecting); the other three show on and answer being switched on with a message that the
// function is not open yet. A change of the last switch rebuilds every row from the store.

#include <memory>
#include <string>
#include <vector>

#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/ViewControllers/Account/PreferenceSettingVCModel.h"
#include "Platform/UIKit/TableView.h"

class PreferenceSettingViewController : public BaseViewController,
                                        public platform::ui::TableViewDataSource,
                                        public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "偏好设置";
    static constexpr const char* kCellIdentifier = "oneSettingCell";
    static constexpr const char* kNotOpenMessage = "改功能暂未开通，敬请期待";
    static constexpr const char* kFooterText =
        "“岚启”在后台运行的基础上，无需打开app，靠近门锁就可以直接开门";

    LOCKAPP_SCREEN(PreferenceSettingViewController);
    void viewDidLoad() override;

    void initializeData();
    void addFooterView();
    void setSwitchOpen(bool open, platform::ui::IndexPath indexPath);
    void backButtonClicked(platform::ui::Control& sender);

    int numberOfRows(platform::ui::TableView&, int) override { return static_cast<int>(dataArray.size()); }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    double heightForHeader(platform::ui::TableView&, int) override { return 10; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView&, int) override;

    std::shared_ptr<PreferenceSettingVCModel> vcModel;
    std::vector<PreferenceSettingDataModelPtr> dataArray;
    platform::ui::TableViewPtr tableView;
    platform::ui::LabelPtr titleLabel;
    platform::ui::ButtonPtr backButton;
};
