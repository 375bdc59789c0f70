#pragma once
// The older personal settings list: the account, the name and the mobile number, one a row. The
// name row opens the older name change and the number row the older number change; both rows are
// rebuilt when either change is announced. Rows are `PeopleSettingTableViewCell`s filled from new
// dictionaries each time, so a rebuilt row always redraws.

#include <memory>
#include <string>
#include <vector>

#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Views/PanelCell.h"
#include "Platform/UIKit/TableView.h"

// A row of the list: a panel carrying the ripple, the icon, the left and right texts and the arrow.
class PeopleSettingTableViewCell : public PanelCell {
  public:
    static std::shared_ptr<PeopleSettingTableViewCell> create(const std::string& reuseIdentifier = {}) {
        return fromNib<PeopleSettingTableViewCell>(reuseIdentifier);
    }
    platform::ui::ViewPtr bgView;
    platform::ui::ImageViewPtr headImg, arrowImg;
    platform::ui::LabelPtr letfLabel, rightLabel;

    bool isHidenArrowImg() const { return isHidenArrowImg_; }
    void setIsHidenArrowImg(bool hide);
    bool isCilckEffect() const { return isCilckEffect_; }
    void setIsCilckEffect(bool on);

  protected:
    void loadNibContents() override;
    void awakeFromNib() override;
    // "userLeftLable", "userRightLabel" and the icon's image name "userHeadImg".
    void showModel(const nlohmann::json& dictionary) override;

  private:
    bool isHidenArrowImg_ = false, isCilckEffect_ = false;
};

class PeopleSettingViewController : public BaseViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "个人设置";
    static constexpr const char* kCellIdentifier = "textfCell";
    static constexpr const char* kNumberChanged = "changeIphoneNumberSucessNotification";
    static constexpr double kRowHeight = 70;

    LOCKAPP_SCREEN(PeopleSettingViewController);
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Rebuilds the three rows from the store and reloads the table.
    void addData();
    void changeName() { addData(); }
    void changeIphonenumber() { addData(); }
    void buttonClicked(platform::ui::Control& sender) override;

    int numberOfRows(platform::ui::TableView&, int) override { return static_cast<int>(dataArray.size()); }
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return kRowHeight; }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    void didSelectRow(platform::ui::TableView&, platform::ui::IndexPath) override;

    platform::ui::TableViewPtr settingTableView;
    std::vector<CellDictionary> dataArray;
    // The number of the third row, read from the store at each rebuild.
    std::string mobile;
};
