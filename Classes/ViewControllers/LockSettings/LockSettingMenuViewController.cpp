/*
 * Shows the settings rows of the current lock and turns taps and presses on them into pushed
 * screens or requests to the service. addData checks that the lock suits this menu, rebuildRows
 * replaces `sections_`, and the table methods answer from that list alone. Leaving the lock and
 * deleting it on the server both pass through confirmWithGate before a request is sent. The
 * subclass supplies the menu kind, and the tab screen must set `lockerType` and `homeViewType`
 * before the view loads. Callbacks hold the screen weakly, so a late answer finds nothing to act
 * on once it has gone.
 */
#include "Classes/ViewControllers/LockSettings/LockSettingMenuViewController.h"

#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Presentation/LockDisplayName.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/LockActionConfirm.h"
#include "Classes/Domain/LockDetails.h"
#include "Classes/Domain/LockListSupport.h"
#include "Classes/Domain/LockNotifications.h"
#include "Classes/Domain/LockServerDeletion.h"
#include "Classes/Views/CustomSubTitleCell.h"
#include "Utils/ServiceURL.h"

using namespace platform::ui;

namespace {

// One identifier serves all rows, so a dequeued cell may have shown a quite different row, and
// cellForRow has to set again whatever varies between rows.
constexpr const char* kMenuCellIdentifier = "titleCell";

}  // namespace

// The null checks cover a screen destroyed before its view loaded, or one whose popover or delete
// row was never made.
LockSettingMenuViewController::~LockSettingMenuViewController() {
    if (longPressRG_) {
        if (auto cell = longPressRG_->view()) cell->removeGestureRecognizer(longPressRG_);
    }
    if (menu_) menu_->delegate.reset();
    if (tableview) {
        tableview->dataSource.reset();
        tableview->setDelegate(nullptr);
    }
}

const LKPopoverViewControllerPtr& LockSettingMenuViewController::lkPopverCtr() const {
    return LockTabMenu::popoverOf(menu_);
}

// --- Life cycle

void LockSettingMenuViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    setTitle(kTitle);
    // The role is read once per view load, so a later change of "auth_type" does not alter this
    // screen. An absent value compares unequal to "20" and gives the member's menu.
    isManagerPeople_ = SaveUserDataHelp::readUserText("auth_type") == "20";
    const auto bar = LockTabMenu::makeNavigationBar(view(), "navBarView", "back", "rightBarButton");
    navBarView = bar.view;
    leftBarButton = bar.backButton;
    titleLabel = bar.titleLabel;
    rightBarButton = bar.rightButton;
    titleLabel->setText(kTitle);
    // The table has to exist before addData, whose rebuild reloads it, and the bar's fields have
    // to be set before addNavigationBarButtonItem hands them on.
    createTableView();
    addNavigationBarButtonItem();
    addData();
    // addData takes nothing from the notification and rereads the current lock, so repeated or
    // overlapping notifications merely rebuild the same rows.
    for (const char* name :
         {kChangeLockerRemarkNameSuccessNotification, kAddressChangedNotification,
          lock_list::kFirstUsedLockChangedNotification, lock_details::kLockDetailsChangedNotification})
        observe<LockSettingMenuViewController>(name, &LockSettingMenuViewController::addData);
    if (isManagerPeople_) {
        auto weak = weakAs<LockSettingMenuViewController>();
        // The recognizer is kept in a member, so a strong capture here would make the screen and
        // its own recognizer keep each other alive.
        funcPWTap_ = GestureRecognizer::make<TapGestureRecognizer>([weak](GestureRecognizer&) {
            if (auto self = weak.lock()) self->showFuncPW();
        });
        funcPWTap_->numberOfTapsRequired = kFunctionPasswordTaps;
        navBarView->addGestureRecognizer(funcPWTap_);
    }
}

void LockSettingMenuViewController::viewWillAppear(bool animated) {
    HFBaseViewController::viewWillAppear(animated);
    if (auto tabs = tabBarController()) tabs->setTabBarHidden(false);
}

void LockSettingMenuViewController::viewWillDisappear(bool animated) {
    HFBaseViewController::viewWillDisappear(animated);
    // Closes the popover with the menu, so that it does not stay open over the screen that comes
    // next.
    if (menu_) menu_->close();
}

void LockSettingMenuViewController::createTableView() {
    // The frame below already starts under the custom bar, so an automatic inset would push the
    // rows down a second time.
    automaticallyAdjustsScrollViewInsets = false;
    // The height leaves out both the bar above and the tab bar below, which keeps the last row
    // from being covered.
    tableview = view()->add<TableView>(
        {0, kBarHeight, Screen::width(), Screen::height() - kBarHeight - TabBar::kHeight}, "tableview");
    tableview->separatorStyle = TableView::SeparatorStyle::SingleLine;
    tableview->separatorColor = HFColorsHelper::colorForType(6);
    tableview->separatorInset = {0, 20, 0, 20};
    tableview->setBackgroundColor(Color::clear());
    tableview->dataSource = selfAs<TableViewDataSource>();
    tableview->setDelegate(selfAs<TableViewDelegate>());
}

void LockSettingMenuViewController::addNavigationBarButtonItem() {
    auto weak = weakAs<LockSettingMenuViewController>();
    // Wraps a member function as a control handler that does nothing once the screen has gone,
    // sparing the four buttons a weak check each.
    auto on = [weak](void (LockSettingMenuViewController::*action)(Control&)) {
        return [weak, action](Control& sender) {
            if (auto self = weak.lock()) ((*self).*action)(sender);
        };
    };
    LockTabMenu::addNavigationBarButtonItem(*this, {navBarView, leftBarButton, titleLabel, rightBarButton},
                                            homeViewType,
                                            {on(&LockSettingMenuViewController::leftBarButtonClicked),
                                             on(&LockSettingMenuViewController::rightBarButtonClicked),
                                             on(&LockSettingMenuViewController::backBUttonClicked),
                                             on(&LockSettingMenuViewController::meauButtonClicked)});
}

// --- Rows

void LockSettingMenuViewController::addData() {
    auto lock = std::dynamic_pointer_cast<HFUserLockerModel>(
        SaveUserDataHelp::sharedLockDataHelper()->getCurrentLockerData());
    // A missing lock, or one of another model class, counts as kind 0.
    const int kind = lock ? lock->getLockerType() : 0;
    // Kind 2 belongs to the menu with lockerType 1, and other kinds to the one with lockerType 0.
    // With no lock, kind 0 therefore fits a lockerType 0 menu, while a lockerType 1 menu goes back
    // to the list.
    const bool fits = kind == 2 ? lockerType == 1 : lockerType == 0;
    if (!fits) backToLockList();
    // Runs even after the screen was sent back, so the table still matches the current details for
    // as long as it remains visible.
    rebuildRows();
}

void LockSettingMenuViewController::rebuildRows() {
    const auto details = lock_details::current();
    // The whole list is replaced, never patched, and the reload must follow at once, since the
    // table would otherwise keep row counts from the old list.
    sections_ = lockSettingRows(
        {isManagerPeople_, menuKind(), functionPasswordShown_},
        {details, lock_name::settingsName({.remark = details.remarkName, .name = details.name})});
    tableview->reloadData();
}

void LockSettingMenuViewController::showFuncPW() {
    // The role check also guards the last line: `funcPWTap_` is made only for a manager and is
    // null otherwise.
    if (functionPasswordShown_ || !isManagerPeople_) return;
    // Set before the rebuild, which passes it to the row builder. It is not cleared again, so
    // later rebuilds from notifications keep the extra row.
    functionPasswordShown_ = true;
    rebuildRows();
    navBarView->removeGestureRecognizer(funcPWTap_);
}

int LockSettingMenuViewController::numberOfRows(TableView&, int section) {
    // A section past the end answers 0 rather than indexing outside `sections_`; didSelectRow
    // relies on this count for its own check.
    return section < numbercount() ? static_cast<int>(sections_[static_cast<std::size_t>(section)].size())
                                   : 0;
}

TableViewCellPtr LockSettingMenuViewController::cellForRow(TableView& table, IndexPath path) {
    auto cell = std::dynamic_pointer_cast<CustomSubTitleCell>(table.dequeueReusableCell(kMenuCellIdentifier));
    if (cell) {
        // A reused cell still carries the views of its former row, so they are cleared before the
        // new ones are laid out. The styling in the other branch is the same for all rows and is
        // set once, at creation.
        cell->clearSubViews();
    } else {
        cell = CustomSubTitleCell::create(TableViewCell::Style::Subtitle, kMenuCellIdentifier);
        cell->setBackgroundColor(Color::white());
        cell->contentView()->setBackgroundColor(Color::white());
        cell->selectionStyle = TableViewCell::SelectionStyle::None;
        cell->bottomSeparatorlineColor = HFColorsHelper::colorForType(4);
        cell->showContentSeparatorLine = false;
    }
    const auto& row = sections_[static_cast<std::size_t>(path.section)][static_cast<std::size_t>(path.row)];
    // A new accessory is set even for a row without an arrow; otherwise a reused cell could go on
    // showing the arrow of its former row.
    auto accessory = ImageView::create({0, 0, 19, 20});
    accessory->setBackgroundColor(Color::clear());
    if (row.arrow) accessory->image = Image::named("back_member");
    cell->setCustomAccessoryView(accessory);

    const auto& title = cell->customLeftTitleLabel();
    title->font = Font::system(14);
    title->textColor = HFColorsHelper::colorForType(1);
    // The full-width colon appears only with a value: "A" and "B" give "A：B", while "A" with an
    // empty value stays "A".
    title->setText(row.RightTitleKey.empty() ? row.LeftTitleKey
                                             : row.LeftTitleKey + "：" + row.RightTitleKey);
    if (!row.LeftImageKey.empty()) {
        const auto& icon = cell->customImageView();
        icon->image = Image::named(row.LeftImageKey);
        icon->setFrame({0, 0, 30, 30});
    }
    cell->addSpearatorLineForGrounpCellCount(numberOfRows(table, path.section), path, kRowHeight);
    cell->setAddPaperEffect(true);
    cell->contentInset = {0, -5, 0, 5};
    cell->contentSeparatorlineColor = Color::clear();
    cell->loadSubViewForCellRect({0, 0, table.bounds().width(), kRowHeight});
    title->font = FontHelper::fontWithName(kAppFontName, 14);

    auto weak = weakAs<LockSettingMenuViewController>();
    // Called for each row and not just the delete row, with the comparison telling which it is,
    // because a reused cell may have been the delete row before. The single recognizer is kept in
    // `longPressRG_`, where the destructor can detach it.
    lock_action::attachDeletePress(longPressRG_, *cell, row.LeftTitleKey == kDeleteLockTitle,
                                   kDeletePressSeconds, [weak] {
                                       if (auto self = weak.lock()) self->normalDeleteLock();
                                   });
    return cell;
}

// The frame takes its height from heightForHeader, 7 points for section 0 and none after it. Later
// sections are set apart by the 7-point footer of the section above.
ViewPtr LockSettingMenuViewController::viewForHeader(TableView& table, int section) {
    auto clear = View::create({0, 0, table.bounds().width(), heightForHeader(table, section)});
    clear->setBackgroundColor(Color::clear());
    return clear;
}

ViewPtr LockSettingMenuViewController::viewForFooter(TableView& table, int section) {
    auto clear = View::create({0, 0, table.bounds().width(), heightForFooter(table, section)});
    clear->setBackgroundColor(Color::clear());
    return clear;
}

void LockSettingMenuViewController::didSelectRow(TableView& table, IndexPath path) {
    table.deselectRow(path, true);
    // Checked again before indexing, since a tap may arrive for a path that the current list no
    // longer has.
    if (path.section >= numbercount() || path.row >= numberOfRows(table, path.section)) return;
    // A copy, not a reference: if handling the tap leads to a rebuild, `sections_` is replaced and
    // a reference into it would dangle.
    const auto row = sections_[static_cast<std::size_t>(path.section)][static_cast<std::size_t>(path.row)];
    // Logged before the switch, so the event counts the tap itself, even if the user then declines
    // the confirmation or the row opens nothing.
    if (!row.eventId.empty()) StatisticsHelper::clickLogEventWithEventID(row.eventId);
    switch (row.tap) {
        case LockRowTap::Leave:
            confirmWithGate(kAskLeave, &LockSettingMenuViewController::lgoutLocker);
            return;
        case LockRowTap::Nothing:
            return;
        case LockRowTap::Open:
            LockTabMenu::push(
                *this, row.Controller.empty() ? nullptr : ScreenMakers::make(row.Controller, row.options),
                false);
            return;
    }
}

// --- Leaving and the server-only deletion

void LockSettingMenuViewController::confirmWithGate(const std::string& title,
                                                    void (LockSettingMenuViewController::*action)()) {
    // The first callback runs the action after the confirmation and the gate; the second clears
    // the flag that normalDeleteLock sets. Leaving uses the same path without setting that flag,
    // so clearing it then changes nothing.
    auto weak = weakAs<LockSettingMenuViewController>();
    lock_action::olderConfirmThenVerify(
        title, "", "否", "是",
        [weak, action] {
            if (auto self = weak.lock()) ((*self).*action)();
        },
        [weak] {
            if (auto self = weak.lock()) self->longPressGestureAlertShowing_ = false;
        });
}

void LockSettingMenuViewController::lgoutLocker() {
    const auto token = SaveUserDataHelp::readUserText("token").value_or("");
    // Without a session the function ends silently, while a missing lock id is told to the user.
    // Both checks come before showHUB, so neither return leaves the busy sign on.
    if (token.empty()) return;
    const auto lockId = SaveUserDataHelp::readUserText("lock_id").value_or("");
    if (lockId.empty()) {
        AlertViewHelp::showAletrViews(kMissingArguments, shared_from_this(), nullptr);
        return;
    }
    showHUB();
    const auto url = serviceURL(kExitLockPath);
    auto weak = weakAs<LockSettingMenuViewController>();
    service::send(*this, url, {{"access_token", token}, {"lock_id", lockId}}, [weak](service::Answer answer) {
        auto self = weak.lock();
        if (!self) return;
        // Hidden before the answer is judged, so that success and refusal alike take the busy sign
        // away.
        self->hideHUB();
        // On a refusal the cached commands are kept and nothing is posted, because the user still
        // has the lock.
        if (!answer) {
            if (const auto refusal = service::refusalToShow(answer))
                AlertViewHelp::showAletrViews(refusal->description, self, nullptr);
            return;
        }
        // The lock is no longer the user's: its cached commands go before the telling.
        lock_action::clearCMDCache();
        // The notification waits until the dialog is closed and is posted even if this screen has
        // gone; only the way back needs the screen. Posting comes first, so observers hear of the
        // departure before the navigation starts.
        self->showDialog(kLeft, kDialogForever, [weak] {
            platform::NotificationCenter::defaultCenter().post(kLockLogoutNotification);
            if (auto self = weak.lock()) self->backToLockerListView();
        });
    });
}

void LockSettingMenuViewController::normalDeleteLock() {
    // A further press while the confirmation is open would stack a second alert. The flag is
    // raised here and lowered by the closing callback, after which a new press is accepted.
    if (longPressGestureAlertShowing_) return;
    longPressGestureAlertShowing_ = true;
    confirmWithGate(kAskServerDelete, &LockSettingMenuViewController::deleteLock);
}

void LockSettingMenuViewController::deleteLock() {
    // The purge is handed over rather than run here, so a refused deletion leaves the lock's
    // cached commands in place.
    lock_action::deleteLockOnServer(selfAs<HFBaseViewController>(), lock_action::clearCMDCache);
}

// --- The bar, the popover and the ways back

void LockSettingMenuViewController::meauButtonClicked(Control& sender) {
    // Both this and rightBarButtonClicked work on the same `menu_`, which is also the one that
    // viewWillDisappear closes and the destructor detaches.
    LockTabMenu::toggleMenu(menu_, *this, sender, HFColorsHelper::colorForType(4));
}

void LockSettingMenuViewController::rightBarButtonClicked(Control& sender) {
    LockTabMenu::rightBarButtonClicked(menu_, *this, sender, homeViewType);
}

void LockSettingMenuViewController::leftBarButtonClicked(Control&) {
    auto own = navigationController();
    // A screen at the bottom of its own stack cannot be popped from it. With a stack of just this
    // menu, the tab screen's navigation controller is popped instead; with another screen beneath
    // it, its own stack is popped.
    const bool root = !own || own->viewControllers().empty() || own->viewControllers().front().get() == this;
    if (auto nav = root ? LockTabMenu::tabScreenNavigationController(*this) : own) nav->pop(true);
}

void LockSettingMenuViewController::backBUttonClicked(Control&) {
    backToLockList();
}

void LockSettingMenuViewController::popViewSelectedAtIndex(std::int64_t row) {
    LockTabMenu::popViewSelectedAtIndex(*this, row);
}

// Nothing to undo here, as this class keeps no flag for whether the popover is open.
void LockSettingMenuViewController::lkPopoverControllerDidDismissPopover(LKPopoverViewController&) {}

void LockSettingMenuViewController::backToLockList() {
    LockTabMenu::backToLockList(*this);
}

// The way back once the lock has been left; the back button and a lock of the wrong kind go
// through backToLockList instead.
void LockSettingMenuViewController::backToLockerListView() {
    LockTabMenu::backToLockerListView(*this);
}
