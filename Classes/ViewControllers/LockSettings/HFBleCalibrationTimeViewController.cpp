/*
 * Compares the phone's clock with the server's and, when they are close enough, has vcModel set
 * the lock's time. Each appearance fetches the server time once; a successful answer restarts a
 * one-second timer that counts it forward in showTimeLabel without asking again. The button checks
 * that running time against the phone, after one more fetch if there is none. The same label is
 * moved into whichever cell shows the time, and layout_ decides which rows, gaps and panels
 * surround it.
 */
#include "Classes/ViewControllers/LockSettings/HFBleCalibrationTimeViewController.h"

#include <cmath>

#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Views/CustomSubTitleCell.h"
#include "Classes/Views/OlderEditorRows.h"
#include "Classes/Views/TableFooterButton.h"
#include "Classes/Views/ViewCategories.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/Application.h"
#include "Utils/Loggers/DDLoggerHelper.h"

using namespace platform::ui;
using nlohmann::json;

namespace {

constexpr const char* kCalibrationEndAction = "校准门锁时间";
constexpr const char* kPanelNote = "校准会把手机当前的时间写入门锁，请先确认手机时间准确，并靠近门锁";
constexpr double kCalibrationSectionGap = 7;
constexpr double kOlderSectionGap = 10;
constexpr double kNotePanelHeight = 50;
// The button is 45 high and starts at 7.5, which centres it: 7.5 + 45 + 7.5 = 60.
constexpr double kButtonPanelHeight = 60;
// A tick is never early; this much late still counts as on time.
constexpr double kTickTolerance = 0.001;

// A key that was never stored reads as empty text, so it matches none of the values asked for
// here: without "comu_status" the screen behaves as if it were not "00".
bool storedIs(const char* key, const char* value) {
    return SaveUserDataHelp::readUserText(key).value_or("") == value;
}

}  // namespace

// Each member is tested because the screen can be destroyed before it has loaded or fetched
// anything. The timer is invalidated so that it does not go on firing for a screen that is gone.
HFBleCalibrationTimeViewController::~HFBleCalibrationTimeViewController() {
    if (calibrationTimeTableVIew) detachTable(*calibrationTimeTableVIew, resizeObserver_);
    if (timeCountTimer) timeCountTimer->invalidate();
    if (vcModel) vcModel->disConnectionLockForFinish(nullptr);
}

void HFBleCalibrationTimeViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    // The timer must exist before the first fetch, which viewWillAppear() starts: the answer moves
    // its fire date without testing it for null.
    timeCountTimer = NSSafeTimer::scheduledSafeTimerWithTimeInterval(
        1.0, selfAs<HFBleCalibrationTimeViewController>(), &HFBleCalibrationTimeViewController::timeCount, {},
        true);
    timeCountTimer->setEnableCountLimit(false);

    // Made once and kept outside the cells, so timeCount() can change the text every second
    // without reloading the table.
    showTimeLabel = Label::create({100, 0, Screen::width() - 100, kTimeRowHeight});
    showTimeLabel->name = "showTimeLabel";
    showTimeLabel->setBackgroundColor(Color::clear());
    showTimeLabel->font = FontHelper::fontWithName(kAppFontName, 20);
    showTimeLabel->textAlignment = TextAlignment::Center;
    if (layout_ != Layout::Older) showTimeLabel->textColor = HFColorsHelper::colorForType(2);

    buildBar();
    // buildBar() has to run first, since navBarView stays null when the navigation controller's
    // own bar is used, and the table then starts at 0.
    const double top = navBarView ? kBarHeight : 0;
    calibrationTimeTableVIew = view()->add<TableView>(
        {0, top, Screen::width(), view()->bounds().height() - top}, "calibrationTimeTableVIew");
    calibrationTimeTableVIew->autoresizingMask = FlexibleWidth | FlexibleHeight;
    calibrationTimeTableVIew->setBackgroundColor(Color::clear());
    calibrationTimeTableVIew->scrollEnabled = false;
    calibrationTimeTableVIew->dataSource = selfAs<TableViewDataSource>();
    calibrationTimeTableVIew->setDelegate(selfAs<TableViewDelegate>());
    if (layout_ == Layout::Older) {
        calibrationTimeTableVIew->separatorStyle = TableView::SeparatorStyle::None;
        entrueButton = table_footer_button::install(calibrationTimeTableVIew, kButtonTitle, "entrueButton");
        entrueButton->addTarget(selfAs<HFBleCalibrationTimeViewController>(),
                                &HFBleCalibrationTimeViewController::timeCalibrationButtonClicked,
                                TouchUpInside);
    } else {
        calibrationTimeTableVIew->separatorStyle = TableView::SeparatorStyle::SingleLine;
        calibrationTimeTableVIew->separatorColor = HFColorsHelper::colorForType(6);
        // Cells take their width from the table when they are made, so a change of size has to
        // build them again.
        resizeObserver_ = reloadDataWhenResized(calibrationTimeTableVIew);
        buildPanels();
    }
}

void HFBleCalibrationTimeViewController::buildBar() {
    const auto nav = navigationController();
    // Without a navigation controller, or with its bar hidden, the older layout has to draw its
    // own bar; otherwise it only sets the title and the back button on the existing one.
    const bool ownBar = !nav || nav->isNavigationBarHidden();
    if (layout_ != Layout::Older) {
        createNavBarWith(
            {.title = kTitle, .unlessNavigationBar = true, .titlesScreen = true, .name = "navBarView"})
            .into(navBarView, leftBarButton, titleLabel);
        return;
    }
    if (ownBar) {
        navBarView = createNavBarWith("HF_back_button_icon", kOlderTitle, 17, false);
        navBarView->name = "navBarView";
    } else {
        setTitle(kOlderTitle);
        createLeftNavBarButton("navBar_left_back", "");
    }
}

// The note and the button are the two panels; which of `headerView` and `footerVIew` holds the button
// follows each layout's rows, so that it always shows.
void HFBleCalibrationTimeViewController::buildPanels() {
    const double width = Screen::width();
    auto note = View::create({0, 0, width, kNotePanelHeight});
    note->name = "notePanel";
    note->setBackgroundColor(Color::clear());
    auto text = note->add<Label>({15, 5, width - 30, kNotePanelHeight - 10}, "noteLabel");
    text->setText(kPanelNote);
    text->numberOfLines = 0;
    text->font = FontHelper::fontWithName(kAppFontName, 13);
    text->textColor = HFColorsHelper::colorForType(3);

    auto buttonPanel = View::create({0, 0, width, kButtonPanelHeight});
    buttonPanel->name = "buttonPanel";
    buttonPanel->setBackgroundColor(Color::clear());
    entrueButton = buttonPanel->add<MaterialButton>({15, 7.5, width - 30, 45}, "entrueButton");
    entrueButton->autoresizingMask = FlexibleWidth;
    entrueButton->setTitle(kButtonTitle);
    entrueButton->setTitleColor(Color::black());
    setButtonBorderAttribute(entrueButton);
    entrueButton->addTarget(selfAs<HFBleCalibrationTimeViewController>(),
                            &HFBleCalibrationTimeViewController::timeCalibrationButtonClicked, TouchUpInside);

    // With panelAt() this gives both layouts the same picture: the note under the time in section
    // 0 and the button in section 1. Swapping the panels here without changing panelAt() would put
    // the button in the row that panelHeight() can collapse.
    const bool bluetooth = layout_ == Layout::Bluetooth;
    headerView = bluetooth ? note : buttonPanel;
    footerVIew = bluetooth ? buttonPanel : note;
}

void HFBleCalibrationTimeViewController::viewWillAppear(bool animated) {
    HFBaseViewController::viewWillAppear(animated);
    // Fetched on each appearance, not just at loading, so a return to the screen starts from a
    // fresh time.
    getServerTime();
}

void HFBleCalibrationTimeViewController::popScreen() {
    if (auto nav = navigationController()) nav->pop(true);
}

// --- The clock

void HFBleCalibrationTimeViewController::getServerTime(std::function<void()> completion) {
    if (!vcModel) {
        vcModel = LockTimeCalibrationVCModel::create();
        vcModel->setCurrentViewController(selfAs<ViewController>());
        vcModel->bleAvailable();
    }
    showHUB();
    auto weak = weakAs<HFBleCalibrationTimeViewController>();
    vcModel->getServerTimeWithfinishBlock([weak, completion](auto millis) {
        auto self = weak.lock();
        if (!self) return;
        self->hideHUB();
        // The elapsed time is measured from the first tick, so an old one would add the seconds
        // since the previous fetch to the new time.
        self->firstTick_.reset();
        if (millis) {
            // The answer is in milliseconds and the screen counts in seconds, keeping the
            // fraction: 1500 becomes 1.5.
            self->fetchedServerTime_ = static_cast<double>(*millis) / 1000;
            self->serverTime = self->fetchedServerTime_;
            // A fire date in the past makes the timer tick at once and then every second; the
            // distant future below pauses it without invalidating it, so a later fetch can start
            // it again.
            self->timeCountTimer->setFireDate(NSSafeTimer::kDistantPast);
        } else {
            self->fetchedServerTime_ = 0;
            self->serverTime = 0;
            self->timeCountTimer->setFireDate(NSSafeTimer::kDistantFuture);
        }
        if (completion) completion();
    });
}

// Works from the time passed since the first tick and not from the number of ticks, so late or
// missed ticks lose nothing. Fetched 1000 gives 1001 at the first tick and 1004 three seconds
// later. Before the first tick it is the fetched time itself.
double HFBleCalibrationTimeViewController::runningServerTime() const {
    if (!firstTick_) return serverTime;
    // The tolerance keeps a hair under a whole second from losing that second: 2.9995 + 0.001
    // rounds down to 3, not 2. The maximum below keeps the shown time from stepping back between
    // fetches.
    const double elapsed = platform::toSeconds(platform::RunLoop::main().now() - *firstTick_);
    return std::max(serverTime, fetchedServerTime_ + 1 + std::floor(elapsed + kTickTolerance));
}

void HFBleCalibrationTimeViewController::timeCount() {
    // The first tick is stored before the time is computed, so its own elapsed time is 0 and it
    // shows the fetched time plus one second.
    if (!firstTick_) firstTick_ = platform::RunLoop::main().now();
    serverTime = runningServerTime();
    showTimeLabel->setText(platform::date::format(platform::date::fromSeconds(serverTime), kTimeFormat));
}

void HFBleCalibrationTimeViewController::timeCalibrationButtonClicked(Control&) {
    DDLoggerHelper::logForActionStartWithMainActionMessage(
        "校准门锁", "lock_no:" + SaveUserDataHelp::readUserText("lock_no").value_or(""));
    // With a time at hand the check runs at once. Otherwise one fetch is tried, and its completion
    // either goes on to the same check or reports the failure; it does not try again.
    if (serverTime > 0) return resetLockerTime();
    auto weak = weakAs<HFBleCalibrationTimeViewController>();
    getServerTime([weak] {
        auto self = weak.lock();
        if (!self) return;
        if (self->serverTime > 0) return self->resetLockerTime();
        AlertViewHelp::showAletrViews(kFetchFailed, self->selfAs<ViewController>(), nullptr);
        DDLoggerHelper::logForActionEndWithMainActionMessage(kCalibrationEndAction, "获取服务器时间失败");
    });
}

void HFBleCalibrationTimeViewController::resetLockerTime() {
    const double now = platform::phone_clock::nowSeconds();
    // Computed afresh, because serverTime is only as recent as the last tick.
    const double server = runningServerTime();
    // Both bounds are strict, so a phone exactly kWindowSeconds ahead or behind is refused.
    // vcModel is used without a test here: getServerTime() creates it, and viewWillAppear() calls
    // that before the button can be tapped.
    if (now > server - kWindowSeconds && now < server + kWindowSeconds) {
        vcModel->findLockAndSetTimeForIpString(SaveUserDataHelp::readUserText("lock_no").value_or(""));
        return;
    }
    // The refusal names the server's time, so the user can see how far the phone is off, and the
    // same text goes into the log.
    const auto title =
        kServerTimeTitle + platform::date::format(platform::date::fromSeconds(server), kTimeFormat);
    showUIAlertFor(title, kClocksApart);
    DDLoggerHelper::logForActionEndWithMainActionMessage(kCalibrationEndAction,
                                                         "获取服务器时间与本地时间不一致," + title);
}

// --- Table

ViewPtr HFBleCalibrationTimeViewController::panelAt(IndexPath path) const {
    switch (layout_) {
        case Layout::Bluetooth:
            return path.section == 0 ? (path.row == 1 ? headerView : nullptr) : footerVIew;
        case Layout::Networked:
            return path.section == 0 ? (path.row == 1 ? footerVIew : nullptr) : headerView;
        case Layout::Older:
            break;
    }
    return nullptr;
}

// Only the note can collapse to 0, since it is headerView in the Bluetooth layout and footerVIew
// in the networked one. The networked layout keeps it for lock_kind "2" even when comu_status is
// "00". Otherwise a row is 2 points taller than its panel: 52 for the note, 62 for the button.
double HFBleCalibrationTimeViewController::panelHeight(const ViewPtr& panel) const {
    const bool offline = storedIs("comu_status", "00");
    if (layout_ == Layout::Bluetooth && panel == headerView && offline) return 0;
    if (layout_ == Layout::Networked && panel == footerVIew && offline && !storedIs("lock_kind", "2"))
        return 0;
    return panel->frame().height() + 2;
}

int HFBleCalibrationTimeViewController::numberOfRows(TableView&, int section) {
    // In the newer layouts section 0 has the time and the note. The note's row stays counted when
    // it is collapsed, so the row numbers used by panelAt() do not shift.
    return layout_ != Layout::Older && section == 0 ? 2 : 1;
}

double HFBleCalibrationTimeViewController::heightForRow(TableView&, IndexPath path) {
    if (layout_ == Layout::Older) return kOlderRowHeight;
    auto panel = panelAt(path);
    return panel ? panelHeight(panel) : kTimeRowHeight;
}

double HFBleCalibrationTimeViewController::heightForHeader(TableView&, int) {
    return layout_ == Layout::Older ? kOlderSectionGap : kCalibrationSectionGap;
}

double HFBleCalibrationTimeViewController::heightForFooter(TableView&, int section) {
    switch (layout_) {
        case Layout::Bluetooth:
            // When the note is collapsed the gap under the section goes too, leaving just the
            // header gap of 7 points before the button.
            return storedIs("comu_status", "00") ? 0 : kCalibrationSectionGap;
        case Layout::Networked:
            return kCalibrationSectionGap;
        case Layout::Older:
            break;
    }
    return section == 0 ? 0 : kOlderSectionGap;
}

ViewPtr HFBleCalibrationTimeViewController::viewForHeader(TableView& table, int section) {
    // The height comes from heightForHeader(), so the view and the space the table reserves cannot
    // differ; being clear, it shows as a plain gap.
    auto header = View::create({0, 0, table.bounds().width(), heightForHeader(table, section)});
    header->setBackgroundColor(Color::clear());
    return header;
}

ViewPtr HFBleCalibrationTimeViewController::viewForFooter(TableView& table, int section) {
    auto footer = View::create({0, 0, table.bounds().width(), heightForFooter(table, section)});
    footer->setBackgroundColor(Color::clear());
    return footer;
}

TableViewCellPtr HFBleCalibrationTimeViewController::cellForRow(TableView& table, IndexPath path) {
    if (layout_ == Layout::Older) return path.section == 0 ? lockCell(table) : timeCell(table);
    if (auto panel = panelAt(path)) return panelCell(table, panel);
    return timeCell(table);
}

TableViewCellPtr HFBleCalibrationTimeViewController::timeCell(TableView& table) {
    if (layout_ == Layout::Older) {
        auto cell = older_editor_rows::dequeue(table, "cell", kOlderRowHeight);
        cell->setBackgroundColor(Color::white());
        cell->showBottomSeparatorLine = true;
        cell->bottomSeparatorlineColor = Color::lightGray();
        const Rect bounds{0, 0, table.frame().width(), kOlderRowHeight};
        cell->loadSubViewForCellRect(bounds);
        cell->customContentView()->addSubview(showTimeLabel);
        // The label fills the custom content view, whose bounds are read only after the cell has
        // been laid out for its row.
        showTimeLabel->setFrame(cell->customContentView()->bounds());
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<CustomSubTitleCell>(table.dequeueReusableCell("cell"));
    if (cell) {
        // A reused cell is cleared before it is filled, so that nothing from its last use stays
        // under the new content.
        cell->clearSubViews();
    } else {
        cell = CustomSubTitleCell::create(TableViewCell::Style::Subtitle, "cell");
    }
    cell->setBackgroundColor(Color::white());
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    cell->showContentSeparatorLine = false;
    cell->showBottomSeparatorLine = true;
    cell->bottomSeparatorlineColor = HFColorsHelper::colorForType(4);
    cell->customImageView()->image = Image::named("newVesion_systemSetting_two");
    cell->customImageView()->setFrame({0, 0, 30, 30});
    cell->customLeftTitleLabel()->setText(kTimeTitle);
    const Rect bounds{0, 0, table.frame().width(), kTimeRowHeight};
    cell->setFrame(bounds);
    cell->loadSubViewForCellRect(bounds);
    FontHelper::resetSubViewsNewFontName(kAppFontName, cell->contentView());
    // The label joins after the font pass over the content view and then gets its own frame and
    // its size of 20 again, which undoes whatever an earlier pass or another cell left on it.
    cell->contentView()->addSubview(showTimeLabel);
    showTimeLabel->setFrame({100, 0, Screen::width() - 100, kTimeRowHeight});
    showTimeLabel->font = FontHelper::fontWithName(kAppFontName, 20);
    return cell;
}

TableViewCellPtr HFBleCalibrationTimeViewController::lockCell(TableView& table) {
    auto cell = older_editor_rows::dequeue(table, "titleCell", kOlderRowHeight);
    const auto address = SaveUserDataHelp::readUserText("detailAddress").value_or("");
    older_editor_rows::fillHead(*cell, SaveUserDataHelp::userLeftHeadImageFor(false).value_or(""),
                                SaveUserDataHelp::readUserText("remark_name").value_or(""), address,
                                HFColorsHelper::userRoleColor());
    // The icon gets its 30 by 30 frame only when there is a picture; without one the view keeps
    // the frame it had. This comes before the layout call, as in timeCell().
    if (cell->customImageView()->image) cell->customImageView()->setFrame({0, 0, 30, 30});
    cell->loadSubViewForCellRect({0, 0, table.frame().width(), kOlderRowHeight});
    return cell;
}

TableViewCellPtr HFBleCalibrationTimeViewController::panelCell(TableView& table, const ViewPtr& panel) {
    // The panel's name serves as the reuse identifier, so "notePanel" and "buttonPanel" have
    // separate cells and one panel does not end up in a cell that still holds the other.
    const std::string identifier = panel->name;
    auto cell = table.dequeueReusableCell(identifier);
    if (!cell) {
        cell = TableViewCell::create(TableViewCell::Style::Default, identifier);
        cell->selectionStyle = TableViewCell::SelectionStyle::None;
        cell->setBackgroundColor(Color::clear());
    }
    // A row of height 0 does not by itself hide a 50-point panel inside it, so a collapsed panel
    // is taken out of the cell. The next reload with a height above 0 adds it back.
    if (panelHeight(panel) > 0) {
        cell->contentView()->addSubview(panel);
    } else {
        panel->removeFromSuperview();
    }
    return cell;
}
