#pragma once
// The system settings: the way into the account screens (nickname, mobile number, login and gesture
// passwords), the brand's about page, the version screen and the logout. Rows open their screens by
// class name; a row whose class has no maker is the logout row, which asks first. A logout the
// service accepts ends the session before its success dialog tells it; closing the dialog leads to
// the login screen.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Views/PanelCell.h"
#include "Platform/UIKit/TableView.h"

class HFSystemSettingViewCtr : public HFBaseViewController,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "系统设置";
    static constexpr const char* kLogoutPath = "%@common/user/logout.do";
    static constexpr const char* kLogoutQuestion = "你是否确定注销，注销后所有的用户信息都将会没有";
    static constexpr const char* kLoggedOut = "退出成功";
    static constexpr const char* kNickNameChanged = "HFchangeUserNickNameSuccessNotificationName";

    // Made by name, with the option "isFromFirstUsedLocker".
    static std::shared_ptr<HFSystemSettingViewCtr> fromOptions(const nlohmann::json& options);

    LOCKAPP_SCREEN(HFSystemSettingViewCtr);
    void viewDidLoad() override;
    void createTableView();
    // Rebuilds the four sections from the stored nickname and number.
    void addData();
    void changeUserName();
    // Both pop the screen.
    void leftBarAction(platform::ui::Control& sender) override;
    void buttonClicked(platform::ui::Control& sender) override { leftBarAction(sender); }
    // Sends the logout with the stored token; nothing without one.
    void logOut();

    int numberOfSections(platform::ui::TableView&) override { return static_cast<int>(dataArrays.size()); }
    int numberOfRows(platform::ui::TableView&, int section) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return 55; }
    double heightForHeader(platform::ui::TableView&, int) override { return 7; }
    double heightForFooter(platform::ui::TableView&, int) override { return 0.5; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView& table, int) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView& table, int) override;
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    void didSelectRow(platform::ui::TableView&, platform::ui::IndexPath) override;

    bool isFromFirstUsedLocker = false;
    // The sections' rows: "userLabelText", "headImg" and (but for the logout row) "Controller".
    std::array<std::vector<CellDictionary>, 4> dataArrays;
    platform::ui::TableViewPtr tableView;
    platform::ui::ImageViewPtr navBarView;
    platform::ui::ButtonPtr backButton;
    platform::ui::LabelPtr navBarTitleLabel;
};

// The logout as a view model, for a screen that sends it with its own parameters. Nothing calls it.
class HFSystemSettingVCModel : public BaseVCModel {
  public:
    static std::shared_ptr<HFSystemSettingVCModel> create() {
        return std::make_shared<HFSystemSettingVCModel>();
    }
    // The reply's "data" on success, else null after the screen has shown the failure.
    void userLogoutParam(const nlohmann::json& params,
                         std::function<void(const nlohmann::json&)> finishBlock);
};
