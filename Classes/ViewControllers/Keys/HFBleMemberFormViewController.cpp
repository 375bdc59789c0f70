/*
 * Builds the form for one member's access window and runs everything on it up to the sending. The
 * window is kept as button titles: a preset writes all four from the clock, the date picker
 * changes them one button at a time, and start() and end() read them back. Keyboard and picker
 * share the screen, so opening one closes the other. A derived screen must run viewDidLoad first,
 * since loadAddMembersHeaderView hangs its header on the table made there, and the header must be
 * loaded before any method that touches the fields or buttons.
 */
#include "Classes/ViewControllers/Keys/HFBleMemberFormViewController.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Keys/MemberRequestSupport.h"
#include "Classes/Views/WindowButtons.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Utils/ServiceURL.h"
#include "Utils/WindowPresetHelper.h"

using namespace platform::ui;
using nlohmann::json;

namespace {
constexpr double kMargin = 15;
// The three group heights and the gaps above them must add up to kHeaderHeight: 7 + 100 + 7 + 200
// + 7 + 150 = 471. Changing one of them means changing that constant too.
constexpr double kPhoneGroupHeight = 100;
constexpr double kPeriodGroupHeight = 200;
constexpr double kPermitGroupHeight = 150;
constexpr double kCaptionWidth = 70;
constexpr double kRowHeight = 40;

LabelPtr caption(const ViewPtr& group, const Rect& frame, const std::string& text) {
    auto label = group->add<Label>(frame);
    label->setText(text);
    label->font = FontHelper::fontWithName(kAppFontName, 15);
    label->textColor = Color::black();
    return label;
}

TextFieldPtr field(const ViewPtr& group, const Rect& frame, const std::string& name,
                   const std::string& placeholder) {
    auto field = group->add<TextField>(frame, name);
    field->placeholder = placeholder;
    field->font = Font::system(15);
    return field;
}

ViewPtr group(const ViewPtr& header, const std::string& name, double top, double height) {
    auto view = header->add<View>({0, top, Screen::width(), height}, name);
    view->setBackgroundColor(Color::white());
    view->autoresizingMask = FlexibleLeftMargin | FlexibleRightMargin;
    return view;
}
}  // namespace

// Makes only the title and the empty table below the bar. The bar and the form are left to the
// derived screen, which calls resetNavigationBarView and loadAddMembersHeaderView itself.
void HFBleMemberFormViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    setTitle(screenTitle());
    tableView =
        view()->add<TableView>({0, kBarHeight, Screen::width(), Screen::height() - kBarHeight}, "tableView");
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());
}

void HFBleMemberFormViewController::resetNavigationBarView() {
    navView = createNavBarWith("HF_back_button_icon", screenTitle(), 17, true);
    navView->name = "navView";
    // The back button is found by type among the bar's subviews. If there were several buttons the
    // last would win; with none, leftBarBtn keeps its old value, hence the null test below.
    for (const auto& sub : navView->subviews()) {
        if (auto button = std::dynamic_pointer_cast<Button>(sub)) leftBarBtn = button;
    }
    if (leftBarBtn) leftBarBtn->name = "leftBarBtn";
    navView->setBackgroundColor(HFColorsHelper::colorForType(1));
}

void HFBleMemberFormViewController::loadAddMembersHeaderView() {
    const double width = Screen::width();
    auto self = selfAs<HFBleMemberFormViewController>();
    auto header = View::create({0, 0, width, kHeaderHeight});
    header->setBackgroundColor(HFColorsHelper::colorForType(6));

    phoneAndRemakView = group(header, "phoneAndRemakView", kGroupSpace, kPhoneGroupHeight);
    caption(phoneAndRemakView, {kMargin, 10, kCaptionWidth, 30}, "手机号：");
    // On a 375-point screen the field runs from 85 to 285 and the contacts button from 290 to 360,
    // which leaves a gap of 5 and the usual margin of 15 on the right.
    phoneField = field(phoneAndRemakView, {kMargin + kCaptionWidth, 10, width - 175, 30}, "phoneField",
                       "请输入手机号");
    phoneField->keyboardType = KeyboardType::NumberPad;
    contactBtn = phoneAndRemakView->add<MaterialButton>({width - 85, 10, 70, 30}, "contactBtn");
    contactBtn->setTitle("通讯录");
    contactBtn->setTitleColor(Color::black());
    contactBtn->addTarget(self, &HFBleMemberFormViewController::contactAction, TouchUpInside);
    phoneAndRemakView->add<View>({kMargin, 50, width - 2 * kMargin, 0.5})
        ->setBackgroundColor(HFColorsHelper::colorForType(6));
    caption(phoneAndRemakView, {kMargin, 60, kCaptionWidth, 30}, "备注名：");
    remarkNameField = field(phoneAndRemakView, {kMargin + kCaptionWidth, 60, width - 100, 30},
                            "remarkNameField", "请输入备注名");
    for (const auto& f : {phoneField, remarkNameField}) f->delegate = selfAs<TextFieldDelegate>();
    FontHelper::resetSubViewsNewFontName(kAppFontName, phoneAndRemakView);

    // Each group starts from the bottom of the one before: this one covers 114 to 314, and the
    // permit group 321 to 471.
    periodView =
        group(header, "periodView", phoneAndRemakView->frame().maxY() + kGroupSpace, kPeriodGroupHeight);
    caption(periodView, {kMargin, 5, 200, 30}, "授权时间");
    using F = HFBleMemberFormViewController;
    struct Preset {
        const char* title;
        const char* name;
        ButtonPtr F::*button;
        void (F::*action)(Control&);
    };
    // The table holds pointers to members, not buttons or bound calls, so this one static copy
    // serves every instance of the form; `this->*` picks the field of the screen being built.
    static const Preset kPresets[] = {{"自定义", "customPeriodBtn", &F::customPeriodBtn, &F::customBtnAction},
                                      {"一天", "oneDayBtn", &F::oneDayBtn, &F::oneDayBtnAction},
                                      {"一周", "oneWeekBtn", &F::oneWeekBtn, &F::oneWeekBtnAction},
                                      {"一月", "oneMonthBtn", &F::oneMonthBtn, &F::oneMonthAction},
                                      {"一年", "oneYearBtn", &F::oneYearBtn, &F::oneYearBtnAction}};
    // The presets share the row evenly. On a 375-point screen each gets (375 - 30) / 5 = 69
    // points, starting at 15, 84, 153, 222 and 291 and ending at 360.
    const double presetWidth = (width - 2 * kMargin) / std::size(kPresets);
    double x = kMargin;
    for (const auto& preset : kPresets) {
        this->*preset.button = presetButton(preset.title, preset.name, x, presetWidth, preset.action);
        x += presetWidth;
    }
    // The button fields are passed by reference and filled in by windowRow. The rows are 40 high,
    // so this one ends at 130 and the next, from 145, ends at 185 inside the group's 200.
    beginViewBorder = windowRow("开始时间", "begin", 90, beginDateBtn, beginTimeBtn, &F::beginDateBtnAction,
                                &F::beginTimeBtnAction);
    endViewBorder =
        windowRow("结束时间", "end", 145, endDateBtn, endTimeBtn, &F::endDateBtnAction, &F::endTimeBtnAction);

    permitView = group(header, "permitView", periodView->frame().maxY() + kGroupSpace, kPermitGroupHeight);
    // The derived screen fills the group here, while the base is still building, so it can rely on
    // the phone and window groups being in place but not on the table having its header.
    loadPermitView(permitView);
    tableView->setTableHeaderView(header);
}

// Adds the button to periodView, which must exist by then. The action is a member of this class,
// so one helper serves every preset.
ButtonPtr HFBleMemberFormViewController::presetButton(
    const std::string& title, const std::string& name, double x, double width,
    void (HFBleMemberFormViewController::*action)(Control&)) {
    auto button = periodView->add<Button>({x, 45, width, 30}, name);
    button->setTitle(title);
    button->setTitleColor(HFColorsHelper::colorForType(2));
    button->setTitleColor(HFColorsHelper::colorForType(0), StateSelected);
    button->titleLabel()->font = FontHelper::fontWithName(kAppFontName, 14);
    button->addTarget(selfAs<HFBleMemberFormViewController>(), action, TouchUpInside);
    return button;
}

ViewPtr HFBleMemberFormViewController::windowRow(
    const std::string& text, const std::string& end, double top, ButtonPtr& dateButton, ButtonPtr& timeButton,
    void (HFBleMemberFormViewController::*dateAction)(Control&),
    void (HFBleMemberFormViewController::*timeAction)(Control&)) {
    // On a 375-point screen the frame is 375 - 30 - 70 = 275 wide, split into 165 for the date and
    // 110 for the time. The buttons sit inside the frame, so their x counts from its left edge.
    const double width = Screen::width() - 2 * kMargin - kCaptionWidth;
    caption(periodView, {kMargin, top, kCaptionWidth, kRowHeight}, text);
    auto border =
        periodView->add<View>({kMargin + kCaptionWidth, top, width, kRowHeight}, end + "ViewBorder");
    auto self = selfAs<HFBleMemberFormViewController>();
    dateButton = border->add<Button>({0, 0, width * 0.6, kRowHeight}, end + "DateBtn");
    timeButton = border->add<Button>({width * 0.6, 0, width * 0.4, kRowHeight}, end + "TimeBtn");
    for (const auto& button : {dateButton, timeButton}) {
        button->setTitleColor(Color::black());
        button->titleLabel()->font = FontHelper::fontWithName(kAppFontName, 15);
    }
    dateButton->addTarget(self, dateAction, TouchUpInside);
    timeButton->addTarget(self, timeAction, TouchUpInside);
    return border;
}

// Reads both frames without a null test, so it may run only after loadAddMembersHeaderView.
void HFBleMemberFormViewController::setPeriodViewSelectDateBorder() {
    for (const auto& border : {beginViewBorder, endViewBorder}) {
        border->layer()->borderWidth = 0.5;
        border->layer()->borderColor = HFColorsHelper::colorForType(6);
    }
}

// --- The window

std::string HFBleMemberFormViewController::start() const {
    return window_buttons::text(beginDateBtn, beginTimeBtn);
}

std::string HFBleMemberFormViewController::end() const {
    return window_buttons::text(endDateBtn, endTimeBtn);
}

platform::Micros HFBleMemberFormViewController::getDateForTimeType(int type, platform::Micros from) const {
    // The stored "lockerEndTime" is passed on as an optional, so a missing value reaches the
    // helper as missing and not as an empty text.
    return WindowPresetHelper::getDateForTimeType(type, from,
                                                  SaveUserDataHelp::readUserText("lockerEndTime"));
}

platform::Micros HFBleMemberFormViewController::transformDate(platform::Micros date, int clean, bool) const {
    return WindowPresetHelper::transformDate(date, clean);
}

std::string HFBleMemberFormViewController::turnTime(const std::string& text) const {
    return WindowPresetHelper::turnTime(text);
}

void HFBleMemberFormViewController::getNowTime(int type) {
    // One clock reading serves both ends. With two readings a minute could turn over in between,
    // and the window would come out a minute too long.
    const auto now = platform::phone_clock::now();
    const auto begin = transformDate(getDateForTimeType(WindowPresetHelper::kUnchanged, now),
                                     WindowPresetHelper::kCleanSeconds, true);
    const auto finish =
        transformDate(getDateForTimeType(type, now), WindowPresetHelper::kCleanSeconds, false);
    window_buttons::show(beginDateBtn, beginTimeBtn, begin);
    window_buttons::show(endDateBtn, endTimeBtn, finish);
}

void HFBleMemberFormViewController::selectPreset(const ButtonPtr& button, int type) {
    // Must be read before clearTimeChoiceButton switches every preset off; read afterwards, it
    // would come out true on each tap. So a second tap on a lit "一天" leaves it unlit, while a tap
    // on "一周" moves the highlight there. The window is refilled from the current moment in both
    // cases.
    const bool selected = !button->isSelected();
    clearTimeChoiceButton();
    button->setSelected(selected);
    // The picker closes before the titles change, so it does not stay open on a value that has
    // just been replaced.
    removeAllInputView();
    getNowTime(type);
}

void HFBleMemberFormViewController::clearTimeChoiceButton() {
    for (const auto& button : {customPeriodBtn, oneDayBtn, oneWeekBtn, oneMonthBtn, oneYearBtn})
        button->setSelected(false);
}

void HFBleMemberFormViewController::customBtnAction(Control&) {
    // The custom choice takes the same path as the fixed lengths, so it too replaces a window
    // picked by hand.
    selectPreset(customPeriodBtn, WindowPresetHelper::kCustom);
}

void HFBleMemberFormViewController::oneDayBtnAction(Control&) {
    selectPreset(oneDayBtn, WindowPresetHelper::kOneDay);
}

void HFBleMemberFormViewController::oneWeekBtnAction(Control&) {
    selectPreset(oneWeekBtn, WindowPresetHelper::kOneWeek);
}

void HFBleMemberFormViewController::oneMonthAction(Control&) {
    selectPreset(oneMonthBtn, WindowPresetHelper::kOneMonth);
}

void HFBleMemberFormViewController::oneYearBtnAction(Control&) {
    selectPreset(oneYearBtn, WindowPresetHelper::kOneYear);
}

// --- The picker

void HFBleMemberFormViewController::beginDateBtnAction(Control&) {
    openPicker(beginDateBtn, false, false);
}

void HFBleMemberFormViewController::beginTimeBtnAction(Control&) {
    openPicker(beginTimeBtn, false, true);
}

void HFBleMemberFormViewController::endDateBtnAction(Control&) {
    openPicker(endDateBtn, true, false);
}

void HFBleMemberFormViewController::endTimeBtnAction(Control&) {
    openPicker(endTimeBtn, true, true);
}

void HFBleMemberFormViewController::openPicker(const ButtonPtr& button, bool endOfWindow, bool timeMode) {
    // Closes the keyboard to make room for the picker. removeAllInputView would not do here, as it
    // would also dismiss a picker that is about to be shown for another button.
    if (auto window = view()->window()) window->endEditing(true);
    // The picker is made on the first tap and reused for all four buttons, which is why the other
    // methods test it for null.
    if (!datePickerView) {
        datePickerView = DatePickerView::create();
        datePickerView->delegate = selfAs<DatePickerViewDelegate>();
    }
    // The picker gets the whole text of that end, date and time, even though the tap was on one of
    // its two buttons. The callback drops the preset highlight, because a value picked by hand no
    // longer stands for a preset. It holds the screen weakly, since the screen itself owns the
    // picker.
    window_buttons::showPicker(*datePickerView, button, endOfWindow ? end() : start(), timeMode,
                               [weak = weakAs<HFBleMemberFormViewController>()] {
                                   if (auto self = weak.lock()) self->clearTimeChoiceButton();
                               });
}

void HFBleMemberFormViewController::removeAllInputView() {
    // The view has no window while it is off the screen; then there is no keyboard to close.
    if (auto window = view()->window()) window->endEditing(true);
    if (datePickerView && datePickerView->isShow()) datePickerView->dismiss();
}

// --- Contacts

void HFBleMemberFormViewController::contactAction(Control&) {
    // The screen passes itself as the delegate, so the chosen person comes back through
    // contactManagerFinishSelectedPersonWithPersonInfo, which fills both text fields.
    ContactManager::showForForm(contactManager, selfAs<ContactManagerDelegate>(), shared_from_this());
}

void HFBleMemberFormViewController::contactManagerFinishSelectedPersonWithPersonInfo(
    ContactManager&, const std::optional<PersonInfo>& info) {
    ContactManager::fillFields(info, *phoneField, *remarkNameField);
}

// --- Input

bool HFBleMemberFormViewController::textFieldShouldReturn(TextField& field) {
    field.endEditing(true);
    return true;
}

void HFBleMemberFormViewController::textFieldDidBeginEditing(TextField&) {
    // Only the picker is closed. Calling removeAllInputView here would end the editing that has
    // just begun.
    if (datePickerView && datePickerView->isShow()) datePickerView->dismiss();
}

void HFBleMemberFormViewController::touchesBegan(const Touches& touches) {
    HFBaseViewController::touchesBegan(touches);
    removeAllInputView();
}

void HFBleMemberFormViewController::backAction(Control&) {
    // Leaves without sending anything, so edits on the form are dropped. Outside a navigation
    // controller it does nothing.
    if (auto nav = navigationController()) nav->pop(true);
}

// --- Sending

std::string HFBleMemberFormViewController::stored(const char* key) {
    // An absent value and a stored empty text look the same to the caller.
    return SaveUserDataHelp::readUserText(key).value_or("");
}

void HFBleMemberFormViewController::sendMemberRequest(const char* path, const json& params,
                                                      const std::string& opType,
                                                      const std::string& successText) {
    phoneField->endEditing(true);
    // `path` is a pattern such as "%@lock/auth_edit.do", which serviceURL turns into the request's
    // address. The notification is the same one the expired-members screen posts after clearing,
    // so both lead to the same reload.
    member_request::sendAndClose(*this, serviceURL(path), params, opType, successText,
                                 kBackMemberManagerViewNotification);
}
