/*
 * Runs the common part of a password form, while the subclass supplies the texts, the command
 * model and the change itself. The fields and buttons are made once and placed into cells whenever
 * the table asks for them, so they must exist before the table reloads. `oldPassword` links the
 * fetch and the display: while it is empty a request is sent, and once filled it answers at once.
 * Whether the password is visible is held by the field's own `secureTextEntry`, which the button
 * title and text follow.
 */
#include "Classes/ViewControllers/Passwords/CurrentPasswordFormViewCtr.h"

#include "Classes/Ble/SendKeyVCModel.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Passwords/KeypadPasswordSupport.h"
#include "Classes/Views/CustomSubTitleCell.h"
#include "Classes/Views/TableFooterButton.h"
#include "Classes/Views/ViewCategories.h"
#include "Platform/UIKit/Application.h"
#include "Utils/ServiceURL.h"
#include "Utils/StringNull.h"

using namespace platform::ui;
using nlohmann::json;

namespace {
constexpr double kShowButtonWidth = 60;
constexpr double kShowButtonHeight = 40;
constexpr double kShowButtonRightGap = 20;
}  // namespace

// The model exists only if the screen was loaded. The link is dropped first, then the model lets
// go of the screen that is being destroyed.
CurrentPasswordFormViewCtr::~CurrentPasswordFormViewCtr() {
    if (!commandModel_) return;
    commandModel_->disConnectionLockForFinish(nullptr);
    commandModel_->setCurrentViewController(nullptr);
}

// A missing value and a stored empty one both read as "", so callers cannot tell them apart.
std::string CurrentPasswordFormViewCtr::stored(const char* key) {
    return SaveUserDataHelp::readUserText(key).value_or("");
}

void CurrentPasswordFormViewCtr::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(texts_.title);
    auto bar = createNavBarWith("HF_back_button_icon", texts_.title, 17, true);
    bar->setBackgroundColor(HFColorsHelper::colorForType(1));
    const double width = Screen::width();
    tableView =
        view()->add<TableView>({0, kBarHeight, width, view()->bounds().height() - kBarHeight}, "tableView");
    tableView->separatorStyle = TableView::SeparatorStyle::None;
    tableView->dataSource = selfAs<CurrentPasswordFormViewCtr>();
    tableView->setDelegate(selfAs<CurrentPasswordFormViewCtr>());
    // The table must exist by now, because loadData fills the rows and then reloads it. Until then
    // `dataArray` is empty and the password section has no rows.
    loadData();
    setPWButton = table_footer_button::install(tableView, "确认", "setPWButton");
    setPWButton->addTarget(selfAs<CurrentPasswordFormViewCtr>(),
                           &CurrentPasswordFormViewCtr::setPWButtonClicked, TouchUpInside);
    // This cannot move to the constructor: makeCommandModel is pure virtual there, and
    // shared_from_this works only once a shared_ptr owns the screen.
    commandModel_ = makeCommandModel();
    commandModel_->setCurrentViewController(shared_from_this());
    commandModel_->bleAvailable();
    observe(Keyboard::kWillShowNotification, &CurrentPasswordFormViewCtr::keyboardShow);
    observe(Keyboard::kWillHideNotification, &CurrentPasswordFormViewCtr::keyboardHide);
}

TextFieldPtr CurrentPasswordFormViewCtr::makeField(const std::string& name, const std::string& placeholder) {
    auto field = TextField::create();
    field->name = name;
    field->font = FontHelper::fontWithName(kAppFontName, 15);
    field->setBackgroundColor(Color::clear());
    field->secureTextEntry = true;
    field->placeholder = placeholder;
    field->delegate = selfAs<TextFieldDelegate>();
    // Only the two entry fields have a placeholder and get the number pad. The current-password
    // field passes "" and is disabled, so it never needs a keyboard.
    if (!placeholder.empty()) field->keyboardType = KeyboardType::NumberPad;
    return field;
}

void CurrentPasswordFormViewCtr::loadData() {
    oldPasswordTF = makeField("oldPasswordTF", "");
    // A fixed text stands in for the password, so the masked field gives away neither its length
    // nor whether one is set.
    oldPasswordTF->setText(kHiddenText);
    oldPasswordTF->setEnabled(false);
    setNewPasswordTF = makeField("setNewPasswordTF", texts_.newPlaceholder);
    ensureNewPasswordTF = makeField("ensureNewPasswordTF", texts_.againPlaceholder);
    // Made in a holder the row takes it from.
    showOldPWButton = addFlatButton(View::create(), {0, 0, kShowButtonWidth, kShowButtonHeight},
                                    "showOldPWButton", kShowTitle);
    showOldPWButton->material.backgroundFadeColor = Color::white(1, 0.5);
    showOldPWButton->addTarget(selfAs<CurrentPasswordFormViewCtr>(),
                               &CurrentPasswordFormViewCtr::showOldPWButtonClicked, TouchUpInside);
    // The order is relied on: cellForRow gives row 0 the show button and lays the other rows out
    // without it.
    dataArray = {{texts_.passwordImage, "", oldPasswordTF},
                 {std::nullopt, "", setNewPasswordTF},
                 {std::nullopt, "", ensureNewPasswordTF}};
    tableView->setBackgroundColor(Color::clear());
    // The user cannot scroll the table; keyboardShow and keyboardHide move it in code.
    tableView->scrollEnabled = false;
    tableView->reloadData();
}

void CurrentPasswordFormViewCtr::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (setPWButton) setPWButton->setBackgroundColor(view()->backgroundColor().value_or(Color::clear()));
    // No busy indicator and no completion here. Coming back to the screen sends nothing once the
    // password is known, but while none is set each appearance asks again.
    getOldPasswordShowHUD(false, nullptr);
}

void CurrentPasswordFormViewCtr::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    view()->endEditing(true);
}

void CurrentPasswordFormViewCtr::buttonClicked(Control&) {
    view()->endEditing(true);
    if (auto nav = navigationController()) nav->pop(true);
}

void CurrentPasswordFormViewCtr::alert(const std::string& message) {
    AlertViewHelp().showAletrViews(message, shared_from_this());
}

// --- The password now set

void CurrentPasswordFormViewCtr::getOldPasswordShowHUD(bool showHUD,
                                                       std::function<void(platform::Status)> finish) {
    // With the password known, `finish` runs before this method returns, so callers must have
    // their state ready before the call.
    if (!oldPassword.empty()) {
        if (finish) finish({});
        return;
    }
    if (showHUD) showHUB();
    const auto url = serviceURL(SendKeyVCModel::kViewURL);
    const std::string opType = texts_.viewOpType;
    // The reply does not keep the screen alive. If the screen is gone when it arrives, `finish` is
    // not called.
    auto weak = weakAs<CurrentPasswordFormViewCtr>();
    // Sent for this screen, so leaving it cancels the request.
    auto model = std::make_shared<SendKeyVCModel>();
    model->setCurrentViewController(shared_from_this());
    model->requestForPWDViewWithWithLock_id(
        stored("lock_id"), opType,
        [weak, url, opType, finish](std::optional<json> reply, platform::ErrorPtr error) {
            auto self = weak.lock();
            if (!self) return;
            auto judged = keypad_password::judgedReply(reply, error, url, opType);
            platform::Status outcome;
            if (judged->code == NetWorkRemindResult::kSuccess) {
                // A successful reply without a password still counts as done. {"data":
                // {"pwd_text": "135790"}} fills `oldPassword`, while {"data": null} leaves it
                // empty with no error, which showFetched then reports as not set.
                const auto data = reply->value("data", json());
                const auto text = data.is_object() ? server_reply::textOf(data, "pwd_text").value_or("") : "";
                if (!text.empty()) self->oldPassword = text;
            } else {
                // The caller gets the error in either case; the dialog appears only if
                // refusalToShow finds something to show.
                outcome = judged;
                if (const auto shown = service::refusalToShow(judged))
                    self->showDialog(shown->description, kDialogForever);
            }
            self->hideHUB();
            if (finish) finish(outcome);
        });
}

void CurrentPasswordFormViewCtr::showOldPWButtonClicked(Control&) {
    if (!oldPasswordTF->secureTextEntry) return showOldPWActionForActionSender();
    keypad_password::afterIdentityCheck(weakAs<CurrentPasswordFormViewCtr>(),
                                        &CurrentPasswordFormViewCtr::showOldPWActionForActionSender);
}

void CurrentPasswordFormViewCtr::showOldPWActionForActionSender() {
    if (isRequestOldPW) return;
    // Set before the fetch, because the completion may run at once and clears it. Set afterwards,
    // it would stay true and block every later press. It is cleared after a failure too, so the
    // user can try again.
    isRequestOldPW = true;
    auto weak = weakAs<CurrentPasswordFormViewCtr>();
    getOldPasswordShowHUD(true, [weak](platform::Status fetched) {
        auto self = weak.lock();
        if (!self) return;
        if (fetched) self->showFetched();
        self->isRequestOldPW = false;
    });
}

void CurrentPasswordFormViewCtr::showFetched() {
    // Nothing to reveal: the field and button are put back to their masked state instead of being
    // toggled.
    if (oldPassword.empty()) {
        showDialog(texts_.notSet, kDialogForever);
        oldPasswordTF->secureTextEntry = true;
        oldPasswordTF->setText(kHiddenText);
        showOldPWButton->setTitle(kShowTitle);
        return;
    }
    // The flag flips first, and text and title are then chosen from its new value. With "135790"
    // fetched, the first press shows that text under "隐藏", and the next restores "000000" under
    // "查看".
    oldPasswordTF->secureTextEntry = !oldPasswordTF->secureTextEntry;
    oldPasswordTF->setText(oldPasswordTF->secureTextEntry ? kHiddenText : oldPassword);
    showOldPWButton->setTitle(oldPasswordTF->secureTextEntry ? kShowTitle : kHideTitle);
}

// --- Setting

void CurrentPasswordFormViewCtr::setPWButtonClicked(Control&) {
    // Virtual: the form's own checks and change.
    keypad_password::afterIdentityCheck(weakAs<CurrentPasswordFormViewCtr>(),
                                        &CurrentPasswordFormViewCtr::modfiyPWAction);
}

// Takes copies, so later typing or another stored lock does not alter a change under way. Only the
// first entry is read: the form must have compared it with the second before calling. The busy
// indicator is left showing, so the form has to hide it when its change ends.
CurrentPasswordFormViewCtr::Change CurrentPasswordFormViewCtr::beginChange() {
    view()->endEditing(true);
    showHUB();
    return {setNewPasswordTF->text(), stored("lock_id"), stored("lock_no")};
}

// --- Keyboard

void CurrentPasswordFormViewCtr::keyboardShow(const platform::Notification& notification) {
    // The second argument is the y of the keyboard's top edge: on a screen 800 high, a keyboard of
    // 300 gives 500.
    const double covered = keypad_password::coveredHeight(
        *setPWButton, Screen::height() - keyboardEndFrame(notification).height());
    if (covered <= 0) return;
    auto offset = tableView->contentOffset();
    // Added to the present offset, not set, so a shift made for an earlier keyboard notification
    // is kept. With 40 covered, an offset of 0 becomes 40.
    offset.y += covered;
    tableView->setContentOffset(offset, false);
}

void CurrentPasswordFormViewCtr::keyboardHide() {
    tableView->setContentOffset({0, 0}, true);
}

void CurrentPasswordFormViewCtr::textFieldDidBeginEditing(TextField& field) {
    // The gesture is on the table only while a field is edited; textFieldDidEndEditing takes it
    // off again, so the two must stay paired.
    addEndEditGesture(tableView);
    currentEditingTF = std::static_pointer_cast<TextField>(field.shared_from_this());
}

void CurrentPasswordFormViewCtr::textFieldDidEndEditing(TextField& field) {
    removeEndEditGesture(tableView);
    // Cleared only if it still points at this field, so a field that has begun editing in the
    // meantime stays recorded.
    if (currentEditingTF.lock().get() == &field) currentEditingTF.reset();
}

// --- Table

ViewPtr CurrentPasswordFormViewCtr::viewForHeader(TableView& table, int section) {
    auto header = View::create({0, 0, table.frame().width(), heightForHeader(table, section)});
    header->setBackgroundColor(Color::clear());
    return header;
}

ViewPtr CurrentPasswordFormViewCtr::viewForFooter(TableView& table, int section) {
    // heightForFooter gives section 0 a height of 0, so it needs no view; the two must agree on
    // which section has a footer.
    if (section != 1) return nullptr;
    auto footer = View::create({0, 0, table.frame().width(), heightForFooter(table, section)});
    footer->setBackgroundColor(Color::clear());
    return footer;
}

TableViewCellPtr CurrentPasswordFormViewCtr::cellForRow(TableView& table, IndexPath p) {
    // Head and password cells are styled differently, so each kind has its own identifier and is
    // never reused as the other.
    const char* identifier = p.section == 0 ? "titleCell" : "cell";
    auto cell = std::dynamic_pointer_cast<CustomSubTitleCell>(table.dequeueReusableCell(identifier));
    if (cell) {
        // The fields and the button are added below on each call, so a reused cell is emptied
        // first or it would keep the controls of its former row.
        cell->clearSubViews();
    } else {
        cell = CustomSubTitleCell::create(TableViewCell::Style::Subtitle, identifier);
    }
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    cell->setBackgroundColor(Color::clear());
    const Rect bounds{0, 0, table.frame().width(), kRowHeight};
    cell->setFrame(bounds);
    if (p.section == 0) {
        cell->setAddPaperEffect(false);
        cell->contentInset = {0, 10, 0, 10};
        cell->customContentView()->setBackgroundColor(
            HFColorsHelper::userRoleColor().value_or(Color::clear()));
        cell->contentSeparatorlineColor = Color::white();
        if (auto image = SaveUserDataHelp::userLeftHeadImageFor(false))
            cell->customImageView()->image = Image::named(*image);
        auto title = cell->customLeftTitleLabel();
        title->setText(stored("remark_name"));
        title->textColor = Color::white();
        const auto address = stored("detailAddress");
        auto subtitle = cell->customLeftSubTitleLabel();
        // A missing address shows the placeholder in dimmed white, so it is not mistaken for a
        // real one.
        const bool blank = StringNull::isBlankString(address);
        subtitle->setText(blank ? kNoAddress : address);
        subtitle->textColor = blank ? Color::white(1, 0.6) : Color::white();  // the light text colour
        cell->loadSubViewForCellRect(bounds);
    } else {
        // `at` throws on a row outside the vector; numberOfRows counts the same vector, which
        // keeps the index in range.
        const Row& row = dataArray.at(static_cast<std::size_t>(p.row));
        cell->contentInset = {1, 10, 1, 10};
        cell->customContentView()->setBackgroundColor(Color::white());
        cell->contentSeparatorlineColor = Color::lightGray();
        if (row.imgName) {
            cell->customImageView()->image = Image::named(*row.imgName);
            cell->customImageView()->setFrame({0, 0, 30, 30});
        }
        cell->customLeftTitleLabel()->setText(row.text);
        cell->loadSubViewForCellRect(bounds);
        // Taken after loadSubViewForCellRect, as the positions below depend on the laid-out
        // content view and title label.
        const Rect content = cell->customContentView()->frame();
        if (p.row == 0) {
            // For content 355 wide and 58 high, the button starts at 355 - 20 - 60 = 275 and at y
            // (58 - 40) / 2 = 9. The field fills the space from the title label's right edge to
            // 275.
            const double buttonX = content.width() - kShowButtonRightGap - kShowButtonWidth;
            showOldPWButton->setFrame(
                {buttonX, (content.height() - kShowButtonHeight) / 2, kShowButtonWidth, kShowButtonHeight});
            cell->customContentView()->addSubview(showOldPWButton);
            const double fieldX = cell->customLeftTitleLabel()->frame().maxX();
            row.textfield->setFrame({fieldX, 0, buttonX - fieldX, content.height()});
        } else {
            // There is no button here, so the field starts at 10 and ends 20 before the right
            // edge: 10 to 335 for content 355 wide.
            row.textfield->setFrame({10, 0, content.width() - 30, content.height()});
        }
        cell->customContentView()->addSubview(row.textfield);
    }
    // Done last, so that the font also reaches the field and button added above.
    FontHelper::resetSubViewsNewFontName(kAppFontName, cell->contentView());
    return cell;
}
