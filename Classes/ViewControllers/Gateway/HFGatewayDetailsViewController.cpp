/*
 * Shows one gateway in a fixed table of rows and lets the user save, hand over or delete it.
 * Loading builds the views and asks for the details; the reply passes through showGatewayDetail to
 * showDetails, which fills the fields, the region code and the signal image and switches saving
 * on. The row arrays and fields_ share one index, the row number, and a reload only seats the kept
 * fields in new cells. The region is held twice, as the visible text and as editing.regionCode,
 * and the code is what a save sends as "region_code". A save compares with the service first and
 * then goes through sendEdit.
 */
#include "Classes/ViewControllers/Gateway/HFGatewayDetailsViewController.h"

#include "Classes/Core/Network/ReplyFields.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/AccountRequest.h"
#include "Classes/Domain/FreshSave.h"
#include "Classes/ViewControllers/Gateway/HFDeleteGatewayView.h"
#include "Classes/ViewControllers/LockSettings/HFAddressViewController.h"
#include "Classes/ViewControllers/LockSettings/HFTurnOverFormViewController.h"
#include "Classes/Views/ViewCategories.h"
#include "Classes/Views/XTAlertController.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Utils/ServiceURL.h"
#include "Utils/StringNull.h"

using namespace platform::ui;
using nlohmann::json;

namespace {

constexpr const char* kDeleted = "删除成功";
constexpr const char* kDeleteSucceeded = "KX0000";
constexpr const char* kRequestFailed = "网络请求出错了";

// Needs no screen, so it can serve as a completion that outlives one.
void postBackToList() {
    platform::NotificationCenter::defaultCenter().post(kBackLockerListViewNotification);
}

// Relies on isBlankString counting a missing text as blank, since anything else is dereferenced.
std::string orEmpty(const OptText& text) {
    return StringNull::isBlankString(text) ? std::string() : *text;
}

}  // namespace

// A missing "gatewayId" becomes an empty id, for which viewDidLoad asks for no details and
// saveAction refuses. Without a "model" the record stays null, and the Wi-Fi screen is then opened
// without one.
std::shared_ptr<HFGatewayDetailsViewController> HFGatewayDetailsViewController::fromOptions(
    const json& options) {
    auto screen = ViewController::create<HFGatewayDetailsViewController>();
    screen->setGatewayId(platform::json::textOf(options, "gatewayId").value_or(""));
    if (auto model = ScreenMakers::modelOption<HFUserGatewayListModel>(options, "model"))
        screen->setModel(std::move(model));
    return screen;
}

// The status is tested first, so "01" shows the offline image even when wifi_rssi holds a strong
// value.
std::string HFGatewayDetailsViewController::signalImageName(const HFUserGatewayDetailsModel& details) {
    if (details.comu_status == std::string("01")) return gateway_images::kOffline;
    return gateway_images::signalImageName(details.wifi_rssi);
}

// --- Loading

void HFGatewayDetailsViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    navView =
        createNavBarWith({.title = kTitle, .titlesScreen = true, .systemBackButton = true, .name = "navView"})
            .view;
    navView->setBackgroundColor(HFColorsHelper::colorForType(1));
    turnOverButton = view()->add<Button>({Screen::width() - 60, 20, 50, 44}, "turnGatewayOverButton");
    turnOverButton->setTitle("移交");
    turnOverButton->addTarget(selfAs<HFGatewayDetailsViewController>(),
                              &HFGatewayDetailsViewController::turnGatewayOver, TouchUpInside);
    // The wheel starts on the region last stored on the phone, whatever the gateway's.
    editing.regionCode = SaveUserDataHelp::readUserText("regionCode");
    // Copied before the wheel is made, so the last step gets the stored code whatever happens to
    // editing.regionCode in between.
    const auto storedCode = editing.regionCode;
    makeSheet();
    // Without a token the block runs inside this call, before the table and its fields exist. That
    // is harmless because a failed reply only sets an empty dataModel and never reaches
    // showDetails, which needs those views.
    if (!gatewayId_.empty()) getGatewayDetail();
    createTableView();
    // Nothing read yet to send back; without a gateway or a session the save's own checks refuse.
    saveButton->setEnabled(gatewayId_.empty() || !SaveUserDataHelp::storedToken());
    // Comes after makeSheet and createTableView, because it styles the sheet's button as well as
    // the footer and its save button.
    createButton();
    addData();
    editing.wheel->getALlDBData(storedCode);
}

// Builds the sheet without adding it to the screen; showMyPicker passes the view when the sheet is
// wanted. The button bar lies on top and the wheel starts right below it, so the sheet's height is
// the sum of both.
void HFGatewayDetailsViewController::makeSheet() {
    const double width = Screen::width();
    const double bar = HFAddressViewController::kSheetBarHeight;
    pickerBackView = View::create({0, 0, width, bar + HFAddressViewController::kWheelHeight});
    pickerBackView->name = "pickerBackView";
    pickerBackView->setBackgroundColor(Color::white());
    sureBtnForPV = pickerBackView->add<MaterialButton>({0, 0, width, bar}, "sureBtnForPV");
    sureBtnForPV->setTitle("确定");
    sureBtnForPV->addTarget(selfAs<HFGatewayDetailsViewController>(),
                            &HFGatewayDetailsViewController::sureActForPV, TouchUpInside);
    pickerView =
        pickerBackView->add<PickerView>({0, bar, width, HFAddressViewController::kWheelHeight}, "pickerView");
    editing.sheet = pickerBackView;
    // The screen owns editing, so the callback holds the screen weakly; a strong capture could
    // keep the screen alive through its own wheel.
    editing.makeWheel(pickerView, true,
                      [weak = weakAs<HFGatewayDetailsViewController>()](const RegionChoice& choice) {
                          if (auto self = weak.lock()) {
                              self->regionTextField->setText(choice.text);
                              self->tableView->reloadData();
                          }
                      });
}

// Makes the fields before the table gets its data source, since cellForRow takes them from
// fields_. Must run before showDetails, which writes to the fields and to the save button.
void HFGatewayDetailsViewController::createTableView() {
    const double width = Screen::width();
    for (int row = 0; row < kRowCount; ++row) {
        auto field = TextField::create();
        // The tag carries the row number, by which textFieldDidBeginEditing recognises the address
        // field.
        field->tag = row;
        field->delegate = selfAs<TextFieldDelegate>();
        // Only the remark and the address are typed. The region is disabled here and set through
        // the sheet, which opens when its row is selected.
        field->setEnabled(row == kRemarkRow || row == kAddressRow);
        fields_[static_cast<std::size_t>(row)] = field;
    }
    remarkNameTextField = fields_[kRemarkRow];
    remarkNameTextField->name = "remarkNameTextField";
    regionTextField = fields_[kRegionRow];
    regionTextField->name = "regionTextField";
    addressTextField = fields_[kAddressRow];
    addressTextField->name = "addressTextField";
    fields_[kNumberRow]->name = "nodeNoTextField";

    tableView = view()->add<TableView>({0, kBarHeight, width, Screen::height() - kBarHeight}, "tableView");
    tableView->setBackgroundColor(Color::white());
    tableView->separatorStyle = TableView::SeparatorStyle::None;
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());
    saveView = View::create({0, 0, width, kFooterHeight});
    saveView->name = "saveView";
    // With a footer height of 80 the button covers 20 to 64, which leaves 16 points below it.
    saveButton = saveView->add<MaterialButton>({15, 20, width - 30, 44}, "saveButton");
    saveButton->setTitle("保存");
    saveButton->setTitleColor(Color::black());
    saveButton->addTarget(selfAs<HFGatewayDetailsViewController>(),
                          &HFGatewayDetailsViewController::saveAction, TouchUpInside);
    tableView->setTableFooterView(saveView);
}

void HFGatewayDetailsViewController::createButton() {
    setButtonBorderAttribute(sureBtnForPV);
    sureBtnForPV->setBackgroundColor(HFColorsHelper::colorForType(4));
    sureBtnForPV->setTitleColor(HFColorsHelper::colorForType(0));
    saveView->setBackgroundColor(Color::white());
    setButtonBorderAttribute(saveButton);
}

// The arrays run parallel, one entry per row, and must keep the order of the row constants: entry
// 3 is the region (kRegionRow) and entry 4 the address (kAddressRow). Entry 2 is a heading without
// content, and the two rows after it are indented under it.
void HFGatewayDetailsViewController::addData() {
    arrayIconName = {"TTV_dev_list_gateway_selected",
                     "TTV_dev_list_more",
                     "TTV_lock_manage_address_2",
                     "HF_lock_list_setting_first_used_selected",
                     "HF_lock_list_setting_first_used_selected",
                     "TTV_lock_setting_unknown",
                     "TTV_dev_list_delete"};
    // didSelectRow compares against these exact texts, so a changed title has to be changed there
    // too or its row stops responding.
    arrayTitle = {"网关编码:", "备注名:", "安装地址:", "地区信息:", "详细地址:", "WiFi设置", "删除网关"};
    // The first image is a placeholder until showDetails puts the real signal there; an empty name
    // means no image on the right.
    arrayArrowName = {kNoSignalYet, "", "", "", "", "back_member", "back_member"};
    tableView->reloadData();
}

// --- Details

void HFGatewayDetailsViewController::getGatewayDetail() {
    vcModel_ = std::make_shared<HFGatewayDetailsVCModel>();
    vcModel_->setCurrentViewController(selfAs<ViewController>());
    vcModel_->requestForGatewayInfoWithGateway_id(
        gatewayId_, [weak = weakAs<HFGatewayDetailsViewController>()](service::Answer reply) {
            if (auto self = weak.lock()) self->showGatewayDetail(reply);
        });
}

void HFGatewayDetailsViewController::showGatewayDetail(const service::Answer& reply) {
    const auto data =
        reply_field::read(serviceURL(HFGatewayDetailsVCModel::kViewURL), reply, [](const json& body) {
            return reply_field::objectWithTexts(reply_field::dataObject(body), "data", {"node_no"});
        });
    // Replaced even when the read failed, so dataModel is then an empty record and not null, and
    // turnGatewayOver still passes a "dataModel" option.
    dataModel = std::make_shared<HFUserGatewayDetailsModel>();
    if (data) showDetails(*data);
}

// Serves both the first read and a save that found newer values. In the second case the service's
// values overwrite what the user has typed.
void HFGatewayDetailsViewController::showDetails(const json& data) {
    dataModel = std::make_shared<HFUserGatewayDetailsModel>();
    dataModel->setValuesForKeys(data);
    // A record without a number stops here, leaving the fields, the region code and the save
    // button as they were.
    if (!dataModel->node_no) return;
    saveButton->setEnabled(true);
    // Takes the place of the phone's stored region, even when the gateway has no code; the name
    // lookup below and a later save then use an empty string. It has to be set before that lookup,
    // which reads it.
    editing.regionCode = dataModel->region_code;
    remarkName = orEmpty(dataModel->remark_name);
    regionAddress =
        RegionWheel::regionCodeToRegionName(editing.regionCode.value_or(""), editing.wheel->addressDB());
    // Ordered by row: number, remark, the empty heading, region, address, then two rows without
    // content. The number reaches its field only as a placeholder, since the second loop leaves
    // row 0 out.
    arrayTextFieldContent = {*dataModel->node_no,         remarkName, "", regionAddress,
                             orEmpty(dataModel->address), "",         ""};
    for (int row = 0; row < kRowCount; ++row)
        fields_[static_cast<std::size_t>(row)]->placeholder =
            arrayTextFieldContent[static_cast<std::size_t>(row)];
    // The current values are the fields' texts too, so a save keeps what the user did not change.
    for (int row : {kRemarkRow, kRegionRow, kAddressRow}) {
        const auto index = static_cast<std::size_t>(row);
        fields_[index]->setText(arrayTextFieldContent[index]);
    }
    // Set before the reload, because cellForRow reads the image name from this array.
    arrayArrowName[kNumberRow] = signalImageName(*dataModel);
    tableView->reloadData();
}

// --- Table

TableViewCellPtr HFGatewayDetailsViewController::cellForRow(TableView&, IndexPath path) {
    const auto row = static_cast<std::size_t>(path.row);
    auto cell = HFGatewayDetailsCommonCell::create("cellID");
    cell->setFrame({0, 0, Screen::width(), kRowHeight});
    cell->iconView->image = Image::named(arrayIconName[row]);
    cell->title->setText(arrayTitle[row]);
    cell->arrowView->image = arrayArrowName[row].empty() ? nullptr : Image::named(arrayArrowName[row]);
    cell->arrowView->contentMode = ContentMode::Center;
    // Named for its image, so the driver finds the signal shown.
    if (path.row == kNumberRow) cell->arrowView->name = arrayArrowName[row];
    cell->arrowView->dumpsImage = path.row == kNumberRow;
    // The row's kept field takes the place of the one the cell brought along. It copies that
    // field's frame first, then the cell's field is removed and the pointer is moved, so code
    // going through cell->textField reaches the kept one.
    auto own = fields_[row];
    own->setFrame(cell->textField->frame());
    cell->textField->removeFromSuperview();
    cell->contentView()->addSubview(own);
    cell->textField = own;
    if (path.row == kRegionRow || path.row == kAddressRow) cell->setLeftMargin(kIndent);
    return cell;
}

// Chooses by title, not by row number. Rows with other titles, such as the number or the remark,
// are only deselected.
void HFGatewayDetailsViewController::didSelectRow(TableView& table, IndexPath path) {
    table.deselectRow(path, true);
    const auto& title = arrayTitle[static_cast<std::size_t>(path.row)];
    if (title == "地区信息:") {
        StatisticsHelper::clickLogEventWithEventID("060404");
        showMyPicker();
    } else if (title == "WiFi设置") {
        StatisticsHelper::clickLogEventWithEventID("060403");
        json options = json::object();
        // Passes the record of the device list's row, not the details read by this screen; without
        // it the options stay empty.
        if (model_) options["nodeModel"] = model_->textValues();
        auto nav = navigationController();
        if (auto screen = ScreenMakers::make("HFGatewayWIFIListViewCtr", options); nav && screen)
            nav->push(screen, true);
    } else if (title == "删除网关") {
        StatisticsHelper::clickLogEventWithEventID("060405");
        showDeletePopUp();
    }
}

// --- Fields and the region sheet

void HFGatewayDetailsViewController::showMyPicker() {
    // Ends typing first, so the keyboard and the sheet are not open together.
    view()->endEditing(true);
    editing.showSheet(view());
}

void HFGatewayDetailsViewController::sureActForPV(Control&) {
    // Asks editing for the choice instead of relying on the wheel's callback, so confirming
    // without having turned the wheel still fills the region field.
    regionTextField->setText(editing.setRegionAddress().text);
    tableView->reloadData();
    hideMyPicker();
}

void HFGatewayDetailsViewController::touchesBegan(const Touches& touches) {
    hideMyPicker();
    HFBaseViewController::touchesBegan(touches);
}

void HFGatewayDetailsViewController::textFieldDidBeginEditing(TextField& field) {
    // The gesture is on the table only while a field is being edited; textFieldDidEndEditing takes
    // it off again. The sheet closes here, so typing and the wheel do not compete.
    addEndEditGesture(tableView);
    hideMyPicker();
    if (field.tag == kAddressRow) StatisticsHelper::clickLogEventWithEventID("060404");
}

void HFGatewayDetailsViewController::textFieldDidEndEditing(TextField&) {
    removeEndEditGesture(tableView);
}

bool HFGatewayDetailsViewController::textFieldShouldReturn(TextField& field) {
    field.endEditing(true);
    return true;
}

// --- Saving, handing over, going back

void HFGatewayDetailsViewController::saveAction(Control&) {
    addressTextField->endEditing(true);
    // Covers the cases in which viewDidLoad leaves the button enabled although there is nothing to
    // save: the user gets an alert, and nothing is read or sent.
    if (!SaveUserDataHelp::readUserText("token") || gatewayId_.empty()) {
        account_request::alert(*this, "输入不能为空");
        return;
    }
    // Null until a details reply has come; with no shown values to compare, the edit is sent
    // directly.
    if (!dataModel) return sendEdit();
    auto weak = weakAs<HFGatewayDetailsViewController>();
    // Only the three values this screen can edit are compared. If the remark was shown as "A" and
    // the service now holds "B", showDetails displays "B" and sendEdit does not run; if only the
    // signal strength has changed, the edit goes out.
    fresh_save::saveUnlessChanged(
        *this,
        {.shown = dataModel->textValues(),
         .keys = {"remark_name", "region_code", "address"},
         .read = fresh_save::dataOf(*this, HFGatewayDetailsVCModel::kViewURL, {{"node_id", gatewayId_}}),
         .show =
             [weak](const json& now) {
                 if (auto self = weak.lock()) self->showDetails(now);
             }},
        [weak] {
            if (auto self = weak.lock()) self->sendEdit();
        });
}

// Sends the fields' texts, never their placeholders: a remark the user has cleared goes out as an
// empty string, although the old one is visible again as the placeholder.
void HFGatewayDetailsViewController::sendEdit() {
    const std::string code = editing.regionCode.value_or("");
    const json params = {{"access_token", SaveUserDataHelp::readUserText("token").value_or("")},
                         {"node_id", gatewayId_},
                         {"remark_name", remarkNameTextField->text()},
                         {"op_type", "1"},
                         {"region_code", code},
                         {"address", addressTextField->text()}};
    // The code travels in the form and also beside the two shown texts, which sendAddress receives
    // separately from the request.
    LockAddressEditing::sendAddress(*this, kEditPath, params,
                                    {regionTextField->text(), addressTextField->text(), code, std::nullopt},
                                    postBackToList);
}

void HFGatewayDetailsViewController::turnGatewayOver(Control&) {
    json options = json::object();
    // Hands on the details as last read. Before any reply there are none, and the hand-over screen
    // opens without the option.
    if (dataModel) options["dataModel"] = dataModel->textValues();
    auto nav = navigationController();
    if (auto screen = ScreenMakers::make("HFGuideToTurnGatewayViewController", options); nav && screen)
        nav->push(screen, true);
}

void HFGatewayDetailsViewController::buttonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

// --- Deleting

void HFGatewayDetailsViewController::showDeletePopUp() {
    auto popUp = HFDeleteGatewayView::create();
    popUp->setBackgroundColor(Color::white());
    popUp->setActionButtonClickedBlock(
        [weak = weakAs<HFGatewayDetailsViewController>()](long index, const std::any&) {
            // Either button closes the pop-up, and the deletion starts only after that, so its
            // busy indicator and dialogs do not meet the pop-up. The screen is looked up again
            // then, as it may have gone in the meantime.
            XTAlertControllerManager::shareManager()->dismissFinish([weak, index] {
                auto self = weak.lock();
                if (self && index == 1) self->deleteGateway();
            });
        });
    XTAlertControllerManager::shareManager()->showAlertView(popUp);
}

void HFGatewayDetailsViewController::deleteGateway() {
    // A local is enough: the request's block captures the address and the finish block but not the
    // model, so the reply still arrives after this function has returned.
    auto model = std::make_shared<HFGatewayDetailsVCModel>();
    model->setCurrentViewController(selfAs<ViewController>());
    // Shown before the request, because without an id or a token the block runs at once; in the
    // other order its hideHUB would come first and the indicator would stay.
    showHUB();
    model->requestForDeleteGatewayWithGateway_id(
        gatewayId_, [weak = weakAs<HFGatewayDetailsViewController>()](service::Answer reply) {
            auto self = weak.lock();
            if (!self) return;
            self->hideHUB();
            if (!reply) {
                // Nothing sent, or nobody answered: nothing to say.
                if (!platform::quiet(reply)) self->showDialog(kRequestFailed, kDialogForever);
                return;
            }
            const json& body = *reply;
            // A reply without "rlt_code" compares unequal and is treated as a refusal.
            if (platform::json::textOf(body, "rlt_code") == std::string(kDeleteSucceeded)) {
                self->showDialog(kDeleted, kDialogForever, [weak] {
                    if (auto self = weak.lock()) {
                        if (auto nav = self->navigationController()) nav->pop(true);
                    }
                    // Outside the check on the screen, so the list is told of the deletion even if
                    // this screen has gone by the time the dialog closes.
                    postBackToList();
                });
                return;
            }
            // A refusal keeps the screen open and shows the service's own text, or an empty one
            // when the reply has none.
            self->showDialog(platform::json::textOf(body, "rlt_msg").value_or(""), kDialogForever);
        });
}
