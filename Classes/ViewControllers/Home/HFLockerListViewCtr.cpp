/*
 * Shows the user's locks and gateways in one table, with a lock tab and a gateway tab that appear
 * when a first page of locks holds a row whose type is not 2. The refresh header and footer run
 * the loaders of the tab selected at that moment, and the pagers answer through showLocks or
 * showGateways, which fill the row stores and reload the table. The table callbacks choose between
 * those stores by isGatewayTab, so a change of tab has to be followed by a reload. Strip heights
 * are kept in members, and layoutPanels turns them into frames. In first-screen mode
 * (hideBackButton_) a first page of locks may also open a lock by itself.
 */
#include "Classes/ViewControllers/Home/HFLockerListViewCtr.h"

#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/LockNotifications.h"
#include "Classes/ViewControllers/Home/DeviceListCells.h"
#include "Classes/ViewControllers/Home/HFLockersListVCModel.h"
#include "Classes/Views/QVRefreshGifHeader.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/RefreshHeader.h"

using namespace platform::ui;
using Edge = RefreshControl::Edge;

namespace {

// Both ids are used again in cellForRow, which casts the dequeued cell to a fixed class. An id
// must therefore stay tied to the same cell class there and at registration.
constexpr const char* kLockCellID = "cellIdentifier";
constexpr const char* kGatewayCellID = "cellGatewayID";
constexpr double kTabBarHeight = 55;
constexpr double kSearchPanelHeight = 60;
// Two button rows of 48 each; layoutPanels takes this height off the table while the bar is shown.
constexpr double kBottomBarHeight = 96;
constexpr double kIndicatorWidth = 82;
// Observed while the screen lives; the first three and the fourth act at once.
constexpr const char* kMemberLogout = "ZKMemberLogoutSuccessNotificationName";
constexpr const char* kLockLogout = "logOutLockSuccessNotificationName";
constexpr const char* kMemberDeleted = "ZKDelectSuccessNotificationName ";  // the name ends in a blank
constexpr const char* kBackToList = "kBackLockerListViewNotification";
constexpr const char* kLockBound = "bindLockSucessNotification";
}  // namespace

// Builds the screen from loosely typed options. The is_object test comes first because value()
// throws on JSON that is not an object, so null options simply leave both flags false. The flags
// are set before the screen is handed out, as viewDidLoad and the first page of locks depend on
// hideBackButton_.
std::shared_ptr<HFLockerListViewCtr> HFLockerListViewCtr::fromOptions(const nlohmann::json& options) {
    auto list = ViewController::create<HFLockerListViewCtr>();
    list->setHideBackButton(options.is_object() && options.value("hideBackButton", false));
    list->setIsFromFirstUsedLocker(options.is_object() && options.value("isFromFirstUsedLocker", false));
    return list;
}

// Takes this object's registrations off the default centre, so that none is left under the address
// of a destroyed screen.
HFLockerListViewCtr::~HFLockerListViewCtr() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// --- Set-up ----------------------------------------------------------------------------------

void HFLockerListViewCtr::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    setTitle(kTitle);
    // Must come before the steps below: they write to the title label, the text field, the table
    // and the bottom bar, which are created here.
    createOwnViews();
    navBarTitleLabel->setText(kTitle);
    navBarVIew->setBackgroundColor(HFColorsHelper::colorForType(1));
    if (hideBackButton_) {
        // First-screen mode: there is no way back.
        auto empty = Button::create(Button::Type::Custom, {0, 0, 44, 44});
        // A clear button with no action fills the left slot, so the bar offers nothing to tap
        // there.
        empty->setBackgroundColor(Color::clear());
        navigationItem.leftBarButtonItems = {BarButtonItem::withView(empty)};
    } else {
        createLeftNavBarButton("HF_back_button_icon", "");
    }
    observeNotifications();
    // The delegate serves the return key through textFieldShouldReturn; changes of the text arrive
    // separately, through the textFieldAct target.
    textField->delegate = selfAs<TextFieldDelegate>();
    isGatewaySearch_ = false;
    // The first load starts in here, since setUpRefresh ends by starting the header.
    createTableView();
    resetActionButton();
    createRigthNavBarItem();
}

void HFLockerListViewCtr::createOwnViews() {
    const double width = Screen::width(), height = Screen::height();
    auto self = selfAs<HFLockerListViewCtr>();
    // Back to front: the table, the tab and search strips, the bottom bar, the navigation bar.
    tableView = view()->add<TableView>({0, kBarHeight, width, height - kBarHeight}, "tableView");
    // Both strips begin with height 0 and get their room from layoutPanels, once titleViewHeight_
    // or searchViewHeight_ is set.
    titleView = view()->add<View>({0, kBarHeight, width, 0});
    searchView = view()->add<View>({0, kBarHeight, width, 0});
    searchView->setBackgroundColor(Color::white());
    textField = searchView->add<TextField>({15, 10, width - 30, 40}, "textField");
    textField->addTarget(self, &HFLockerListViewCtr::textFieldAct, EditingChanged);

    addAndSetActionBgView = view()->add<View>({0, height - kBottomBarHeight, width, kBottomBarHeight});
    addAndSetActionBgView->setBackgroundColor(Color::white());
    addMoreLockerButton = addAndSetActionBgView->add<Button>({0, 0, width, 48}, "addMoreLockerButton");
    addMoreLockerButton->addTarget(self, &HFLockerListViewCtr::addMoreLockerButtonClicked, TouchUpInside);
    addButtonTitleLabel = addAndSetActionBgView->add<Label>({width / 2 + 20, 0, 120, 48});
    addButtonTitleLabel->setText("添加设备");
    // The label lies over addMoreLockerButton. With interaction off, a tap on the text reaches the
    // button below it; the same holds for the second row's label.
    addButtonTitleLabel->userInteractionEnabled = false;
    setFirstUsedLockerButton =
        addAndSetActionBgView->add<Button>({0, 48, width, 48}, "setFirstUsedLockerButton");
    setFirstUsedLockerButton->addTarget(self, &HFLockerListViewCtr::setFirstUsedLockerButtonClicked,
                                        TouchUpInside);
    setButtonTitleLabel = addAndSetActionBgView->add<Label>({width / 2 - 40, 48, 120, 48});
    setButtonTitleLabel->setText("设置常用锁");
    setButtonTitleLabel->userInteractionEnabled = false;
    // Sits at y 48, the border between the two button rows.
    buttonSepaterLineView = addAndSetActionBgView->add<View>({20, 48, width - 40, 0.5});

    navBarVIew = view()->add<View>({0, 0, width, kBarHeight});
    navBarTitleLabel = navBarVIew->add<Label>({60, 20, width - 120, 44});
    navBarTitleLabel->textAlignment = TextAlignment::Center;
    navBarTitleLabel->textColor = Color::white();
    backButton = navBarVIew->add<Button>({5, 20, 44, 44}, "back");
    backButton->addTarget(self, &HFLockerListViewCtr::backButtonClicked, TouchUpInside);
    rightBarButton = navBarVIew->add<Button>({width - 49, 20, 44, 44}, "rightBarButton");
    rightBarButton->addTarget(self, &HFLockerListViewCtr::rightBarButtonClicked, TouchUpInside);

    // The table's footer and the gateway tab's header, placed when the list shows.
    largeAddLockerButtonBgView = View::make<View>({0, 0, 160, 160});
    // The box around this button is created without a parent;
    // resetCurrentActionButtonBgViewConstraintFor puts it into a table footer when the row count
    // calls for one.
    largeAddLockerButton =
        largeAddLockerButtonBgView->add<Button>({30, 10, 100, 100}, "largeAddLockerButton");
    largeAddLockerButton->setImage(Image::named("HF_lock_list_add_lock_large"));
    largeAddLockerButton->addTarget(self, &HFLockerListViewCtr::addMoreLockerButtonClicked, TouchUpInside);
    largeAddLockerLabel = largeAddLockerButtonBgView->add<Label>({0, 120, 160, 30});
    largeAddLockerLabel->textAlignment = TextAlignment::Center;
    largeAddLockerLabel->userInteractionEnabled = false;

    // Also without a parent: viewForHeader hands out this same view as the gateway section's
    // header, so its button and target are set up once.
    gatewayNumTitleViewX = View::make<View>({0, 0, width, 50});
    gatewayNumTitleViewX->setBackgroundColor(Color::white());
    gatewayNumTitleViewX->add<Label>({20, 0, 150, 50})->setText("我的网关");
    addGatewayButton = gatewayNumTitleViewX->add<Button>({width - 110, 5, 100, 40}, "addGatewayBtn");
    addGatewayButton->setTitle("+ 添加");
    addGatewayButton->addTarget(self, &HFLockerListViewCtr::addGatewayBtn, TouchUpInside);
}

void HFLockerListViewCtr::createTableView() {
    // The table's frame is worked out by hand to start below the bar, so automatic insets would
    // move the content down a second time.
    automaticallyAdjustsScrollViewInsets = false;
    setUpLockTable(*tableView, kLockCellID);
    tableView->separatorInset = {0, 20, 0, 20};
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());
    // The gateway cell is registered here because setUpLockTable is given the lock cell's id
    // alone.
    tableView->registerCell(kGatewayCellID, [] { return HFGatewayListCell::create(kGatewayCellID); });
    setUpRefresh();
    // Deferred: a refresh at the next appearance, one at a time. A lock renamed shows its new name on
    // the way back, not the old one until a pull.
    for (const char* name : {kLockBound, lock_list::kFirstUsedLockChangedNotification,
                             kChangeLockerRemarkNameSuccessNotification})
        observe(name, &HFLockerListViewCtr::storePendingRefresh);
}

// Needs tableView to exist, as both handlers reach for it. These handlers act even while another
// screen covers this one, unlike the deferred ones that createTableView registers.
void HFLockerListViewCtr::observeNotifications() {
    for (const char* name : {kMemberLogout, kLockLogout, kMemberDeleted})
        observe(name, &HFLockerListViewCtr::pullToRefreshNow);
    // Goes to setUpRefresh rather than pullToRefreshNow: both controls are rebuilt, and the new
    // header is then started, so the list is loaded again too.
    observe(kBackToList, &HFLockerListViewCtr::setUpRefresh);
}

void HFLockerListViewCtr::storePendingRefresh() {
    // A block already waiting is enough: a bound lock followed by a rename before the next
    // appearance gives one refresh, not two.
    if (notificationBlock_) return;
    auto weak = weakAs<HFLockerListViewCtr>();
    // The block is stored in this same object, so a strong pointer in it would make the screen
    // keep itself alive.
    notificationBlock_ = [weak] {
        if (auto self = weak.lock()) self->pullToRefreshNow();
    };
}

void HFLockerListViewCtr::pullToRefreshNow() {
    // Starting the header, rather than calling a loader, shows the spinner and leaves the choice
    // of tab to the header's block. Without a header nothing happens.
    if (auto header = tableView->refreshControl(Edge::Top)) header->beginRefreshing();
}

void HFLockerListViewCtr::createRigthNavBarItem() {
    auto setting = Image::named("HF_lock_list_setting_white");
    // The settings button may be needed in two places. The navigation item gets one when the
    // controller's own bar is visible; the buttons drawn by createOwnViews are set up below in
    // either case.
    if (navigationController() && !navigationController()->isNavigationBarHidden()) {
        auto button = Button::create(Button::Type::Custom, {0, 0, 30, 30});
        button->setImage(setting);
        auto weak = weakAs<HFLockerListViewCtr>();
        // The capture is weak because the screen holds the navigation item, which holds the
        // button, which holds this action; a strong pointer would close that circle.
        button->addTarget(
            [weak](Control& sender) {
                if (auto self = weak.lock()) self->rightBarButtonClicked(sender);
            },
            TouchDown);
        navigationItem.rightBarButtonItems = {BarButtonItem::withView(button)};
    }
    if (!hideBackButton_) {
        backButton->setImage(Image::named("HF_back_button_icon"));
        rightBarButton->setImage(setting);
        rightBarButton->setImage(Image::named("HF_lock_list_setting"), StateHighlighted);
    } else {
        backButton->setHidden(true);
        rightBarButton->setImage(setting);
        rightBarButton->setImage(setting, StateHighlighted);
    }
}

void HFLockerListViewCtr::resetActionButton() {
    addButtonTitleLabel->font = FontHelper::fontWithName(kAppFontName, 15);
    setButtonTitleLabel->font = FontHelper::fontWithName(kAppFontName, 15);
    // No page has arrived yet, so the screen starts in the layout of an empty list: the large add
    // button in the footer and no bottom bar.
    resetCurrentActionButtonBgViewConstraintFor(0);
    buttonSepaterLineView->setBackgroundColor(HFColorsHelper::colorForType(4));
    // Adds a new line view on each run, so this method belongs to the one-time set-up.
    addAndSetActionBgView->add<View>({0, 0, view()->bounds().width(), 0.5})
        ->setBackgroundColor(HFColorsHelper::colorForType(4));
}

// --- Appearance ------------------------------------------------------------------------------

void HFLockerListViewCtr::viewWillAppear(bool animated) {
    HFBaseViewController::viewWillAppear(animated);
    // Coming back drops a gateway search. With the flag off shownGateways gives the full list
    // again, which may differ in length from the results on show, so the gateway tab has to be
    // reloaded below.
    isGatewaySearch_ = false;
    gatewaySearchDataArray_.clear();
    textField->setText("");
    if (isGatewayTab()) tableView->reloadData();
}

void HFLockerListViewCtr::viewDidAppear(bool animated) {
    HFBaseViewController::viewDidAppear(animated);
    SaveUserDataHelp::removeLockerData();
    // In first-screen mode the swipe back is turned off as well, since hiding the button alone
    // would still leave that way out.
    if (auto nav = std::dynamic_pointer_cast<BaseNavigationController>(navigationController()))
        nav->setEnablePanBackPopGesture(!hideBackButton_);
    if (automaticallyAdjustsScrollViewInsets) tableView->contentInset = {};
    if (auto pending = std::move(notificationBlock_)) {
        // A moved-from function object need not be empty, and storePendingRefresh stores nothing
        // while the member looks set. Clearing it before the call lets a notification that arrives
        // during the refresh be kept for the next appearance.
        notificationBlock_ = nullptr;
        pending();
    }
}

// --- Refreshing ------------------------------------------------------------------------------

bool HFLockerListViewCtr::isGatewayTab() const {
    // The selected tab is told by its button's title, so the two titles must differ. Without tabs
    // indicatorBtn is null and the screen counts as the lock list.
    return indicatorBtn && indicatorBtn->titleFor(StateNormal) == kGatewayTabTitle;
}

// Installs both refresh controls and starts a load at once. It runs again on a tab change and on
// the back-to-list notification, so the old controls are removed first, or they would pile up. The
// blocks hold the screen weakly because the screen owns the table and the table its controls.
void HFLockerListViewCtr::setUpRefresh() {
    auto weak = weakAs<HFLockerListViewCtr>();
    tableView->removeRefreshControl(Edge::Top);
    tableView->removeRefreshControl(Edge::Bottom);
    auto header = QVRefreshGifHeader::headerWithRefreshingBlock([weak] {
        auto self = weak.lock();
        if (!self) return;
        // The tab is read when the action runs.
        if (self->isGatewayTab()) {
            self->refreshGatewayData();
        } else {
            self->refreshData();
        }
    });
    auto footer = RefreshAutoFooter::create([weak] {
        auto self = weak.lock();
        if (!self) return;
        if (self->isGatewayTab()) {
            self->loadMoreGatewayData();
        } else {
            self->loadMoreData();
        }
    });
    tableView->addRefreshControl(header);
    tableView->addRefreshControl(footer);
    header->beginRefreshing();
}

// Ends both edges, because the same show methods serve a pull at the top and a further page at the
// bottom. Either control may be absent.
void HFLockerListViewCtr::endRefreshing() {
    for (auto edge : {Edge::Top, Edge::Bottom}) {
        if (auto control = tableView->refreshControl(edge)) control->endRefreshing();
    }
}

void HFLockerListViewCtr::refreshData() {
    // The panel stays hidden until the first page tells whether the list is long enough to search.
    setSearchPanelShown(false);
    largeAddLockerLabel->setText("添加门锁");
    auto weak = weakAs<HFLockerListViewCtr>();
    // The pager reports back with a kind, and showLocks uses it to decide how much of the screen
    // to rebuild.
    locksPager_.refresh(HFLockersListVCModel::pagesFor(shared_from_this()),
                        paged_list::shownBy(weak, &HFLockerListViewCtr::showLocks));
}

void HFLockerListViewCtr::loadMoreData() {
    auto weak = weakAs<HFLockerListViewCtr>();
    // No screen: nothing tracked, no dialog.
    locksPager_.loadMore(HFLockersListVCModel::pagesFor({}),
                         paged_list::shownBy(weak, &HFLockerListViewCtr::showLocks));
}

// Puts a page of locks on show. More appends, Reload swaps the rows under the reader, and a first
// page also rebuilds the tabs, the search panel and the bottom bar. Each path ends the refresh
// controls, or the spinner would keep turning.
void HFLockerListViewCtr::showLocks(paged_list::Kind kind, HFLockersListVCModel::LockerPage page) {
    const auto& rows = page.rows;
    if (kind == paged_list::Kind::More) {
        // A failed page is asked again; the cached rows it may bring add only what is new.
        locks_.append(rows);
        tableView->reloadData();
        return endRefreshing();
    }
    if (kind == paged_list::Kind::Reload) {
        // Index paths mean something else once the rows are replaced, so the helper is given each
        // row's id to find the top row again. The tabs and panels are left as they are.
        paged_list::keepingTopRow(
            *tableView, [this](IndexPath path) { return locks_.idAt(path.section, path.row); },
            [&] {
                locks_.clear();
                locks_.append(rows);
                tableView->reloadData();
            });
        return endRefreshing();
    }
    locks_.clear();
    tableView->reloadData();
    locks_.append(rows);
    resetCurrentActionButtonBgViewConstraintFor(rows.size());
    // A page the service sent short while more rows follow is not the whole list (the phone's kept
    // rows, on a failed read, stand for the whole).
    const bool morePast = !page.failure && !rows.empty() && !locksPager_.atEnd();
    // A full page is enough to show the panel; a shorter one needs morePast. After a failed read
    // morePast is false, so the kept rows are judged by their number alone.
    setSearchPanelShown(locks_.rowCount() >= static_cast<std::size_t>(lock_list::kPageSize) || morePast);
    // Old tabs go before new ones are made, or a second strip would lie over the first. This also
    // puts the screen back on the lock list, as indicatorBtn becomes null.
    removeTitlesView();
    bool anyNotKindTwo = false;
    // One row of another type is enough: types 2, 2 give no tabs, types 2, 1 do, and an empty page
    // gives none.
    for (const auto& row : rows) anyNotKindTwo = anyNotKindTwo || row->getLockerType() != 2;
    if (anyNotKindTwo) setupTitlesView();
    // Needed after the tabs are rebuilt, because the callbacks choose their rows by the selected
    // tab.
    tableView->reloadData();
    endRefreshing();
    // Comes last, since it may leave for another screen and the list should be complete by then.
    openDefaultLock(morePast);
}

void HFLockerListViewCtr::openDefaultLock(bool morePast) {
    // First-screen mode only, once per first page: the only lock, else the default one.
    if (!hideBackButton_ || isGatewayTab()) return;
    std::shared_ptr<HFUserLockerModel> chosen;
    // A single row counts as the only lock just when no more rows follow. With one row and
    // morePast set, the row opens only if it carries the first-used flag.
    if (locks_.rowCount() == 1 && !morePast) {
        for (const auto& group : locks_.groups)
            if (!group.empty()) chosen = group.front();
    } else {
        // The test for an empty chosen keeps the first flagged row, should several carry the flag.
        // If none does, the list simply stays on show.
        for (const auto& group : locks_.groups)
            for (const auto& row : group)
                if (!chosen && row->isFirstUsedLocker()) chosen = row;
    }
    if (chosen) enterFirstUsedLockerViewFor(chosen, 1);
}

// --- Gateway tab -----------------------------------------------------------------------------

void HFLockerListViewCtr::refreshGatewayData() {
    setSearchPanelShown(false);
    // The large button is shared by both tabs, so each refresh sets the wording for its own.
    largeAddLockerLabel->setText("添加网关");
    auto weak = weakAs<HFLockerListViewCtr>();
    gatewayPager_.refresh(HFGatewayListVCModel::pagesFor(shared_from_this()),
                          paged_list::shownBy(weak, &HFLockerListViewCtr::showGateways));
}

void HFLockerListViewCtr::loadMoreGatewayData() {
    auto weak = weakAs<HFLockerListViewCtr>();
    gatewayPager_.loadMore(HFGatewayListVCModel::pagesFor({}),
                           paged_list::shownBy(weak, &HFLockerListViewCtr::showGateways));
}

void HFLockerListViewCtr::showGateways(paged_list::Kind kind, HFGatewayListVCModel::GatewayPage page) {
    const auto& rows = page.rows;
    // The array and the map must be emptied together: appendGatewayToDataArray skips a row whose
    // key is still in the map, so a leftover key would keep that gateway off the new list.
    const auto replace = [&] {
        gatewayDataArray_.clear();
        tempGatewayMap_.clear();
        appendGatewayToDataArray(rows);
    };
    if (kind == paged_list::Kind::More) {
        appendGatewayToDataArray(rows);
        tableView->reloadData();
    } else if (kind == paged_list::Kind::Reload) {
        // The ids come from shownGateways because that is what the table displays. During a search
        // the full list is renewed underneath while the results stay on show.
        paged_list::keepingTopRow(
            *tableView, [this](IndexPath path) { return paged_list::idAt(shownGateways(), path); },
            [&] {
                replace();
                tableView->reloadData();
            });
    } else {
        replace();
        resetCurrentActionButtonBgViewConstraintFor(rows.size());
        tableView->reloadData();
    }
    endRefreshing();
    // Decided on a first page alone, so the panel does not come or go while the user scrolls. The
    // count is taken after repeated gateways were dropped.
    if (kind == paged_list::Kind::First)
        setSearchPanelShown(gatewayDataArray_.size() >= static_cast<std::size_t>(lock_list::kPageSize) ||
                            (!page.failure && !rows.empty() && !gatewayPager_.atEnd()));
}

// Adds the rows not yet listed, told apart by node_no; the first one wins and the order is kept.
// Numbers A, B, A give A, B. Rows without a number share one key, so a single one of them is kept.
void HFLockerListViewCtr::appendGatewayToDataArray(const GatewayList& rows) {
    for (const auto& row : rows) {
        const auto key = row->node_no.value_or("");
        if (tempGatewayMap_.count(key)) continue;
        tempGatewayMap_[key] = row;
        gatewayDataArray_.push_back(row);
    }
}

// The row count, the cells and the taps all go through this choice; reading one of the arrays
// directly would make a tapped index point at another gateway during a search.
const GatewayList& HFLockerListViewCtr::shownGateways() const {
    return isGatewaySearch_ ? gatewaySearchDataArray_ : gatewayDataArray_;
}

void HFLockerListViewCtr::textFieldAct(Control&) {
    // On the lock tab the field is not typed into: searchButton covers it and opens a separate
    // search screen.
    if (!isGatewayTab()) return;
    const auto keyword = textField->text();
    isGatewaySearch_ = !keyword.empty();
    HFGatewayListVCModel model;
    model.setCurrentViewController(shared_from_this());
    auto weak = weakAs<HFLockerListViewCtr>();
    // An emptied field asks as well, but its reply is stored without being seen, because
    // shownGateways gives the full list while the flag is off.
    model.getSpecifiedGatewayListForPage(1, lock_list::kPageSize, keyword, [weak, keyword](GatewayList rows) {
        auto self = weak.lock();
        if (!self) return;
        // A reply for a keyword that is no longer in the field is searched again.
        if (self->textField->text() != keyword) {
            // Typing "a" and then "b" leaves "ab" in the field when the reply for "a" comes. That
            // reply is dropped and "ab" is asked for, so older results cannot replace newer ones.
            // If the lock tab was chosen meanwhile, the call returns at its first test.
            Control& field = *self->textField;
            self->textFieldAct(field);
            return;
        }
        self->gatewaySearchDataArray_ = std::move(rows);
        self->tableView->reloadData();
        self->endRefreshing();
    });
}

// --- Layout ----------------------------------------------------------------------------------

void HFLockerListViewCtr::setSearchPanelShown(bool shown) {
    // The height has to be set before layoutPanels runs, as the table's top edge is worked out
    // from it.
    searchViewHeight_ = shown ? kSearchPanelHeight : 0;
    searchView->setHidden(!shown);
    layoutPanels();
}

// Stacks the tab strip, the search strip and the table below the bar, and gives the table what is
// left. With both strips and the bottom bar on show, the table loses 55 + 60 + 96 = 211 beyond
// kBarHeight.
void HFLockerListViewCtr::layoutPanels() {
    const double width = Screen::width();
    titleView->setFrame({0, kBarHeight, width, titleViewHeight_});
    searchView->setFrame({0, kBarHeight + titleViewHeight_, width, searchViewHeight_});
    const double top = kBarHeight + titleViewHeight_ + searchViewHeight_;
    // Reads the bar's hidden flag, so a caller that changes the flag must do so before calling
    // layoutPanels.
    const double bottom = addAndSetActionBgView->isHidden() ? 0 : kBottomBarHeight;
    tableView->setFrame({0, top, width, Screen::height() - top - bottom});
}

// Picks the add controls by row count and tab. No rows: the large button in a tall footer. One
// lock: the same button in a shorter footer. Two or more locks: the bottom bar. One or more
// gateways: neither, as the section header has its own add button.
void HFLockerListViewCtr::resetCurrentActionButtonBgViewConstraintFor(std::size_t count) {
    // Removed first, because the cases that need no footer set none and the former one would stay.
    tableView->setTableFooterView(nullptr);
    const double height = Screen::height();
    const bool gatewayTab = isGatewayTab();
    auto footerWith = [&](double footerHeight) {
        auto footer = View::create({0, 0, Screen::width(), footerHeight});
        footer->setBackgroundColor(Color::clear());
        largeAddLockerButtonBgView->setBackgroundColor(Color::clear());
        auto box = largeAddLockerButtonBgView->frame();
        // Centres the box in the footer. On a screen 375 wide and 667 high the empty list's footer
        // is 667 - 114 = 553 high, so the 160 by 160 box lands at x 107.5, y 196.5.
        box.origin = {(Screen::width() - box.size.width) / 2, (footerHeight - box.size.height) / 2};
        largeAddLockerButtonBgView->setFrame(box);
        footer->addSubview(largeAddLockerButtonBgView);
        tableView->setTableFooterView(footer);
    };
    bool barShown = false;
    if (count == 0) {
        tableView->separatorStyle = TableView::SeparatorStyle::None;
        footerWith(height - 114);
    } else {
        tableView->separatorStyle = TableView::SeparatorStyle::SingleLine;
        if (count == 1 && !gatewayTab) footerWith(height - 297);
        barShown = count >= 2 && !gatewayTab;
    }
    if (!(count == 1 && gatewayTab)) addMoreLockerButton->setImage(Image::named("HF_lock_list_add_lock"));
    // Set before layoutPanels, which leaves room for the bar only when it is not hidden.
    addAndSetActionBgView->setHidden(!barShown);
    layoutPanels();
}

// --- Tabs ------------------------------------------------------------------------------------

void HFLockerListViewCtr::removeTitlesView() {
    if (titlesView) titlesView->removeFromSuperview();
    titlesView = nullptr;
    // With this null isGatewayTab is false, and addSearchButton below relies on that to prepare
    // the search panel for locks.
    indicatorBtn = nullptr;
    tabButtons_[0] = tabButtons_[1] = nullptr;
    titleViewHeight_ = 0;
    addSearchButton();
    layoutPanels();
}

void HFLockerListViewCtr::setupTitlesView() {
    const double width = Screen::width(), half = width / 2;
    titleViewHeight_ = kTabBarHeight;
    titlesView = view()->add<View>({0, kBarHeight, width, kTabBarHeight});
    titlesView->setBackgroundColor(Color::white());
    const char* titles[] = {kLockTabTitle, kGatewayTabTitle};
    const char* normal[] = {"locker_title_normal", "TTV_dev_list_gateway"};
    const char* selected[] = {"TTV_dev_list_lock_selected", "TTV_dev_list_gateway_selected"};
    auto self = selfAs<HFLockerListViewCtr>();
    for (int i = 0; i < 2; ++i) {
        auto button = titlesView->add<Button>({i * half, 0, half, kTabBarHeight});
        button->setTitle(titles[i]);
        button->titleLabel()->font = Font::system(14);
        button->titleEdgeInsets = {0, 8, 0, 0};
        button->setImage(Image::named(normal[i]));
        button->setTitleColor(Color::black());
        // The selected look is tied to the disabled state because selectTab disables the chosen
        // button. That also keeps a second tap on the current tab from loading it again.
        button->setImage(Image::named(selected[i]), StateDisabled);
        button->setTitleColor(HFColorsHelper::colorForType(0), StateDisabled);
        button->addTarget(self, &HFLockerListViewCtr::titleClicked, TouchUpInside);
        tabButtons_[i] = button;
    }
    titleBottomView = titlesView->add<View>({0, kTabBarHeight - 2, kIndicatorWidth, 2});
    titleBottomView->setBackgroundColor(HFColorsHelper::colorForType(0));
    titlesView->add<View>({half - 0.5, 20, 1, 15})->setBackgroundColor(Color::lightGray());
    // Must follow the creation of titleBottomView, whose frame selectTab reads. A duration of 0
    // places the indicator without a slide.
    selectTab(tabButtons_[0], 0);
    layoutPanels();
}

void HFLockerListViewCtr::selectTab(const ButtonPtr& button, double duration) {
    // The former tab is enabled before the new one is disabled, so selecting the same button twice
    // still leaves it disabled.
    if (indicatorBtn) indicatorBtn->setEnabled(true);
    button->setEnabled(false);
    indicatorBtn = button;
    auto frame = titleBottomView->frame();
    // Centres the indicator under the button. On a screen 375 wide each half is 187.5, so the
    // second tab gives 187.5 + (187.5 - 82) / 2 = 240.25.
    frame.origin.x = button->frame().origin.x + (button->frame().size.width - kIndicatorWidth) / 2;
    auto indicator = titleBottomView;
    View::animate(duration, [indicator, frame] { indicator->setFrame(frame); });
    // Comes after indicatorBtn has changed, as the placeholder and the search button depend on the
    // new tab.
    addSearchButton();
}

void HFLockerListViewCtr::titleClicked(Control& sender) {
    view()->endEditing(true);
    textField->setText("");
    ButtonPtr tapped;
    // The sender is a plain reference, while selectTab keeps a shared pointer, so the matching one
    // is looked up among the tab buttons.
    for (auto& b : tabButtons_)
        if (b.get() == &sender) tapped = b;
    if (!tapped) return;
    const bool gateway = tapped->titleFor(StateNormal) == kGatewayTabTitle;
    if (gateway) {
        StatisticsHelper::clickLogEventWithEventID("060204");
    } else {
        isGatewaySearch_ = false;
        StatisticsHelper::clickLogEventWithEventID("060201");
    }
    // The tab changes before the reload and setUpRefresh; the other way round, the table and the
    // new header could still work for the tab just left.
    selectTab(tapped, 0.15);
    // The rows on show belong to the other tab now.
    tableView->reloadData();
    setUpRefresh();
}

// Fits the search panel to the tab. On the lock tab a button 50 high covers the field, which ends
// at 10 + 40 = 50, so a tap opens the search screen. On the gateway tab the button is taken off
// and the field accepts typing.
void HFLockerListViewCtr::addSearchButton() {
    if (isGatewayTab()) {
        if (searchButton) searchButton->removeFromSuperview();
        textField->placeholder = "网关名称/网关ID/安装地址";
        return;
    }
    textField->placeholder = "门锁名称/门锁ID/门锁地址";
    if (!searchButton) {
        searchButton = searchView->add<Button>({0, 0, Screen::width(), 50}, "searchButton");
        searchButton->addTarget(selfAs<HFLockerListViewCtr>(), &HFLockerListViewCtr::startSearch,
                                TouchUpInside);
    } else if (!searchButton->superview()) {
        searchView->addSubview(searchButton);  // back after removeTitlesView took it off
    }
}

// --- Actions ---------------------------------------------------------------------------------

void HFLockerListViewCtr::startSearch(Control&) {
    StatisticsHelper::clickLogEventWithEventID("060203");
    // make may give nothing, in which case the screen stays where it is; the other pushes here are
    // guarded in the same way.
    if (auto search = ScreenMakers::make("HFLockSearchViewController"))
        navigationController()->push(search, true);
}

void HFLockerListViewCtr::addMoreLockerButtonClicked(Control&) {
    // Serves both the bottom bar's button and the large one in the footer. The footer appears on
    // either tab, so the tab decides which help screen opens.
    const bool gateway = isGatewayTab();
    StatisticsHelper::clickLogEventWithEventID(gateway ? "060207" : "060206");
    if (auto next = ScreenMakers::make(gateway ? "HFAddGatewayHelpViewCtr" : "HFAddLockerHelpViewCtr"))
        navigationController()->push(next, true);
}

void HFLockerListViewCtr::addGatewayBtn(Control&) {
    StatisticsHelper::clickLogEventWithEventID("060207");
    if (auto next = ScreenMakers::make("HFAddGatewayHelpViewCtr")) navigationController()->push(next, true);
}

void HFLockerListViewCtr::setFirstUsedLockerButtonClicked(Control&) {
    StatisticsHelper::clickLogEventWithEventID("060208");
    if (auto next = ScreenMakers::make("HFSetFirstUsedLockerViewCtr"))
        navigationController()->push(next, true);
}

void HFLockerListViewCtr::rightBarButtonClicked(Control&) {
    if (auto next = ScreenMakers::make("HFSystemSettingViewCtr")) navigationController()->push(next, true);
}

void HFLockerListViewCtr::backButtonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

void HFLockerListViewCtr::leftBarAction(Control&) {
    if (hideBackButton_) return;
    if (auto nav = navigationController()) nav->pop(true);
}

bool HFLockerListViewCtr::textFieldShouldReturn(TextField& field) {
    // Return just closes the keyboard: the gateway search has already been sent by textFieldAct as
    // the text changed.
    field.resignFirstResponder();
    return true;
}

void HFLockerListViewCtr::enterFirstUsedLockerViewFor(const std::shared_ptr<HFUserLockerModel>& lock,
                                                      int viewType) {
    auto nav = navigationController();
    // A page may arrive after another screen has been pushed. Without this test the automatic
    // opening would put a lock on top of whatever the user is looking at.
    if (!nav || nav->topViewController() != shared_from_this()) return;
    // Stores the lock passed in, whether it is the default one, the only one or one just tapped.
    SaveUserDataHelp::sharedLockDataHelper()->saveCurrentFirstUsedLockerData(lock);
    lock_list::enterLockerView(shared_from_this(), lock, viewType);
}

// --- Table -----------------------------------------------------------------------------------

int HFLockerListViewCtr::numberOfSections(TableView&) {
    // Locks take one section for each group, while the gateways form a single flat section.
    return isGatewayTab() ? 1 : static_cast<int>(locks_.groups.size());
}

int HFLockerListViewCtr::numberOfRows(TableView&, int section) {
    if (isGatewayTab()) return static_cast<int>(shownGateways().size());
    return static_cast<int>(locks_.groups.at(section).size());
}

TableViewCellPtr HFLockerListViewCtr::cellForRow(TableView& table, IndexPath path) {
    if (isGatewayTab()) {
        auto cell = std::static_pointer_cast<HFGatewayListCell>(table.dequeueReusableCell(kGatewayCellID));
        cell->selectionStyle = TableViewCell::SelectionStyle::None;
        cell->showGateway(*shownGateways().at(path.row));
        return cell;
    }
    auto cell =
        std::static_pointer_cast<HFNewLockerListTableViewCell>(table.dequeueReusableCell(kLockCellID));
    cell->needShowSelectedView = true;
    cell->selectedImage = Image::named("HF_lock_list_current_selected_lock");
    const auto& group = locks_.groups.at(path.section);
    cell->showLocker(*group.at(path.row));
    cell->addSpearatorLineForGrounpCellCount(static_cast<long>(group.size()), path);
    return cell;
}

double HFLockerListViewCtr::heightForHeader(TableView&, int section) {
    // Tests the full list, not the results on show, so the header and its add button remain when a
    // search finds nothing. viewForHeader uses the same test, and the two must agree.
    if (isGatewayTab()) return gatewayDataArray_.empty() ? 0 : 50;
    // The gap of 7 goes between groups, so the first has none; viewForHeader builds its view with
    // the same heights.
    return section == 0 ? 0 : 7;
}

ViewPtr HFLockerListViewCtr::viewForHeader(TableView&, int section) {
    if (isGatewayTab()) return gatewayDataArray_.empty() ? nullptr : gatewayNumTitleViewX;
    auto header = View::create({0, 0, tableView->bounds().width(), section == 0 ? 0.0 : 7.0});
    header->setBackgroundColor(Color::clear());
    return header;
}

ViewPtr HFLockerListViewCtr::viewForFooter(TableView&, int) {
    auto footer = View::create({0, 0, tableView->bounds().width(), 7});
    footer->setBackgroundColor(Color::clear());
    return footer;
}

// Decides the mark for both willDisplayCell and didSelectRow. A lock that is alone on the list
// goes unmarked even if it is the default, as there is nothing to tell it from.
bool HFLockerListViewCtr::marksFirstUsed(const HFUserLockerModel& lock) const {
    return locks_.rowCount() != 1 && lock.isFirstUsedLocker();
}

void HFLockerListViewCtr::willDisplayCell(TableView&, const TableViewCellPtr& cell, IndexPath path) {
    if (isGatewayTab()) return;
    const auto& lock = locks_.at(path.section, path.row);
    // The default lock is marked (and kept as the first-used one); opening it is the page's business.
    const bool mark = marksFirstUsed(*lock);
    if (mark) SaveUserDataHelp::sharedLockDataHelper()->saveCurrentFirstUsedLockerData(lock);
    // Set in both directions: a reused cell may still carry the mark of the row it showed before.
    cell->setSelected(mark);
}

void HFLockerListViewCtr::didSelectRow(TableView& table, IndexPath path) {
    // The row tapped is not left picked: a picked lock row shows the first-used lock's mark, which is
    // that lock's alone.
    table.deselectRow(path, false);
    if (isGatewayTab()) {
        StatisticsHelper::clickLogEventWithEventID("060205");
        // Taken from the list on show, so a tap on a search result opens that gateway and not the
        // one at the same index in the full list.
        const auto& gateway = shownGateways().at(path.row);
        auto details = ScreenMakers::make(
            "HFGatewayDetailsViewController",
            {{"gatewayId", gateway->node_id.value_or("")}, {"model", gateway->textValues()}});
        if (details) navigationController()->push(details, true);
        return;
    }
    StatisticsHelper::clickLogEventWithEventID("060202");
    const auto& lock = locks_.at(path.section, path.row);
    // deselectRow above also takes the mark off the first-used lock's row, so it is put back here.
    // The cell may be null, hence the test.
    if (auto cell = table.cellForRow(path)) cell->setSelected(marksFirstUsed(*lock));
    // A value here is the message that refuses entry: it is shown, and the lock is neither stored
    // nor opened.
    if (auto refusal = lock_list::accessWindowRefusal(*lock)) {
        ScreenServices::shared().showStandardAlert(*refusal, shared_from_this());
        return;
    }
    // A tap passes view type 0, whereas the automatic opening in openDefaultLock passes 1.
    enterFirstUsedLockerViewFor(lock, 0);
}
