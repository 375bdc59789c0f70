#pragma once
// The drawer menu: the user's head image and nickname at the top, four rows below. The profile
// comes from the preferences ("nickName", "userHeadImg") and, when they lack either, from the lock
// service, with the busy indicator over the menu until the reply; "changeHeadImgSucessNotification"
// and "changeNameSucessNotification" fetch it again. A tap on the top area (or its edit button)
// opens the personal centre. The menu is the left drawer of the layout BaseViewController's
// loadMainView builds, which hands it the layout's centre.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/ViewControllers/Account/CustomDrawerVCModel.h"
#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/TableView.h"
#include "Platform/UIKit/WebImage.h"

class CustomDrawerToggleVC : public BaseViewController,
                             public platform::ui::TableViewDataSource,
                             public platform::ui::TableViewDelegate,
                             public DrawerMenu {
  public:
    static constexpr const char* kCellIdentifier = "cell";
    static constexpr double kRowHeight = 60;
    static constexpr double kFooterHeight = 10;
    static constexpr const char* kPlaceholderImage = "default_avatar.png";
    static constexpr const char* kChangeHeadImgNotification = "changeHeadImgSucessNotification";
    static constexpr const char* kChangeNameNotification = "changeNameSucessNotification";

    LOCKAPP_SCREEN(CustomDrawerToggleVC);
    void viewDidLoad() override;

    void setCenterNavigationController(std::shared_ptr<platform::ui::NavigationController> center) override {
        centerNavigationController = std::move(center);
    }

    void initDataArray();
    void readLocalUserInfo();
    void requestUserInfo();
    void loadUserInfo(const std::shared_ptr<UserBasicMassageDataModel>& user);
    void changeHeadImg();
    void changeName();
    void headImageTapGestureRecognizerClicked(platform::ui::GestureRecognizer& sender);
    void headImageEditButtonClicked(platform::ui::Control& sender);
    void settingButtonClicked(platform::ui::Control&) {}
    // {"imgName": leftImageName, "text": title}, absent values as "".
    nlohmann::json getModelDataForModel(const CustomDrawerDataModel& model) const;
    // The head-image half of loadUserInfo, without a placeholder for an address; no caller.
    void addImg();
    // Asks the feedback client how many threads have unread replies and does nothing with it; no
    // caller.
    void feedUnReadMessage();

    int numberOfRows(platform::ui::TableView&, int) override { return static_cast<int>(dataArray.size()); }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath path) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return kRowHeight; }
    double heightForFooter(platform::ui::TableView&, int) override { return kFooterHeight; }
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView& table, int) override;
    void didSelectRow(platform::ui::TableView& table, platform::ui::IndexPath path) override;

    std::shared_ptr<CustomDrawerVCModel> drawerVCModel;
    std::shared_ptr<UserBasicMassageDataModel> currentLoginUser;
    // The container's first centre; dropped with the menu.
    std::shared_ptr<platform::ui::NavigationController> centerNavigationController;
    std::vector<CustomDrawerDataModelPtr> dataArray;

    platform::ui::ViewPtr headerBgView, headImageBgCircleLineView;
    platform::ui::WebImageViewPtr accountHeadImageView;
    platform::ui::MaterialTappableViewPtr headImageTapView;
    platform::ui::LabelPtr accountTitleLabel;
    platform::ui::ButtonPtr headImageEditButton;
    platform::ui::TableViewPtr tableView;

  private:
    // The head image from the address, else the file the personal centre keeps, else the default.
    void showHeadImage(bool placeholderForAddress);
};

// A menu row cell of the family that nothing uses: an image and a title, no behaviour.
class CustomDrawerTableCell : public platform::ui::TableViewCell {
  public:
    static std::shared_ptr<CustomDrawerTableCell> create(const std::string& reuseIdentifier);
    platform::ui::ImageViewPtr leftImageView;
    platform::ui::LabelPtr contentTitleLabel;
};

// A header-footer view of the family that nothing uses: its background colour goes to its content.
class CustomDrawerTableHeaderView : public platform::ui::View {
  public:
    const platform::ui::ViewPtr& contentView() const { return contentView_; }
    void setBackgroundColor(std::optional<platform::ui::Color> color) override;

  protected:
    void didCreate() override;

  private:
    platform::ui::ViewPtr contentView_;
};
