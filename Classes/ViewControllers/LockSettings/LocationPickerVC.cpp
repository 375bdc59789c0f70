/*
 * Edits a lock's stored address, made of a region picked on a wheel and a detail typed by hand.
 * `editing` holds the address state and runs the sheet and the sending, while this screen owns the
 * controls and the table. viewDidLoad reads the stored values and builds the views, but the two
 * input controls are made later, in addData, and the other handlers lean on them. Saving sends the
 * texts on display, and its callback refills the rows through addData and posts a notification.
 */
#include "Classes/ViewControllers/LockSettings/LocationPickerVC.h"

#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Views/OlderEditorRows.h"
#include "Classes/Views/ViewCategories.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Utils/StringNull.h"

using namespace platform::ui;

namespace {
constexpr const char* kLocationCell = "locationCell";
constexpr double kLocationCaptionWidth = 70, kLocationCaptionGap = 10;

// A missing value and a blank one both come back as an empty string, so callers need a single
// empty() test. The blank check comes before the dereference because the value may be absent.
std::string locationStoredText(const char* key) {
    const auto text = SaveUserDataHelp::readUserText(key);
    return StringNull::isBlankString(text) ? std::string() : *text;
}
}  // namespace

LocationPickerVC::~LocationPickerVC() {
    // There is no table, and so no observer to remove, if the view was never loaded.
    if (locationTableView) detachTable(*locationTableView, boundsObserver_);
}

void LocationPickerVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // Read before the views are built, so the address and region are in `editing` by the time rows
    // are drawn.
    editing.readStored();
    createViews();
    const auto nav = navigationController();
    // Without a visible system bar the screen draws its own; otherwise it only sets the title and
    // back button on the existing one.
    if (!nav || nav->isNavigationBarHidden()) {
        navView = createNavBarWith("HF_back_button_icon", kTitle, 17, false);
        navView->name = "navView";
        navView->setBackgroundColor(HFColorsHelper::colorForType(1));
    } else {
        setTitle(kTitle);
        createLeftNavBarButton("HF_back_button_icon", "");
    }
    // Without the device or the user its save is refused ("输入有误"), and nothing needs reading.
    const bool saves =
        !locationStoredText("uniqueIdentification").empty() && !locationStoredText("userId").empty();
    // The rows are filled from this callback and not directly here. The weak reference keeps a
    // pending callback from holding a closed screen alive.
    editing.showOnceHeld(*this, saveButton, saves, [weak = weakAs<LocationPickerVC>()] {
        if (auto self = weak.lock()) self->addData();
    });
}

void LocationPickerVC::createViews() {
    const double width = Screen::width();
    // Room for one row, then two more, with gaps of 10 and 5. Scrolling is off, so a change in
    // rows or gaps must be matched here or the last row is cut off.
    const double tableHeight = 10 + kRowHeight + 5 + 2 * kRowHeight;
    locationTableView = view()->add<TableView>({0, kBarHeight, width, tableHeight}, "locationTableView");
    locationTableView->scrollEnabled = false;
    locationTableView->separatorStyle = TableView::SeparatorStyle::None;
    locationTableView->setBackgroundColor(Color::clear());
    locationTableView->dataSource = selfAs<TableViewDataSource>();
    locationTableView->setDelegate(selfAs<TableViewDelegate>());
    // Held so that the destructor can detach it from the table.
    boundsObserver_ = reloadDataWhenResized(locationTableView);
    // Centred 10 points below the table: on a 375-point screen x is (375 - 150) / 2 = 112.5.
    saveButton = addFlatButton(view(), {(width - 150) / 2, locationTableView->frame().maxY() + 10, 150, 45},
                               "saveButton", "保存");
    saveButton->addTarget(selfAs<LocationPickerVC>(), &LocationPickerVC::saveAction, TouchUpInside);
    makeSheet();
}

// Builds the sheet without adding it to the screen; showMyPicker has `editing` show it over the
// view. The bar with the two buttons is on top and the wheel directly below, so the heights add up
// to the sheet's.
void LocationPickerVC::makeSheet() {
    const double width = Screen::width();
    pickerBgView = View::create({0, 0, width, kSheetBarHeight + kWheelHeight});
    pickerBgView->name = "pickerBgView";
    pickerBgView->setBackgroundColor(Color::white());
    // Both buttons differ only in name, title, x and action, which is passed as a member pointer.
    auto makeButton = [&](const char* name, const char* title, double x,
                          void (LocationPickerVC::*action)(Control&)) {
        auto button = pickerBgView->add<Button>({x, 0, 60, kSheetBarHeight}, name);
        button->setTitle(title);
        button->setTitleColor(Color::black());
        button->titleLabel()->font = FontHelper::fontWithName(kAppFontName, 14);
        button->addTarget(selfAs<LocationPickerVC>(), action, TouchUpInside);
        return button;
    };
    cancleButton = makeButton("cancleButton", "取消", 0, &LocationPickerVC::cancel);
    oKButton = makeButton("oKButton", "确定", width - 60, &LocationPickerVC::ensure);
    myPicker = pickerBgView->add<PickerView>({0, kSheetBarHeight, width, kWheelHeight}, "myPicker");
    editing.sheet = pickerBgView;
    // The choice goes straight into the row's button. `locationBtn` exists by then because the
    // sheet is opened by tapping it. A strong capture would form a cycle, as the screen owns
    // `editing`.
    editing.makeWheel(myPicker, false, [weak = weakAs<LocationPickerVC>()](const RegionChoice& choice) {
        if (auto self = weak.lock()) {
            self->locationBtn->setTitle(choice.text);
            self->locationBtn->setTitleColor(Color::black());
        }
    });
}

void LocationPickerVC::addData() {
    // Made once: a save, or an address read again after a save found it changed, fills the same rows.
    if (!addressTextField) {
        addressTextField = TextField::create();
        addressTextField->name = "addressTextField";
        addressTextField->tag = kDetailTag;
        addressTextField->setBackgroundColor(Color::clear());
        addressTextField->delegate = selfAs<TextFieldDelegate>();
        locationBtn = Button::create();
        locationBtn->name = "locationBtn";
        locationBtn->setBackgroundColor(Color::clear());
        locationBtn->contentHorizontalAlignment = TextAlignment::Left;
        locationBtn->addTarget(selfAs<LocationPickerVC>(), &LocationPickerVC::showMyPicker, TouchUpInside);
    }
    addressTextField->setText(editing.address);
    if (editing.address.empty()) addressTextField->placeholder = LockAddressEditing::kNoDetail;
    const bool none = editing.regionAddress.empty();
    locationBtn->setTitle(none ? LockAddressEditing::kNoRegion : editing.regionAddress);
    locationBtn->setTitleColor(none ? Color::lightGray() : Color::black());
    locationTableView->reloadData();
}

// --- Table

ViewPtr LocationPickerVC::viewForHeader(TableView& table, int section) {
    // A clear view as tall as the section's header height, which shows as a gap between the
    // sections.
    auto header = View::create({0, 0, table.frame().width(), heightForHeader(table, section)});
    header->setBackgroundColor(Color::clear());
    return header;
}

// Section 0 is the lock's head row with its picture, name and address. Any other section gets a
// caption and an input control, the region for row 0 and the detail otherwise, so addData must
// have made the controls before these rows are drawn.
TableViewCellPtr LocationPickerVC::cellForRow(TableView& table, IndexPath path) {
    auto cell = older_editor_rows::dequeue(table, kLocationCell, kRowHeight);
    const Rect bounds = cell->frame();
    if (path.section == 0) {
        // The user's remark takes precedence, and the lock's own name is used when the remark is
        // missing or blank.
        const auto remark = locationStoredText("remark_name");
        older_editor_rows::fillHead(*cell, SaveUserDataHelp::userLeftHeadImageFor(false).value_or(""),
                                    remark.empty() ? locationStoredText("lock_name") : remark,
                                    editing.address, HFColorsHelper::userRoleColor());
        cell->loadSubViewForCellRect(bounds);
        return cell;
    }
    cell->customContentView()->setBackgroundColor(Color::white());
    cell->loadSubViewForCellRect(bounds);
    // The caption, then the row's control over the rest of it.
    const auto content = cell->customContentView();
    const double height = content->frame().height();
    older_editor_rows::addCaption(content, {0, 0, kLocationCaptionWidth, height},
                                  path.row == 0 ? "地区信息" : "详细地址");
    // The same two controls are reused on each reload, so typed text and the chosen title survive
    // it. The casts give both branches of the conditional one type.
    const ViewPtr control = path.row == 0 ? ViewPtr(locationBtn) : ViewPtr(addressTextField);
    // The control starts at 70 + 10 = 80 and takes the remaining width, for example 265 of a
    // 345-point row.
    const double x = kLocationCaptionWidth + kLocationCaptionGap;
    control->setFrame({x, 0, content->frame().width() - x, height});
    content->addSubview(control);
    return cell;
}

void LocationPickerVC::didSelectRow(TableView& table, IndexPath path) {
    table.deselectRow(path, true);
}

// --- The sheet and the field

void LocationPickerVC::showMyPicker(Control&) {
    // Closes the keyboard first so that it and the sheet are not up together;
    // textFieldDidBeginEditing does the reverse.
    addressTextField->endEditing(true);
    editing.showSheet(view());
}

void LocationPickerVC::cancel(Control&) {
    editing.hideSheet();
}

void LocationPickerVC::ensure(Control&) {
    // The title is set from the returned choice, so confirming works even if the wheel's callback
    // has not written one.
    const auto choice = editing.setRegionAddress();
    locationBtn->setTitle(choice.text);
    locationBtn->setTitleColor(Color::black());
    editing.hideSheet();
}

void LocationPickerVC::touchesBegan(const Touches& touches) {
    editing.hideSheet();
    BaseViewController::touchesBegan(touches);
}

void LocationPickerVC::textFieldDidBeginEditing(TextField&) {
    // The gesture stays on the table only while the field is being edited; textFieldDidEndEditing
    // removes it.
    addEndEditGesture(locationTableView);
    editing.hideSheet();
}

void LocationPickerVC::textFieldDidEndEditing(TextField&) {
    removeEndEditGesture(locationTableView);
}

bool LocationPickerVC::textFieldShouldReturn(TextField& field) {
    // Giving up focus ends the editing, which leads to textFieldDidEndEditing and the removal of
    // the gesture.
    field.resignFirstResponder();
    return true;
}

void LocationPickerVC::leftBarAction(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

// --- Saving

void LocationPickerVC::saveAction(Control&) {
    if (!addressTextField) return;  // nothing read to save onto
    editing.hideSheet();
    addressTextField->endEditing(true);
    // The three identifiers must be non-blank, while the token only has to be present. They are
    // read at the moment of saving, not remembered from loading.
    if (locationStoredText("lock_id").empty() || locationStoredText("uniqueIdentification").empty() ||
        locationStoredText("userId").empty() || !SaveUserDataHelp::readUserText("token")) {
        AlertViewHelp().showAletrViews("输入有误", shared_from_this());
        return;
    }
    // The texts come from the controls and not from `editing`, so what is sent is what the user
    // sees.
    editing.send(*this, locationBtn->currentTitle(), addressTextField->text(),
                 [weak = weakAs<LocationPickerVC>()] {
                     if (auto self = weak.lock()) self->addData();
                     // Posted after the rows are refilled, and also when the screen has gone in
                     // the meantime, so that observers still hear of the change.
                     platform::NotificationCenter::defaultCenter().post(kChangedNotification);
                 });
}
