#pragma once
// The personal settings of the newer screens: the head image and the nickname over two rows, the
// account ("姓名", which opens the name change) and the mobile number (the number change). The photo
// source is an action sheet with the cancel button last; the upload carries the token, the user id
// and the device.

#include <string>
#include <utility>
#include <vector>

#include "Classes/ViewControllers/Account/UserCentreViewController.h"
#include "Platform/UIKit/Alerts.h"

class HFUserSettingViewCtr : public UserCentreViewController<HFBaseViewController>,
                             public platform::ui::LegacyAlert::Delegate {
  public:
    static constexpr const char* kTitle = "个人设置";
    static constexpr const char* kCellIdentifier = "titleCell";
    static constexpr double kFooterHeight = 7;

    LOCKAPP_SCREEN(HFUserSettingViewCtr);
    void viewDidLoad() override;
    void addData() override;
    void tapaction() override;
    // The photo sheet: 0 the camera, 1 the library, the cancel button nothing.
    void clickedButtonAtIndex(platform::ui::LegacyAlert& sheet, int index) override;
    void leftBarAction(platform::ui::Control& sender) override;
    void buttonClicked(platform::ui::Control& sender) override { leftBarAction(sender); }

    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    double heightForFooter(platform::ui::TableView&, int) override { return kFooterHeight; }
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView& table, int) override;
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;

    platform::ui::ImageViewPtr navBarView;
    platform::ui::ButtonPtr backButton;
    platform::ui::LabelPtr navBarTitleLabel;

  protected:
    std::string tableName() const override { return "tableView"; }
    std::vector<std::pair<std::string, std::string>> uploadFields() const override;
    nlohmann::json rowOptions(const nlohmann::json& row) const override;
};
