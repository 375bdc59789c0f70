/*
 * Builds a two-section table screen that shows one password entry and lets parts of it be edited,
 * saved or deleted. Loading creates both panels once and the table's cells only host them, so the
 * controls keep their contents whatever cell they sit in. Each appearance refills the controls
 * from the entry. From then on the titles of the four window buttons are the working copy of the
 * window: presets and pickers rewrite them and saving reads them back. The editing condition is
 * asked afresh at each of these steps, so a lock that goes offline during an edit leaves only the
 * remark to be saved.
 */
#include "Classes/ViewControllers/Passwords/HFBleLongTimePWDetailViewCtr.h"

#include "Classes/Core/Network/ReplyFields.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Passwords/HFBleSendPWViewCtr.h"
#include "Classes/Views/WindowButtons.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Utils/WindowPresetHelper.h"

using namespace platform::ui;
using nlohmann::json;

namespace {
// Serves both as the user panel's first height and as the height of its table row, so the phone
// and remark rows have to fit in it.
constexpr double kLongTimeInfoHeight = 150;
constexpr double kLongTimeWindowRowHeight = 36;
constexpr double kLongTimeMargin = 20;
// Compared as text with the entry's optional type; an entry without a type does not equal it and
// so cannot have its window or text edited.
constexpr const char* kLongTimeSenderType = "3";
// The titles, the types below and ValidTimeSpaceType run in parallel: index 2 is "一周", kOneWeek
// and WindowPresetHelper::kOneWeek. A preset added to one needs the same place in the others.
constexpr const char* kLongTimePresetTitles[] = {"自定义", "一天", "一周", "一月", "一年"};
constexpr int kLongTimePresetTypes[] = {WindowPresetHelper::kCustom, WindowPresetHelper::kOneDay,
                                        WindowPresetHelper::kOneWeek, WindowPresetHelper::kOneMonth,
                                        WindowPresetHelper::kOneYear};

platform::Micros longTimeNow() {
    return platform::phone_clock::now();
}

// The text is read as seconds and widened to 64 bits before the multiplication, because a
// present-day count in milliseconds no longer fits in 32 bits: 1700000000 becomes 1700000000000.
std::int64_t longTimeMillisOf(const std::string& text) {
    return static_cast<std::int64_t>(HFBleSendPWViewCtr::getStartTimeIntervalForDate(text)) * 1000;
}
}  // namespace

// Setting the entry touches no view, so it can be done here before the views are built.
std::shared_ptr<HFBleLongTimePWDetailViewCtr> HFBleLongTimePWDetailViewCtr::fromOptions(const json& options) {
    auto screen = ViewController::create<HFBleLongTimePWDetailViewCtr>();
    screen->setPwModel(entryOf(options));
    return screen;
}

// The base class has to load first: the bar button and the table are used below without being made
// here.
void HFBleLongTimePWDetailViewCtr::viewDidLoad() {
    HFBlePWDetailViewCtr::viewDidLoad();
    auto self = selfAs<HFBleLongTimePWDetailViewCtr>();
    rightBarButton->setImage(Image::named("TTV_lock_manage_delete"));
    rightBarButton->setHidden(false);
    rightBarButton->addTarget(self, &HFBleLongTimePWDetailViewCtr::rightButtonClicked, TouchUpInside);
    // Both identifiers have to be registered before the table asks for rows, since cellForRow uses
    // the dequeued cell without a null check.
    for (const char* identifier : {kInfoCellIdentifier, kValidTimeCellIdentifier})
        tableView->registerCell(identifier, [identifier] {
            return TableViewCell::create(TableViewCell::Style::Default, identifier);
        });
    buildUserPanel();
    buildValidTimePanel();
    // Ends editing without keeping the touch from the panels' buttons and fields.
    auto tap = GestureRecognizer::make<TapGestureRecognizer>();
    tap->cancelsTouchesInView = false;
    tap->holdsItsWork = false;  // ending editing is no work of its own
    tap->addTarget(self, &HFBleLongTimePWDetailViewCtr::tgrClicked);
    tableView->addGestureRecognizer(tap);
    // Before the entry refills it, the window is the custom preset from now, whatever the condition.
    const auto moment = longTimeNow();
    // The titles are written directly because setPwValidTimeSpaceType would refuse, with an alert
    // on opening, for an entry that cannot be edited.
    showWindow(moment, getDateWithValidTimeSpaceType(kCustom, moment));
}

// This also runs on the first appearance, where it replaces the provisional window set on load if
// there is an entry.
void HFBleLongTimePWDetailViewCtr::viewWillAppear(bool animated) {
    HFBlePWDetailViewCtr::viewWillAppear(animated);
    reloadData();
}

void HFBleLongTimePWDetailViewCtr::buildUserPanel() {
    longTimePWDetailUserInfoBgView = View::create({0, 0, Screen::width(), kLongTimeInfoHeight});
    longTimePWDetailUserInfoBgView->name = "longTimePWDetailUserInfoBgView";
    longTimePWDetailUserInfoBgView->setBackgroundColor(Color::white());
    auto phone = addFieldRow(longTimePWDetailUserInfoBgView, 0, "longTimePWDetailPhoneNumberTF",
                             "TTV_lock_manage_phonenum", "手机号：");
    longTimePWDetailPhoneNumberTF = phone.field;
    phoneNumberLineView = phone.line;
    longTimePWDetailPhoneNumberTF->keyboardType = KeyboardType::NumberPad;
    // The number is for display only; saving does not send it.
    longTimePWDetailPhoneNumberTF->setEnabled(false);
    auto remark = addFieldRow(longTimePWDetailUserInfoBgView, kFieldRowHeight,
                              "longTimePWDetailUserRemarkNameTF", "TTV_lock_manage_remark_name", "备注名：");
    longTimePWDetailUserRemarkNameTF = remark.field;
    remarkNameLineView = remark.line;
    markRequired(*longTimePWDetailUserRemarkNameTF);
}

void HFBleLongTimePWDetailViewCtr::buildValidTimePanel() {
    const double width = Screen::width();
    auto self = selfAs<HFBleLongTimePWDetailViewCtr>();
    // The height is provisional: cellForRow gives the panel its row's height before showing it.
    longTimePWDetailValidTimeBgView = View::create({0, 0, width, 400});
    longTimePWDetailValidTimeBgView->name = "longTimePWDetailValidTimeBgView";
    longTimePWDetailValidTimeBgView->setBackgroundColor(Color::white());
    auto password = addFieldRow(longTimePWDetailValidTimeBgView, 0, "longTimeCustomPWTF",
                                "TTV_lock_manage_password_icon", "密   码：");
    longTimeCustomPWTF = password.field;
    // This flag is state as well as appearance: saving takes the field's text only while the field
    // is unmasked.
    longTimeCustomPWTF->secureTextEntry = true;
    showPWButton = addRevealButton(password);
    showPWButton->addTarget(self, &HFBleLongTimePWDetailViewCtr::showPasswordButtonClicked, TouchUpInside);

    // A fixed frame: the control tells its handle again on a bounds change.
    timeSegment = longTimePWDetailValidTimeBgView->add<CustomSegmentControl>(
        {kLongTimeMargin, kFieldRowHeight + 5, width - 2 * kLongTimeMargin, kLongTimeWindowRowHeight},
        "timeSegment");
    timeSegment->setSelectedColor(HFColorsHelper::colorForType(0));
    timeSegment->setTitleFont(FontHelper::fontWithName(kAppFontName, 14));
    // The position of a segment is the preset type itself, as the selection handle passes the
    // index on unconverted.
    for (std::size_t i = 0; i < std::size(kLongTimePresetTitles); ++i)
        timeSegment->insertSegmentForTitle(kLongTimePresetTitles[i], i);
    segmentLineView = longTimePWDetailValidTimeBgView->add<View>(
        {kLongTimeMargin, kFieldRowHeight + 45, width - 2 * kLongTimeMargin, 0.5}, "segmentLineView");
    segmentLineView->setBackgroundColor(HFColorsHelper::colorForType(6));

    // Builds one end of the window and stores its controls through the reference parameters. `end`
    // is the prefix of the view names, so "start" gives "startTimeLabel" and
    // "startTimeDateButton". With the margin of 20 the bordered date box spans 95 to 215 and the
    // time button 225 to 305. The date button lies inside the box, so its frame starts at 0, while
    // the time button is placed on the panel itself.
    auto windowRow = [&](const std::string& caption, const std::string& end, double top, LabelPtr& label,
                         ButtonPtr& dateButton, ButtonPtr& timeButton,
                         void (HFBleLongTimePWDetailViewCtr::*dateAction)(Control&),
                         void (HFBleLongTimePWDetailViewCtr::*timeAction)(Control&)) {
        label = longTimePWDetailValidTimeBgView->add<Label>(
            {kLongTimeMargin, top, 70, kLongTimeWindowRowHeight}, end + "TimeLabel");
        label->setText(caption);
        label->font = Font::system(14);
        auto box = longTimePWDetailValidTimeBgView->add<View>(
            {kLongTimeMargin + 75, top, 120, kLongTimeWindowRowHeight}, end + "DateBox");
        box->layer()->borderColor = Color::lightGray();
        box->layer()->borderWidth = 0.5;
        box->layer()->cornerRadius = 2;
        dateButton = box->add<Button>({0, 0, 120, kLongTimeWindowRowHeight}, end + "TimeDateButton");
        timeButton = longTimePWDetailValidTimeBgView->add<Button>(
            {kLongTimeMargin + 205, top, 80, kLongTimeWindowRowHeight}, end + "TimeTimeButton");
        for (const auto& button : {dateButton, timeButton}) {
            button->setTitleColor(Color::black());
            button->titleLabel()->font = FontHelper::fontWithName(kAppFontName, 15);
        }
        dateButton->addTarget(self, dateAction, TouchUpInside);
        timeButton->addTarget(self, timeAction, TouchUpInside);
    };
    windowRow("开始时间", "start", kFieldRowHeight + 60, startTimeLabel, startTimeDateButton,
              startTimeTimeButton, &HFBleLongTimePWDetailViewCtr::startTimeDateButtonClicked,
              &HFBleLongTimePWDetailViewCtr::startTimeTimeButtonClicked);
    windowRow("结束时间", "end", kFieldRowHeight + 110, endTimeLabel, endTimeDateButton, endTimeTimeButton,
              &HFBleLongTimePWDetailViewCtr::endTimeDateButtonClicked,
              &HFBleLongTimePWDetailViewCtr::endTimeTimeButtonClicked);

    longTimePWEditButton = longTimePWDetailValidTimeBgView->add<MaterialButton>(
        {kLongTimeMargin, kFieldRowHeight + 170, width - 2 * kLongTimeMargin, 44}, "longTimePWEditButton");
    longTimePWEditButton->setTitle(kSaveTitle);
    longTimePWEditButton->setTitleColor(Color::black());
    setButtonBorderAttribute(longTimePWEditButton);
    longTimePWEditButton->addTarget(self, &HFBleLongTimePWDetailViewCtr::longTimePWEditButtonClicked,
                                    TouchUpInside);
    // The screen owns the control and the control keeps the handle, so a strong reference here
    // would keep the screen alive for good. The handle is set last, when the window buttons that a
    // selection writes to exist.
    auto weak = weakAs<HFBleLongTimePWDetailViewCtr>();
    timeSegment->setSelectedHandle([weak](long index) {
        if (auto self = weak.lock()) self->setPwValidTimeSpaceType(static_cast<int>(index));
    });
}

void HFBleLongTimePWDetailViewCtr::reloadData() {
    // Without an entry, or before the panels are built, there is nothing to fill and the controls
    // stay as they are.
    if (!pwModel || !longTimePWDetailUserInfoBgView) return;
    longTimePWDetailPhoneNumberTF->setText(pwModel->pwd_user_mobile.value_or(""));
    longTimePWDetailUserRemarkNameTF->setText(pwModel->pwd_user_name.value_or(""));
    // A placeholder stands in for the password until it is revealed. Masking the field again also
    // keeps the placeholder from being sent, since saving skips a masked text.
    longTimeCustomPWTF->setText(kHiddenText);
    longTimeCustomPWTF->secureTextEntry = true;
    longTimeCustomPWTF->setEnabled(canEditWindowAndText(false));
    // The titles hold whole minutes, so an end at 12:30:45 would read back as 12:30:00. Keeping
    // the held value lets saving return the exact one while the title is unchanged. A missing time
    // counts as 0.
    heldStart_ = window_buttons::showHeld(startTimeDateButton, startTimeTimeButton,
                                          reply_field::millis(pwModel->valid_time_start).value_or(0));
    heldEnd_ = window_buttons::showHeld(endTimeDateButton, endTimeTimeButton,
                                        reply_field::millis(pwModel->valid_time_end).value_or(0));
}

const DatePickerViewPtr& HFBleLongTimePWDetailViewCtr::datePickerView() {
    if (!datePickerView_) datePickerView_ = DatePickerView::create();
    return datePickerView_;
}

// Refilling and saving ask silently; a tap on a preset or a window button asks with the alert. The
// null check on the entry has to stand before its type is read.
bool HFBleLongTimePWDetailViewCtr::canEditWindowAndText(bool alert) {
    const bool editable = HFBleSendPWViewCtr::lockIsOnline() && pwModel &&
                          pwModel->pwd_type == std::optional<std::string>(kLongTimeSenderType);
    if (!editable && alert) ScreenServices::shared().showStandardAlert(kRefusalMessage, shared_from_this());
    return editable;
}

// --- The window

std::string HFBleLongTimePWDetailViewCtr::start() const {
    return window_buttons::text(startTimeDateButton, startTimeTimeButton);
}

std::string HFBleLongTimePWDetailViewCtr::end() const {
    return window_buttons::text(endTimeDateButton, endTimeTimeButton);
}

// Only the titles change. The held ends stay as the entry gave them, because saving compares them
// with the titles to tell whether the window was altered.
void HFBleLongTimePWDetailViewCtr::showWindow(platform::Micros start, platform::Micros end) {
    window_buttons::show(startTimeDateButton, startTimeTimeButton, start);
    window_buttons::show(endTimeDateButton, endTimeTimeButton, end);
}

// The condition comes before the assignment, so a refused tap changes neither the stored preset
// nor the titles. Both ends derive from a single clock reading; two readings could fall in
// different minutes and stretch the window. Choosing a preset also moves the start to now.
void HFBleLongTimePWDetailViewCtr::setPwValidTimeSpaceType(int type) {
    if (!canEditWindowAndText(true)) return;
    pwValidTimeSpaceType = type;
    const auto moment = longTimeNow();
    showWindow(moment, getDateWithValidTimeSpaceType(type, moment));
}

// An index outside the table is mapped to kUnchanged instead of being read past the array: 2 gives
// kOneWeek, while 5 or -1 gives kUnchanged. The stored end time is handed over for each preset.
platform::Micros HFBleLongTimePWDetailViewCtr::getDateWithValidTimeSpaceType(int type,
                                                                             platform::Micros from) {
    const int preset = type >= 0 && type < static_cast<int>(std::size(kLongTimePresetTypes))
                           ? kLongTimePresetTypes[type]
                           : static_cast<int>(WindowPresetHelper::kUnchanged);
    return WindowPresetHelper::getDateForTimeType(preset, from,
                                                  SaveUserDataHelp::readUserText("lockerEndTime"));
}

// Editing ends first so that the keyboard is not left open with the picker. The picker gets the
// full date and time of the chosen end even when only one of the two parts is being picked.
void HFBleLongTimePWDetailViewCtr::openPicker(const ButtonPtr& button, bool endOfWindow, bool timeMode) {
    if (!canEditWindowAndText(true)) return;
    view()->endEditing(true);
    window_buttons::showPicker(*datePickerView(), button, endOfWindow ? end() : start(), timeMode, nullptr);
}

// --- Actions

void HFBleLongTimePWDetailViewCtr::showPasswordButtonClicked(Control& sender) {
    if (auto button = dynamic_cast<Button*>(&sender)) toggleReveal(*button, longTimeCustomPWTF);
}

// Gathers the remark and, where allowed, the window and the text, then leaves the sending to save.
// Without an entry the number and the type go as empty strings.
void HFBleLongTimePWDetailViewCtr::longTimePWEditButtonClicked(Control&) {
    json params = {{"pwd_no", pwModel ? pwModel->pwd_no.value_or("") : ""},
                   {"pwd_user_name", longTimePWDetailUserRemarkNameTF->text()}};
    // Asked again now because the lock may have gone offline since the fields were filled. An end
    // moved from 12:30 to 13:00 no longer matches its held value, so its title is converted to
    // milliseconds instead.
    if (canEditWindowAndText(false)) {
        // A window left alone goes back as it was held.
        params["valid_time_start"] = window_buttons::heldWhileShown(heldStart_, start()).value_or(longTimeMillisOf(start()));
        params["valid_time_end"] = window_buttons::heldWhileShown(heldEnd_, end()).value_or(longTimeMillisOf(end()));
        // A text left as revealed goes back as nothing: another phone may have changed it since.
        const auto text = longTimeCustomPWTF->text();
        // With "123456" revealed and left alone no pwd_text is added; changed to "654321" it is. A
        // field still masked adds none either.
        if (!longTimeCustomPWTF->secureTextEntry && pwText != text) params["pwd_text"] = text;
    }
    save(pwModel ? pwModel->pwd_type.value_or("") : "", params);
}

// The window fields are listed under the same condition that makes longTimePWEditButtonClicked add
// them; the two have to change together.
std::vector<std::string> HFBleLongTimePWDetailViewCtr::savedFields() {
    if (!canEditWindowAndText(false)) return {"pwd_user_name"};
    return {"pwd_user_name", "valid_time_start", "valid_time_end"};
}

// Deleting passes two gates in order: the alert, where only index 1, "是", goes on, and then the
// security verification, which has to pass. Both callbacks hold the screen weakly and look it up
// again, so a screen closed while either is open deletes nothing.
void HFBleLongTimePWDetailViewCtr::rightButtonClicked(Control&) {
    auto weak = weakAs<HFBleLongTimePWDetailViewCtr>();
    ScreenServices::shared().showTitledAlert(kDeleteTitle, "", {"否", "是"}, shared_from_this(),
                                             [weak](int index) {
                                                 auto self = weak.lock();
                                                 if (!self || index != 1) return;
                                                 SecurityVerifyManager::securityVerifyOption(
                                                     kVerifyOption, [weak](bool passed, platform::ErrorPtr) {
                                                         auto self = weak.lock();
                                                         if (self && passed) self->deleteEntry();
                                                     });
                                             });
}

void HFBleLongTimePWDetailViewCtr::tgrClicked(GestureRecognizer&) {
    view()->endEditing(true);
}

// --- Table

TableViewCellPtr HFBleLongTimePWDetailViewCtr::cellForRow(TableView& table, IndexPath path) {
    const bool info = path.section == 0;
    auto cell = table.dequeueReusableCell(info ? kInfoCellIdentifier : kValidTimeCellIdentifier);
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    cell->setBackgroundColor(Color::clear());
    const auto& panel = info ? longTimePWDetailUserInfoBgView : longTimePWDetailValidTimeBgView;
    // The panels were built to the screen's width, so each is fitted here to the table's width and
    // to the very height reported for its row.
    panel->setFrame({0, 0, table.bounds().width(), heightForRow(table, path)});
    // The table may hand over a different cell from the one that held the panel before; the panel
    // then moves to it, and is left alone where it already sits.
    if (panel->superview() != cell->contentView()) cell->contentView()->addSubview(panel);
    return cell;
}

double HFBleLongTimePWDetailViewCtr::heightForRow(TableView&, IndexPath path) {
    // On a screen 667 points high the second row is 439 high. The save button ends at
    // kFieldRowHeight + 214 within the panel, so the row has to be at least that tall to show it
    // whole.
    return path.section == 0 ? kLongTimeInfoHeight : Screen::height() - 228;
}
