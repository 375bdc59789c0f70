#pragma once
// The address editor of the current lock, opened from the lock settings menus with no options: the
// region button and the detail field on two HFMemberDetailTableViewCell rows, the region wheel on a
// sheet with `sureButton`, and `saveButton` in the table's footer. Every turn of a wheel writes the
// region into the button at once (nothing reverts it); the save is LockAddressEditing's, and once
// "修改成功" is dismissed the editor pops and posts kChangedNotification. Without the current lock's
// address on the phone the editor reads it first, with no rows and the save off until it is read.

#include <memory>
#include <string>

#include "Classes/ViewControllers/LockSettings/LockAddressEditing.h"
#include "Classes/Views/HFMemberDetailFormViewController.h"
#include "Platform/UIKit/UIKit.h"

class HFAddressViewController : public HFMemberDetailFormViewController {
  public:
    LOCKAPP_SCREEN(HFAddressViewController);
    static constexpr const char* kChangedNotification = "ZKchangeLockerAddressSucessNotification";
    static constexpr double kFooterHeight = 80, kSheetBarHeight = 40, kWheelHeight = 216;
    static constexpr int kDetailTag = 1008;

    platform::ui::ButtonPtr locationBtn;
    platform::ui::TextFieldPtr addressTextField;
    platform::ui::ViewPtr pickerViewBackView, pickerVIewHeadVIew;
    platform::ui::PickerViewPtr addressPickerView;
    platform::ui::MaterialButtonPtr sureButton, saveButton;
    platform::ui::ViewPtr footerBackVIew;
    platform::ui::ImageViewPtr footerViewBottomImg;
    LockAddressEditing editing;

    void viewDidLoad() override;
    void showMyPicker(platform::ui::Control& sender);
    void hideMyPicker() { editing.hideSheet(); }
    void trueAtion(platform::ui::Control& sender);
    void saveAction(platform::ui::Control& sender);
    void touchesBegan(const platform::ui::Touches& touches) override;

    double heightForFooter(platform::ui::TableView&, int) override { return kFooterHeight; }
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView&, int) override { return footerBackVIew; }
    void didSelectRow(platform::ui::TableView& table, platform::ui::IndexPath path) override;
    void textFieldDidBeginEditing(platform::ui::TextField& field) override;

  protected:
    std::string screenTitle() const override { return "门锁地址"; }
    std::string cellIdentifier() const override { return "menebersCell"; }
    long cellType() const override { return 1; }
    platform::ui::TextFieldPtr fieldForRow(int) const override { return nullptr; }
    platform::ui::Rect fieldFrame(double) const override { return {}; }
    // The row's control beside the centre label, and the rows' shared look.
    void configureCell(HFMemberDetailTableViewCell& cell, int row) override;

  private:
    void addData();
    void makeRows();
    void createButton();
    void makeSheet();
    void showRegion(const std::string& text, bool chosen);
};
