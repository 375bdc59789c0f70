/*
 * Lets the user edit the region and the detailed address of the current lock. Loading builds the
 * sheet and the footer first; addData() makes and fills the two rows only once LockAddressEditing
 * holds an address. From then on the title of locationBtn is the region as edited and
 * addressTextField is the detail. The wheel and the sheet's button write the region through
 * showRegion(), and saveAction() sends both controls as they stand. Sheet and keyboard take turns:
 * opening one closes the other.
 */
#include "Classes/ViewControllers/LockSettings/HFAddressViewController.h"

#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Utils/StringNull.h"

using namespace platform::ui;

// The order matters: makeSheet() creates the buttons and the footer line that createButton()
// styles, and the saveButton that showOnceHeld() is given. The callback holds the screen weakly,
// so an address that arrives after the screen has gone is dropped.
void HFAddressViewController::viewDidLoad() {
    HFMemberDetailFormViewController::viewDidLoad();
    tableView->name = "addressTableView";
    // Only as tall as its rows, so a touch below them reaches the screen and closes the sheet.
    auto frame = tableView->frame();
    tableView->setFrame(
        {frame.x(), frame.y(), frame.width(), kHeaderHeight + 2 * kRowHeight + kFooterHeight});
    editing.readStored();
    makeSheet();
    createButton();
    editing.showOnceHeld(*this, saveButton, true, [weak = weakAs<HFAddressViewController>()] {
        if (auto self = weak.lock()) self->addData();
    });
}

// The sheet is 40 + 216 = 256 points tall and is put into no view here; showMyPicker() passes the
// screen's view when it is wanted. The footer is likewise only kept until the table asks
// viewForFooter() for it.
void HFAddressViewController::makeSheet() {
    const double width = Screen::width();
    pickerViewBackView = View::create({0, 0, width, kSheetBarHeight + kWheelHeight});
    pickerViewBackView->name = "pickerViewBackView";
    pickerViewBackView->setBackgroundColor(Color::white());
    pickerVIewHeadVIew = pickerViewBackView->add<View>({0, 0, width, kSheetBarHeight}, "pickerVIewHeadVIew");
    sureButton = pickerVIewHeadVIew->add<MaterialButton>({0, 0, width, kSheetBarHeight}, "sureButton");
    sureButton->setTitle("确定");
    sureButton->addTarget(selfAs<HFAddressViewController>(), &HFAddressViewController::trueAtion,
                          TouchUpInside);
    addressPickerView =
        pickerViewBackView->add<PickerView>({0, kSheetBarHeight, width, kWheelHeight}, "addressPickerView");
    editing.sheet = pickerViewBackView;
    editing.makeWheel(addressPickerView, true,
                      [weak = weakAs<HFAddressViewController>()](const RegionChoice& choice) {
                          if (auto self = weak.lock()) self->showRegion(choice.text, true);
                      });

    footerBackVIew = View::create({0, 0, width, kFooterHeight});
    footerBackVIew->name = "footerBackVIew";
    footerBackVIew->setBackgroundColor(Color::clear());
    footerViewBottomImg = footerBackVIew->add<ImageView>({0, 0, width, 0.5}, "footerViewBottomImg");
    saveButton = footerBackVIew->add<MaterialButton>({15, 20, width - 30, 44}, "saveButton");
    saveButton->setTitle("保存");
    saveButton->setTitleColor(Color::black());
    saveButton->addTarget(selfAs<HFAddressViewController>(), &HFAddressViewController::saveAction,
                          TouchUpInside);
}

void HFAddressViewController::addData() {
    // Made once: the address read again after a save found it changed fills the same rows.
    if (!addressTextField) makeRows();
    addressTextField->setText(editing.address);
    if (editing.address.empty()) {
        addressTextField->placeholder = LockAddressEditing::kNoDetail;
        addressTextField->placeholderAttributes.color = HFColorsHelper::colorForType(2);
    }
    showRegion(editing.regionAddress.empty() ? LockAddressEditing::kNoRegion : editing.regionAddress, false);
    // The table has to ask for its rows again, because configureCell() can place the controls only
    // now that they exist.
    tableView->reloadData();
}

// The order of dataArray must match configureCell(), which picks the control by row number: 0 is
// the region button, 1 the detail field. The control names in the dictionaries are plain text, so
// renaming a member does not move it.
void HFAddressViewController::makeRows() {
    addressTextField = makeField("addressTextField", kDetailTag, HFColorsHelper::colorForType(2));
    locationBtn = Button::create();
    locationBtn->name = "locationBtn";
    locationBtn->titleLabel()->font = FontHelper::fontWithName(kAppFontName, 15);
    locationBtn->titleLabel()->adjustsFontSizeToFitWidth = true;
    locationBtn->setBackgroundColor(Color::clear());
    locationBtn->contentHorizontalAlignment = TextAlignment::Left;
    // configureCell() starts the button at 35 and the field at 45 points past the row height; this
    // left inset of 10 brings the title in line with the field, 35 + 10 = 45.
    locationBtn->titleEdgeInsets = {0, 10, 0, 0};
    locationBtn->addTarget(selfAs<HFAddressViewController>(), &HFAddressViewController::showMyPicker,
                           TouchUpInside);
    dataArray = {makeCellDictionary({{"LeftLabelText", "地区信息:"},
                                     {"typeLabelText", ""},
                                     {"centerLabelText", ""},
                                     {"iconImg", "lockerAddress_system_area"},
                                     {"HFPWButtonKey", "locationBtn"}}),
                 makeCellDictionary({{"LeftLabelText", "详细地址:"},
                                     {"typeLabelText", ""},
                                     {"centerLabelText", ""},
                                     {"iconImg", "lockerAddress_system_detail"},
                                     {"HFADTextField", "addressTextField"}})};
}

// Needs locationBtn, so makeRows() must have run. The text becomes the button's title, which is
// also what saveAction() sends.
void HFAddressViewController::showRegion(const std::string& text, bool chosen) {
    locationBtn->setTitle(text);
    // A turned wheel writes in black, the stored region in the palette's text colour.
    const auto color = chosen ? Color::black() : HFColorsHelper::colorForType(2);
    locationBtn->setTitleColor(color);
    locationBtn->setTitleColor(color, StateSelected);
}

void HFAddressViewController::createButton() {
    setButtonBorderAttribute(sureButton);
    setButtonBorderAttribute(saveButton);
    sureButton->setBackgroundColor(HFColorsHelper::colorForType(4));
    sureButton->setTitleColor(HFColorsHelper::colorForType(0));
    footerViewBottomImg->setBackgroundColor(HFColorsHelper::colorForType(4));
}

void HFAddressViewController::configureCell(HFMemberDetailTableViewCell& cell, int row) {
    cell.setIsCilckEffect(false);
    cell.setIsHideTypeLabel(true);
    const ViewPtr control = row == 0 ? ViewPtr(locationBtn) : ViewPtr(addressTextField);
    auto holder = cell.centerLabel->superview();
    // Both controls are null until makeRows() has run, and then the cell is left as it is.
    if (!control || !holder) return;
    const double x = kRowHeight + (row == 0 ? 35 : 45);
    // The width is chosen so that the control ends 40 points before the table's right edge
    // whatever x is: in a table 320 wide it ends at 280 in both rows.
    control->setFrame({x, 5, tableView->frame().width() - 40 - x, kRowHeight - 10});
    holder->addSubview(control);
}

void HFAddressViewController::didSelectRow(TableView& table, IndexPath path) {
    table.deselectRow(path, true);
}

// --- The sheet

void HFAddressViewController::showMyPicker(Control&) {
    // The keyboard goes first, so that it does not cover the sheet that rises next.
    addressTextField->endEditing(true);
    editing.showSheet(view());
}

// Writes the choice returned by setRegionAddress() into the button, so confirming sets the region
// even when no wheel was turned.
void HFAddressViewController::trueAtion(Control&) {
    showRegion(editing.setRegionAddress().text, true);
    hideMyPicker();
}

void HFAddressViewController::touchesBegan(const Touches& touches) {
    hideMyPicker();
    HFMemberDetailFormViewController::touchesBegan(touches);
}

void HFAddressViewController::textFieldDidBeginEditing(TextField& field) {
    HFMemberDetailFormViewController::textFieldDidBeginEditing(field);
    hideMyPicker();
}

// --- Saving

void HFAddressViewController::saveAction(Control&) {
    if (!addressTextField) return;  // nothing read to save onto
    addressTextField->endEditing(true);
    // The token only has to be present, while lock_id must also be non-empty; a missing lock_id is
    // read as empty and stops the save here.
    if (!SaveUserDataHelp::readUserText("token") ||
        SaveUserDataHelp::readUserText("lock_id").value_or("").empty()) {
        alert("输入不能为空");
        return;
    }
    // The region is taken from the button's title, so whatever showRegion() wrote last is what
    // goes out. The closing callback captures nothing and can therefore run after the screen has
    // been released.
    editing.send(*this, locationBtn->currentTitle(), addressTextField->text(),
                 [] { platform::NotificationCenter::defaultCenter().post(kChangedNotification); });
}
