#pragma once
// The older address editor of the current lock, opened from the older settings list with no options:
// the lock's head row over its role colour, then the region button and the detail field on 70-point
// rows, the region wheel on a screen-wide sheet with `cancleButton` and `oKButton`, and a "保存"
// button under the table. Its save needs a lock, a session ("token", "userId") and the device's
// "uniqueIdentification" ("输入有误" otherwise); the rest is LockAddressEditing's, and once
// "修改成功" is dismissed the editor pops, rebuilds its rows and posts kChangedNotification. Without the
// current lock's address on the phone the editor reads it first, with no rows and the save off until
// it is read.

#include <memory>
#include <string>

#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/ViewControllers/LockSettings/LockAddressEditing.h"
#include "Classes/Views/CustomSubTitleCell.h"
#include "Platform/UIKit/UIKit.h"

class LocationPickerVC : public BaseViewController,
                         public platform::ui::TableViewDataSource,
                         public platform::ui::TableViewDelegate,
                         public platform::ui::TextFieldDelegate {
  public:
    LOCKAPP_SCREEN(LocationPickerVC);
    static constexpr const char* kChangedNotification = "changeLockerAddressSucessNotification";
    static constexpr const char* kTitle = "门锁的地址";
    static constexpr double kRowHeight = 70, kSheetBarHeight = 40, kWheelHeight = 216;
    static constexpr int kDetailTag = 1025;

    ~LocationPickerVC() override;

    platform::ui::ImageViewPtr navView;
    platform::ui::TableViewPtr locationTableView;
    platform::ui::ButtonPtr locationBtn;
    platform::ui::TextFieldPtr addressTextField;
    platform::ui::MaterialButtonPtr saveButton;
    platform::ui::ViewPtr pickerBgView;
    platform::ui::PickerViewPtr myPicker;
    platform::ui::ButtonPtr cancleButton, oKButton;
    LockAddressEditing editing;

    void viewDidLoad() override;
    void showMyPicker(platform::ui::Control& sender);
    void cancel(platform::ui::Control& sender);
    void ensure(platform::ui::Control& sender);
    void saveAction(platform::ui::Control& sender);
    void leftBarAction(platform::ui::Control& sender) override;
    void buttonClicked(platform::ui::Control& sender) override { leftBarAction(sender); }
    void touchesBegan(const platform::ui::Touches& touches) override;

    // --- Table.
    int numberOfSections(platform::ui::TableView&) override { return 2; }
    // No rows until the address is held (LockAddressEditing::showOnceHeld).
    int numberOfRows(platform::ui::TableView&, int section) override {
        return !locationBtn ? 0 : section == 0 ? 1 : 2;
    }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath path) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return kRowHeight; }
    double heightForHeader(platform::ui::TableView&, int section) override { return section == 0 ? 10 : 5; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView& table, int section) override;
    void didSelectRow(platform::ui::TableView& table, platform::ui::IndexPath path) override;

    // --- The field.
    void textFieldDidBeginEditing(platform::ui::TextField& field) override;
    void textFieldDidEndEditing(platform::ui::TextField& field) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

  private:
    void createViews();
    void makeSheet();
    void addData();

    int boundsObserver_ = 0;
};
