/*
 * Runs a hand-over form whose rows come from a list of fields, supplied by the subclass along with
 * title, question, target and path. fields_ and arrayCellContent run in parallel, and a row's
 * index in them is also its text field's tag, which links the cell, its stored text and the
 * request. Typed text enters arrayCellContent when editing ends, and a complete work number
 * fetches an order that fills the rows. The button checks the stored texts, asks in a pop-up,
 * sends, then calls handedOver and returns to the device list. The controller serves two tables,
 * the form and the operator drop-down.
 */
#include "Classes/ViewControllers/LockSettings/HFTurnOverFormViewController.h"

#include <algorithm>
#include <regex>

#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/LockSettings/HFBleTransferView.h"
#include "Classes/Views/SlidingSheet.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Utils/ServiceURL.h"

using namespace platform::ui;
using nlohmann::json;

namespace {

constexpr double kBarHeight = 64;
constexpr double kFooterViewHeight = 130;
constexpr double kIndent = 40;
constexpr double kScrollPerTag = 35;
constexpr std::size_t kFilteredMaxLength = 11;
constexpr double kPanelButtonHeight = 40, kPanelWheelHeight = 216;
constexpr double kArrowRightInset = 50, kArrowCentreY = 16, kArrowSide = 20;
constexpr const char* kEmptyMobile = "手机号码输入不能为空";
constexpr const char* kMobilesDiffer = "两次输入不一致，请确认";
constexpr const char* kDone = "移交成功";

// An empty text counts as blank too, since the search then finds nothing.
bool blank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// A value that can't be read as text becomes an empty one, so callers compare and assign without a
// null check.
std::string textAt(const json& object, const char* key) {
    return platform::json::textOf(object, key).value_or("");
}

}  // namespace

std::string HFTurnOverFormViewController::stored(const char* key) {
    return SaveUserDataHelp::readUserText(key).value_or("");
}

// The order fixes the indexes. Work number, phone, repeated phone and operator take 0 to 3, and
// other methods reach them by constants, so the subclass's rows may come only after them. With
// three house rows, those get 4 to 6, the heading 7, the region 8 and the address 9.
std::vector<TurnOverField> HFTurnOverFormViewController::fieldsAround(std::vector<TurnOverField> houseRows) {
    using Kind = TurnOverField::Kind;
    constexpr const char* kPointIcon = "HF_add_lock_WIFI_setting_red_point";
    std::vector<TurnOverField> fields{
        {"派工单号:", "TTV_lock_manage_tasknum", "workNum", 0, Kind::Filtered, "send_no", "rcv_house_id"},
        {"手机号码:", "TTV_lock_manage_phonenum", "mobileField", 1, Kind::Filtered, "transfer_user_mobile",
         "mobile"},
        {"确认号码:", "TTV_lock_manage_phonenum", "mobileAgainField", 1, Kind::Filtered,
         "transfer_user_mobile"},
        {"运营商:", "TTV_lock_manage_provider", "operatorField", 1, Kind::Operator},
    };
    fields.insert(fields.end(), houseRows.begin(), houseRows.end());
    fields.insert(
        fields.end(),
        {
            {"安装地址:", "lockerAddress_system_detail", "addressHeadingField", 2, Kind::Heading},
            {"地区信息:", kPointIcon, "regionField", 2, Kind::Region, nullptr, nullptr, false, true},
            {"详细地址:", kPointIcon, "addressField", 2, Kind::Typed, "order_address", "address", false,
             true},
        });
    return fields;
}

// Compares the whole title, colon included; the first match wins and -1 means none.
int HFTurnOverFormViewController::indexOf(const std::string& title) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].title == title) return static_cast<int>(i);
    }
    return -1;
}

// Found by kind, because its index moves with the number of house rows. A form without such a row
// gives nullopt, which the callers check for.
std::optional<int> HFTurnOverFormViewController::regionIndex() const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].kind == TurnOverField::Kind::Region) return static_cast<int>(i);
    }
    return std::nullopt;
}

// The row is the number of earlier fields in the same section. For the operator, index 3 in
// section 1, fields 1 and 2 count and field 0 does not, so the path is {1, 2}. The index has to be
// valid; it is not checked here.
IndexPath HFTurnOverFormViewController::pathOf(int index) const {
    const int section = fields_[static_cast<std::size_t>(index)].section;
    int row = 0;
    for (int i = 0; i < index; ++i) row += fields_[static_cast<std::size_t>(i)].section == section;
    return {section, row};
}

// The way back from pathOf: {1, 2} skips field 0, counts past fields 1 and 2 and stops at 3. A
// path beyond the section's rows gives nullopt.
std::optional<int> HFTurnOverFormViewController::indexAt(IndexPath path) const {
    int row = 0;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].section != path.section) continue;
        if (row++ == path.row) return static_cast<int>(i);
    }
    return std::nullopt;
}

// --- Loading

void HFTurnOverFormViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    // The fields come first: the text store takes its size from them, and the table's data source
    // methods read both.
    fields_ = formFields();
    arrayCellContent.assign(fields_.size(), std::string());
    // Read once: the panel's preselection and the code sent when nothing else sets one.
    regionCode = SaveUserDataHelp::readUserText("regionCode");
    setTitle(screenTitle());
    view()->setBackgroundColor(Color::white());
    navView = createNavBarWith("HF_back_button_icon", screenTitle(), 17, true);
    navView->name = "navView";
    navView->setBackgroundColor(HFColorsHelper::colorForType(1));

    const double width = Screen::width();
    tableView = view()->add<TableView>({0, kBarHeight, width, Screen::height() - kBarHeight}, "tableView");
    tableView->setBackgroundColor(Color::clear());
    tableView->separatorStyle = TableView::SeparatorStyle::None;
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());

    footerView = View::create({0, 0, width, kFooterViewHeight});
    footerView->name = "footerView";
    footerView->setBackgroundColor(Color::white());
    changeBtn = footerView->add<MaterialButton>({15, 20, width - 30, 44}, "changeBtn");
    changeBtn->setTitle("确认移交");
    changeBtn->setTitleColor(Color::black());
    changeBtn->addTarget(selfAs<HFTurnOverFormViewController>(),
                         &HFTurnOverFormViewController::turnGatewayOverAction, TouchUpInside);
    setButtonBorderAttribute(changeBtn);
    promptLabel = footerView->add<Label>({15, 74, width - 30, 30}, "promptLabel");
    promptLabel->textAlignment = TextAlignment::Center;
    promptLabel->textColor = HFColorsHelper::colorForType(0);
    promptLabel->font = FontHelper::fontWithName(kAppFontName, 14);
    tableView->setTableFooterView(footerView);

    // makePanel also creates `wheel`, so it has to run before the wheel loads its regions. The
    // panel is not in the view yet; showMyPicker puts it there.
    pickerView = makePanel();
    wheel->getALlDBData(regionCode);
    getProviderList();
    // cellForRow reads the first two: no work order has filled the form, and the operator row gets
    // its arrow. isClear turns true once an order has filled the rows.
    isGetFromWorkNum = false;
    downPullBtnFlag = true;
    isClear = false;
}

ViewPtr HFTurnOverFormViewController::makePanel() {
    const double width = Screen::width();
    auto panel = View::create({0, 0, width, kPanelButtonHeight + kPanelWheelHeight});
    panel->name = "pickerView";
    panel->setBackgroundColor(Color::white());
    sureBtn = panel->add<MaterialButton>({0, 0, width, kPanelButtonHeight}, "sureBtn");
    sureBtn->setTitle("确定");
    setButtonBorderAttribute(sureBtn);
    sureBtn->setTitleColor(HFColorsHelper::colorForType(0));
    sureBtn->addTarget(selfAs<HFTurnOverFormViewController>(), &HFTurnOverFormViewController::sureAction,
                       TouchUpInside);
    addressPickerView =
        panel->add<PickerView>({0, kPanelButtonHeight, width, kPanelWheelHeight}, "addressPickerView");
    wheel = RegionWheel::create(addressPickerView);
    auto weak = weakAs<HFTurnOverFormViewController>();
    // The screen owns the wheel and the wheel keeps this callback, so a strong pointer here would
    // keep both alive for good.
    wheel->didChange = [weak](const RegionChoice& choice) {
        if (auto self = weak.lock()) self->setRegionAddress(choice);
    };
    return panel;
}

// --- Requests

void HFTurnOverFormViewController::send(const std::string& path, const json& params,
                                        std::function<void(const json& data)> success) {
    // On a refusal judged tells the user and `success` is not called. A reply without "data" hands
    // it a null JSON, so the callbacks have to check what they get.
    showHUB();
    const auto url = serviceURL(path);
    auto weak = weakAs<HFTurnOverFormViewController>();
    service::send(*this, url, params, [weak, success](service::Answer reply) {
        auto self = weak.lock();
        if (!self) return;
        self->hideHUB();
        if (self->judged(reply) && success) success(reply->value("data", json()));
    });
}

bool HFTurnOverFormViewController::judged(const service::Answer& answer) {
    if (answer) return true;
    // No result means there is nothing to show; the caller still gets false.
    if (const auto result = service::refusalToShow(answer))
        AlertViewHelp().showAletrViews(result->message, selfAs<ViewController>());
    return false;
}

void HFTurnOverFormViewController::getProviderList() {
    auto weak = weakAs<HFTurnOverFormViewController>();
    send(kOperatorListPath, {{"access_token", stored("token")}, {"type", "0"}}, [weak](const json& data) {
        // Anything but an array becomes an empty one, so that the row count and the searches by
        // name and code have a list to work on.
        if (auto self = weak.lock()) self->arrayProvider = data.is_array() ? data : json::array();
    });
}

void HFTurnOverFormViewController::getWorkNumX() {
    // The pending reply looks the field up again when it is no longer its number.
    if (lookingUp_) return;
    const auto number = workNum ? workNum->text() : arrayCellContent[kWorkNumber];
    // Marks a lookup as running until its reply comes, so with the guard above at most one is
    // pending.
    lookingUp_ = number;
    showHUB();
    const auto url = serviceURL(kWorkOrderPath);
    auto weak = weakAs<HFTurnOverFormViewController>();
    service::send(*this, url, {{"access_token", stored("token")}, {"send_no", number}},
                  [weak, number](service::Answer reply) {
                      auto self = weak.lock();
                      if (!self) return;
                      self->hideHUB();
                      // Cleared before the comparison, since the repeated call below would
                      // otherwise stop at its own guard.
                      self->lookingUp_.reset();
                      const auto current = self->workNum ? self->workNum->text() : std::string();
                      // The reply belongs to a number that is no longer in the field: it is
                      // dropped with neither an alert nor any filling, and a new lookup starts
                      // only when the present text is complete.
                      if (current != number) {
                          if (utf16Length(current) == kWorkNumberLength) self->getWorkNumX();
                          return;
                      }
                      if (self->judged(reply)) self->fillFromWorkOrder(reply->value("data", json()));
                  });
}

void HFTurnOverFormViewController::textFieldChanged(Control&) {
    if (!workNum) return;
    // Editing ends before the lookup starts, which stores the number through the text field
    // callbacks.
    if (utf16Length(workNum->text()) == kWorkNumberLength) {
        workNum->endEditing(true);
        getWorkNumX();
    }
    // True after a work order has filled the form: the first change of the number empties the
    // rows, as they belong to the old order. The flag drops at once, so what the user types by
    // hand afterwards survives further changes of the number.
    if (isClear) {
        isClear = false;
        // The rows are emptied on screen too, so that they show what would be sent; the number stays.
        arrayCellContent.assign(fields_.size(), std::string());
        arrayCellContent[kWorkNumber] = workNum->text();
        redrawFields();
    }
}

void HFTurnOverFormViewController::fillFromWorkOrder(const json& order) {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // Fields without a key keep their text; a key that the order lacks empties its row.
        if (fields_[i].workOrderKey) arrayCellContent[i] = textAt(order, fields_[i].workOrderKey);
    }
    // The order names its operator by code but the row shows a name, so the code is looked up in
    // the loaded list. When none matches and the row is empty, the personal operator stands in,
    // for which cellForRow leaves the rows editable.
    const auto code = platform::json::textOf(order, "operator_code");
    for (const auto& provider : arrayProvider) {
        if (code && platform::json::textOf(provider, "code") == code) {
            arrayCellContent[kOperator] = textAt(provider, "name");
            break;
        }
    }
    if (arrayCellContent[kOperator].empty()) arrayCellContent[kOperator] = kPersonalOperator;
    const auto region = platform::json::textOf(order, "region_code");
    // The row shows the name made from the code, while regionCode keeps the code for sending. An
    // order without a region code clears both.
    if (auto index = regionIndex()) {
        arrayCellContent[static_cast<std::size_t>(*index)] =
            region ? RegionWheel::regionCodeToRegionName(*region, wheel->addressDB()) : std::string();
    }
    regionCode = region;
    // The old arrow goes, and downPullBtnFlag keeps cellForRow from adding a new one unless the
    // operator is the personal one. The flags have to be set before the reload, whose cells read
    // them.
    if (downPullBtn) downPullBtn->removeFromSuperview();
    isGetFromWorkNum = true;
    downPullBtnFlag = false;
    isClear = true;
    tableView->reloadData();
}

void HFTurnOverFormViewController::redrawFields() {
    // Writes into the visible cells instead of reloading: cellForRow makes new cells, so a reload
    // would replace the field being typed in. That field is skipped, and rows out of sight take
    // their text from arrayCellContent when they are built.
    for (const auto& cell : tableView->visibleCells()) {
        auto row = std::dynamic_pointer_cast<HFGatewayDetailsCommonCell>(cell);
        if (!row || row->textField->isEditing()) continue;
        const auto tag = static_cast<std::size_t>(row->textField->tag);
        if (tag < arrayCellContent.size()) row->textField->setText(arrayCellContent[tag]);
    }
}

// --- Operators

void HFTurnOverFormViewController::downPullAction(Control&) {
    view()->endEditing(true);
    // The arrow's selected state records whether the list is open: one tap selects it and opens
    // the list, the next deselects it and removes the list. chooseOperator closes the list through
    // this method too.
    downPullBtn->setSelected(!downPullBtn->isSelected());
    if (downPullBtn->isSelected()) {
        setDownPullBgView();
    } else if (downPullBgView) {
        downPullBgView->removeFromSuperview();
        downPullBgView.reset();
    }
}

void HFTurnOverFormViewController::setDownPullBgView() {
    downPullBgView = view()->add<View>(Screen::bounds(), "downPullBgView");
    // Both rectangles are converted to the screen's view, as the form may be scrolled. The square
    // list ends at the arrow's left edge and begins right under the operator row.
    const Rect arrow = downPullBtn->convertRectTo(downPullBtn->bounds(), view().get());
    const Rect row = tableView->convertRectTo(tableView->rectForRow(pathOf(kOperator)), view().get());
    downPullBgTableView = downPullBgView->add<TableView>(
        {arrow.x() - kOperatorListSize, row.y() + kRowHeight, kOperatorListSize, kOperatorListSize},
        "downPullBgTableView");
    downPullBgTableView->dataSource = selfAs<TableViewDataSource>();
    downPullBgTableView->setDelegate(selfAs<TableViewDelegate>());
}

void HFTurnOverFormViewController::chooseOperator(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= arrayProvider.size()) return;
    const auto name = textAt(arrayProvider[static_cast<std::size_t>(row)], "name");
    // No cell is found when the row is out of sight; the name stored below is then enough, as
    // cellForRow reads it when it builds the row.
    if (auto cell =
            std::dynamic_pointer_cast<HFGatewayDetailsCommonCell>(tableView->cellForRow(pathOf(kOperator))))
        cell->textField->setText(name);
    arrayCellContent[kOperator] = name;
    if (downPullBtn) downPullAction(*downPullBtn);
}

// --- Region panel

void HFTurnOverFormViewController::showMyPicker() {
    // Having a superview means the panel is already up, so another tap doesn't slide it in twice.
    if (pickerView->superview()) return;
    sliding_sheet::slideIn(pickerView, view(), kPanelSlide);
    const auto region = regionIndex();
    // The other fields stop editing, which also stores their texts.
    for (const auto& cell : tableView->visibleCells()) {
        auto row = std::dynamic_pointer_cast<HFGatewayDetailsCommonCell>(cell);
        if (row && (!region || row->textField->tag != *region)) row->textField->endEditing(true);
    }
}

void HFTurnOverFormViewController::hideMyPicker() {
    if (pickerView) sliding_sheet::slideOut(pickerView, kPanelSlide);
}

void HFTurnOverFormViewController::sureAction(Control&) {
    // Takes the region the wheel stands on, so pressing the button without turning the wheel still
    // fills the row.
    setRegionAddress(wheel->currentRegion());
    hideMyPicker();
}

void HFTurnOverFormViewController::setRegionAddress(const RegionChoice& choice) {
    const auto index = regionIndex();
    if (!index) return;
    arrayCellContent[static_cast<std::size_t>(*index)] = choice.text;
    if (auto cell =
            std::dynamic_pointer_cast<HFGatewayDetailsCommonCell>(tableView->cellForRow(pathOf(*index))))
        cell->textField->setText(choice.text);
    if (choice.code) regionCode = choice.code;
}

// --- Confirming

void HFTurnOverFormViewController::turnGatewayOverAction(Control&) {
    // Ending the edit first copies the field still being typed in into arrayCellContent, which the
    // checks below read.
    view()->endEditing(true);
    if (!readyToHandOver()) {
        AlertViewHelp().showAletrViews("输入不能为空", selfAs<ViewController>());
        return;
    }
    // The row holds the operator's name, while the request carries the code. A name that is not in
    // the list leaves the code empty, and it is sent that way.
    std::string operatorCode;
    for (const auto& provider : arrayProvider) {
        if (textAt(provider, "name") == arrayCellContent[kOperator]) {
            operatorCode = textAt(provider, "code");
            break;
        }
    }
    // These two problems show in the label under the button instead of an alert;
    // textFieldDidBeginEditing clears it again.
    if (blank(arrayCellContent[kMobileAgain]) || blank(arrayCellContent[kMobile])) {
        promptLabel->setText(kEmptyMobile);
        return;
    }
    if (arrayCellContent[kMobileAgain] != arrayCellContent[kMobile]) {
        promptLabel->setText(kMobilesDiffer);
        return;
    }
    // Copied by value, so these texts stay as they were when the button was pressed. Fields
    // without a param are left out, and a text of nothing but spaces goes as an empty one.
    std::vector<std::pair<std::string, std::string>> captured = {{"operator_code", operatorCode}};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // The phone number and the region code are read when the hand-over is confirmed.
        if (!fields_[i].param || i == kMobile) continue;
        captured.emplace_back(fields_[i].param,
                              blank(arrayCellContent[i]) ? std::string() : arrayCellContent[i]);
    }
    if (!regionCode || blank(*regionCode)) regionCode = std::string();

    auto popUp = HFBleTransferView::create();
    popUp->setBackgroundColor(Color::white());
    popUp->phoneNum->setText(arrayCellContent[kMobile]);
    popUp->tips->setText(question());
    auto weak = weakAs<HFTurnOverFormViewController>();
    // Index 1 confirms; any other index only closes the pop-up. The request waits until the
    // dismissal has finished, so its HUD does not meet a pop-up still on screen.
    popUp->setActionButtonClickedBlock([weak, captured](long index, const std::any&) {
        XTAlertControllerManager::shareManager()->dismissFinish([weak, captured, index] {
            auto self = weak.lock();
            if (self && index == 1) self->confirmed(captured);
        });
    });
    XTAlertControllerManager::shareManager()->showAlertView(popUp);
}

void HFTurnOverFormViewController::confirmed(
    const std::vector<std::pair<std::string, std::string>>& captured) {
    const auto [targetName, targetValue] = transferTarget();
    json params = {{"access_token", stored("token")},
                   {targetName, targetValue},
                   {"mobile", arrayCellContent[kMobile]},
                   {"region_code", regionCode.value_or("")}};
    // Added last, so a captured value replaces one of the same name set above.
    for (const auto& [name, value] : captured) params[name] = value;
    auto weak = weakAs<HFTurnOverFormViewController>();
    send(transferPath(), params, [weak](const json&) {
        auto self = weak.lock();
        if (!self) return;
        // Runs before the dialog, so the subclass's work does not depend on when the dialog ends.
        self->handedOver();
        self->showDialog(kDone, kDialogForever, [weak] {
            // Posted before the screen is looked up, so observers hear of the hand-over even when
            // this screen is gone.
            platform::NotificationCenter::defaultCenter().post(kBackLockerListViewNotification);
            auto self = weak.lock();
            if (!self) return;
            // Back to the device list: the second screen of the stack that holds the lock's screens,
            // which is the outer one when this form was pushed inside them.
            auto nav = self->navigationController();
            while (nav && nav->navigationController()) nav = nav->navigationController();
            // Element 0 is the root and element 1 the device list; with a single screen on the
            // stack nothing is popped.
            if (nav && nav->viewControllers().size() > 1) nav->popTo(nav->viewControllers()[1], true);
        });
    });
}

void HFTurnOverFormViewController::back(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

// --- Table

int HFTurnOverFormViewController::numberOfSections(TableView& table) {
    // Until the drop-down has been opened its pointer is null and matches no table, so the form is
    // served. Sections count from 0: the highest in the list is 2, which gives 3.
    if (&table == downPullBgTableView.get()) return 1;
    int sections = 0;
    for (const auto& field : fields_) sections = std::max(sections, field.section + 1);
    return sections;
}

int HFTurnOverFormViewController::numberOfRows(TableView& table, int section) {
    if (&table == downPullBgTableView.get()) return static_cast<int>(arrayProvider.size());
    return static_cast<int>(std::count_if(fields_.begin(), fields_.end(),
                                          [section](const auto& f) { return f.section == section; }));
}

TableViewCellPtr HFTurnOverFormViewController::cellForRow(TableView& table, IndexPath path) {
    if (&table == downPullBgTableView.get()) {
        auto cell = TableViewCell::create(TableViewCell::Style::Default, "cell");
        cell->textLabel()->setText(textAt(arrayProvider[static_cast<std::size_t>(path.row)], "name"));
        return cell;
    }
    const int index = indexAt(path).value_or(0);
    const auto& field = fields_[static_cast<std::size_t>(index)];
    // A new cell each time, so nothing from another row has to be reset. In return workNum and
    // downPullBtn have to be pointed at the newest controls below.
    auto cell = HFGatewayDetailsCommonCell::create();
    cell->iconView->image = Image::named(field.icon);
    cell->title->setText(field.title);
    auto text = cell->textField;
    text->setText(arrayCellContent[static_cast<std::size_t>(index)]);
    // The tag is the field's index, by which the text field callbacks find the stored text and the
    // kind.
    text->tag = index;
    text->name = field.fieldName;
    text->delegate = selfAs<TextFieldDelegate>();
    cell->bottomView->setHidden(path.row + 1 == numberOfRows(table, path.section));
    if (field.indented) cell->setLeftMargin(kIndent);
    using Kind = TurnOverField::Kind;
    // None of these is typed in: chooseOperator and setRegionAddress write the operator and the
    // region, and the heading takes no input.
    if (field.kind == Kind::Operator || field.kind == Kind::Heading || field.kind == Kind::Region)
        text->setEnabled(false);
    if (field.kind == Kind::Filtered) text->setLimit({kFilteredMaxLength});
    if (index == kWorkNumber) {
        workNum = text;
        text->addTarget(selfAs<HFTurnOverFormViewController>(),
                        &HFTurnOverFormViewController::textFieldChanged, EditingChanged);
    }
    // The operator decides whether this section can be edited. After a work order the rows with
    // lockedByOperator are read-only, unless the operator is the personal one, which leaves them
    // open and brings the arrow back. Without a work order they can be edited.
    if (field.section == fields_[kOperator].section) {
        if (isGetFromWorkNum) {
            if (arrayCellContent[kOperator] == kPersonalOperator) {
                downPullBtnFlag = true;
            } else if (field.lockedByOperator) {
                text->setEnabled(false);
            }
        } else if (field.lockedByOperator && field.kind != Kind::Operator) {
            text->setEnabled(true);
        }
        // Has to follow the block above, which may have just turned the flag on for this very row.
        if (downPullBtnFlag && index == kOperator) {
            downPullBtn = cell->contentView()->add<Button>({}, "downPullBtn");
            downPullBtn->setBackgroundImage(Image::named("TTV_lock_manage_downpull"));
            downPullBtn->sizeToFit();
            Rect size = downPullBtn->frame();
            // An image without a size gives a 20 by 20 button. On a screen 375 wide it sits at x
            // 375 - 50 - 10 = 315 and y 16 - 10 = 6, centred on the point (325, 16).
            if (size.width() <= 0 || size.height() <= 0) size = {0, 0, kArrowSide, kArrowSide};
            downPullBtn->setFrame({Screen::width() - kArrowRightInset - size.width() / 2,
                                   kArrowCentreY - size.height() / 2, size.width(), size.height()});
            downPullBtn->addTarget(selfAs<HFTurnOverFormViewController>(),
                                   &HFTurnOverFormViewController::downPullAction, TouchUpInside);
        }
    }
    return cell;
}

double HFTurnOverFormViewController::heightForRow(TableView& table, IndexPath) {
    return &table == downPullBgTableView.get() ? kOperatorRowHeight : kRowHeight;
}

double HFTurnOverFormViewController::heightForHeader(TableView& table, int) {
    return &table == downPullBgTableView.get() ? 1 : kHeaderHeight;
}

double HFTurnOverFormViewController::heightForFooter(TableView& table, int) {
    return &table == downPullBgTableView.get() ? 0 : kFooterHeight;
}

ViewPtr HFTurnOverFormViewController::viewForHeader(TableView& table, int) {
    if (&table == downPullBgTableView.get()) return nullptr;
    auto header = View::create({0, 0, Screen::width(), 10});
    header->setBackgroundColor(HFColorsHelper::colorForType(5));
    return header;
}

ViewPtr HFTurnOverFormViewController::viewForFooter(TableView& table, int) {
    if (&table == downPullBgTableView.get()) return nullptr;
    auto footer = View::create({0, -1, Screen::width(), 1});
    footer->setBackgroundColor(HFColorsHelper::colorForType(5));
    return footer;
}

void HFTurnOverFormViewController::didSelectRow(TableView& table, IndexPath path) {
    table.deselectRow(path, false);
    // The drop-down shares this callback, so it is told apart before the path is read as one of
    // the form's.
    if (&table == downPullBgTableView.get()) return chooseOperator(path.row);
    const auto index = indexAt(path);
    if (index && fields_[static_cast<std::size_t>(*index)].kind == TurnOverField::Kind::Region)
        showMyPicker();
}

// --- Fields

bool HFTurnOverFormViewController::shouldChangeCharacters(TextField& field, TextRange range,
                                                          const std::string& text) {
    // A negative tag becomes a huge number in the cast, so the range test catches it too.
    const auto tag = static_cast<std::size_t>(field.tag);
    if (tag >= fields_.size() || fields_[tag].kind != TurnOverField::Kind::Filtered) return true;
    static const std::regex allowed("^[a-zA-Z0-9_]*$");
    // Tests the whole text as it would be after the change, so a pasted text with one character
    // outside the set is refused entirely. The empty text matches, which lets the user delete
    // everything.
    return std::regex_match(replaceUtf16(field.text(), range, text), allowed);
}

void HFTurnOverFormViewController::textFieldDidBeginEditing(TextField& field) {
    promptLabel->setText("");
    hideMyPicker();
    // Moves the lower rows up by 35 per index: the first house row, index 4, by 140, and the
    // address, index 9 with three house rows, by 315. Fields up to the operator stay where they
    // are.
    if (field.tag > kOperator) tableView->setContentOffset({0, field.tag * kScrollPerTag}, true);
}

bool HFTurnOverFormViewController::textFieldShouldEndEditing(TextField& field) {
    const auto tag = static_cast<std::size_t>(field.tag);
    // Typed text is stored here; until editing ends, arrayCellContent still holds the old one.
    if (tag < arrayCellContent.size()) arrayCellContent[tag] = field.text();
    return true;
}

void HFTurnOverFormViewController::textFieldDidEndEditing(TextField& field) {
    // Called again so that the text is stored even when editing ends without the question above
    // having been asked; storing the same text twice changes nothing.
    textFieldShouldEndEditing(field);
    tableView->setContentOffset({0, 0}, true);
}

bool HFTurnOverFormViewController::textFieldShouldReturn(TextField& field) {
    field.endEditing(true);
    return true;
}
