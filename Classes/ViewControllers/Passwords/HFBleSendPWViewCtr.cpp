/*
 * Runs a two-tab form that issues keypad passwords: one tab for a one-time password, the other for
 * one with a start and an end. The forms are built once as detached views, and one table shows
 * them inside its cells, with pwType choosing the set. The chosen window lives only as text on
 * four date and time buttons: presets and pickers write it, sending reads it back. A send checks
 * the fields, shows the waiting indicator, calls the model and takes the answer through a weak
 * reference; a success posts the notification that reloads the password lists.
 */
#include "Classes/ViewControllers/Passwords/HFBleSendPWViewCtr.h"

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Passwords/PasswordScreenSupport.h"
#include "Classes/Views/WindowButtons.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Platform/Foundation/Text.h"
#include "Utils/PhoneNumberValidate.h"
#include "Utils/SmsPasswordHelper.h"
#include "Utils/StringNull.h"
#include "Utils/WindowPresetHelper.h"

using namespace platform::ui;
using nlohmann::json;
using password_screens::kMargin;

namespace {

constexpr double kTabHeight = 44;
constexpr double kFieldHeight = 40;
constexpr double kUserInfoRowHeight = 100;
constexpr double kCustomPWRowHeight = 50;
// Taller than its content: the last control, the send button, ends at 175 + 44 = 219 and the rest
// of the row stays blank.
constexpr double kValidTimeRowHeight = 400;
constexpr double kWindowRowHeight = 36;
constexpr std::size_t kMinOwnText = 6;
constexpr std::size_t kMaxOwnText = 16;
constexpr const char* kOneTimeOpType = "0";
constexpr const char* kServicePeriodType = "4";
constexpr const char* kSenderPeriodType = "3";
// The two tabs use different identifiers, so a cell made for one tab is not handed out for the
// other.
constexpr const char* kOneTimeCell = "oneTimeCell";
constexpr const char* kLongTimeCell = "longTimePWCell";

// The service's preset behind each of the tab's presets.
constexpr int kPresetTypes[] = {WindowPresetHelper::kCustom, WindowPresetHelper::kOneDay,
                                WindowPresetHelper::kOneWeek, WindowPresetHelper::kOneMonth,
                                WindowPresetHelper::kOneYear};
// Must keep the order of kPresetTypes: the index of the tapped segment is stored as
// pwValidTimeSpaceType and later looks up that table. A title moved on its own would name one
// preset and apply another.
constexpr const char* kPresetTitles[] = {"自定义", "一天", "一周", "一月", "一年"};

platform::Micros now() {
    return platform::phone_clock::now();
}

// An icon and a caption, the left view of a form field.
ViewPtr captionView(const std::string& icon, const std::string& caption) {
    // The icon is centred in the 40-high field, with (40 - 20) / 2 = 10 above and below it. The
    // label starts at 20, which is 5 past the icon's right edge, and ends at the view's full width
    // of 100.
    auto view = View::create({0, 0, 100, kFieldHeight});
    auto image = view->add<ImageView>({0, (kFieldHeight - 20) / 2, 15, 20});
    image->image = Image::named(icon);
    auto label = view->add<Label>({20, 0, 80, kFieldHeight});
    label->setText(caption);
    label->font = Font::system(14);
    label->textColor = Color::black();
    return view;
}

LabelPtr greyNote(const std::string& text, TextAlignment alignment) {
    auto label = Label::create({0, 0, 60, kFieldHeight}, text);
    label->textColor = Color::lightGray();
    label->font = Font::system(14);
    label->textAlignment = alignment;
    return label;
}

// `constraint` is a member of the screen passed by reference: it receives the line's height, and
// the frame takes a copy. Changing the member later therefore does not resize the line.
ViewPtr underline(const ViewPtr& form, double y, double& constraint) {
    constraint = 0.5;
    auto line = form->add<View>({kMargin, y, Screen::width() - 2 * kMargin, constraint});
    line->setBackgroundColor(HFColorsHelper::colorForType(6));
    return line;
}

// The view comes back without a parent; cellForRow puts it into a cell. The height given here is
// provisional, because cellForRow sets the frame to the row's height before showing it.
ViewPtr form(const std::string& name, double height) {
    auto view = View::create({0, 0, Screen::width(), height});
    view->name = name;
    view->setBackgroundColor(Color::white());
    return view;
}

}  // namespace

const std::shared_ptr<HFBleSendPWVCModel>& HFBleSendPWViewCtr::vcModel() {
    return password_screens::modelOf(vcModel_, *this);
}

const ContactManagerPtr& HFBleSendPWViewCtr::contactManager() {
    if (!contactManager_) contactManager_ = ContactManager::create();
    return contactManager_;
}

// One picker serves all four window buttons. It is made once, so its confirm action is registered
// once, and openPicker notes which button the next confirmation is for.
const DatePickerViewPtr& HFBleSendPWViewCtr::datePickerView() {
    if (!datePickerView_) {
        datePickerView_ = DatePickerView::create();
        // Only "确定" writes the picked value; turning the wheel or cancelling changes nothing.
        datePickerView_->ensureButton()->addTarget(selfAs<HFBleSendPWViewCtr>(),
                                                   &HFBleSendPWViewCtr::pickerConfirmed, TouchUpInside);
    }
    return datePickerView_;
}

// --- Building

void HFBleSendPWViewCtr::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    createNavBarWith({.title = kTitle, .titlesScreen = true, .name = "navBarView"})
        .into(navBarView, leftBarButton, titleLabel);
    // The order matters: resetSubViews draws on the tab header, and resetTableView ends by loading
    // the table, whose cells need the forms that resetSubViews builds.
    buildTabHeader();
    resetSubViews();
    resetTableView();
}

void HFBleSendPWViewCtr::buildTabHeader() {
    const double width = Screen::width();
    auto self = selfAs<HFBleSendPWViewCtr>();
    pWHeaderVIew = view()->add<View>({0, kBarHeight, width, kTabHeight}, "pWHeaderVIew");
    pWHeaderVIew->setBackgroundColor(Color::white());
    auto tab = [&](const std::string& title, const std::string& name, double x,
                   void (HFBleSendPWViewCtr::*action)(Control&)) {
        auto button = pWHeaderVIew->add<Button>({x, 0, width / 2, kTabHeight}, name);
        button->setTitle(title);
        button->setTitleColor(HFColorsHelper::colorForType(2));
        button->titleLabel()->font = FontHelper::fontWithName(kAppFontName, 15);
        button->addTarget(self, action, TouchUpInside);
        return button;
    };
    sendOneTimePWButton =
        tab("一次性密码", "sendOneTimePWButton", 0, &HFBleSendPWViewCtr::sendOneTimePWButtonClicked);
    sendLongTimePWButton =
        tab("时效密码", "sendLongTimePWButton", width / 2, &HFBleSendPWViewCtr::sendLongTimePWButtonClicked);
    // Centred both ways: half of its 0.5 width lies on each side of the middle, and 12 + 20 leaves
    // 12 below it in the 44-high strip.
    buttonSeperateLine = pWHeaderVIew->add<View>({width / 2 - 0.25, 12, 0.5, 20}, "buttonSeperateLine");
    buttonSeperateLine->setBackgroundColor(HFColorsHelper::colorForType(4));
    // Each underline is 80 wide and centred under its half of the strip. On a screen 320 wide this
    // one runs from 40 to 120, around 80, and the other from 200 to 280, around 240. They get no
    // colour here; changeUnderLineViewForButton colours the one it shows.
    leftActionMoveUnderlineView =
        pWHeaderVIew->add<View>({width / 4 - 40, kTabHeight - 2, 80, 2}, "leftActionMoveUnderlineView");
    actionMoveUnderlineView =
        pWHeaderVIew->add<View>({3 * width / 4 - 40, kTabHeight - 2, 80, 2}, "actionMoveUnderlineView");
}

void HFBleSendPWViewCtr::resetSubViews() {
    addSeparatorLineViewForView(pWHeaderVIew);
    resetSendOneTimePWView();
    resetSendLongTimePWView();
}

TextFieldPtr HFBleSendPWViewCtr::formField(const ViewPtr& parent, const Rect& frame, const std::string& name,
                                           const std::string& icon, const std::string& caption) {
    auto field = parent->add<TextField>(frame, name);
    field->font = Font::system(14);
    field->leftView = captionView(icon, caption);
    field->leftViewMode = TextField::ViewMode::Always;
    return field;
}

// Each phone field gets a button of its own, yet all share one action. The fields to fill are
// chosen by pwType when the contact comes back, so the button need not say which form it belongs
// to.
MaterialButtonPtr HFBleSendPWViewCtr::contactButton() {
    auto button = MaterialButton::create({0, 0, 60, 30});
    button->setTitle("通讯录");
    button->setTitleColor(Color::black());
    setButtonBorderAttribute(button);
    button->addTarget(selfAs<HFBleSendPWViewCtr>(), &HFBleSendPWViewCtr::readContactButtonClicked,
                      TouchUpInside);
    return button;
}

TextFieldPtr HFBleSendPWViewCtr::phoneField(const ViewPtr& parent, double y, const std::string& name) {
    auto field = formField(parent, {kMargin, y, Screen::width() - 2 * kMargin, kFieldHeight}, name,
                           "TTV_lock_manage_phonenum", "手机号：");
    field->placeholder = "请输入手机号";
    field->keyboardType = KeyboardType::NumberPad;
    field->rightView = contactButton();
    field->rightViewMode = TextField::ViewMode::Always;
    return field;
}

TextFieldPtr HFBleSendPWViewCtr::remarkField(const ViewPtr& parent, double y, const std::string& name,
                                             const std::string& note) {
    auto field = formField(parent, {kMargin, y, Screen::width() - 2 * kMargin, kFieldHeight}, name,
                           "TTV_lock_manage_remark_name", "备注名：");
    field->placeholder = "请输入备注名";
    field->rightView = greyNote(note, TextAlignment::Right);
    field->rightViewMode = TextField::ViewMode::Always;
    return field;
}

void HFBleSendPWViewCtr::addEndEditingTap(const ViewPtr& view) {
    auto tap = GestureRecognizer::make<TapGestureRecognizer>();
    // The form's own buttons and fields still take their touches.
    tap->cancelsTouchesInView = false;
    tap->holdsItsWork = false;  // ending editing is no work of its own
    tap->addTarget(selfAs<HFBleSendPWViewCtr>(), &HFBleSendPWViewCtr::tgrClicked);
    view->addGestureRecognizer(tap);
}

// The three fields repeat every 50: each is 40 high with its line directly below, so the phone
// field spans 10 to 50 with its line at 50, and the remark field spans 60 to 100 with its line at
// 100.
void HFBleSendPWViewCtr::resetSendOneTimePWView() {
    const double width = Screen::width() - 2 * kMargin;
    sendOneTimePWBgView = form("sendOneTimePWBgView", 460);
    sendOneTimePWPhoneNumberTF = phoneField(sendOneTimePWBgView, 10, "sendOneTimePWPhoneNumberTF");
    sendOneTimePWPhoneNumberTFUnderLineView =
        underline(sendOneTimePWBgView, 50, sendOneTimePWPhoneNumberTFUnderLineConstraint);

    sendOneTimePWUserRemarkNameTF =
        remarkField(sendOneTimePWBgView, 60, "sendOneTimePWUserRemarkNameTF", "(必填)");
    sendOneTimePWUserRemarkNameTFUnderLineView =
        underline(sendOneTimePWBgView, 100, sendOneTimePWUserRemarkNameTFUnderLineConstraint);

    sendOneTimePWVaildTimeTF =
        formField(sendOneTimePWBgView, {kMargin, 110, width, kFieldHeight}, "sendOneTimePWVaildTimeTF",
                  "TTV_lock_manage_valid_period", "有效期：");
    // For display only: the field is disabled and its text is not put into the request, so another
    // text here would change nothing the service receives.
    sendOneTimePWVaildTimeTF->setText("2小时");
    sendOneTimePWVaildTimeTF->textColor = Color::lightGray();
    sendOneTimePWVaildTimeTF->setEnabled(false);
    sendOneTimePWVaildTimeTFUnderLineView =
        underline(sendOneTimePWBgView, 150, sendOneTimePWVaildTimeTFUnderLineConstraint);

    oneTimePWSendButton =
        sendOneTimePWBgView->add<MaterialButton>({kMargin, 190, width, 44}, "oneTimePWSendButton");
    oneTimePWSendButton->setTitle("下发");
    oneTimePWSendButton->setTitleColor(Color::black());
    oneTimePWSendButton->addTarget(selfAs<HFBleSendPWViewCtr>(),
                                   &HFBleSendPWViewCtr::oneTimePWSendButtonClicked, TouchUpInside);
    setButtonBorderAttribute(oneTimePWSendButton);
    addEndEditingTap(sendOneTimePWBgView);
}

// Builds three separate forms, one for each section of the period tab, so that the own-password
// row can be hidden without moving the controls of the other two.
void HFBleSendPWViewCtr::resetSendLongTimePWView() {
    const double width = Screen::width() - 2 * kMargin;
    auto self = selfAs<HFBleSendPWViewCtr>();
    sendLongTimePWUserInfoBgView = form("sendLongTimePWUserInfoBgView", kUserInfoRowHeight);
    // Packed tighter than in the one-time form to fit the 100-high row: phone from 5 to 45, line
    // at 50, remark from 55 to 95.
    sendLongTimePWPhoneNumberTF = phoneField(sendLongTimePWUserInfoBgView, 5, "sendLongTimePWPhoneNumberTF");
    sendLongTimePWPhoneNumberTFUnderLineView =
        underline(sendLongTimePWUserInfoBgView, 50, sendLongTimePWPhoneNumberTFUnderLineConstraint);
    sendLongTimePWUserRemarkNameTF =
        remarkField(sendLongTimePWUserInfoBgView, 55, "sendLongTimePWUserRemarkNameTF", "（必填）");

    sendLongTimePWCustomPWBgView = form("sendLongTimePWCustomPWBgView", kCustomPWRowHeight);
    sendLongTimeCustomPWTF =
        formField(sendLongTimePWCustomPWBgView, {kMargin, 5, width, kFieldHeight}, "sendLongTimeCustomPWTF",
                  "TTV_lock_manage_password_icon", "开锁密码：");
    sendLongTimeCustomPWTF->placeholder = "6-16位数字";
    sendLongTimeCustomPWTF->keyboardType = KeyboardType::NumberPad;

    sendLongTimePWValidTimeBgView = form("sendLongTimePWValidTimeBgView", kValidTimeRowHeight);
    // A fixed frame: the control tells its handle again on a bounds change, which would reset the window.
    timeSegment = sendLongTimePWValidTimeBgView->add<CustomSegmentControl>({kMargin, 5, width, kFieldHeight},
                                                                           "timeSegment");
    timeSegment->setSelectedColor(HFColorsHelper::colorForType(0));
    timeSegment->setTitleFont(FontHelper::fontWithName(kAppFontName, 14));
    for (std::size_t i = 0; i < std::size(kPresetTitles); ++i)
        timeSegment->insertSegmentForTitle(kPresetTitles[i], i);
    choseDateSegmentUnderlineView =
        underline(sendLongTimePWValidTimeBgView, 50, choseDateSegmentUnderlineViewConstraint);

    // Makes one edge of the window and hands the label and both buttons back through the reference
    // parameters, which are members of the screen. `end` is the name prefix here and hides the
    // method end(): "start" gives the view name "startTimeDateButton".
    auto windowRow = [&](const std::string& caption, const std::string& end, double top, LabelPtr& label,
                         ButtonPtr& dateButton, ButtonPtr& timeButton,
                         void (HFBleSendPWViewCtr::*dateAction)(Control&),
                         void (HFBleSendPWViewCtr::*timeAction)(Control&)) {
        label = sendLongTimePWValidTimeBgView->add<Label>({kMargin, top, 70, kWindowRowHeight},
                                                          end + "TimeLabel");
        label->setText(caption);
        label->font = Font::system(14);
        // Across, the caption takes 70 from the margin, the date box runs from 75 to 195 and the
        // time button from 205 to 285. Down, rows of 36 at 65 and 115 leave 14 between them.
        auto box = sendLongTimePWValidTimeBgView->add<View>({kMargin + 75, top, 120, kWindowRowHeight},
                                                            end + "DateBox");
        box->layer()->borderColor = Color::lightGray();
        box->layer()->borderWidth = 0.5;
        box->layer()->cornerRadius = 2;
        dateButton = box->add<Button>({0, 0, 120, kWindowRowHeight}, end + "TimeDateButton");
        timeButton = sendLongTimePWValidTimeBgView->add<Button>({kMargin + 205, top, 80, kWindowRowHeight},
                                                                end + "TimeTimeButton");
        for (const auto& button : {dateButton, timeButton}) {
            button->setTitleColor(Color::black());
            button->titleLabel()->font = FontHelper::fontWithName(kAppFontName, 15);
        }
        dateButton->addTarget(self, dateAction, TouchUpInside);
        timeButton->addTarget(self, timeAction, TouchUpInside);
    };
    windowRow("开始时间", "start", 65, startTimeLabel, startTimeDateButton, startTimeTimeButton,
              &HFBleSendPWViewCtr::startTimeDateButtonClicked,
              &HFBleSendPWViewCtr::startTimeTimeButtonClicked);
    windowRow("结束时间", "end", 115, endTimeLabel, endTimeDateButton, endTimeTimeButton,
              &HFBleSendPWViewCtr::endTimeDateButtonClicked, &HFBleSendPWViewCtr::endTimeTimeButtonClicked);

    longTimePWSendButton =
        sendLongTimePWValidTimeBgView->add<MaterialButton>({kMargin, 175, width, 44}, "longTimePWSendButton");
    longTimePWSendButton->setTitle("确认发送");
    longTimePWSendButton->setTitleColor(Color::black());
    longTimePWSendButton->addTarget(self, &HFBleSendPWViewCtr::longTimePWSendButtonClicked, TouchUpInside);
    setButtonBorderAttribute(longTimePWSendButton);
    // The window's buttons exist (the layout file makes them with the control): the preset fills them.
    std::weak_ptr<HFBleSendPWViewCtr> weak = self;
    // The screen owns the control and the control owns this handler, so a strong capture would
    // make a cycle that keeps the screen alive after it is closed.
    timeSegment->setSelectedHandle([weak](long index) {
        if (auto self = weak.lock()) self->setPwValidTimeSpaceType(static_cast<int>(index));
    });
    // The handler is already set, so whatever this first selection reports reaches
    // setPwValidTimeSpaceType. The call after it fills the buttons from the stored preset in any
    // case.
    timeSegment->setSelectedAtIndex(kOneWeek);
    resetSelectedTime();
}

void HFBleSendPWViewCtr::resetTableView() {
    // Starts below the navigation bar and the tab strip and takes the height that is left. In the
    // one-time tab this height is also the row's height.
    tableView = view()->add<TableView>(
        {0, kBarHeight + kTabHeight, Screen::width(), view()->bounds().height() - kBarHeight - kTabHeight},
        "tableView");
    tableView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    automaticallyAdjustsScrollViewInsets = false;
    tableView->separatorStyle = TableView::SeparatorStyle::SingleLine;
    tableView->separatorColor = HFColorsHelper::colorForType(6);
    tableView->separatorInset = {0, 20, 0, 20};
    tableView->setBackgroundColor(Color::clear());
    auto footer = View::create({0, 0, tableView->bounds().width(), 1});
    footer->setBackgroundColor(Color::clear());
    tableView->setTableFooterView(footer);
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());
    addEndEditingTap(tableView);
    // Has to stay last. It opens the first tab along the same path as a tap, ending in
    // tableView->reloadData(), so the table, its data source and the forms must all be in place.
    sendOneTimePWButtonClicked(*sendOneTimePWButton);
}

// --- Tabs

void HFBleSendPWViewCtr::sendOneTimePWButtonClicked(Control&) {
    // Set before changeUnderLineViewForButton, whose reload makes heightForRow and cellForRow read
    // pwType. With the old value the table would draw the previous tab again under the new
    // highlight.
    pwType = 0;
    sendLongTimePWButton->setTitleColor(HFColorsHelper::colorForType(2));
    changeUnderLineViewForButton(sendOneTimePWButton);
}

void HFBleSendPWViewCtr::sendLongTimePWButtonClicked(Control&) {
    pwType = 1;
    sendOneTimePWButton->setTitleColor(HFColorsHelper::colorForType(2));
    changeUnderLineViewForButton(sendLongTimePWButton);
}

// Does the half of a switch that both tabs share; the caller has already set pwType and given the
// other title its plain colour. Two fixed underlines take turns being visible. Text typed in the
// tab that is left survives, because the forms are members and only their place in the table
// changes.
void HFBleSendPWViewCtr::changeUnderLineViewForButton(const ButtonPtr& button) {
    view()->endEditing(true);
    button->setTitleColor(HFColorsHelper::colorForType(0));
    const bool oneTime = button == sendOneTimePWButton;
    const auto& shown = oneTime ? leftActionMoveUnderlineView : actionMoveUnderlineView;
    shown->setBackgroundColor(HFColorsHelper::colorForType(0));
    shown->setHidden(false);
    (oneTime ? actionMoveUnderlineView : leftActionMoveUnderlineView)->setHidden(true);
    tableView->reloadData();
}

// --- Table

double HFBleSendPWViewCtr::heightForRow(TableView& table, IndexPath path) {
    if (pwType == 0) return table.bounds().height();
    switch (path.section) {
        case 0:
            return kUserInfoRowHeight;
        case 1:
            // Height 0 hides the own-password row while the lock is not online, and cellForRow
            // leaves the cell empty on the same 0. The status is read from the store on each call,
            // so the row follows a change at the next reload.
            return lockIsOnline() ? kCustomPWRowHeight : 0;
        default:
            return kValidTimeRowHeight;
    }
}

// Works in three steps: get a cell for the tab, free it of any form from earlier use, then put in
// the form that belongs to this section.
TableViewCellPtr HFBleSendPWViewCtr::cellForRow(TableView& table, IndexPath path) {
    const char* identifier = pwType == 0 ? kOneTimeCell : kLongTimeCell;
    auto cell = table.dequeueReusableCell(identifier);
    if (!cell) cell = TableViewCell::create(TableViewCell::Style::Default, identifier);
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    // A reused cell gives back the form it held.
    for (const auto& held : {sendOneTimePWBgView, sendLongTimePWUserInfoBgView, sendLongTimePWCustomPWBgView,
                             sendLongTimePWValidTimeBgView}) {
        // Only a form still inside this cell is taken out; one that has since moved to another
        // cell fails the test and stays there. Without this step a cell reused for another section
        // could show two forms on top of each other.
        if (held->superview() == cell->contentView()) held->removeFromSuperview();
    }
    const double height = heightForRow(table, path);
    if (height <= 0) return cell;
    // The section order must match heightForRow: 0 is phone and remark, 1 the own password,
    // anything else the window. Changing it in one place only would give a form another form's
    // height.
    const auto& shown = pwType == 0         ? sendOneTimePWBgView
                        : path.section == 0 ? sendLongTimePWUserInfoBgView
                        : path.section == 1 ? sendLongTimePWCustomPWBgView
                                            : sendLongTimePWValidTimeBgView;
    shown->setFrame({0, 0, Screen::width(), height});
    cell->contentView()->addSubview(shown);
    addSeparatorLineViewForView(shown);
    return cell;
}

ViewPtr HFBleSendPWViewCtr::viewForHeader(TableView& table, int) {
    auto header = View::create({0, 0, table.bounds().width(), 1});
    header->setBackgroundColor(Color::clear());
    return header;
}

ViewPtr HFBleSendPWViewCtr::viewForFooter(TableView& table, int) {
    auto footer = View::create({0, 0, table.bounds().width(), 7});
    footer->setBackgroundColor(Color::clear());
    return footer;
}

// --- Contacts and editing

void HFBleSendPWViewCtr::readContactButtonClicked(Control&) {
    ContactManager::showForForm(contactManager_, selfAs<ContactManagerDelegate>(), shared_from_this());
}

void HFBleSendPWViewCtr::contactManagerFinishSelectedPersonWithPersonInfo(
    ContactManager&, const std::optional<PersonInfo>& info) {
    // Only the fields of the tab shown.
    if (pwType == 0)
        ContactManager::fillFields(info, *sendOneTimePWPhoneNumberTF, *sendOneTimePWUserRemarkNameTF);
    else
        ContactManager::fillFields(info, *sendLongTimePWPhoneNumberTF, *sendLongTimePWUserRemarkNameTF);
}

void HFBleSendPWViewCtr::tgrClicked(GestureRecognizer&) {
    view()->endEditing(true);
}

void HFBleSendPWViewCtr::leftBarButtonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

// --- Sending

std::optional<std::string> HFBleSendPWViewCtr::checkedLockId(const TextFieldPtr& phone,
                                                             const TextFieldPtr& remark) {
    // The remark is judged before the phone number and the first failure ends the check, so the
    // user sees one alert at a time even when both fields are wrong.
    if (StringNull::isBlankString(remark->text())) {
        AlertViewHelp().showAletrViews("备注名不能为空", shared_from_this());
        return std::nullopt;
    }
    if (!PhoneNumberValidate::validateMobile(phone->text())) {
        AlertViewHelp().showAletrViews("请输入有效手机号码", shared_from_this());
        return std::nullopt;
    }
    // Without a stored "lock_id" the result is empty too, here with no alert, and both send
    // actions stop on it just as they do after a refused field.
    return SaveUserDataHelp::readUserText("lock_id");
}

// The common end of both requests: takes down the waiting indicator whatever the outcome, then
// says whether the caller may go on. For a failure, service::refusalToShow decides whether there
// is a message; when it gives none, the failure passes without an alert.
bool HFBleSendPWViewCtr::sent(const service::Answer& answer) {
    hideHUB();
    if (answer) return true;
    if (const auto result = service::refusalToShow(answer))
        AlertViewHelp().showAletrViews(result->message, shared_from_this());
    return false;
}

// --- The one-time tab

std::string HFBleSendPWViewCtr::getSeparatedPWText(const std::optional<std::string>& text) const {
    return SmsPasswordHelper::groupedPasswordText(text);
}

void HFBleSendPWViewCtr::oneTimePWSendButtonClicked(Control&) {
    StatisticsHelper::clickLogEventWithEventID("060313");
    const auto lockId = checkedLockId(sendOneTimePWPhoneNumberTF, sendOneTimePWUserRemarkNameTF);
    if (!lockId) return;
    const auto phone = sendOneTimePWPhoneNumberTF->text();
    const auto remark = sendOneTimePWUserRemarkNameTF->text();
    showHUB();
    auto weak = weakAs<HFBleSendPWViewCtr>();
    // Only the two form fields are passed here; the model adds the lock id, the "op_type" of "0"
    // and the token.
    vcModel()->requestForPWDEditWithlock_id(
        *lockId, kOneTimeOpType, {{"mobile", phone}, {"pwd_user_name", remark}},
        [weak](service::Answer reply) {
            // From here to the end of the block the locked pointer keeps the screen alive; if it
            // has already gone, the block ends without touching it.
            auto self = weak.lock();
            if (!self || !self->sent(reply)) return;
            platform::NotificationCenter::defaultCenter().post(kSendPasswordSuccessNotification);
            // "pwd_text" counts only as a string inside an object. With "data" null, or "pwd_text"
            // missing or a number, `password` stays empty and the message is still requested,
            // where an unchecked get<std::string>() would throw.
            const auto data = reply->value("data", json());
            const auto password =
                data.is_object() && data.contains("pwd_text") && data["pwd_text"].is_string()
                    ? std::optional<std::string>(data["pwd_text"].get<std::string>())
                    : std::nullopt;
            self->showPasswordMessage(self->sendOneTimePWPhoneNumberTF->text(), password,
                                      SmsPasswordHelper::oneTimePasswordMessage);
        });
}

// --- The period tab: the window

bool HFBleSendPWViewCtr::lockIsOnline() {
    // A missing "comu_status" is an empty optional, which differs from "00", so a lock of unknown
    // status counts as not online.
    return SaveUserDataHelp::readUserText("comu_status") == std::optional<std::string>("00");
}

platform::Micros HFBleSendPWViewCtr::transformDate(platform::Micros when) {
    return WindowPresetHelper::transformDate(when, WindowPresetHelper::kCleanMinutes);
}

// An online lock keeps the exact moment; otherwise it goes through transformDate. pickerConfirmed
// applies this to a picked time but not to a picked date.
platform::Micros HFBleSendPWViewCtr::lockStateTime(platform::Micros when) {
    return lockIsOnline() ? when : transformDate(when);
}

// The captions are the only copy of the window, so what window_buttons::show writes must stay
// readable for WindowPresetHelper::momentOf. If the two formats drift apart,
// getStartTimeIntervalForDate falls back to the current moment and that is what gets sent.
std::string HFBleSendPWViewCtr::start() const {
    return window_buttons::text(startTimeDateButton, startTimeTimeButton);
}

std::string HFBleSendPWViewCtr::end() const {
    return window_buttons::text(endTimeDateButton, endTimeTimeButton);
}

// The type is stored first because resetSelectedTime reads it from the member. Choosing a preset
// overwrites start and end, including times picked by hand.
void HFBleSendPWViewCtr::setPwValidTimeSpaceType(int type) {
    pwValidTimeSpaceType = type;
    resetSelectedTime();
}

platform::Micros HFBleSendPWViewCtr::getDateWithValidTimeSpaceType(int type, platform::Micros from) const {
    // The table has five entries, so 0 to 4 look up a preset; -1 or 5 gives kUnchanged and does
    // not read outside the array.
    const int preset = type >= 0 && type < static_cast<int>(std::size(kPresetTypes))
                           ? kPresetTypes[type]
                           : static_cast<int>(WindowPresetHelper::kUnchanged);
    return WindowPresetHelper::getDateForTimeType(preset, from,
                                                  SaveUserDataHelp::readUserText("lockerEndTime"));
}

void HFBleSendPWViewCtr::resetSelectedTime() {
    // Always from the current moment, whatever start was picked.
    const auto moment = now();
    // Both edges come from the one `moment`, so two readings of the clock cannot put them out of
    // step. The end is counted from that moment, not from the start as getNewStartTimeForTime
    // returns it.
    resetStartTime(getNewStartTimeForTime(moment));
    resetEndTime(getNewEndTimeForTime(getDateWithValidTimeSpaceType(pwValidTimeSpaceType, moment)));
}

void HFBleSendPWViewCtr::resetStartTime(platform::Micros when) {
    window_buttons::show(startTimeDateButton, startTimeTimeButton, when);
}

void HFBleSendPWViewCtr::resetEndTime(platform::Micros when) {
    window_buttons::show(endTimeDateButton, endTimeTimeButton, when);
}

double HFBleSendPWViewCtr::getStartTimeIntervalForDate(const std::string& text) {
    // The result is in seconds since the epoch and serves the end of the window as well as the
    // start. Text that cannot be read as a moment counts as now.
    return platform::toSeconds(WindowPresetHelper::momentOf(text).value_or(now()));
}

// --- The period tab: the pickers

void HFBleSendPWViewCtr::startTimeDateButtonClicked(Control&) {
    openPicker(startTimeDateButton, false, false);
}

void HFBleSendPWViewCtr::startTimeTimeButtonClicked(Control&) {
    openPicker(startTimeTimeButton, false, true);
}

void HFBleSendPWViewCtr::endTimeDateButtonClicked(Control&) {
    openPicker(endTimeDateButton, true, false);
}

void HFBleSendPWViewCtr::endTimeTimeButtonClicked(Control&) {
    openPicker(endTimeTimeButton, true, true);
}

// Serves all four window buttons: `endOfWindow` picks the edge the picker opens on, `timeMode`
// whether a time or a date is chosen. The picker is prepared with the edge's full text, date and
// time together, even when only one of them will be changed.
void HFBleSendPWViewCtr::openPicker(const ButtonPtr& button, bool endOfWindow, bool timeMode) {
    view()->endEditing(true);
    const auto& sheet = datePickerView();
    window_buttons::preparePicker(*sheet->datePicker(), endOfWindow ? end() : start(), timeMode);
    // Kept for pickerConfirmed, which is told neither the button nor the mode. Both are set before
    // the sheet appears, so a confirmation finds the values of this opening.
    pickedButton_ = button;
    pickingTime_ = timeMode;
    // No finish block is needed, as the confirm button has its own target. After a cancel
    // pickedButton_ stays set until the next opening overwrites it.
    sheet->showWithFinish(nullptr);
}

void HFBleSendPWViewCtr::pickerConfirmed(Control&) {
    auto button = pickedButton_.lock();
    // Cleared on first use: a second confirmation without a new opening finds no button and
    // changes nothing.
    pickedButton_.reset();
    if (!button) return;
    // The member can be read directly, because only datePickerView() registers this action and it
    // does so on the picker it has just stored there.
    const auto picked = platform::toMicros(datePickerView_->datePicker()->date());
    window_buttons::showPicked(button, pickingTime_ ? lockStateTime(picked) : picked, pickingTime_);
}

// --- The period tab: sending

void HFBleSendPWViewCtr::longTimePWSendButtonClicked(Control&) {
    StatisticsHelper::clickLogEventWithEventID("060314");
    const auto lockId = checkedLockId(sendLongTimePWPhoneNumberTF, sendLongTimePWUserRemarkNameTF);
    if (!lockId) return;
    json params = json::object();
    // Begins as the type without an own password and changes to "3" only in the branch that also
    // adds "pwd_text", so the type and the presence of that field agree.
    const char* pwdType = kServicePeriodType;
    const auto ownText = sendLongTimeCustomPWTF->text();
    if (!ownText.empty()) {
        // Only the length is the screen's to judge; the service judges the characters.
        const auto length = utf16Length(ownText);
        // Both bounds are allowed: lengths 6 and 16 pass, 5 and 17 are refused before anything is
        // sent. An empty field is not an error; it skips this block and leaves the type at "4".
        if (length < kMinOwnText || length > kMaxOwnText)
            return AlertViewHelp().showAletrViews("密码格式不符", shared_from_this());
        pwdType = kSenderPeriodType;
        params["pwd_text"] = ownText;
    }
    // Turns seconds into whole milliseconds: 1700000000.5 becomes 1700000000500. That is far
    // beyond 32 bits, hence the 64-bit cast, which also drops any remaining fraction.
    params["valid_time_start"] = static_cast<std::int64_t>(getStartTimeIntervalForDate(start()) * 1000);
    params["valid_time_end"] = static_cast<std::int64_t>(getStartTimeIntervalForDate(end()) * 1000);
    // The phone number travels as "pwd_user_mobile" in this request but as "mobile" in the
    // one-time request, so the two sets of fields cannot be swapped.
    params["pwd_user_mobile"] = sendLongTimePWPhoneNumberTF->text();
    params["pwd_user_name"] = sendLongTimePWUserRemarkNameTF->text();
    showHUB();
    auto weak = weakAs<HFBleSendPWViewCtr>();
    vcModel()->requestForLongTimeValidPWWithlock_id(*lockId, pwdType, params, [weak](service::Answer answer) {
        auto self = weak.lock();
        if (!self || !self->sent(answer)) return;
        // `self` is a strong reference, so the screen outlives its removal from the stack until
        // the block ends. Unlike the one-time tab, which stays open to show the password, this one
        // closes on success.
        if (auto nav = self->navigationController()) nav->pop(true);
        platform::NotificationCenter::defaultCenter().post(kSendPasswordSuccessNotification);
    });
}
