/*
 * Runs the home screen of one lock: a status header and the unlock button above two short lists,
 * the latest unlock records and the latest messages. A refresh runs loadData, which sends three
 * requests and redraws at once; the replies fill the screen later, through weak references.
 * getCurrentLockerData is the gate for loads and for the details reply: it finds the lock this
 * screen may show or asks for the way back. Details from the server go into the stored lock first
 * and into the labels after that. A change of the first used lock only leaves a block, which the
 * next appearance runs.
 */
#include "Classes/ViewControllers/Home/HFHomeViewController.h"

#include <cmath>

#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Presentation/LockDisplayName.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/AddressDB.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/ListRequestSupport.h"
#include "Classes/Domain/LockAddress.h"
#include "Classes/Domain/LockDetails.h"
#include "Classes/Domain/LockListSupport.h"
#include "Classes/ViewControllers/Home/HFHomeUnlockRecordCell.h"
#include "Classes/ViewControllers/Home/HFMessageRecordsViewCtr.h"
#include "Classes/ViewControllers/Home/HFRecordCells.h"
#include "Classes/ViewControllers/Home/HFUnlockRecordsViewCtr.h"
#include "Classes/Views/HFHomeTimeBaseCell.h"
#include "Classes/Views/QVRefreshGifHeader.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Utils/ServiceURL.h"

using namespace platform::ui;
using nlohmann::json;

namespace {

constexpr std::int64_t kSlate = 1, kLine = 4, kPale = 6;

}  // namespace

std::shared_ptr<HFHomeViewController> HFHomeViewController::fromOptions(const json& options) {
    auto home = ViewController::create<HFHomeViewController>();
    // Both kinds must be set before the view loads, because the bar buttons and the table's height
    // are settled by homeViewType_ once, in viewDidLoad.
    home->setHomeViewType(ScreenMakers::intOption(options, "homeViewType", 0));
    home->setLockerType(ScreenMakers::intOption(options, "lockerType", 0));
    return home;
}

HFHomeViewController::~HFHomeViewController() {
    // The cast gives the address of the ViewController base, the same one viewDidAppear uses. In a
    // class with several bases a plain "this" can be a different address, and the removal would
    // then match nothing.
    platform::NotificationCenter::defaultCenter().removeObserver(static_cast<const ViewController*>(this));
    if (menu_) menu_->delegate.reset();
}

// --- Life cycle

void HFHomeViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    // The views come first: the steps below reach into the bar, the info headers and the unlock
    // button without testing them for null.
    buildViews();
    addNavigationBarButtonItem();
    createTableView();
    setTitle("");
    resetConstraints();
    bleAvailable();
    addTestGesture();
    loadLockerData();
}

void HFHomeViewController::viewWillAppear(bool animated) {
    HFBaseViewController::viewWillAppear(animated);
    if (auto tabs = tabBarController()) tabs->setTabBarHidden(false);
}

void HFHomeViewController::viewDidAppear(bool animated) {
    HFBaseViewController::viewDidAppear(animated);
    if (auto tabs = tabBarController()) tabs->setTabBarHidden(false);
    // Only type 0 follows the first used lock, so only it listens. The old registration is taken
    // off first because this method runs at each appearance, and registrations would otherwise add
    // up.
    if (homeViewType_ == 0) {
        platform::NotificationCenter::defaultCenter().removeObserver(
            static_cast<const ViewController*>(this), lock_list::kFirstUsedLockChangedNotification);
        observe(lock_list::kFirstUsedLockChangedNotification,
                &HFHomeViewController::changeFirstUsedLockerNotification);
    }
    if (notificationBlock_) {
        // The block is taken out before it runs, so a change announced during the run can leave a
        // new one. The member is set to nullptr by hand because a moved-from std::function has no
        // specified state, and changeFirstUsedLockerNotification tests it.
        auto block = std::move(notificationBlock_);
        notificationBlock_ = nullptr;
        block();
    }
    // Called for its check, not its result: goBackOnce does nothing before the screen has
    // appeared, so a lock found missing or of the wrong kind during viewDidLoad leads back from
    // here.
    getCurrentLockerData();
    addSeparatorLineViewForView(lockerInfoHeaderView);
    getCurrentKeyDeleteListCommandFinish(nullptr);
}

void HFHomeViewController::viewWillDisappear(bool animated) {
    HFBaseViewController::viewWillDisappear(animated);
    auto nav = navigationController();
    // The tab bar is hidden only when another screen is on top of this stack. On a switch to
    // another tab this screen is still the top one, and the bar stays.
    if (nav && nav->topViewController().get() != this) {
        if (auto tabs = tabBarController()) tabs->setTabBarHidden(true);
    }
    if (menu_) menu_->close();
}

void HFHomeViewController::changeFirstUsedLockerNotification() {
    // Several changes before the next appearance end in one refresh, as a waiting block is not
    // replaced.
    if (notificationBlock_) return;
    // The screen owns this block, so a strong reference to the screen inside it would be a cycle.
    notificationBlock_ = [weak = weakAs<HFHomeViewController>()] {
        auto self = weak.lock();
        if (self && self->refreshHeader_) self->refreshHeader_->beginRefreshing();
    };
}

// --- Views

void HFHomeViewController::buildViews() {
    const double W = Screen::width();
    const auto bar = LockTabMenu::makeNavigationBar(view(), "navBarView", "back", "rightActionButton");
    navBarView = bar.view;
    backButton = bar.backButton;
    titleLabel = bar.titleLabel;
    rightActionButton = bar.rightButton;

    auto self = selfAs<HFHomeViewController>();
    // Both info headers are built whatever the lock's kind, because the table setup, the tap
    // gesture and the battery and door loaders use them without asking for lockerType_. Neither is
    // on screen until loadLockerInfoHeaderView picks one.
    lockerInfoHeaderView = View::make<HFLockerInfoHeaderView>({0, 0, W, HFLockerInfoHeaderView::kHeight});
    lockerInfoHeaderView->name = "lockerInfoHeaderView";
    lockerInfoHeaderView->addWIFIButton->addTarget(self, &HFHomeViewController::addLockerWIFIButton,
                                                   TouchUpInside);
    morvaneInfoHeaderView = View::make<HFMorvaneInfoHeaderView>({0, 0, W, HFMorvaneInfoHeaderView::kHeight});
    morvaneInfoHeaderView->name = "morvaneInfoHeaderView";
    morvaneInfoHeaderView->addGatewayButton->addTarget(
        self, &HFHomeViewController::morvaneAddGatewayButtonClicked, TouchUpInside);

    unlockButtonBgView = View::create({0, 0, W, 110});
    unlockButtonBgView->setBackgroundColor(Color::white());
    // Centred across: on a 320-point width the button starts at (320 - 90) / 2 = 115. Its 90
    // points and 10 above and below fill the 110 of the background.
    unlockButton = unlockButtonBgView->add<Button>({(W - 90) / 2, 10, 90, 90}, "unlockButton");
    unlockButton->setImage(Image::named("HF_lock_home_unlock_button"));
    unlockButton->addTarget(self, &HFHomeViewController::unlockButtonClicked, TouchUpInside);
}

void HFHomeViewController::addNavigationBarButtonItem() {
    // The buttons belong to the screen's own views, so their actions hold the screen weakly; a
    // strong reference would keep both alive.
    auto weak = weakAs<HFHomeViewController>();
    auto back = [weak](Control&) {
        if (auto s = weak.lock()) s->backToLockList();
    };
    LockTabMenu::addNavigationBarButtonItem(*this, {navBarView, backButton, titleLabel, rightActionButton},
                                            homeViewType_,
                                            {back,
                                             [weak](Control& sender) {
                                                 if (auto s = weak.lock())
                                                     s->rightActionButtomClicked(sender);
                                             },
                                             back,
                                             [weak](Control& sender) {
                                                 if (auto s = weak.lock()) s->moreActionButtonClicked(sender);
                                             }});
}

void HFHomeViewController::createTableView() {
    const double W = Screen::width(), H = Screen::height();
    // Types 0 and 1 end above the tab bar, other types run to the bottom edge: on a 568-point-high
    // screen those get 568 - 64 = 504 points.
    double bottom = (homeViewType_ == 0 || homeViewType_ == 1) ? TabBar::kHeight : 0;
    tableView = view()->add<TableView>({0, 64, W, H - 64 - bottom}, "tableView");
    lockerInfoHeaderView->networkLabel->setText("");
    lockerInfoHeaderView->networkImageView->image = nullptr;
    tableView->separatorStyle = TableView::SeparatorStyle::SingleLine;
    tableView->separatorColor = HFColorsHelper::colorForType(kPale);
    tableView->setBackgroundColor(Color::clear());
    tableView->allowsSelection = false;
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());
    refreshHeader_ = QVRefreshGifHeader::headerWithRefreshingBlock([weak = weakAs<HFHomeViewController>()] {
        if (auto self = weak.lock()) self->loadData();
    });
    tableView->addRefreshControl(refreshHeader_);
    // The first load is started as a refresh and so takes the same path as a later pull. The data
    // source, the delegate and the refresh block are all in place by now.
    refreshHeader_->beginRefreshing();
}

void HFHomeViewController::resetConstraints() {
    unlockButton->imageView()->contentMode = ContentMode::ScaleAspectFit;
}

void HFHomeViewController::addTestGesture() {
    // The tap logs a usage event and does nothing else.
    auto tap = GestureRecognizer::make<TapGestureRecognizer>(
        [](GestureRecognizer&) { StatisticsHelper::clickLogEventWithEventID("060502"); });
    lockerInfoHeaderView->addGestureRecognizer(tap);
}

void HFHomeViewController::loadLockerInfoHeaderView() {
    std::shared_ptr<HFHomeInfoHeaderView> info;
    // Any type but 0 and 1 clears the table's header, and the unlock button goes with it, since it
    // sits in the same container.
    if (lockerType_ == 0) {
        info = morvaneInfoHeaderView;
    } else if (lockerType_ == 1) {
        info = lockerInfoHeaderView;
    } else {
        tableView->setTableHeaderView(nullptr);
        return;
    }
    const double W = Screen::width(), infoHeight = info->headerHeight();
    // The info part, a gap, the unlock area and a gap. With an info part of 100 points the unlock
    // area runs from 107 to 217 and the whole is 224.
    const double whole = infoHeight + 7 + 110 + 7;
    auto container = View::create({0, 0, W, whole});
    container->setBackgroundColor(Color::clear());
    info->setFrame({0, 0, W, infoHeight});
    info->autoresizingMask = FlexibleLeftMargin | FlexibleRightMargin;
    // The container is new at each refresh while the info header and unlock area are reused;
    // adding them here takes them out of the previous container.
    container->addSubview(info);
    FontHelper::resetSubViewsNewFontName(kAppFontName, info);
    unlockButtonBgView->setFrame({0, infoHeight + 7, W, 110});
    unlockButtonBgView->autoresizingMask = FlexibleLeftMargin | FlexibleRightMargin;
    container->addSubview(unlockButtonBgView);
    // Assigned last, when the container has its final size, because a table takes the height of
    // its header at the assignment.
    tableView->setTableHeaderView(container);
}

// --- The lock

std::shared_ptr<HFUserLockerModel> HFHomeViewController::getCurrentLockerData() {
    // Type 1 takes the lock last saved as the current one, type 0 the first used lock, and other
    // types find none. Null means that the screen is leaving or should leave, so callers must stop
    // there.
    auto helper = SaveUserDataHelp::sharedLockDataHelper();
    std::shared_ptr<HFUserLockerModel> lock;
    if (homeViewType_ == 1) {
        lock = std::dynamic_pointer_cast<HFUserLockerModel>(helper->getCurrentLockerData());
    } else if (homeViewType_ == 0) {
        lock = helper->getCurrentFirstUsedLockerData();
    }
    if (!lock) {
        // loadData returns on null before its own endRefreshing, so the spinner is stopped here.
        if (refreshHeader_) refreshHeader_->endRefreshing();
        goBackOnce(false);
        return nullptr;
    }
    // Saved before the kind is checked, so the lock becomes the current one even when this screen
    // then turns it down.
    helper->saveCurrentLockerData(lock);
    // A lock of type 2 needs a screen with lockerType_ 1, every other type one with 0. A lock of
    // type 3 on a screen of type 1 therefore gives 0 against 1 and leaves.
    const std::int64_t required = lock->getLockerType() == 2 ? 1 : 0;
    if (required != lockerType_) {
        goBackOnce(true);
        return nullptr;
    }
    return lock;
}

void HFHomeViewController::goBackOnce(bool searchHomeStack) {
    // Both the first load and the first appearance look for the lock: one way back is enough, and
    // it waits for the appearance (a stack that is still pushing the tab screen cannot pop it).
    if (leaving_ || !isAppeared()) return;
    leaving_ = true;
    // True comes from a lock of the wrong kind, false from no lock at all.
    if (searchHomeStack)
        backToLockList();
    else
        backToLockerListView();
}

void HFHomeViewController::backToLockList() {
    LockTabMenu::backToLockList(*this);
}

void HFHomeViewController::backToLockerListView() {
    LockTabMenu::backToLockerListView(*this);
}

void HFHomeViewController::setTitleText(const std::string& text) {
    setTitle(text);
    titleLabel->setText(text);
}

void HFHomeViewController::applyLockState(const HFUserLockerModel& lock,
                                          const std::optional<std::string>& comuStatus,
                                          const std::optional<std::string>& rssi,
                                          const std::optional<std::string>& power) {
    // A missing or empty status counts as "1", which networkStateFor turns into state 2, offline.
    // With auth_type "20" it stays empty and gives state 0, none known.
    std::optional<std::string> shownStatus = comuStatus;
    if (lock.auth_type != "20" && (!shownStatus || shownStatus->empty())) shownStatus = "1";
    loadWIFIStatuComu_status(shownStatus, rssi);
    // The door gets the status as it came, without the "1" put in above, so a missing status
    // leaves the door state unknown. The door values themselves come from the lock, not from the
    // arguments.
    loadDoorStatuLock_status(lock.lock_status, lock.lock_bias_status, lock.anti_lock_status, lock.door_status,
                             comuStatus);
    loadPowerInfoForPower(BaseModel::integerValue(power));
}

void HFHomeViewController::loadLockerData() {
    auto lock = getCurrentLockerData();
    if (!lock) return;
    // The stored values are shown at once, so the screen is not blank until the server answers.
    setTitleText(lock_name::homeTitle(lock_name::of(*lock)));
    applyLockState(*lock, lock->comu_status, lock->rssi_node_rcv, lock->power);
}

void HFHomeViewController::loadData() {
    auto lock = getCurrentLockerData();
    if (!lock) return;
    loadLockerInfoForLocker(lock);
    // Must come before the fetchers start, because setLatestRows drops rows whose section does not
    // exist.
    resetLatestSections();
    loadLatestLists();
    loadLockerInfoHeaderView();
    tableView->reloadData();
    // The refresh ends once the requests are out, not when they are answered: later rows reload
    // the table themselves, and the details request has its own progress display.
    if (refreshHeader_) refreshHeader_->endRefreshing();
}

void HFHomeViewController::loadLockerInfoForLocker(const std::shared_ptr<HFUserLockerModel>& lock) {
    // Shown before the request, because an empty id or a missing token is answered at once, inside
    // the call below. In the other order the display would be hidden first and then stay up.
    showHUB();
    if (!homeVCModel_) {
        homeVCModel_ = HFHomeVCModel::create();
        homeVCModel_->setCurrentViewController(shared_from_this());
    }
    // Weak: leaving the screen frees it, and its going cancels the request.
    homeVCModel_->requestForLockInfoWithLock_id(
        lock->Id.value_or(""), [weak = weakAs<HFHomeViewController>(), lock](service::Answer reply) {
            if (auto self = weak.lock()) self->handleLockInfoReply(lock, reply);
        });
}

void HFHomeViewController::handleLockInfoReply(const std::shared_ptr<HFUserLockerModel>& requested,
                                               const service::Answer& reply) {
    // Comes before all the early returns, so a failed or outdated reply also takes the progress
    // display down.
    hideHUB();
    // Details that cannot be read are a failed read, which changes nothing on the screen or the phone.
    const auto answer = lock_details::read(reply);
    if (!answer) return;
    const LockDetails& details = answer->details;
    // A reply that comes after another lock became the current one belongs to no screen now.
    auto lock = getCurrentLockerData();
    if (!lock || (requested && requested->Id != lock->Id)) return;
    // Details that name another lock are dropped as well. When either id is missing there is
    // nothing to compare and the reply passes.
    if (details.lockId && lock->Id && *details.lockId != *lock->Id) return;

    // The named variable keeps the returned object alive to the end of the method, across the
    // saves below; a bare call would end it at the semicolon.
    const auto together = SaveUserDataHelp::savedTogether();
    // Goes before saveCurrentModel and applyLockState, since both read the lock: the one its
    // address, the other its door fields.
    lock_details::keep(*answer, *lock);
    // A remark the details carry names the lock even when it is empty.
    setTitleText(lock_name::homeTitle({.remark = details.remarkName, .number = details.lockNo}));
    saveCurrentModel(*lock);
    applyLockState(*lock, details.comuStatus, details.rssiNodeRcv, details.power);
    // Posted last, so that listeners who read the stored lock find the new values.
    platform::NotificationCenter::defaultCenter().post(lock_details::kLockDetailsChangedNotification);
}

void HFHomeViewController::saveCurrentModel(const HFUserLockerModel& lock) {
    lock_address::store(lock.Id, lock.region_code, lock.address);
    SaveUserDataHelp::saveUserMessage(lock.lock_kind, "lock_kind");
}

std::optional<std::string> HFHomeViewController::regionChangeCode(const std::string& code) {
    return lock_address::regionPath(code);
}

std::optional<std::string> HFHomeViewController::getRegionChangeWithCode(const std::string& code,
                                                                         AddressDB& db) {
    return lock_address::regionPath(code, db);
}

// --- Status header

std::optional<int> HFHomeViewController::networkStateFor(const std::optional<std::string>& comuStatus) {
    // The server's numbers move up by one to leave 0 for "no status": "0" becomes 1 and "1"
    // becomes 2. Any other number gives none.
    if (!comuStatus || comuStatus->empty()) return 0;
    switch (BaseModel::integerValue(comuStatus)) {
        case 0:
            return 1;
        case 1:
            return 2;
        default:
            return std::nullopt;
    }
}

void HFHomeViewController::loadWIFIStatuComu_status(const std::optional<std::string>& comuStatus,
                                                    const std::optional<std::string>& rssiNodeRcv) {
    auto state = networkStateFor(comuStatus);
    // For a number it does not know, the header keeps what it showed before.
    if (!state) return;
    // Only the header of this screen's kind gets the network state, while the battery goes to
    // both.
    if (lockerType_ == 0)
        loadBleWIFIStatu(*state, rssiNodeRcv);
    else
        loadWIFIStatu(*state, rssiNodeRcv);
}

void HFHomeViewController::loadWIFIStatu(int state, const std::optional<std::string>& rssiNodeRcv) {
    lockerInfoHeaderView->loadNetworkState(state, rssiNodeRcv);
}

void HFHomeViewController::loadBleWIFIStatu(int state, const std::optional<std::string>& rssiNodeRcv) {
    morvaneInfoHeaderView->loadNetworkState(state, rssiNodeRcv);
}

void HFHomeViewController::loadPowerInfoForPower(std::int64_t power) {
    lockerInfoHeaderView->loadPower(power);
    morvaneInfoHeaderView->loadPower(power);
}

int HFHomeViewController::doorStateFor(const std::optional<std::string>& lockStatus,
                                       const std::optional<std::string>& biasStatus,
                                       const std::optional<std::string>& antiLockStatus,
                                       const std::optional<std::string>& doorStatus,
                                       const std::optional<std::string>& comuStatus) {
    // Without a status the door values are not looked at, and a door_status of 0 settles the state
    // as 1 whatever the locks say.
    if (!comuStatus || comuStatus->empty()) return 0;
    if (BaseModel::integerValue(doorStatus) == 0) return 1;
    const bool main = BaseModel::integerValue(lockStatus) != 0;
    const bool anti = BaseModel::integerValue(antiLockStatus) != 0;
    // The three flags make a number from 2 to 9 with no overlap: 2 to 5 with the bias flag set, 6
    // to 9 without. Bias "0", lock "1" and anti-lock "1" give 6 + 2 + 1 = 9; bias "1" with the
    // others "0" gives 2.
    const int base = BaseModel::integerValue(biasStatus) != 0 ? 2 : 6;
    return base + (main ? 2 : 0) + (anti ? 1 : 0);
}

void HFHomeViewController::loadDoorStatuLock_status(const std::optional<std::string>& lockStatus,
                                                    const std::optional<std::string>& biasStatus,
                                                    const std::optional<std::string>& antiLockStatus,
                                                    const std::optional<std::string>& doorStatus,
                                                    const std::optional<std::string>& comuStatus) {
    loadDoorStatu(doorStateFor(lockStatus, biasStatus, antiLockStatus, doorStatus, comuStatus));
}

void HFHomeViewController::loadDoorStatu(int state) {
    lockerInfoHeaderView->loadDoorState(state);
}

void HFHomeViewController::addLockerWIFIButton(Control&) {
    // The label's text is the state this tap goes by: with exactly this wording it opens the help
    // screen, with any other it only logs. A change of the wording in the header must be made here
    // too.
    if (lockerInfoHeaderView->networkLabel->text() == "添加WIFI") {
        if (auto help = ScreenMakers::make("HFWIFISettingHelpViewCtr"))
            if (auto nav = navigationController()) nav->push(help, true);
        return;
    }
    StatisticsHelper::clickLogEventWithEventID("060501");
}

// --- Menus

const LKPopoverViewControllerPtr& HFHomeViewController::lkPopverCtr() const {
    return LockTabMenu::popoverOf(menu_);
}

void HFHomeViewController::openMenu(const ViewPtr& anchor, const LockTabMenu::Look& look,
                                    std::function<void(std::int64_t)> action) {
    // The screen's menus all share menu_, which is why viewWillDisappear has just one to close.
    LockTabMenu::toggle(menu_, *this, selfAs<LKPopoverControllerDelegate>(), anchor, look, std::move(action));
}

void HFHomeViewController::rightActionButtomClicked(Control& sender) {
    // The menu is held by the screen, so its action holds the screen weakly to avoid a cycle.
    auto weak = weakAs<HFHomeViewController>();
    openMenu(sender.shared_from_this(), {}, [weak](std::int64_t row) {
        if (auto s = weak.lock()) s->popViewSelectedAtIndex(row);
    });
}

void HFHomeViewController::moreActionButtonClicked(Control& sender) {
    auto weak = weakAs<HFHomeViewController>();
    LockTabMenu::Look look;
    look.background = HFColorsHelper::colorForType(kLine);
    openMenu(sender.shared_from_this(), look, [weak](std::int64_t row) {
        if (auto s = weak.lock()) s->popViewSelectedAtIndex(row);
    });
}

void HFHomeViewController::morvaneAddGatewayButtonClicked(Control& sender) {
    // Clears whatever turn the arrow has, so the half turn added when this menu closes starts from
    // zero.
    morvaneInfoHeaderView->addGatewayArrowImageView->setTransform(AffineTransform::identity());
    auto weak = weakAs<HFHomeViewController>();
    const LockTabMenu::Look look{{100, 40},
                                 Color::white(),
                                 HFColorsHelper::colorForType(kLine),
                                 20,
                                 json::array({{{"title", "添加网关"}, {"image", ""}}})};
    // The menu has a single row, so the row number is ignored.
    openMenu(sender.shared_from_this(), look, [weak](std::int64_t) {
        if (auto s = weak.lock()) s->addGateway();
    });
}

void HFHomeViewController::lkPopoverControllerDidDismissPopover(LKPopoverViewController&) {
    morvaneInfoHeaderView->addGatewayArrowImageView->setTransform(
        morvaneInfoHeaderView->addGatewayArrowImageView->transform().concat(AffineTransform::rotation(M_PI)));
}

void HFHomeViewController::popViewSelectedAtIndex(std::int64_t row) {
    LockTabMenu::popViewSelectedAtIndex(*this, row);
}

// --- Latest records and messages

void HFHomeViewController::resetLatestSections() {
    // The position carries the meaning: section 0 is the unlock records, section 1 the messages,
    // and the fetch blocks, cellForRow and the header button's tags count on it. Rows start as
    // none, which numberOfRows shows as 0.
    dataArray_.clear();
    dataArray_.push_back({"开门记录", std::nullopt});
    dataArray_.push_back({"推送信息", std::nullopt});
}

void HFHomeViewController::loadLatestLists() {
    // A fetcher left from the previous refresh goes now, and its pending request with it.
    auto weak = weakAs<HFHomeViewController>();
    // Both requests of a refresh share this flag: when both fail, only the first failure with a
    // text opens a dialog.
    latestFailureTold_ = false;
    // The full list screen serves here as the fetcher. It is kept in a member because a local one
    // would be gone at the end of this method, before its reply.
    latestRecordsFetcher_ = ViewController::create<HFUnlockRecordsViewCtr>();
    latestRecordsFetcher_->getCurrentEarlyNews([weak](platform::Result<HFGetUnlockHistoryModel::Records> rows) {
        auto self = weak.lock();
        if (!self) return;
        if (!rows) return self->latestRowsFailed(rows.error());
        // The copy turns the typed pointers into BaseModel pointers, so both sections can use one
        // row type; cellForRow casts them back.
        self->setLatestRows(0, {rows->begin(), rows->end()});
    });
    latestMessagesFetcher_ = ViewController::create<HFMessageRecordsViewCtr>();
    latestMessagesFetcher_->getCurrentEarlyMessage(
        [weak](platform::Result<HFGetMessageRecordsVCModel::Messages> rows) {
            auto self = weak.lock();
            if (!self) return;
            if (!rows) return self->latestRowsFailed(rows.error());
            self->setLatestRows(1, {rows->begin(), rows->end()});
        });
}

void HFHomeViewController::latestRowsFailed(const platform::ErrorPtr& failure) {
    // The fetchers are never on screen, so their page models' alerts cannot show: the failure is told
    // here, once a refresh (a lost session by its drop).
    const auto told = list_request::failureText(failure);
    // A failure without a text leaves the flag alone, so the other list's failure can still be
    // told.
    if (!told || latestFailureTold_) return;
    latestFailureTold_ = true;
    showDialog(told->text);
}

void HFHomeViewController::setLatestRows(std::size_t section, std::vector<std::shared_ptr<BaseModel>> rows) {
    if (section >= dataArray_.size()) return;
    // Two rows at most, whatever the page held.
    if (rows.size() > 2) rows.resize(2);
    dataArray_[section].rows = std::move(rows);
    tableView->reloadData();
}

void HFHomeViewController::rowHeaderButtonClicked(Control& sender) {
    const char* name = nullptr;
    // The tag is 100 plus the section, as viewForHeader sets it: 100 opens the unlock records, 101
    // the messages. With any other tag the name stays null and nothing is opened.
    if (sender.tag == 100) {
        StatisticsHelper::clickLogEventWithEventID(lockerType_ == 1 ? "060505" : "060304");
        name = "HFUnlockRecordsViewCtr";
    } else if (sender.tag == 101) {
        StatisticsHelper::clickLogEventWithEventID(lockerType_ == 1 ? "060507" : "060306");
        name = "HFMessageRecordsViewCtr";
    }
    if (!name) return;
    auto screen = ScreenMakers::make(name);
    // When the maker has no screen under that name, the class is created directly, so the tap
    // still leads somewhere.
    if (!screen) {
        if (sender.tag == 100)
            screen = ViewController::create<HFUnlockRecordsViewCtr>();
        else
            screen = ViewController::create<HFMessageRecordsViewCtr>();
    }
    LockTabMenu::push(*this, screen, false);
}

int HFHomeViewController::numberOfSections(TableView&) {
    return static_cast<int>(dataArray_.size());
}

int HFHomeViewController::numberOfRows(TableView&, int section) {
    if (section < 0 || section >= static_cast<int>(dataArray_.size())) return 0;
    const auto& rows = dataArray_[static_cast<std::size_t>(section)].rows;
    return rows ? static_cast<int>(rows->size()) : 0;
}

TableViewCellPtr HFHomeViewController::cellForRow(TableView& table, IndexPath path) {
    const Color slate = HFColorsHelper::colorForType(kSlate);
    std::shared_ptr<BaseModel> row;
    if (path.section >= 0 && path.section < static_cast<int>(dataArray_.size())) {
        const auto& rows = dataArray_[static_cast<std::size_t>(path.section)].rows;
        // The row stays null when the path is out of range. The cell is then filled with empty
        // texts, so a reused one does not show an older record.
        if (rows && path.row >= 0 && path.row < static_cast<int>(rows->size())) row = (*rows)[path.row];
    }
    std::shared_ptr<HFRecordBaseCell> cell;
    if (path.section == 0) {
        auto unlock =
            std::dynamic_pointer_cast<HFHomeUnlockRecordCell>(table.dequeueReusableCell("unlockCell"));
        if (!unlock) unlock = HFHomeUnlockRecordCell::create("unlockCell");
        // The cell's own layout makes its labels black, so the colour is set here for new and
        // reused cells alike.
        for (auto& label : {unlock->userLabel, unlock->actionLabel, unlock->timeLabel})
            label->textColor = slate;
        auto record = std::dynamic_pointer_cast<HFUnlockHistoryRequestModel>(row);
        unlock->userLabel->setText(record ? record->user_name.value_or("") : "");
        unlock->actionLabel->setText(record ? record->op_way_Description() : "");
        unlock->timeLabel->setText(record ? record->op_timeString() : "");
        cell = unlock;
    } else if (path.section == 1) {
        auto message =
            std::dynamic_pointer_cast<HFHomeMessageRecordCell>(table.dequeueReusableCell("messageCell"));
        if (!message) message = HFHomeMessageRecordCell::create("messageCell");
        for (auto& label : {message->messageTypeLabel, message->timeLabel}) label->textColor = slate;
        auto pushed = std::dynamic_pointer_cast<HFPushMeassageDataModel>(row);
        message->messageTypeLabel->setText(pushed ? pushed->message_type_description() : "");
        message->timeLabel->setText(pushed ? pushed->op_dateString() + " " + pushed->op_timeString() : "");
        cell = message;
    } else {
        // Returns before the shared styling below, which needs one of the two record cells.
        return TableViewCell::create();
    }
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    FontHelper::resetSubViewsNewFontName(kAppFontName, cell);
    cell->bottomSeparateLineViewHeightConstraints = 0.5;
    // The table draws single-line separators itself, so the cells' own bottom lines are hidden.
    if (auto unlock = std::dynamic_pointer_cast<HFHomeUnlockRecordCell>(cell))
        unlock->bottomSeparateLineView->setHidden(true);
    if (auto message = std::dynamic_pointer_cast<HFHomeMessageRecordCell>(cell))
        message->bottomSeparateLineView->setHidden(true);
    return cell;
}

ViewPtr HFHomeViewController::viewForHeader(TableView& table, int section) {
    auto header = headers_.dequeue();
    header->setFrame({0, 0, table.bounds().width(), 55});
    // Headers are reused, and the tag -55 tells whether this one already has its line. Without the
    // test each reuse would lay another line on top.
    if (!header->viewWithTag(-55)) {
        auto line = header->add<View>({0, 0, Screen::width(), 0.5});
        line->tag = -55;
        line->setBackgroundColor(HFColorsHelper::colorForType(kLine));
    }
    header->imageView()->image =
        Image::named(section == 0 ? "HF_lock_home_group_unlock_his" : "HF_lock_home_chat");
    header->titleLabel()->setText(section < static_cast<int>(dataArray_.size()) ? dataArray_[section].title
                                                                                : "");
    header->titleLabel()->font = FontHelper::fontWithName(kAppFontName, 15);
    header->titleLabel()->setBackgroundColor(Color::clear());
    // The button and its target are also added once per header and stay with it when it is reused.
    if (!header->accessoryView()) {
        auto more = Button::create(Button::Type::Custom, {0, 0, 60, 55});
        more->setTitle("更多");
        more->titleLabel()->font = FontHelper::fontWithName(kAppFontName, 15);
        more->setTitleColor(Color::black());
        more->titleEdgeInsets = {30, 12, 0, 0};
        more->addTarget(selfAs<HFHomeViewController>(), &HFHomeViewController::rowHeaderButtonClicked,
                        TouchUpInside);
        header->setAccessoryView(more);
    }
    // Set at each use, outside the test above: a reused header may have served the other section,
    // and rowHeaderButtonClicked goes by this tag. Section 1 gives 101.
    header->accessoryView()->tag = 100 + section;
    return header;
}

ViewPtr HFHomeViewController::viewForFooter(TableView& table, int) {
    // A clear strip as high as the gaps around the unlock area, which keeps the spacing even down
    // the table.
    auto footer = View::create({0, 0, table.bounds().width(), 7});
    footer->setBackgroundColor(Color::clear());
    return footer;
}
