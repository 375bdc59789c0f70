/*
 * Builds the tab's bar, its two segments and one table that both segments share, and fills the
 * table from chained requests. dataType says which segment is shown; the table callbacks, the
 * empty state and the refresh header read it, while the rows of the two segments sit in separate
 * arrays, so a late reply fills its own array without disturbing the other. Choosing a segment
 * starts the refresh header, whose block runs the matching load; the reply rebuilds the sections,
 * and finishLoad redraws and stops the header. Notifications from other screens lead back into the
 * same path.
 */
#include "Classes/ViewControllers/Keys/HFBleMenebersViewController.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/ListRequestSupport.h"
#include "Classes/Domain/LockNotifications.h"
#include "Classes/ViewControllers/Keys/HFBleMemberFormViewController.h"
#include "Classes/ViewControllers/Keys/HFBleMembersTableViewCell.h"
#include "Classes/ViewControllers/Keys/HFMenebersViewController.h"
#include "Classes/ViewControllers/Passwords/HFBleLongTimePWListViewCtr.h"
#include "Classes/ViewControllers/Passwords/HFBleOneTimePWTableViewCell.h"
#include "Classes/ViewControllers/Passwords/HFBleSendPWVCModel.h"
#include "Classes/ViewControllers/Passwords/PasswordScreenSupport.h"
#include "Classes/Views/QVRefreshGifHeader.h"
#include "Platform/Foundation/NotificationCenter.h"

using namespace platform::ui;

namespace {

constexpr const char* kMemberCellId = "membercellIdentifier";
constexpr const char* kOneTimeCellId = "oneTimePWcellIdentifier";
constexpr const char* kPeriodCellId = "longTimePWcellIdentifier";
constexpr std::int64_t kTabExpiredColour = 3;
// White gap under the first members section; a second members section gets none.
constexpr double kTabMemberFooter = 7;
// Height of the strip that holds the "更多" button. The footer around it is kRowHeight (55) tall, so
// 7 points stay free beneath the strip.
constexpr double kTabInnerFooter = 48;

// A missing value reads as empty text. A missing "allow_auth" is therefore not "N", and
// viewDidLoad builds the full tab.
std::string storedText(const char* key) {
    return SaveUserDataHelp::readUserText(key).value_or("");
}

// The first `count` entries, in the service's order.
template <class Rows>
Rows firstOf(Rows rows, std::size_t count) {
    // Only shrinks: five rows become three, two stay two. Without the check, resize would pad a
    // short list with empty entries, which cellForRow would then dereference.
    if (rows.size() > count) rows.resize(count);
    return rows;
}

}  // namespace

std::shared_ptr<HFBleMenebersViewController> HFBleMenebersViewController::fromOptions(
    const nlohmann::json& options) {
    auto screen = ViewController::create<HFBleMenebersViewController>();
    // Options without a "homeViewType" give 1 here, whereas a tab made without fromOptions starts
    // with the field's own 0.
    screen->setHomeViewType(ScreenMakers::intOption(options, "homeViewType", 1));
    screen->setLockerType(ScreenMakers::intOption(options, "lockerType", 0));
    return screen;
}

HFBleMenebersViewController::~HFBleMenebersViewController() {
    // The class has several bases, so the cast settles which base's address is handed over as the
    // observer.
    platform::NotificationCenter::defaultCenter().removeObserver(static_cast<const ViewController*>(this));
    // The menu, the model and the table are shared objects that may outlive the tab, so their
    // links back to it are cut here. The checks are needed because none of the three has to exist:
    // the tab without rights makes no table, and the menu comes only with its first use.
    if (menu_) menu_->delegate.reset();
    if (vcModel_) vcModel_->setCurrentViewController(nullptr);
    if (tableView) {
        tableView->dataSource.reset();
        tableView->setDelegate(nullptr);
    }
}

const std::shared_ptr<HFBleMenebersVCModel>& HFBleMenebersViewController::vcModel() {
    return password_screens::modelOf(vcModel_, *this);
}

std::function<void(Control&)> HFBleMenebersViewController::on(
    void (HFBleMenebersViewController::*action)(Control&)) {
    // The tab owns the controls that keep these actions, so a strong capture would form a cycle
    // and the tab would not be freed. The locked pointer also keeps the tab alive until the action
    // returns, even if the action pops it from its stack.
    return [weak = weakAs<HFBleMenebersViewController>(), action](Control& sender) {
        if (auto self = weak.lock()) ((*self).*action)(sender);
    };
}

// --- Loading

void HFBleMenebersViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    resetNavigationBarView();
    // Without the right to authorise, only the bar and this label are made. The early return
    // leaves the segments, the table and the refresh header null and registers no observers below,
    // which matters because the handlers use those views without checking them.
    if (storedText("allow_auth") == "N") {
        const double width = Screen::width();
        noRightsLabel =
            view()->add<Label>({0, 64, width, Screen::height() - 64 - TabBar::kHeight}, "noRightsLabel");
        noRightsLabel->setText(kNoRightsText);
        noRightsLabel->textAlignment = TextAlignment::Center;
        noRightsLabel->setBackgroundColor(Color::white());
        noRightsLabel->font = FontHelper::fontWithName(kAppFontName, 15);
        return;
    }
    // The segments must come first: resetTableView ends by choosing the members segment, which
    // colours both buttons and switches the underlines made here.
    makeSegments();
    resetTableView();
    // Registered once the views exist, since the handlers start the refresh header and may choose
    // a segment.
    observe(kSendPasswordSuccessNotification, &HFBleMenebersViewController::passwordListChanged);
    observe(kPasswordsDeletedNotification, &HFBleMenebersViewController::passwordListChanged);
    observe(kAddNewMemberSuccessNotification, &HFBleMenebersViewController::memebersListChanged);
    observe(kBackMemberManagerViewNotification, &HFBleMenebersViewController::backFromOtherView);
    observe(kMemberLogoutSuccessNotification, &HFBleMenebersViewController::backFromOtherView);
}

void HFBleMenebersViewController::resetNavigationBarView() {
    const auto bar = LockTabMenu::makeNavigationBar(view(), "navBarView", "back", "rightBarButton");
    navBarView = bar.view;
    leftBarButton = bar.backButton;
    titleLabel = bar.titleLabel;
    rightBarButton = bar.rightButton;
    titleLabel->setText("管理");
    LockTabMenu::addNavigationBarButtonItem(*this, bar, homeViewType_,
                                            {on(&HFBleMenebersViewController::leftBackButton),
                                             on(&HFBleMenebersViewController::rightBarButtonClicked),
                                             on(&HFBleMenebersViewController::backBUttonClicked),
                                             on(&HFBleMenebersViewController::meauButtonClicked)});
    // Read after addNavigationBarButtonItem has set up the bar. A hidden bar needs neither the
    // hand-over button nor a colour.
    if (navBarView->isHidden()) return;
    if (storedText("auth_type") == "20") {
        // The 44-point button ends 6 points from the right edge, or moves one button width further
        // left when the right button is visible: on a 320-point screen x is 270 or 226.
        const double x = Screen::width() - (rightBarButton->isHidden() ? 50 : 94);
        handOverButton = navBarView->add<Button>({x, 20, 44, 44}, "handOverButton");
        handOverButton->setTitle("移交");
        handOverButton->setTitleColor(Color::white());
        handOverButton->titleLabel()->font = FontHelper::fontWithName(kAppFontName, 14);
        handOverButton->addTarget(on(&HFBleMenebersViewController::handOverLockerButtonClicked),
                                  TouchUpInside);
    }
    navBarView->setBackgroundColor(HFColorsHelper::colorForType(1));
}

void HFBleMenebersViewController::makeSegments() {
    const double width = Screen::width();
    auto segments = view()->add<View>({0, 64, width, kSegmentHeight}, "segmentView");
    segments->setBackgroundColor(Color::white());
    addNewMemeberButton = segments->add<Button>({0, 0, width / 2, kSegmentHeight}, "addNewMemeberButton");
    addNewMemeberButton->setTitle("用户");
    addNewMemeberButton->addTarget(on(&HFBleMenebersViewController::addNewMemeberButtonClicked),
                                   TouchUpInside);
    sendPWButton = segments->add<Button>({width / 2, 0, width / 2, kSegmentHeight}, "sendPWButton");
    sendPWButton->setTitle("密码");
    sendPWButton->addTarget(on(&HFBleMenebersViewController::sendPWButtonClicked), TouchUpInside);
    for (const auto& button : {addNewMemeberButton, sendPWButton})
        button->titleLabel()->font = FontHelper::fontWithName(kAppFontName, 15);
    buttonSeperateLine = segments->add<View>({width / 2, 10, 0.5, kSegmentHeight - 20}, "buttonSeperateLine");
    buttonSeperateLine->setBackgroundColor(HFColorsHelper::colorForType(6));
    // Each underline is a quarter of the screen wide and centred under its half. At a width of 320
    // the halves are 160 wide and the underlines 80, starting at x = 40 and x = 200.
    actionMoveUnderlineView =
        segments->add<View>({width / 8, kSegmentHeight - 2, width / 4, 2}, "actionMoveUnderlineView");
    leftActionMoveUnderlineView = segments->add<View>(
        {width / 2 + width / 8, kSegmentHeight - 2, width / 4, 2}, "leftActionMoveUnderlineView");

    // Starts hidden and without height, matching expiredViewConstraint = 0, so the table first
    // sits directly under the segments. A members reply with rows opens it through
    // showExpiredView.
    expiredView = view()->add<View>({0, 64 + kSegmentHeight, width, 0}, "expiredView");
    expiredView->setBackgroundColor(HFColorsHelper::colorForType(6));
    expiredView->setHidden(true);
    // Placed for the open bar: 8 points above, 44 of button and 8 below make kExpiredBarHeight
    // (60).
    watchExpiredUserBtn = expiredView->add<Button>({15, 8, width - 30, 44}, "watchExpiredUserBtn");
    watchExpiredUserBtn->setTitle("查看过期用户");
    watchExpiredUserBtn->setBackgroundColor(Color::white());
    watchExpiredUserBtn->titleLabel()->font = FontHelper::fontWithName(kAppFontName, 15);
    watchExpiredUserBtn->addTarget(on(&HFBleMenebersViewController::watchExpiredUserBtnAction),
                                   TouchUpInside);
}

void HFBleMenebersViewController::resetTableView() {
    addMemebersDataArray.clear();
    sendPWDataArray.clear();
    // layoutTable already starts the table below the bar and the segments; an automatic inset
    // would push the rows down a second time.
    automaticallyAdjustsScrollViewInsets = false;
    tableView = view()->add<TableView>({}, "tableView");
    layoutTable();
    tableView->separatorStyle = TableView::SeparatorStyle::SingleLine;
    tableView->separatorColor = HFColorsHelper::colorForType(6);
    tableView->separatorInset = {0, 20, 0, 20};
    tableView->setBackgroundColor(Color::white());
    tableView->registerCell(kMemberCellId, [] { return HFBleMembersTableViewCell::create(kMemberCellId); });
    tableView->registerCell(kOneTimeCellId,
                            [] { return HFBleOneTimePWTableViewCell::create(kOneTimeCellId); });
    tableView->registerCell(kPeriodCellId,
                            [] { return HFBleLongTimePWTableViewCell::create(kPeriodCellId); });
    auto footer = View::create({0, 0, Screen::width(), 1});
    footer->setBackgroundColor(Color::clear());
    tableView->setTableFooterView(footer);
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());
    // The header has to exist before a segment is chosen, because beginRefreshing does nothing
    // without one and the first load would not start.
    setUpRefresh();
    // Opens the members segment as if its button had been tapped, which also starts the first
    // load.
    addNewMemeberButtonClicked(*addNewMemeberButton);
}

void HFBleMenebersViewController::setUpRefresh() {
    // backFromOtherView calls this again, so the old header is taken off first; otherwise two
    // would sit on the table.
    if (refreshHeader_) refreshHeader_->removeFromSuperview();
    refreshHeader_ =
        QVRefreshGifHeader::headerWithRefreshingBlock([weak = weakAs<HFBleMenebersViewController>()] {
            if (auto self = weak.lock()) self->refreshData();
        });
    tableView->addRefreshControl(refreshHeader_);
}

void HFBleMenebersViewController::layoutTable() {
    // The top is 108 (64 + 44) with the expired bar closed and 168 with it open. The height is
    // what remains above the tab bar, held at zero on a very low screen.
    const double top = 64 + kSegmentHeight + expiredViewConstraint;
    tableView->setFrame({0, top, Screen::width(), std::max(0.0, Screen::height() - top - TabBar::kHeight)});
}

// --- Segments

void HFBleMenebersViewController::chooseSegment(int type) {
    // Set before the load starts, since refreshData picks the request by it and the table
    // callbacks pick their rows by it.
    dataType = type;
    const auto& chosen = type == 0 ? addNewMemeberButton : sendPWButton;
    const auto& other = type == 0 ? sendPWButton : addNewMemeberButton;
    const auto& shown = type == 0 ? actionMoveUnderlineView : leftActionMoveUnderlineView;
    const auto& hidden = type == 0 ? leftActionMoveUnderlineView : actionMoveUnderlineView;
    other->setTitleColor(HFColorsHelper::colorForType(2));
    chosen->setTitleColor(HFColorsHelper::colorForType(0));
    shown->setBackgroundColor(HFColorsHelper::colorForType(0));
    shown->setHidden(false);
    hidden->setHidden(true);
    // A header still busy with the other segment would ignore the start: this segment loads anyway.
    if (refreshHeader_ && refreshHeader_->isRefreshing())
        refreshData();
    else
        beginRefreshing();
}

void HFBleMenebersViewController::addNewMemeberButtonClicked(Control&) {
    chooseSegment(0);
}

void HFBleMenebersViewController::sendPWButtonClicked(Control&) {
    StatisticsHelper::clickLogEventWithEventID("060312");
    // The bar belongs to the members. It comes back once a members reply with rows arrives while
    // that segment is shown.
    hideExpiredView();
    chooseSegment(1);
}

void HFBleMenebersViewController::beginRefreshing() {
    if (refreshHeader_) refreshHeader_->beginRefreshing();
}

void HFBleMenebersViewController::refreshData() {
    if (dataType == 0)
        getMembersList();
    else
        getPasswordsList();
}

// Ends a load of either segment, but works on the shown one: a late members reply that arrives
// under the passwords segment only redraws the passwords.
void HFBleMenebersViewController::finishLoad() {
    // The table learns the new rows before the header's end scrolls it.
    tableView->reloadData();
    // Needs the new rows in place, as it counts them to decide between the table and the empty
    // state.
    changeTableViewBackgroundView();
    if (refreshHeader_) refreshHeader_->endRefreshing();
}

void HFBleMenebersViewController::getMembersList() {
    if (membersLoading_) {
        // Requests made meanwhile collapse into one: three further calls during a load lead to a
        // single rerun, started by membersLoadEnded.
        membersAgain_ = true;
        return;
    }
    membersLoading_ = true;
    auto weak = weakAs<HFBleMenebersViewController>();
    vcModel()->requestForMembersListWith(
        storedText("lock_id"), HFBleMenebersVCModel::kCurrentMembers,
        [weak](platform::Result<Members> list) {
            auto self = weak.lock();
            if (!self) return;
            // Another screen's request of the URL was out: the list says nothing, the sections stay.
            if (platform::quiet(list)) {
                self->finishLoad();
                // This path skips the expired probe, which otherwise ends the load, so it has to
                // end it here. If it did not, membersLoading_ would stay set and later calls would
                // only be noted, not run.
                self->membersLoadEnded();
                return;
            }
            // From here on a failed request counts as an empty list, so it clears the old rows and
            // brings up the empty state.
            self->addMemebersDataArray.clear();
            // Splits the reply into two groups, keeping the service's order within each. A group
            // without rows gets no section, so with no administrators the ordinary members become
            // section 0; callers must not read the group from the index.
            Members administrators, members;
            for (auto& member : list.valueOr(Members{}))
                (member->is_allow_auth() ? administrators : members).push_back(std::move(member));
            if (!administrators.empty())
                self->addMemebersDataArray.push_back({kAdministrators, administrators});
            if (!members.empty()) self->addMemebersDataArray.push_back({kMembers, members});
            // The bar belongs to the members segment; a late reply leaves the other segment alone.
            if (self->dataType == 0) {
                if (self->addMemebersDataArray.empty())
                    self->hideExpiredView();
                else
                    self->showExpiredView();
            }
            self->finishLoad();
            // The probe still belongs to this load: membersLoading_ stays true until its reply, so
            // a refresh in between is queued and does not collide with it.
            self->getExpiredMembersList();
        });
}

// Asks only whether there are expired members. The list itself is dropped, and its emptiness
// decides whether the bar's button can be tapped.
void HFBleMenebersViewController::getExpiredMembersList() {
    auto weak = weakAs<HFBleMenebersViewController>();
    vcModel()->requestForMembersListWith(
        storedText("lock_id"), HFBleMenebersVCModel::kExpiredMembers,
        [weak](platform::Result<Members> list) {
            auto self = weak.lock();
            if (!self) return;
            if (!platform::quiet(list)) {
                // A failed probe counts as no expired members: the button turns grey-listed in
                // colour type 3 and is disabled. An unanswered one skips this block and leaves the
                // button as it was.
                const bool none = !list || list->empty();
                self->watchExpiredUserBtn->setTitleColor(
                    HFColorsHelper::colorForType(none ? kTabExpiredColour : 0));
                self->watchExpiredUserBtn->setEnabled(!none);
            }
            self->tableView->reloadData();
            if (self->refreshHeader_) self->refreshHeader_->endRefreshing();
            self->membersLoadEnded();
        });
}

void HFBleMenebersViewController::membersLoadEnded() {
    membersLoading_ = false;
    // Reads and clears the mark in one step, after membersLoading_ has gone false. If the mark
    // stayed set, the end of each rerun would start another; if membersLoading_ were still true,
    // the rerun would only queue itself.
    if (!std::exchange(membersAgain_, false)) return;
    getMembersList();
}

void HFBleMenebersViewController::getPasswordsList() {
    if (passwordsLoading_) {
        passwordsAgain_ = true;
        return;
    }
    passwordsLoading_ = true;
    auto weak = weakAs<HFBleMenebersViewController>();
    // Read once and captured, so both requests ask about the same lock even if the stored id
    // changes between them.
    const auto lockId = storedText("lock_id");
    // The two requests run one after the other: the period passwords are asked for only in the
    // reply to the one-time ones, and the table is filled when both are back.
    vcModel()->requestForPasswordsListWith(
        lockId, HFBleMenebersVCModel::kOneTimePasswords,
        [weak, lockId](platform::Result<Passwords> oneTime) {
            auto self = weak.lock();
            if (!self) return;
            // Carries the first reply into the second callback, already cut to three rows. Inside
            // the capture list oneTime still means the whole reply, so the quiet check sees the
            // reply and not the shortened copy.
            self->vcModel()->requestForPasswordsListWith(
                lockId, HFBleMenebersVCModel::kPeriodPasswords,
                [weak, oneTime = firstOf(oneTime.valueOr(Passwords{}), kLatestPasswords),
                 oneTimeUnanswered = platform::quiet(oneTime)](
                    platform::Result<Passwords> period) {
                    auto self = weak.lock();
                    if (!self) return;
                    // Another screen's request of the URL was out: the sections stay.
                    if (!oneTimeUnanswered && !platform::quiet(period)) {
                        // Both sections are replaced together or not at all. A failed request
                        // counts as empty: five one-time passwords and a failed period request
                        // leave one section of three rows.
                        self->sendPWDataArray.clear();
                        // The title doubles as the section's kind: cellForRow, browseMorePW and
                        // didSelectRow compare it with kOneTimePasswords, so a changed title must
                        // change through the constant.
                        if (!oneTime.empty()) self->sendPWDataArray.push_back({kOneTimePasswords, oneTime});
                        auto latest = firstOf(period.valueOr(Passwords{}), kLatestPasswords);
                        if (!latest.empty()) self->sendPWDataArray.push_back({kPeriodPasswords, latest});
                    }
                    self->finishLoad();
                    self->passwordsLoadEnded();
                });
        });
}

void HFBleMenebersViewController::passwordsLoadEnded() {
    passwordsLoading_ = false;
    // Same hand-over as in membersLoadEnded: the mark is cleared before the rerun, so one queued
    // request causes one further load.
    if (!std::exchange(passwordsAgain_, false)) return;
    getPasswordsList();
}

void HFBleMenebersViewController::showExpiredView() {
    expiredView->setHidden(false);
    // Set before layoutTable, which takes the table's top from it; the table moves down from 108
    // to 168.
    expiredViewConstraint = kExpiredBarHeight;
    expiredView->setFrame({0, 64 + kSegmentHeight, Screen::width(), expiredViewConstraint});
    layoutTable();
    tableView->reloadData();
}

void HFBleMenebersViewController::hideExpiredView() {
    // The view is null in a tab that shows only the no-rights label.
    if (!expiredView) return;
    expiredView->setHidden(true);
    expiredViewConstraint = 0;
    expiredView->setFrame({0, 64 + kSegmentHeight, Screen::width(), 0});
    layoutTable();
    tableView->reloadData();
}

std::size_t HFBleMenebersViewController::getCurrentDataCount() const {
    std::size_t count = 0;
    if (dataType == 0) {
        for (const auto& section : addMemebersDataArray) count += section.rows.size();
    } else {
        for (const auto& section : sendPWDataArray) count += section.rows.size();
    }
    return count;
}

void HFBleMenebersViewController::changeTableViewBackgroundView() {
    // Rebuilt on each call, because the members and passwords segments have different pictures,
    // texts and actions.
    if (tableBackgroundView) tableBackgroundView->removeFromSuperview();
    tableBackgroundView.reset();
    if (getCurrentDataCount() > 0) return;
    // Comes before the empty state is built: closing the bar gives the table its full height
    // again, and the empty state is measured from the table's bounds.
    hideExpiredView();
    addTableViewBackgroundView();
}

void HFBleMenebersViewController::addTableViewBackgroundView() {
    const double width = Screen::width();
    const double height = std::max(0.0, tableView->bounds().height() - TabBar::kHeight);
    tableBackgroundView = View::create({0, 0, width, height});
    tableBackgroundView->name = "tableBackgroundView";
    tableBackgroundView->setBackgroundColor(Color::clear());
    const bool members = dataType == 0;
    // Centred in the empty state: at a width of 320 the button starts at x = 85. It reaches 75
    // points below the middle, which is where the label's centre is set further down.
    auto button = tableBackgroundView->add<Button>({(width - 150) / 2, height / 2 - 75, 150, 150},
                                                   members ? "addNewMembersBtn" : "addNewPasswordBtn");
    button->setImage(Image::named(members ? "TTV_lock_manage_add_user" : "TTV_lock_manage_send_password"));
    button->addTarget(on(members ? &HFBleMenebersViewController::addNewMembersBtnClicked
                                 : &HFBleMenebersViewController::addNewPasswordBtnClicked),
                      TouchUpInside);
    auto label = tableBackgroundView->add<Label>({}, "emptyStateLabel");
    label->setText(members ? "添加用户" : "发送密码");
    label->sizeToFit();
    label->setCenter({width / 2, height / 2 + 75});
    // Index 0 puts the view behind the table's other subviews.
    tableView->insertSubview(tableBackgroundView, 0);
}

// --- Opening screens

void HFBleMenebersViewController::pushScreen(const std::string& className, const nlohmann::json& options) {
    LockTabMenu::push(*this, ScreenMakers::make(className, options), false);
}

void HFBleMenebersViewController::watchExpiredUserBtnAction(Control&) {
    StatisticsHelper::clickLogEventWithEventID("060310");
    // Checked here as well, since the method can be called without a tap. The click is logged in
    // either case.
    if (watchExpiredUserBtn->isEnabled()) pushScreen("HFBleExpiredMembersListViewCtr");
}

void HFBleMenebersViewController::addNewMembersBtnClicked(Control&) {
    pushScreen("HFBleAddMembersViewController");
}

void HFBleMenebersViewController::addNewPasswordBtnClicked(Control&) {
    pushScreen("HFBleSendPWViewCtr");
}

void HFBleMenebersViewController::browseMorePW(Control& sender) {
    // Undoes the tag set in viewForFooter: 1001 gives section 1. A tag below 1000 turns into a
    // huge unsigned number, which the range check rejects just like a section that has gone since
    // the footer was drawn.
    const auto index = static_cast<std::size_t>(sender.tag - kMoreButtonTag);
    if (index >= sendPWDataArray.size()) return;
    // Decided by title, because the period passwords are section 0 when there are no one-time
    // ones.
    pushScreen(sendPWDataArray[index].title == kOneTimePasswords ? "HFBleOneTimePWListViewCtr"
                                                                 : "HFBleLongTimePWListViewCtr");
}

void HFBleMenebersViewController::handOverLockerButtonClicked(Control&) {
    // Without a navigation controller or a screen made for the name, the tap does nothing.
    if (auto nav = LockTabMenu::tabScreenNavigationController(*this)) {
        if (auto guide = ScreenMakers::make("HFGuideToBleLockViewController")) nav->push(guide, true);
    }
}

// --- Bar and menu

void HFBleMenebersViewController::leftBackButton(Control&) {
    LockTabMenu::backToLockerListView(*this);
}

void HFBleMenebersViewController::backBUttonClicked(Control&) {
    LockTabMenu::backToLockerListView(*this);
}

void HFBleMenebersViewController::rightBarButtonClicked(Control& sender) {
    // With type 0 the right button opens the menu; with other values it goes straight to the
    // system settings.
    if (homeViewType_ == 0) {
        meauButtonClicked(sender);
        return;
    }
    if (auto nav = LockTabMenu::tabScreenNavigationController(*this)) {
        if (auto settings = ScreenMakers::make("HFSystemSettingViewCtr")) nav->push(settings, true);
    }
}

void HFBleMenebersViewController::meauButtonClicked(Control& sender) {
    // The chosen row comes back through a weak pointer, so a menu kept in menu_ does not hold the
    // tab that owns it.
    LockTabMenu::toggle(menu_, *this, selfAs<LKPopoverControllerDelegate>(), sender.shared_from_this(), {},
                        [weak = weakAs<HFBleMenebersViewController>()](std::int64_t row) {
                            if (auto self = weak.lock()) self->popViewSelectedAtIndex(row);
                        });
}

void HFBleMenebersViewController::popViewSelectedAtIndex(std::int64_t row) {
    LockTabMenu::popViewSelectedAtIndex(*this, row);
}

// --- Notifications

void HFBleMenebersViewController::passwordListChanged() {
    // A change to the hidden segment needs no action, because choosing that segment loads it
    // again.
    if (dataType == 1) beginRefreshing();
}

void HFBleMenebersViewController::memebersListChanged() {
    if (dataType == 0) beginRefreshing();
}

void HFBleMenebersViewController::backFromOtherView() {
    // A header of its own again, so a stuck one cannot keep the reload from starting.
    setUpRefresh();
    // Returns to the members whichever segment was shown. If a members load is still out, the new
    // request is queued behind it.
    addNewMemeberButtonClicked(*addNewMemeberButton);
}

// --- Table

int HFBleMenebersViewController::numberOfSections(TableView&) {
    // No sections at all when there are no rows, so no header is drawn over the empty state.
    if (getCurrentDataCount() < 1) return 0;
    return static_cast<int>(dataType == 0 ? addMemebersDataArray.size() : sendPWDataArray.size());
}

int HFBleMenebersViewController::numberOfRows(TableView&, int section) {
    // The cast makes a negative section a huge number, so one comparison covers both ends and an
    // unknown section has no rows.
    const auto s = static_cast<std::size_t>(section);
    if (dataType == 0)
        return s < addMemebersDataArray.size() ? static_cast<int>(addMemebersDataArray[s].rows.size()) : 0;
    return s < sendPWDataArray.size() ? static_cast<int>(sendPWDataArray[s].rows.size()) : 0;
}

TableViewCellPtr HFBleMenebersViewController::cellForRow(TableView& table, IndexPath path) {
    const auto s = static_cast<std::size_t>(path.section);
    const auto r = static_cast<std::size_t>(path.row);
    TableViewCellPtr made;
    if (dataType == 0) {
        auto cell =
            std::dynamic_pointer_cast<HFBleMembersTableViewCell>(table.dequeueReusableCell(kMemberCellId));
        const auto& member = *addMemebersDataArray.at(s).rows.at(r);
        const bool allowed = member.is_allow_auth();
        cell->redPointImageView->image = Image::named("HF_add_lock_WIFI_setting_red_point");
        // Set for both cases, since a reused cell still carries the state of its last member.
        cell->redPointImageView->setHidden(!allowed);
        cell->rightArrowImageView->image = Image::named("TTV_dev_list_indicator");
        // A remark that is present wins over the name, even when it is empty text.
        cell->userNameLabel->setText(member.remark_user_name ? *member.remark_user_name
                                                             : member.name.value_or(""));
        cell->centerPhoneNumLabel->setText(member.mobile.value_or(""));
        cell->centerPhoneNumLabel->lineBreakMode =
            allowed ? LineBreakMode::TruncateMiddle : LineBreakMode::TruncateTail;
        made = cell;
    } else {
        const auto& section = sendPWDataArray.at(s);
        const bool oneTime = section.title == kOneTimePasswords;
        // Both password cells are handled through the period cell's type, so the one-time cell has
        // to derive from it; otherwise the cast would give null and the next lines would
        // dereference it.
        auto cell = std::dynamic_pointer_cast<HFBleLongTimePWTableViewCell>(
            table.dequeueReusableCell(oneTime ? kOneTimeCellId : kPeriodCellId));
        const auto& entry = *section.rows.at(r);
        cell->leftArrowImageView->image = Image::named("TTV_dev_list_indicator");
        cell->userNameLabel->setText(entry.pwd_user_name.value_or(""));
        cell->centerPhoneNumLabel->setText(entry.pwd_user_mobile.value_or(""));
        cell->centerPhoneNumLabel->lineBreakMode = LineBreakMode::TruncateTail;
        // A one-time password shows its ready-made validity text; for a period password the full
        // list's own helper fills the cell, so both screens show it alike.
        if (oneTime)
            cell->leftTimeLabel->setText(entry.valid_time_des().value_or(""));
        else
            HFBleLongTimePWListViewCtr::showWindow(*cell, entry);
        made = cell;
    }
    made->selectionStyle = TableViewCell::SelectionStyle::None;
    made->setBackgroundColor(Color::white());
    FontHelper::resetSubViewsNewFontName(kAppFontName, made);
    return made;
}

ViewPtr HFBleMenebersViewController::viewForHeader(TableView& table, int section) {
    auto header = headers_.dequeue();
    header->setFrame({0, 0, table.bounds().width(), kRowHeight});
    // Headers come from a reuse queue and may still carry another section's button or label. The
    // second members section sets none of its own, so the old one must go here.
    header->setAccessoryView(nullptr);
    header->setDotType(3);
    auto& title = header->titleLabel();
    title->font = FontHelper::fontWithName(kAppFontName, 15);
    title->textColor = HFColorsHelper::colorForType(0);
    const auto s = static_cast<std::size_t>(section);
    const bool members = dataType == 0;
    title->setText(members ? (s < addMemebersDataArray.size() ? addMemebersDataArray[s].title : "")
                           : (s < sendPWDataArray.size() ? sendPWDataArray[s].title : ""));
    header->imageView()->image = Image::named(members ? "add_home_head_member" : "TTV_lock_manage_password");
    // Only the first section carries the add button, whichever group it is. Later password
    // sections get a text instead, and a later members section gets nothing.
    if (section == 0) {
        auto add = Button::create(Button::Type::Custom, {0, 0, 30, 30});
        add->name = "headerAddButton";
        add->setImage(Image::named("TTV_lock_manage_add"));
        add->addTarget(on(members ? &HFBleMenebersViewController::addNewMembersButtonClicked
                                  : &HFBleMenebersViewController::addNewPWButtonClicked),
                       TouchUpInside);
        header->setAccessoryView(add);
    } else if (!members) {
        auto label = Label::create({0, 0, 80, 30}, HFBleLongTimePWListViewCtr::kHeaderAccessoryText);
        label->name = "headerAccessoryLabel";
        label->textAlignment = TextAlignment::Center;
        label->font = FontHelper::fontWithName(kAppFontName, 14);
        header->setAccessoryView(label);
    }
    header->setAccessoryViewLeftInset({0, 0, 0, 20});
    return header;
}

double HFBleMenebersViewController::heightForFooter(TableView& table, int section) {
    if (dataType == 0) return section == 0 ? kTabMemberFooter : 0;
    // Lists are cut to three rows, so more than two means a full section, whose complete list may
    // hold further entries. Sections of one or two rows show no "更多".
    return numberOfRows(table, section) > 2 ? kRowHeight : 0;
}

ViewPtr HFBleMenebersViewController::viewForFooter(TableView& table, int section) {
    const double width = table.bounds().width();
    const double height = heightForFooter(table, section);
    // Takes its height from heightForFooter, so a section without footer space gets no view
    // either.
    if (height <= 0) return nullptr;
    auto footer = View::create({0, 0, width, height});
    footer->setBackgroundColor(Color::white());
    if (dataType == 0) return footer;
    auto inner = footer->add<View>({0, 0, width, kTabInnerFooter});
    inner->setBackgroundColor(Color::white());
    auto more = inner->add<Button>({width - 95, 0, 80, kTabInnerFooter}, "moreButton");
    more->setTitle("更多");
    more->titleLabel()->font = FontHelper::fontWithName(kAppFontName, 14);
    more->setTitleColor(HFColorsHelper::colorForType(0));
    more->titleEdgeInsets = {0, 0, 0, -40};
    // The section travels in the tag, offset by 1000, as the action receives only the control:
    // section 1 becomes 1001, which browseMorePW turns back.
    more->tag = section + kMoreButtonTag;
    more->addTarget(on(&HFBleMenebersViewController::browseMorePW), TouchUpInside);
    return footer;
}

void HFBleMenebersViewController::didSelectRow(TableView& table, IndexPath path) {
    table.deselectRow(path, true);
    const auto s = static_cast<std::size_t>(path.section);
    const auto r = static_cast<std::size_t>(path.row);
    if (dataType == 0) {
        // A load may have replaced the sections since the row was drawn, so a stale path is
        // dropped before the click is logged.
        if (s >= addMemebersDataArray.size() || r >= addMemebersDataArray[s].rows.size()) return;
        StatisticsHelper::clickLogEventWithEventID("060309");
        pushScreen("HFBleDetailsMembersViewController",
                   {{"membersModel", addMemebersDataArray[s].rows[r]->textValues()}});
        return;
    }
    if (s >= sendPWDataArray.size() || r >= sendPWDataArray[s].rows.size()) return;
    // The title selects the detail screen as in browseMorePW, and the password is handed over as
    // its text values rather than as the shared object.
    pushScreen(sendPWDataArray[s].title == kOneTimePasswords ? "HFBleOneTimePWDetailViewCtr"
                                                             : "HFBleLongTimePWDetailViewCtr",
               {{"pwModel", sendPWDataArray[s].rows[r]->textValues()}});
}
