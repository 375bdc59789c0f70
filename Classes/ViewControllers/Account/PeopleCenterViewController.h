#pragma once
// The personal centre of the older screens: the head image and the nickname over three rows (the
// older personal settings, the login password change, the about page), the photo source offered
// in an alert sheet with "取消" first, the upload with the token alone, and "退出", which drops the
// session on the device after asking and sends nothing.

#include <string>
#include <utility>
#include <vector>

#include "Classes/ViewControllers/Account/UserCentreViewController.h"

class PeopleCenterViewController : public UserCentreViewController<BaseViewController> {
  public:
    static constexpr const char* kTitle = "个人中心";
    static constexpr const char* kCellIdentifier = "oneKeyCell";
    static constexpr const char* kSignOut = "退出";
    static constexpr const char* kSignOutQuestion = "你是否确定注销，注销后所有的用户信息都将会没有";
    static constexpr double kRowHeight = 60;

    LOCKAPP_SCREEN(PeopleCenterViewController);
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void addData() override;
    void tapaction() override;
    // "退出": asks, then drops the session.
    void rigthBarAction(platform::ui::Control& sender) override;
    void buttonClicked(platform::ui::Control& sender) override;

    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return kRowHeight; }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;

    platform::ui::ImageViewPtr navBarView;

  protected:
    std::string tableName() const override { return "peopleCenterTableView"; }
    std::vector<std::pair<std::string, std::string>> uploadFields() const override;
    void rowWillOpen(const nlohmann::json& row) override;
};
