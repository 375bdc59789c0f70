/*
 * Builds and runs the screen that gives another person access to the stored lock, either by
 * sending a one-time password (sendkeyType 0) or by granting access for a time window (sendkeyType
 * 1). viewDidLoad lays out the panels, then the send button, then the form data, and each step
 * reads frames or views made by the ones before. The chosen window has no field of its own: the
 * titles of the four date and time buttons hold it, presets and the picker write them, and strat()
 * and end() read them back. A tap on the send button checks the input, clips the window to the
 * user's own one, builds the parameters and sends them once the user confirms.
 */
#include "Classes/ViewControllers/Keys/SendKeyViewController.h"

#include <algorithm>

#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Presentation/LockDisplayName.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Keys/MemberRequestSupport.h"
#include "Classes/Views/FormCells.h"
#include "Classes/Views/LocationTableViewCell.h"
#include "Classes/Views/ViewCategories.h"
#include "Classes/Views/WindowButtons.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Utils/KeyLostTimeHelper.h"
#include "Utils/ServiceURL.h"
#include "Utils/SmsPasswordHelper.h"
#include "Utils/StringNull.h"
#include "Utils/WindowPresetHelper.h"

using namespace platform::ui;
using nlohmann::json;

namespace {
constexpr double kPanelGap = 10;
constexpr double kTimePanelHeight = 180;
constexpr double kManagePanelHeight = 50;
constexpr double kButtonHeight = 44;
constexpr double kButtonGap = 20;
constexpr const char* kLockCell = "loctionCell";
constexpr const char* kPersonCell = "SummarizeCell";
// The panels' background.
const Color kPanelColor = Color::rgb(250 / 255.0, 254 / 255.0, 254 / 255.0);
const Color kTitleGrey = Color::white(38 / 255.0);
// Moments from WindowPresetHelper and the phone clock are in microseconds, while the window check
// works in seconds, so values are divided by this on the way in and multiplied on the way back to
// the buttons.
constexpr std::int64_t kMicrosPerSecond = 1'000'000;

// A missing key and an empty value both come back as an empty string, so callers need just one
// test for either case.
std::string stored(const char* key) {
    return SaveUserDataHelp::readUserText(key).value_or("");
}

// Text that is missing or can't be parsed counts as second 0. If both ends of a window fail this
// way, the span is 0 and validateAuthorTime rejects it. The division drops the part below a
// second, so 90,500,000 microseconds give 90.
std::int64_t secondsOf(const std::optional<std::string>& text) {
    auto moment = text ? WindowPresetHelper::momentOf(*text) : std::nullopt;
    return moment.value_or(0) / kMicrosPerSecond;
}

// Replaces the first "%@" and leaves later ones alone. A format without the mark comes back
// unchanged.
std::string replaced(std::string format, const std::string& value) {
    if (auto at = format.find("%@"); at != std::string::npos) format.replace(at, 2, value);
    return format;
}

// getTime is given milliseconds as text, so 90 seconds are passed as "90000".
std::string timeText(std::int64_t seconds) {
    return KeyLostTimeHelper::getTime(std::to_string(seconds * 1000));
}
}  // namespace

// The type falls back to 1, the authorising form, when the options don't carry one. It has to be
// set before the view loads, because viewDidLoad picks the title and the panels from it.
std::shared_ptr<SendKeyViewController> SendKeyViewController::fromOptions(const json& options) {
    auto screen = ViewController::create<SendKeyViewController>();
    screen->sendkeyType = ScreenMakers::intOption(options, "sendkeyType", 1);
    if (options.is_object() && options.contains("model")) screen->modelOptions = options["model"];
    return screen;
}

// The table, fields and contact manager exist only after viewDidLoad or the first contact tap, so
// each is tested before use. The bounds observer and the delegates are detached here because the
// objects holding them may be shared and outlive this screen.
SendKeyViewController::~SendKeyViewController() {
    datePickerView.reset();
    if (sendTableView) sendTableView->removeBoundsObserver(boundsObserver_);
    if (contactManager) contactManager->delegate.reset();
    if (iphoneField) iphoneField->delegate.reset();
}

// --- Set-up

void SendKeyViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    const double width = Screen::width();
    const std::string title = sendkeyType == 0 ? "发送一次性密码" : "授权门锁";
    setTitle(title);
    navView = createNavBarWith("HF_back_button_icon", title, 17, true);
    navView->name = "navView";
    navView->setBackgroundColor(HFColorsHelper::colorForType(1));
    // The bar is searched for its button instead of being asked for it. If it held several, the
    // last one found would be kept.
    for (const auto& part : navView->subviews())
        if (auto button = std::dynamic_pointer_cast<Button>(part)) leftBarBtn = button;

    contentScrollView =
        view()->add<ScrollView>({0, kBarHeight, width, Screen::height() - kBarHeight}, "contentScrollView");
    // The table doesn't scroll; the outer scroll view does. Its height is therefore the exact sum
    // of two headers, one lock row and two person rows, and must change together with headArray,
    // dataArray or heightForRow, or rows would be cut off.
    sendTableView = contentScrollView->add<TableView>(
        {0, 0, width, 2 * kHeaderHeight + kLockRowHeight + 2 * kPersonRowHeight}, "sendTableView");
    sendTableView->separatorStyle = TableView::SeparatorStyle::None;
    sendTableView->scrollEnabled = false;
    sendTableView->setBackgroundColor(Color::clear());
    sendTableView->dataSource = selfAs<TableViewDataSource>();
    sendTableView->setDelegate(selfAs<TableViewDelegate>());
    // Both arrays stay empty until addData fills them. A reload before that finds no rows, so
    // cellForRow isn't asked for text fields that don't exist yet.
    dataArray.clear();
    headArray.clear();

    timeBgView = contentScrollView->add<View>(
        {0, sendTableView->frame().maxY() + kPanelGap, width, kTimePanelHeight}, "timeBgView");
    timeHeadImg = timeBgView->add<ImageView>({0, 0, 50, 40}, "timeHeadImg");
    auto caption = timeBgView->add<Label>({50, 0, 150, 40});
    caption->setText("授权时间");
    caption->font = FontHelper::fontWithName(kAppFontName, 15);
    selectTimeSwith = timeBgView->add<Switch>({width - 66, 5, 51, 31}, "selectTimeSwith");
    selectTimeSwith->setHidden(true);
    fastSelctView = timeBgView->add<View>({0, 40, width, 40}, "fastSelctView");
    using S = SendKeyViewController;
    // Each entry pairs a title with pointers to the member that keeps the button and to its
    // action, so one loop can create the buttons and store them. Another preset also needs its
    // button added to clearTimeChoiceButton, or it would stay highlighted.
    struct Preset {
        const char* title;
        const char* name;
        ButtonPtr S::*button;
        void (S::*action)(Control&);
    };
    static const Preset kPresets[] = {{"一天", "oneDayButton", &S::oneDayButton, &S::OneDayAction},
                                      {"一周", "hebdomadButtton", &S::hebdomadButtton, &S::hebdomadAction},
                                      {"一月", "oneMonthButton", &S::oneMonthButton, &S::oneMonthAction},
                                      {"一年", "oneYearButton", &S::oneYearButton, &S::oneYearAction},
                                      {"不限", "unlimitedButton", &S::unlimitedButton, &S::unlimitedAction}};
    // A margin of 10 is left on both sides. On a screen 320 wide the five presets get 60 each and
    // start at 10, 70, 130, 190 and 250, ending at 310.
    const double presetWidth = (width - 20) / std::size(kPresets);
    for (std::size_t i = 0; i < std::size(kPresets); ++i) {
        const auto& preset = kPresets[i];
        this->*preset.button =
            presetButton(fastSelctView, preset.title, preset.name, 10 + presetWidth * static_cast<double>(i),
                         presetWidth, preset.action);
    }
    stratBcakVIew = windowRow("stratBcakVIew", 85, "sendKey_stratTime", stratImg, stratButton,
                              stratMinthButton, &S::stratAction, &S::stratMinthAction);
    endBackVIew = windowRow("endBackVIew", 135, "sendKey_endTime", endImg, endButton, endMinthButton,
                            &S::endAction, &S::endMinthAction);

    manageBackImg = contentScrollView->add<View>({0, 0, width, kManagePanelHeight}, "manageBackImg");
    manageImg = manageBackImg->add<ImageView>({0, 0, 50, kManagePanelHeight}, "manageImg");
    auto manageCaption = manageBackImg->add<Label>({50, 0, width - 130, kManagePanelHeight});
    manageCaption->setText("允许该用户授权他人");
    manageCaption->font = FontHelper::fontWithName(kAppFontName, 15);
    manageSwith = manageBackImg->add<Switch>({width - 66, 10, 51, 31}, "manageSwith");

    // Matches the one-day window that createTimeView fills in, so the highlighted preset and the
    // times shown agree from the start.
    oneDayButton->setSelected(true);
    // Both panels start hidden and are revealed below when they apply. createSendbutton reads
    // these flags to find where the button goes, so they must be settled before it is called.
    manageBackImg->setHidden(true);
    timeBgView->setHidden(true);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
    // 2 means the person may not authorise others and is sent as "N"; it agrees with the switch,
    // which createManageView turns off.
    authorType = 2;
    if (isAuthorising()) {
        timeBgView->setHidden(false);
        // The permission panel needs a stored value of exactly "Y". A missing value compares
        // unequal and keeps the panel hidden, so authorType stays 2 and the grant goes out with
        // "N".
        if (SaveUserDataHelp::readUserText("allow_auth") == "Y") {
            manageBackImg->setHidden(false);
            createManageView();
        }
        createTimeView();
    }

    std::weak_ptr<SendKeyViewController> weak = weakAs<SendKeyViewController>();
    // Compares sizes, so a change of origin alone does nothing. The handler sets the table's width
    // itself; once the width fits, setting it again leaves the size equal and the handler has
    // nothing more to do. The weak pointer keeps the observer from holding the screen alive.
    boundsObserver_ = sendTableView->observeBounds([weak](const Rect& old, const Rect& now) {
        auto self = weak.lock();
        if (!self || old.size == now.size) return;
        self->createSendbutton();
        const Rect f = self->sendTableView->frame();
        self->sendTableView->setFrame({f.x(), f.y(), self->view()->frame().width(), f.height()});
        self->sendTableView->reloadData();
    });
    createSendbutton();
    addData();
}

// The selected look, grey title and frame image, is registered per state here, so the other
// methods just switch setSelected and never restyle a button.
ButtonPtr SendKeyViewController::presetButton(const ViewPtr& bar, const char* title, const char* name,
                                              double x, double width,
                                              void (SendKeyViewController::*action)(Control&)) {
    auto button = bar->add<Button>({x, 5, width, 30}, name);
    button->setTitle(title);
    button->setTitleColor(Color::black());
    button->setTitleColor(Color::lightGray(), StateSelected);
    button->setBackgroundImage(Image::named("wireframe_2"), StateSelected);
    button->titleLabel()->font = FontHelper::fontWithName(kAppFontName, 14);
    button->addTarget(selfAs<SendKeyViewController>(), action, TouchUpInside);
    return button;
}

// Creates one row of the window, an icon with a date button and a time button, and hands the three
// views back through the reference parameters. The members passed in are null until this returns,
// so createTimeView and getNowTime must come later.
ViewPtr SendKeyViewController::windowRow(const char* name, double top, const char* imageName,
                                         ImageViewPtr& image, ButtonPtr& dateButton, ButtonPtr& timeButton,
                                         void (SendKeyViewController::*dateAction)(Control&),
                                         void (SendKeyViewController::*timeAction)(Control&)) {
    auto row = timeBgView->add<View>({0, top, Screen::width(), 45}, name);
    image = row->add<ImageView>({0, 0, 45, 45});
    setContentImage(*image, Image::named(imageName));
    setContentImageInsets(*image, {8, 8, 8, 8});
    // The part of the row name before its first capital B picks the button names: "stratBcakVIew"
    // gives "strat" and "endBackVIew" gives "end". Whatever is not "strat" gets the end names, so
    // renaming a row can change its buttons' names too.
    const std::string prefix = std::string(name).substr(0, std::string(name).find("B"));
    dateButton = row->add<Button>({55, 5, 130, 35}, prefix == "strat" ? "stratButton" : "endButton");
    timeButton =
        row->add<Button>({195, 5, 100, 35}, prefix == "strat" ? "stratMinthButton" : "endMinthButton");
    auto self = selfAs<SendKeyViewController>();
    dateButton->addTarget(self, dateAction, TouchUpInside);
    timeButton->addTarget(self, timeAction, TouchUpInside);
    return row;
}

// Places the panel from the bottom edge of the time panel, which must already have its frame.
// Moving or resizing the time panel later means calling this again, since nothing else updates the
// position.
void SendKeyViewController::createManageView() {
    const Rect time = timeBgView->frame();
    manageBackImg->setFrame({time.x(), time.maxY() + kPanelGap, time.width(), kManagePanelHeight});
    manageBackImg->setBackgroundColor(kPanelColor);
    manageBackImg->userInteractionEnabled = true;
    setContentImage(*manageImg, Image::named("setting_verifyCode"));
    setContentImageInsets(*manageImg, {15, 18, 15, 12});
    manageImg->setBackgroundColor(Color::clear());
    manageSwith->setOn(false);
    manageSwith->addTarget(selfAs<SendKeyViewController>(), &SendKeyViewController::ManageAction,
                           TouchUpInside);
}

// Styles the panel and fills in the first window. Runs just for the authorising form; without it
// the four buttons keep no window text, which is why strat() and end() return nothing for a
// one-time password.
void SendKeyViewController::createTimeView() {
    timeBgView->userInteractionEnabled = true;
    timeBgView->setBackgroundColor(kPanelColor);
    setContentImage(*timeHeadImg, Image::named("setting_valid_time"));
    setContentImageInsets(*timeHeadImg, {15, 18, 15, 12});
    // The switch stays on and hidden, so the presets and both ends always show.
    selectTimeSwith->setOn(true);
    for (const auto& button : {stratButton, stratMinthButton, endButton, endMinthButton}) {
        button->setEnabled(true);
        button->setTitleColor(kTitleGrey);
        button->titleLabel()->font = FontHelper::fontWithName(kAppFontName, 15);
    }
    getNowTime(WindowPresetHelper::kOneDay);
    fastSelctView->userInteractionEnabled = true;
}

// Creates the button on the first call and repositions it on every later one, so the bounds
// observer can call it repeatedly without adding a second button or a second target.
void SendKeyViewController::createSendbutton() {
    if (!sendbutton) {
        sendbutton = addFlatButton(contentScrollView, {}, "sendbutton", sendkeyType == 0 ? "确认" : "授权");
        sendbutton->addTarget(selfAs<SendKeyViewController>(), &SendKeyViewController::sendMassageAction,
                              TouchUpInside);
    }
    // The later assignment wins, following the panels from top to bottom: the button goes below
    // the permission panel if that shows, else below the time panel, else below the table.
    double top = sendTableView->frame().maxY();
    if (!timeBgView->isHidden()) top = timeBgView->frame().maxY();
    if (!manageBackImg->isHidden()) top = manageBackImg->frame().maxY();
    const double width = view()->frame().width();
    sendbutton->setFrame({15, top + kButtonGap, width - 30, kButtonHeight});
    const double bottom = sendbutton->frame().maxY();
    const double visible = contentScrollView->frame().height();
    // With a visible height of 500 and a top of 400, the button spans 420 to 464 and nothing needs
    // to scroll. With a top of 450 it ends at 514, so scrolling is turned on and the content
    // becomes 534 high.
    if (bottom <= visible) {
        contentScrollView->scrollEnabled = false;
        contentScrollView->setContentSize({width, 0});
        return;
    }
    contentScrollView->scrollEnabled = true;
    contentScrollView->setContentSize({width, bottom + kButtonGap});
    // With just the table showing, the view is moved to its end and locked there, so the button is
    // in sight without scrolling. For a bottom of 514 and a visible height of 500 the offset is
    // 34.
    if (timeBgView->isHidden() && manageBackImg->isHidden()) {
        contentScrollView->setContentOffset({0, std::max(0.0, bottom + kButtonGap - visible)});
        contentScrollView->scrollEnabled = false;
    }
}

// Builds the two text fields and then the row data, and reloads last. The fields must exist before
// the reload because cellForRow puts them into the cells.
void SendKeyViewController::addData() {
    auto field = [this](const std::string& name, const std::string& placeholder) {
        auto f = TextField::create();
        f->name = name;
        f->setBackgroundColor(Color::clear());
        f->font = FontHelper::fontWithName(kAppFontName, 15);
        f->textColor = Color::gray();
        f->placeholder = placeholder;
        f->placeholderAttributes.color = Color::gray();
        // An empty view 10 wide keeps the text and the placeholder off the field's left edge.
        f->leftView = View::create({0, 0, 10, kPersonRowHeight - 10});
        f->leftViewMode = TextField::ViewMode::Always;
        f->delegate = selfAs<TextFieldDelegate>();
        return f;
    };
    iphoneField = field("iphoneField", "请输入被授权人手机");
    iphoneField->keyboardType = KeyboardType::NumberPad;
    iphoneField->setLimit({kMobileMaxLength, true});
    nameTextField = field("nameTextField", "请输入被授权人名称");

    const double buttonHeight = kPersonRowHeight - 20;
    // Keeps a width to height ratio of 50 to 30, so a button 30 high is 50 wide whatever the row
    // height is.
    addContactButton = Button::create(Button::Type::Custom, {0, 0, buttonHeight * 50 / 30, buttonHeight});
    addContactButton->name = "addContactButton";
    addContactButton->setTitle("通讯录");
    addContactButton->setTitleColor(Color::black());
    addContactButton->titleLabel()->font = FontHelper::fontWithName(kAppFontName, 14);
    addContactButton->setBackgroundColor(Color::clear());
    addContactButton->layer()->cornerRadius = 3;
    addContactButton->layer()->borderWidth = 1;
    addContactButton->layer()->borderColor = Color::black();
    addContactButton->addTarget(selfAs<SendKeyViewController>(), &SendKeyViewController::addContactAction,
                                TouchUpInside);
    iphoneField->rightView = addContactButton;
    iphoneField->rightViewMode = TextField::ViewMode::Always;

    // The order is fixed: cellForRow gives row 0 the phone field and the other row the name field
    // by index, not by the "textField" entry here. Swapping the entries would put the icons beside
    // the wrong fields.
    dataArray = {makeCellDictionary({{"userHeadImg", "setting_iphonenumber"},
                                     {"userContentLabel", ""},
                                     {"textField", "iphoneField"}}),
                 makeCellDictionary({{"userHeadImg", "default_changeName"},
                                     {"userContentLabel", ""},
                                     {"textField", "nameTextField"}})};
    const auto address = SaveUserDataHelp::readUserText("detailAddress");
    // Decides between address and placeholder, so that exactly one of the two labels below gets
    // text. It also guards the dereference of address, which is evaluated only when the text isn't
    // blank.
    const bool noAddress = StringNull::isBlankString(address);
    headArray = {
        makeCellDictionary({{"imgName", SaveUserDataHelp::userLeftHeadImageFor(false).value_or("")},
                            {"topLabelName", lock_name::settingsName(lock_name::stored())},
                            {"bottomLabelName", noAddress ? std::string() : *address},
                            {"bottomPlaceholderLabelName", noAddress ? "房东暂未设置门锁地址" : ""}})};
    sendTableView->reloadData();
}

void SendKeyViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);
    addEndEditGesture(sendTableView);
    // The screen can appear more than once, for instance after coming back from the address book.
    // The test keeps a further appearance from adding another tap recognizer.
    if (contentScrollView->gestureRecognizers().empty()) {
        auto tap = GestureRecognizer::make<TapGestureRecognizer>(
            [weak = weakAs<SendKeyViewController>()](GestureRecognizer& gesture) {
                if (auto self = weak.lock()) {
                    self->endEditingGesture(gesture);
                    self->removeAllInputView();
                }
            });
        tap->holdsItsWork = false;  // ending editing and closing the pickers is no work of its own
        contentScrollView->addGestureRecognizer(tap);
    }
}

// Closes the keyboard and the picker with the screen, so that neither stays open over the next
// one.
void SendKeyViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    removeAllInputView();
}

void SendKeyViewController::touchesBegan(const Touches& touches) {
    BaseViewController::touchesBegan(touches);
    removeAllInputView();
}

void SendKeyViewController::buttonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

// --- The window

std::optional<std::string> SendKeyViewController::strat() const {
    if (sendkeyType == 0) return std::nullopt;
    return window_buttons::text(stratButton, stratMinthButton);
}

std::optional<std::string> SendKeyViewController::end() const {
    if (sendkeyType == 0) return std::nullopt;
    return window_buttons::text(endButton, endMinthButton);
}

// Reads the stored "lockerEndTime" on each call instead of keeping a copy, so a preset tapped
// after the value changed uses the new one.
platform::Micros SendKeyViewController::getDateForTimeType(int type, platform::Micros from) const {
    return WindowPresetHelper::getDateForTimeType(type, from,
                                                  SaveUserDataHelp::readUserText("lockerEndTime"));
}

platform::Micros SendKeyViewController::transformDate(platform::Micros date, int clean, bool) const {
    return WindowPresetHelper::transformDate(date, clean);
}

std::string SendKeyViewController::turnTime(const std::string& text) const {
    return WindowPresetHelper::turnTime(text);
}

void SendKeyViewController::getNowTime(int type) {
    // One clock reading serves both ends. Two readings could fall on either side of a minute
    // change and make the window a minute longer than the preset.
    const auto now = platform::phone_clock::now();
    window_buttons::show(stratButton, stratMinthButton,
                         transformDate(getDateForTimeType(WindowPresetHelper::kUnchanged, now),
                                       WindowPresetHelper::kCleanSeconds, true));
    window_buttons::show(
        endButton, endMinthButton,
        transformDate(getDateForTimeType(type, now), WindowPresetHelper::kCleanSeconds, false));
}

// A tap on the highlighted preset does nothing, so the window isn't moved on to the current time.
// The old highlight is cleared before the new one is set, which keeps at most one preset selected.
void SendKeyViewController::selectPreset(const ButtonPtr& button, int type) {
    if (button->isSelected()) return;
    clearTimeChoiceButton();
    button->setSelected(true);
    removeAllInputView();
    getNowTime(type);
}

void SendKeyViewController::clearTimeChoiceButton() {
    for (const auto& button : {oneDayButton, hebdomadButtton, oneMonthButton, oneYearButton, unlimitedButton})
        button->setSelected(false);
}

void SendKeyViewController::OneDayAction(Control&) {
    selectPreset(oneDayButton, WindowPresetHelper::kOneDay);
}

void SendKeyViewController::hebdomadAction(Control&) {
    selectPreset(hebdomadButtton, WindowPresetHelper::kOneWeek);
}

void SendKeyViewController::oneMonthAction(Control&) {
    selectPreset(oneMonthButton, WindowPresetHelper::kOneMonth);
}

void SendKeyViewController::oneYearAction(Control&) {
    selectPreset(oneYearButton, WindowPresetHelper::kOneYear);
}

void SendKeyViewController::unlimitedAction(Control&) {
    selectPreset(unlimitedButton, WindowPresetHelper::kCustom);
}

void SendKeyViewController::stratAction(Control&) {
    openPicker(stratButton, false, false);
}

void SendKeyViewController::stratMinthAction(Control&) {
    openPicker(stratMinthButton, false, true);
}

void SendKeyViewController::endAction(Control&) {
    openPicker(endButton, true, false);
}

void SendKeyViewController::endMinthAction(Control&) {
    openPicker(endMinthButton, true, true);
}

// One picker is created on first use and shared by all four buttons. The current end of the window
// is passed as its starting text. The callback clears the preset highlight, since a hand-picked
// time no longer matches it; that also lets the same preset be tapped again to restore its window.
void SendKeyViewController::openPicker(const ButtonPtr& button, bool endOfWindow, bool timeMode) {
    if (!datePickerView) datePickerView = DatePickerView::create();
    window_buttons::showPicker(*datePickerView, button, (endOfWindow ? end() : strat()).value_or(""),
                               timeMode, [weak = weakAs<SendKeyViewController>()] {
                                   if (auto self = weak.lock()) self->clearTimeChoiceButton();
                               });
}

// Can be called before the form is built, so fields and picker are tested for null first. The
// picker object is kept after being dismissed and is used again by openPicker.
void SendKeyViewController::removeAllInputView() {
    for (const auto& field : {iphoneField, nameTextField})
        if (field) field->resignFirstResponder();
    if (datePickerView && datePickerView->isShow()) datePickerView->dismiss();
}

// --- The window check

bool SendKeyViewController::validateAuthorTime() {
    const auto own = SaveUserDataHelp::storedAccessWindow();
    if (!own) {
        alert(SaveUserDataHelp::wrongAccessWindowMessage("授权"));
        return false;
    }
    const std::int64_t userStart = own->startMillis / 1000, userEnd = own->endMillis / 1000;
    const std::int64_t start = secondsOf(strat()), finish = secondsOf(end());
    const std::int64_t span = finish - start;
    // The window must lie inside the own one, with equal ends allowed, and last at least
    // kLeastWindowSeconds. For an own window of 36000 to 64800, choosing 32400 to 50400 fails on
    // its start, is reported as too early, and is then clipped to start at 36000.
    const bool passed = userEnd >= finish && userStart <= start && span >= kLeastWindowSeconds;
    if (!passed) {
        std::string message;
        // The order of the cases decides which message wins when several rules are broken. The
        // span comes first, so the later cases can rely on the start being before the end. The
        // last case is reached when both ends lie inside the own window, which leaves the length
        // as the rule that failed.
        if (span <= 0) {
            message = "授权起始时间不能晚于授权结束时间！";
        } else if (start < userStart) {
            message = replaced("授权起始时间不能早于%@，请重新设置！", timeText(userStart));
        } else if (start > userEnd) {
            message = replaced("授权起始时间不能晚于%@，请重新设置！", timeText(userEnd));
        } else if (finish < userStart) {
            message = replaced("授权结束时间不能早于%@，请重新设置！", timeText(userStart));
        } else if (finish > userEnd) {
            message = replaced("授权结束时间不能晚于%@，请重新设置！", timeText(userEnd));
        } else {
            message = "授权有效期最少需要一个小时，请重新设置！";
        }
        alert(message);
    }
    resetAuthorTime(start, finish, userStart, userEnd);
    return passed;
}

void SendKeyViewController::resetAuthorTime(std::int64_t start, std::int64_t end, std::int64_t userStart,
                                            std::int64_t userEnd) {
    // When the two windows don't overlap at all, clipping would give an end before its start, so
    // the buttons keep what the user chose.
    if (userEnd < start || end < userStart) return;
    // The buttons show whole minutes: an own start within a minute is clipped to the next minute, so
    // that the clipped window lies inside the own one.
    const std::int64_t clippedStart = start >= userStart ? start : (userStart + 59) / 60 * 60;
    window_buttons::show(stratButton, stratMinthButton, clippedStart * kMicrosPerSecond);
    window_buttons::show(endButton, endMinthButton, std::min(end, userEnd) * kMicrosPerSecond);
}

// --- Sending

void SendKeyViewController::sendMassageAction(Control&) {
    const auto mobile = iphoneField->text();
    const auto name = nameTextField->text();
    if (mobile.empty()) return alert("请输入有效的手机号码");
    if (StringNull::isBlankString(name)) return alert("请输入用户名称");
    if (isAuthorising() && !validateAuthorTime()) return;
    for (const char* key : {"lock_id", "uniqueIdentification", "token", "userId"})
        if (stored(key).empty()) return alert("请输入有效的手机号码");
    auto weak = weakAs<SendKeyViewController>();
    if (sendkeyType == 1) {
        // The window is read after validateAuthorTime, which may have rewritten the buttons, so
        // the values sent are the ones now on screen. turnTime converts both button texts for the
        // request.
        const json params = {{"access_token", stored("token")},
                             {"mobile", mobile},
                             {"allow_auth", authorType == 2 ? "N" : "Y"},
                             {"auth_time_start", turnTime(strat().value_or(""))},
                             {"auth_time_end", turnTime(end().value_or(""))},
                             {"remark_user_name", name},
                             {"op_type", "0"},
                             {"lock_id", stored("lock_id")}};
        presentAlertWhenPossible("温馨提示", replaced("确认给用户%@授权该门锁？", mobile), {"取消", "确定"},
                                 -1, [weak, params](int index) {
                                     auto self = weak.lock();
                                     // Index 1 is the second title, the confirming one; cancelling
                                     // ends here and sends nothing. The screen may be gone by the
                                     // time of the answer, hence the weak pointer.
                                     if (self && index == 1)
                                         self->netWorkNormolWithParams(params, serviceURL(kGrantPath));
                                 });
    } else if (sendkeyType == 0) {
        const json params = {{"access_token", stored("token")},
                             {"lock_id", stored("lock_id")},
                             {"op_type", "0"},
                             {"mobile", mobile},
                             {"pwd_user_name", name},
                             {"auth_user_id", stored("userId")}};
        presentAlertWhenPossible("温馨提示", "确认继续下发密码？", {"取消", "确定"}, -1,
                                 [weak, params](int index) {
                                     auto self = weak.lock();
                                     if (self && index == 1)
                                         self->netWorkOnceTimeKeyWithParams(params, serviceURL(kOneTimePath));
                                 });
    }
}

void SendKeyViewController::netWorkNormolWithParams(const json& params, const std::string& url) {
    iphoneField->endEditing(true);
    member_request::sendAndClose(*this, url, params, "0", "授权成功", kSendKeySucessNotification);
}

// The number is taken from the parameters, not from the field, so editing the field while the
// request runs can't pair the returned password with another number. The callback gets the screen
// as an argument and captures just that number.
void SendKeyViewController::netWorkOnceTimeKeyWithParams(const json& params, const std::string& url) {
    iphoneField->endEditing(true);
    const std::string mobile = params.value("mobile", "");
    member_request::send(*this, url, params, "0", [mobile](BaseViewController& self, const json& reply) {
        // A reply that isn't an object, or has no "data", gives a null value here; calling value()
        // on something other than an object would throw.
        const json data = reply.is_object() ? reply.value("data", json()) : json();
        const auto lockName = lock_name::deviceListName(lock_name::stored());
        // The message builder captures lockName by reference, so it has to be called before this
        // callback returns.
        self.showPasswordMessage(mobile, server_reply::textOf(data, "pwd_text"),
                                 [&](const std::string& password) {
                                     return SmsPasswordHelper::lockPasswordMessage(lockName, password);
                                 });
    });
}

std::string SendKeyViewController::getSeparatedPWText(const std::optional<std::string>& text) const {
    return SmsPasswordHelper::groupedPasswordText(text);
}

// Turns the switch into the number that sendMassageAction sends: on gives 1 and "Y", off gives 2
// and "N".
void SendKeyViewController::ManageAction(Control&) {
    authorType = manageSwith->isOn() ? 1 : 2;
}

void SendKeyViewController::alert(const std::string& message) {
    AlertViewHelp().showAletrViews(message, shared_from_this());
}

// --- Contacts

void SendKeyViewController::addContactAction(Control&) {
    // The manager is created on the first tap and reused after that. The destructor clears its
    // delegate again.
    if (!contactManager) contactManager = ContactManager::create();
    contactManager->delegate = selfAs<ContactManagerDelegate>();
    contactManager->personInfoOption = 2;
    contactManager->showAdressBookBaseViewController(shared_from_this());
}

// The result goes into the same two fields the user can type in, so a picked contact passes the
// same checks on sending as typed input.
void SendKeyViewController::contactManagerFinishSelectedPersonWithPersonInfo(
    ContactManager&, const std::optional<PersonInfo>& info) {
    ContactManager::fillFields(info, *iphoneField, *nameTextField);
}

// --- Table

int SendKeyViewController::numberOfRows(TableView&, int section) {
    return static_cast<int>(section == 0 ? headArray.size() : dataArray.size());
}

double SendKeyViewController::heightForRow(TableView&, IndexPath path) {
    return path.section == 0 ? kLockRowHeight : kPersonRowHeight;
}

ViewPtr SendKeyViewController::viewForHeader(TableView&, int) {
    auto header = View::create({0, 0, Screen::width(), kHeaderHeight});
    header->setBackgroundColor(Color::clear());
    return header;
}

// Reuses a cell when the table offers one of the right class; a null or differently typed cell
// fails the cast and a new one is made. Everything that affects the look is set again on each
// call, since a reused cell keeps its earlier settings.
TableViewCellPtr SendKeyViewController::cellForRow(TableView& table, IndexPath path) {
    const auto row = static_cast<std::size_t>(path.row);
    if (path.section == 0) {
        auto cell = std::dynamic_pointer_cast<LocationTableViewCell>(table.dequeueReusableCell(kLockCell));
        if (!cell) cell = LocationTableViewCell::create(kLockCell);
        cell->selectionStyle = TableViewCell::SelectionStyle::None;
        cell->setBackgroundColor(Color::clear());
        cell->setBgViewColorType(1);
        // Applied after the colour type, so the role's colour takes its place; without a role
        // colour the one from the type remains.
        if (auto color = HFColorsHelper::userRoleColor()) cell->setBgViewColor(*color);
        if (row < headArray.size()) cell->setModelDic(headArray[row]);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<CommentBasicTableViewCell>(table.dequeueReusableCell(kPersonCell));
    if (!cell) cell = CommentBasicTableViewCell::create(kPersonCell);
    cell->setBackgroundColor(Color::clear());
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    cell->setBgHaveColor(true);
    cell->setIsHidenBottom(true);
    cell->setRigthIsHide(false);
    if (row < dataArray.size()) {
        cell->setModelDic(dataArray[row]);
        // The screen owns the fields and just places them in the cell being shown, so typed text
        // survives a reload. With a row height of 50 and a table 320 wide, the field starts at 60,
        // is 230 wide and ends at 290.
        const auto& field = row == 0 ? iphoneField : nameTextField;
        field->setFrame({kPersonRowHeight + 10, 5, table.frame().width() - 20 - kPersonRowHeight - 20,
                         kPersonRowHeight - 10});
        cell->contentView()->addSubview(field);
    }
    return cell;
}

// --- Input

bool SendKeyViewController::textFieldShouldReturn(TextField& field) {
    field.endEditing(true);
    return true;
}

// The picker gives way as soon as typing starts, so it doesn't stay open together with the
// keyboard.
void SendKeyViewController::textFieldDidBeginEditing(TextField&) {
    if (datePickerView && datePickerView->isShow()) datePickerView->dismiss();
}
