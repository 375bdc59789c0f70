#pragma once
// The custom unlock password of the current lock (6 to 16 digits): typed twice, the identity check
// first, then the custom checks, and SetCustomPWVCModel asks the service for the command, relays it
// to the lock and shows the outcome on this screen. A header explains the password; the keyboard
// scrolls the table only while it covers the confirm button.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/ViewControllers/Passwords/SetCustomPWVCModel.h"
#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/TableView.h"

class HFOPenDoorPassWordViewController : public HFBaseViewController,
                                         public platform::ui::TableViewDataSource,
                                         public platform::ui::TableViewDelegate,
                                         public platform::ui::TextFieldDelegate {
  public:
    static constexpr const char* kTitle = "开锁密码页面";
    static constexpr const char* kCaption = "开锁密码设置后，在门锁键盘上输入“密码+#”即可开门";
    static constexpr const char* kNoteOne = "开锁密码为6到16位数字，请牢记并妥善保管";
    static constexpr const char* kNoteTwo = "设置时请站在门锁旁，并打开手机蓝牙";
    static constexpr double kRowHeight = 55;

    // A row of the entry section; the last, without a field, holds the footer.
    struct Row {
        std::string imgName;
        std::string text;
        platform::ui::TextFieldPtr textfield;
    };
    LOCKAPP_SCREEN(HFOPenDoorPassWordViewController);
    ~HFOPenDoorPassWordViewController() override;

    void viewDidLoad() override;
    void buttonClicked(platform::ui::Control&) override { leftBarButtonClicked(); }
    void leftBarAction(platform::ui::Control&) override { leftBarButtonClicked(); }
    void leftBarButtonClicked();
    // The identity check, then `modfiyCustomPWAction`.
    void entureButtonAction(platform::ui::Control& sender);
    void modfiyCustomPWAction();
    // Made on first use, with the screen as its screen.
    const std::shared_ptr<SetCustomPWVCModel>& setCPModel();

    void keyboardShow(const platform::Notification& notification);
    void keyboardHide();
    void textFieldDidBeginEditing(platform::ui::TextField& field) override;
    void textFieldDidEndEditing(platform::ui::TextField& field) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView&) override { view()->endEditing(true); }

    platform::ui::ImageViewPtr navBarView;
    platform::ui::ButtonPtr leftBarButton;
    platform::ui::LabelPtr titleLabel;
    platform::ui::TableViewPtr openDoorPasswordTableVIew;
    platform::ui::ViewPtr headerView, footerView;
    platform::ui::ImageViewPtr headerViewPictrueImgVIew, headerViewBottomOneImgView,
        headerViewBottomTwoImgView, headerViewBottomImgView;
    platform::ui::LabelPtr headerViewPictureLable, headerViewBottomOneLabel, headerViewBottomTwoLabel;
    platform::ui::MaterialButtonPtr entrueButton;
    platform::ui::TextFieldPtr setNewPasswordTF, ensureNewPasswordTF;
    std::weak_ptr<platform::ui::TextField> currentEditingTF;
    platform::ui::Point currentOffset;
    std::vector<Row> dataArrayTwo;
    double headerHeigth = 0;
    double footerHeigth = 0;

    // --- Table: the header, then the entry rows and the footer row.
    int numberOfSections(platform::ui::TableView&) override { return 2; }
    int numberOfRows(platform::ui::TableView&, int section) override {
        return section == 0 ? 1 : static_cast<int>(dataArrayTwo.size());
    }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath p) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath p) override;
    double heightForHeader(platform::ui::TableView&, int) override { return 7; }
    double heightForFooter(platform::ui::TableView&, int) override { return 0.1; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView& table, int section) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView& table, int section) override;
    void didSelectRow(platform::ui::TableView& table, platform::ui::IndexPath p) override {
        table.deselectRow(p, true);
    }

  private:
    void setUpTable();
    void buildHeader();
    platform::ui::TextFieldPtr makeField(const std::string& name, const std::string& caption, double size);

    std::shared_ptr<SetCustomPWVCModel> setCPModel_;
};
