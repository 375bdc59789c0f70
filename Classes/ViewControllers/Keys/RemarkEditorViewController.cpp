/*
 * Runs a one-field editor whose texts, request and ending come from subclasses. viewDidLoad reads
 * the current remark into the field and into shown_, then builds the bar, the table and the save
 * button. A save passes the checks, lets fresh_save compare shown_ with the service's record, and
 * then either shows the newer remark or sends the text. Only after the success text is dismissed
 * does the subclass's remarkSaved run. remarkField and shown_ are the state that these steps
 * share.
 */
#include "Classes/ViewControllers/Keys/RemarkEditorViewController.h"

#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/FreshSave.h"
#include "Classes/ViewControllers/Keys/MemberRequestSupport.h"
#include "Classes/Views/OlderEditorRows.h"
#include "Classes/Views/ViewCategories.h"
#include "Platform/Foundation/Json.h"
#include "Utils/ServiceURL.h"
#include "Utils/StringNull.h"

using namespace platform::ui;
using nlohmann::json;

namespace {
constexpr const char* kRemarkCellIdentifier = "Cell";
constexpr double kCaptionGap = 10;

// Turns a missing or blank value into an empty string, so the head row's labels can be filled
// without a check.
std::string textOrEmpty(const std::optional<std::string>& text) {
    return StringNull::isBlankString(text) ? std::string() : *text;
}
}  // namespace

// The table exists only once viewDidLoad has run, so a screen destroyed before that has nothing to
// detach.
RemarkEditorViewController::~RemarkEditorViewController() {
    if (tableView) detachTable(*tableView, boundsObserver_);
}

void RemarkEditorViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    const auto& texts = look();
    const double width = Screen::width();

    remarkField = TextField::create();
    remarkField->name = texts.fieldName;
    remarkField->font = FontHelper::fontWithName(kAppFontName, 15);
    remarkField->delegate = selfAs<TextFieldDelegate>();
    // An over-long stored remark can still be shortened, from its end.
    remarkField->setLimit({.maxLength = kRemarkMaxLength, .shortensAtEndOnly = true});
    const auto remark = currentRemark();
    // Keeps what was stored, with null for a missing remark, and not the caption that the field
    // shows in its place. The comparison before a save would otherwise take the caption for a
    // stored remark.
    shown_ = {{remarkKey(), remark ? nlohmann::json(*remark) : nlohmann::json()}};
    remarkField->setText(StringNull::isBlankString(remark) ? texts.caption : *remark);
    headArray = {makeCellDictionary(
        {{"imgName", SaveUserDataHelp::userLeftHeadImageFor(false).value_or("")},
         {"topLabelName", textOrEmpty(SaveUserDataHelp::readUserText("remark_name"))},
         {"bottomLabelName", textOrEmpty(SaveUserDataHelp::readUserText("detailAddress"))}})};
    dataArray = {makeCellDictionary({{"userNameLabel", texts.caption},
                                     {"userContentLabel", remarkField->text()},
                                     {"textField", texts.fieldName}})};

    const auto nav = navigationController();
    // Without a visible navigation bar the screen draws its own and starts the table below it;
    // otherwise the title and back button go into the existing bar and the table starts at 0.
    const bool ownBar = !nav || nav->isNavigationBarHidden();
    double top = 0;
    if (ownBar) {
        navView = createNavBarWith("HF_back_button_icon", texts.title, 17, false);
        navView->name = "navView";
        navView->setBackgroundColor(HFColorsHelper::colorForType(1));
        top = kBarHeight;
    } else {
        setTitle(texts.title);
        createLeftNavBarButton("HF_back_button_icon", "");
    }

    // Header 10, row 70, header 5, row 70 and two footers of 0.1 make 155.2. Scrolling is off, so
    // a height that falls behind the row, header or footer methods would cut off the remark row.
    const double tableHeight = 10 + kRowHeight + 5 + kRowHeight + 2 * 0.1;
    tableView = view()->add<TableView>({0, top, width, tableHeight}, texts.tableName);
    tableView->scrollEnabled = false;
    tableView->separatorStyle = TableView::SeparatorStyle::None;
    tableView->setBackgroundColor(Color::clear());
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());
    // The returned id is kept because the destructor needs it to detach the table.
    boundsObserver_ = reloadDataWhenResized(tableView);

    // Centred under the table: on a screen 375 wide the button starts at (375 - 150) / 2 = 112.5.
    saveButton = addFlatButton(view(), {(width - 150) / 2, tableView->frame().maxY() + 10, 150, 45},
                               "saveButton", "保存", texts.saveBorderColor);
    saveButton->titleLabel()->font = FontHelper::fontWithName(kAppFontName, 15);
    saveButton->addTarget(selfAs<RemarkEditorViewController>(), &RemarkEditorViewController::saveAction,
                          TouchUpInside);
    tableView->reloadData();
}

// Both bars' back buttons end here, since buttonClicked forwards to this method. An unsaved text
// is dropped without a question.
void RemarkEditorViewController::leftBarAction(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

std::optional<Color> RemarkEditorViewController::headColor() const {
    return HFColorsHelper::userRoleColor();
}

// The field takes all the width the caption leaves: with content 300 wide and the caption ending
// at 90, it starts at 90 and is 210 wide.
Rect RemarkEditorViewController::remarkFieldFrame(double contentWidth, double contentHeight,
                                                  double captionRight) const {
    return {captionRight, 0, contentWidth - captionRight, contentHeight};
}

void RemarkEditorViewController::alert(const std::string& message) {
    AlertViewHelp().showAletrViews(message, shared_from_this());
}

// --- Table

ViewPtr RemarkEditorViewController::viewForHeader(TableView& table, int section) {
    // The height comes from the same method the table asks, so the view and its reserved space
    // agree.
    auto header = View::create({0, 0, table.frame().width(), heightForHeader(table, section)});
    header->setBackgroundColor(Color::clear());
    return header;
}

ViewPtr RemarkEditorViewController::viewForFooter(TableView& table, int section) {
    auto footer = View::create({0, 0, table.frame().width(), heightForFooter(table, section)});
    footer->setBackgroundColor(Color::clear());
    return footer;
}

TableViewCellPtr RemarkEditorViewController::cellForRow(TableView& table, IndexPath path) {
    auto cell = older_editor_rows::dequeue(table, kRemarkCellIdentifier, kRowHeight);
    const Rect bounds = cell->frame();
    if (path.section == 0) {
        fillHeadCell(*cell, headArray.empty() ? json::object() : *headArray.front());
        cell->loadSubViewForCellRect(bounds);
    } else {
        fillRemarkCell(*cell, dataArray.empty() ? json::object() : *dataArray.front());
        cell->loadSubViewForCellRect(bounds);
        // The content frame and separator are read after loadSubViewForCellRect has been given the
        // row's rect, so keep that order.
        const Rect content = cell->customContentView()->frame();
        const double captionRight = cell->getImageAndTextSeparatorLineRect().x() - kCaptionGap;
        older_editor_rows::addCaption(cell->customContentView(), {0, 0, captionRight, content.height()},
                                      cellText(*dataArray.front(), "userNameLabel").value_or(""));
        remarkField->setFrame(remarkFieldFrame(content.width(), content.height(), captionRight));
        // There is one field for the screen's whole life, and adding it here moves it out of an
        // earlier cell. Text being typed therefore survives a table reload.
        cell->customContentView()->addSubview(remarkField);
    }
    // Runs last, when the caption and the field are already in the cell, so that they are among
    // its subviews.
    FontHelper::resetSubViewsNewFontName(kAppFontName, cell);
    return cell;
}

void RemarkEditorViewController::fillHeadCell(CustomSubTitleCell& cell, const json& row) {
    older_editor_rows::fillHead(cell, cellText(row, "imgName").value_or(""),
                                cellText(row, "topLabelName").value_or(""),
                                cellText(row, "bottomLabelName").value_or(""), headColor());
}

void RemarkEditorViewController::fillRemarkCell(CustomSubTitleCell& cell, const json&) {
    cell.customContentView()->setBackgroundColor(Color::white());
    cell.contentSeparatorlineColor = Color::lightGray();
    auto image = cell.customImageView();
    if (auto name = remarkImageName()) image->image = Image::named(*name);
    image->setHidden(true);
    cell.customLeftTitleLabel()->setText("");
}

// --- The field

bool RemarkEditorViewController::textFieldShouldReturn(TextField& field) {
    // Return only ends the editing; saving is left to the button.
    field.resignFirstResponder();
    return true;
}

void RemarkEditorViewController::textFieldDidBeginEditing(TextField&) {
    // Added when editing begins and removed when it ends, so the gesture is on the table only
    // while there is editing to end.
    addEndEditGesture(tableView);
}

void RemarkEditorViewController::textFieldDidEndEditing(TextField&) {
    removeEndEditGesture(tableView);
}

// --- Saving

void RemarkEditorViewController::saveAction(Control&) {
    const auto lockId = SaveUserDataHelp::readUserText("lock_id").value_or("");
    const auto device = SaveUserDataHelp::readUserText("uniqueIdentification").value_or("");
    const auto userId = SaveUserDataHelp::readUserText("userId").value_or("");
    const auto token = SaveUserDataHelp::storedToken();
    // Taken once, so the check, the request and the later remarkSaved all work on the same text,
    // whatever is typed meanwhile.
    const auto text = remarkField->text();
    // Blanks only would name the lock or the holder by nothing a list can show.
    if (lockId.empty() || device.empty() || userId.empty() || !token || StringNull::isBlankString(text))
        return alert("输入不能为空");
    // Asked only after the blank check, so a subclass's refusalOf can count on a text that is not
    // blank.
    if (auto refusal = refusalOf(text)) return alert(*refusal);
    remarkField->endEditing(true);
    auto weak = weakAs<RemarkEditorViewController>();
    // Both callbacks hold the screen weakly: if it closes during the read, nothing is shown and
    // nothing is sent. The request's parameters are built now, from the lock and token that were
    // just checked.
    fresh_save::saveUnlessChanged(*this,
                                  {.shown = shown_,
                                   .keys = {remarkKey()},
                                   .read = readRemark(lockId),
                                   .show =
                                       [weak](const nlohmann::json& now) {
                                           if (auto self = weak.lock()) self->showRemark(now);
                                       }},
                                  [weak, params = requestParams(*token, lockId, text), text] {
                                      if (auto self = weak.lock()) self->sendRemark(params, text);
                                  });
}

void RemarkEditorViewController::showRemark(const nlohmann::json& record) {
    // The newer record becomes the base of the next comparison. Without this, a second save would
    // be compared with the old remark and stopped again.
    shown_ = record;
    const auto remark = platform::json::textOf(record, remarkKey());
    remarkField->setText(StringNull::isBlankString(remark) ? look().caption : *remark);
}

void RemarkEditorViewController::sendRemark(const nlohmann::json& params, const std::string& text) {
    // requestPath is a pattern that serviceURL turns into the address. The text travels with the
    // callback, so remarkSaved gets what was sent and not what the field holds by then.
    member_request::sendThen(*this, serviceURL(requestPath()), params, "0", "修改成功",
                             [weak = weakAs<RemarkEditorViewController>(), text] {
                                 if (auto self = weak.lock()) self->remarkSaved(text);
                             });
}
