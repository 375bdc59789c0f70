#pragma once
// The login password change of the system settings: the old password and the new one twice, each
// in a row of a table, checked in a fixed order before the change goes out. A check mark at the end
// of the new-password field shows once it holds six characters. A success ends the session (see
// ChangeLoginPasswordRequest.h).

#include <memory>
#include <string>
#include <vector>

#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Views/BaseTableViewCell.h"
#include "Platform/UIKit/UIKit.h"

// A row of the change table: a white panel holding the ripple and a bottom line; the screen places
// its text field on it.
class HFChangeLoginPassWordTableViewCell : public BaseTableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "changeLoginCell";
    static std::shared_ptr<HFChangeLoginPassWordTableViewCell> create() {
        return fromNib<HFChangeLoginPassWordTableViewCell>(kReuseIdentifier);
    }
    platform::ui::ViewPtr backView;
    platform::ui::ImageViewPtr bottomImg;
    platform::ui::LabelPtr centerLabel;

    bool isCilckEffect() const { return isCilckEffect_; }
    void setIsCilckEffect(bool on);

  protected:
    void loadNibContents() override;
    void awakeFromNib() override;

  private:
    bool isCilckEffect_ = false;
};

class HFChangeLogInPassWordViewController : public HFBaseViewController,
                                            public platform::ui::TableViewDataSource,
                                            public platform::ui::TableViewDelegate,
                                            public platform::ui::TextFieldDelegate {
  public:
    static constexpr const char* kTitle = "更改登录密码";
    static constexpr const char* kSuccessText = "修改成功";
    static constexpr int kOldTag = 1108, kNewTag = 1103, kAgainTag = 1109;
    static constexpr std::size_t kMaxLength = 16;
    static constexpr std::size_t kMinLength = 6;

    ~HFChangeLogInPassWordViewController() override;
    LOCKAPP_SCREEN(HFChangeLogInPassWordViewController);
    void viewDidLoad() override;
    void createTableView();
    // The three fields, in the rows old, new, again.
    void addData();

    // --- Actions.
    // The checks, then the change.
    void footerEnterAction(platform::ui::Control&);
    void endEditTapAction();
    // Both pop the screen.
    void leftButtonClicked(platform::ui::Control&);
    void leftBarAction(platform::ui::Control&) override;
    void buttonClicked(platform::ui::Control& sender) override { leftButtonClicked(sender); }

    // --- Typing.
    bool shouldChangeCharacters(platform::ui::TextField& field, platform::ui::TextRange range,
                                const std::string& replacement) override;
    bool textFieldShouldClear(platform::ui::TextField& field) override;
    void textFieldDidBeginEditing(platform::ui::TextField& field) override;
    void textFieldDidEndEditing(platform::ui::TextField& field) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

    // --- The table.
    int numberOfRows(platform::ui::TableView&, int) override { return static_cast<int>(dataArray.size()); }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return 55; }
    double heightForHeader(platform::ui::TableView&, int) override { return 7; }
    double heightForFooter(platform::ui::TableView&, int) override { return 80; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView&, int) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView&, int) override { return footerBackView; }
    void didSelectRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView&) override;

    platform::ui::TableViewPtr changeLoginPassWordTableView;
    // The field of each row: old, new, again.
    std::vector<platform::ui::TextFieldPtr> dataArray;
    platform::ui::TextFieldPtr logInPassWordTextField, newLogInPassWordTextField,
        affirmNewLogInPassWordTextField;
    // The check mark at the end of the new-password field.
    platform::ui::ImageViewPtr arrowImg;
    // Some field ended editing and nothing has been typed since.
    bool textIsEnd = false;
    platform::ui::ViewPtr footerBackView;
    platform::ui::MaterialButtonPtr footerEnterButton;
    platform::ui::ImageViewPtr footerViewBottomImg;
    platform::ui::ViewPtr navBarView;
    platform::ui::ButtonPtr leftBarButton;
    platform::ui::LabelPtr titleLabel;

  private:
    platform::ui::TextFieldPtr makeField(int tag, const std::string& name);
    static platform::ui::ImageViewPtr makeCheckMark();
    void showCheckMark(bool shown);
    int boundsObserver_ = 0;
};
