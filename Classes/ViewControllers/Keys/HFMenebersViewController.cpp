/*
 * Shows a lock's administrators, members and door cards in a three-section table, with shortcuts
 * for adding people and cards. Loading runs through the refresh header: beginning a refresh leads
 * to loadData, which asks for members and then cards, and addData lays out the result and ends the
 * refresh. Notifications about changed members, cards or the current lock start the same refresh,
 * so the lists are read again rather than edited in place. The three arrays are the shared state
 * behind the table methods. Navigation and the menu are delegated to LockTabMenu.
 */
#include "Classes/ViewControllers/Keys/HFMenebersViewController.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/ListRequestSupport.h"
#include "Classes/Domain/LockListSupport.h"
#include "Classes/ViewControllers/Keys/HFMemberTableViewHeadView.h"
#include "Classes/ViewControllers/Passwords/HFAddDoorCardViewController.h"
#include "Classes/Views/FormCells.h"
#include "Classes/Views/QVRefreshGifHeader.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Utils/StringNull.h"

using namespace platform::ui;

namespace {

constexpr double kFlashSeconds = 0.1;
constexpr const char* kCellIdentifier = "menebersCell";
// These numbers are the table's sections and also index kLooks in viewForHeader, so both must keep
// the same order.
enum Section { kAdministrators = 0, kFamily = 1, kCards = 2 };

LabelPtr sectionCaption(const ViewPtr& parent, const Rect& frame, const std::string& text) {
    auto label = parent->add<Label>(frame);
    label->setText(text);
    label->font = FontHelper::fontWithName(kAppFontName, 15);
    label->textColor = HFColorsHelper::colorForType(2);
    return label;
}

}  // namespace

std::shared_ptr<HFMenebersViewController> HFMenebersViewController::fromOptions(
    const nlohmann::json& options) {
    auto screen = ViewController::create<HFMenebersViewController>();
    // Both options default to 1. homeViewType decides which lock getCurrentLockerData returns;
    // lockerType is compared with the lock's kind in changFirstUsedLocker.
    screen->setHomeViewType(ScreenMakers::intOption(options, "homeViewType", 1));
    screen->setLockerType(ScreenMakers::intOption(options, "lockerType", 1));
    return screen;
}

HFMenebersViewController::~HFMenebersViewController() {
    // The cast names the observer by its ViewController address, as an object with several bases
    // can have a different address for each of them.
    platform::NotificationCenter::defaultCenter().removeObserver(static_cast<const ViewController*>(this));
    // The menu and the table may be held elsewhere after this screen is gone, so their links back
    // to it are cut.
    if (menu_) menu_->delegate.reset();
    if (menebersTableView) {
        menebersTableView->dataSource.reset();
        menebersTableView->setDelegate(nullptr);
    }
}

const LKPopoverViewControllerPtr& HFMenebersViewController::lkPopverCtr() const {
    return LockTabMenu::popoverOf(menu_);
}

// --- Life cycle

void HFMenebersViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    // Needed before createTableView, which starts the first refresh; loadData calls this model
    // without a null check.
    memberVCModel = std::make_shared<HFMemberVCModel>();
    memberVCModel->setCurrentViewController(shared_from_this());
    // 0 for the owner and 1 for anyone else. It is read once here, and addData uses it to withhold
    // the shortcuts from viewers who are not the owner.
    hfMemberType = HFMemberVCModel::viewerOwnsLock() ? 0 : 1;
    const auto bar =
        LockTabMenu::makeNavigationBar(view(), "navigationBarView", "back", "rightBarButton");
    navigationBarView = bar.view;
    leftBackButton = bar.backButton;
    titleLabel = bar.titleLabel;
    rightBarButton = bar.rightButton;
    createTableView();
    addNavigationBarButtonItem();
    // The system bar gets the title when it is visible; the label of the screen's own bar gets it
    // in either case.
    if (auto nav = navigationController(); nav && !nav->isNavigationBarHidden()) setTitle(kTitle);
    titleLabel->setText(kTitle);

    // The handlers registered here lead to startRefresh. The lock change handler may leave for the
    // lock list first.
    observe<HFMenebersViewController>(kDelectSuccessNotification, &HFMenebersViewController::delectMember);
    observe<HFMenebersViewController>(kDelectSuccessNotification,
                                      &HFMenebersViewController::pushDelectMenmber);
    observe<HFMenebersViewController>(kAddNewMemberSuccessNotification,
                                      &HFMenebersViewController::addNewMember);
    observe<HFMenebersViewController>(kChangUserNickNameSuccessNotification,
                                      &HFMenebersViewController::changeUserNickName);
    observe<HFMenebersViewController>(kDelecCardSuccessNotification,
                                      &HFMenebersViewController::pushDelectCard);
    observe<HFMenebersViewController>(kAddCardSuccessNotification, &HFMenebersViewController::addCard);
    observe<HFMenebersViewController>(lock_list::kFirstUsedLockChangedNotification,
                                      &HFMenebersViewController::changFirstUsedLocker);
}

void HFMenebersViewController::viewWillDisappear(bool animated) {
    HFBaseViewController::viewWillDisappear(animated);
    // An open menu would otherwise stay over the next screen.
    if (menu_) menu_->close();
    // Leaving cancels the pending list requests, so addData may not run to end the refresh.
    if (refreshHeader_) refreshHeader_->endRefreshing();
}

// --- Views

void HFMenebersViewController::createTableView() {
    const double width = Screen::width();
    // The table fills the space between the screen's own bar and the tab bar.
    menebersTableView = view()->add<TableView>(
        {0, kBarHeight, width, Screen::height() - kBarHeight - TabBar::kHeight}, "menebersTableView");
    menebersTableView->separatorStyle = TableView::SeparatorStyle::None;
    menebersTableView->setBackgroundColor(Color::clear());
    // The data source and delegate are set before the refresh at the end, whose result reloads the
    // table.
    menebersTableView->dataSource = selfAs<TableViewDataSource>();
    menebersTableView->setDelegate(selfAs<TableViewDelegate>());
    createShortcutHeader();
    createEmptyState();
    auto weak = weakAs<HFMenebersViewController>();
    // The screen keeps the header and the header keeps this block, so a strong reference to the
    // screen would form a cycle.
    refreshHeader_ = QVRefreshGifHeader::headerWithRefreshingBlock([weak] {
        if (auto self = weak.lock()) self->loadData();
    });
    refreshHeader_->setBackgroundColor(Color::white());
    menebersTableView->addRefreshControl(refreshHeader_);
    // Starts the first load. The shortcut header and the empty state are already built by now, as
    // addData uses their views.
    refreshHeader_->beginRefreshing();
}

// Builds the two-part strip for adding a member or a card but leaves it unattached; addData puts
// it in the table header when it applies.
void HFMenebersViewController::createShortcutHeader() {
    const double width = Screen::width();
    headView = View::create({0, 0, width, kShortcutHeight});
    headView->name = "headView";
    headView->setBackgroundColor(Color::white());
    headBackView = headView->add<View>(headView->bounds());
    auto weak = weakAs<HFMenebersViewController>();
    // Points at the screen's own fields, so one loop can build both halves and store their views
    // and gestures.
    struct Half {
        ViewPtr* back;
        ImageViewPtr* image;
        LabelPtr* label;
        std::shared_ptr<GestureRecognizer>* gesture;
        const char* name;
        const char* text;
        void (HFMenebersViewController::*action)(View&);
    };
    const Half halves[] = {
        {&homeMemberHeadBackView, &homeMemberHeadImg, &homeMemberHeadLabel, &addPeopleGesture,
         "homeMemberHeadBackView", "添加家庭成员", &HFMenebersViewController::addHomePeople},
        {&doorMemberHeadBackView, &doorMemberHeadImg, &doorMemberHeadLabel, &addDoorGesture,
         "doorMemberHeadBackView", "添加门卡", &HFMenebersViewController::addDoorPeople}};
    double x = 0;
    for (const auto& half : halves) {
        auto back = headBackView->add<View>({x, 0, width / 2, kShortcutHeight}, half.name);
        // Centres a 40 point icon in its half: at width 375 a half is 187.5 wide and the icon
        // starts at 73.75.
        auto image = back->add<ImageView>({(width / 2 - 40) / 2, 15, 40, 40});
        image->contentMode = ContentMode::Center;
        auto label = sectionCaption(back, {0, 60, width / 2, 30}, half.text);
        label->textAlignment = TextAlignment::Center;
        // Copied out because the array is local, while the gesture's block runs long after this
        // method has returned.
        auto action = half.action;
        // The view holds the gesture and the gesture holds the block, so a strong reference to the
        // view would keep all three alive.
        std::weak_ptr<View> weakBack = back;
        auto gesture =
            GestureRecognizer::make<TapGestureRecognizer>([weak, action, weakBack](GestureRecognizer&) {
                auto self = weak.lock();
                auto back = weakBack.lock();
                if (self && back) ((*self).*action)(*back);
            });
        back->addGestureRecognizer(gesture);
        *half.back = back;
        *half.image = image;
        *half.label = label;
        *half.gesture = gesture;
        x += width / 2;
    }
    // A divider in the middle, 15 points short of the strip at top and bottom.
    headBackView->add<View>({width / 2, 15, 0.5, kShortcutHeight - 30})
        ->setBackgroundColor(HFColorsHelper::colorForType(4));
    headViewTopImg = headView->add<ImageView>({0, 0, width, 0.5});
    headViewBottomImg = headView->add<ImageView>({0, kShortcutHeight - 0.5, width, 0.5});
    for (const auto& line : {headViewTopImg, headViewBottomImg})
        line->setBackgroundColor(HFColorsHelper::colorForType(4));
}

// Builds the view for empty lists once and keeps it in addView; addData attaches it when both
// lists come back empty.
void HFMenebersViewController::createEmptyState() {
    const double width = Screen::width();
    addView = View::create({0, 0, width, 300});
    addView->name = "addView";
    addView->setBackgroundColor(Color::white());
    auto weak = weakAs<HFMenebersViewController>();
    // Each button is centred in its half: at width 375 they start at 53.75 and 241.25.
    homePeopleButton = addView->add<Button>({(width / 2 - 80) / 2, 60, 80, 80}, "homePeopleButton");
    homePeopleButton->setImage(Image::named("null_door_member"));
    homePeopleButton->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->addHomePeople(sender);
        },
        TouchUpInside);
    doorPeopleButton =
        addView->add<Button>({width / 2 + (width / 2 - 80) / 2, 60, 80, 80}, "doorPeopleButton");
    doorPeopleButton->setImage(Image::named("null_home_member"));
    doorPeopleButton->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->addDoorPeople(sender);
        },
        TouchUpInside);
    nullHomeLabel = sectionCaption(addView, {0, 150, width / 2, 30}, "暂无家庭成员，点击添加");
    nullDoorLabel = sectionCaption(addView, {width / 2, 150, width / 2, 30}, "暂无门卡，点击添加");
    for (const auto& label : {nullHomeLabel, nullDoorLabel}) label->textAlignment = TextAlignment::Center;
}

void HFMenebersViewController::addNavigationBarButtonItem() {
    auto weak = weakAs<HFMenebersViewController>();
    // Wraps a member function in a handler that does nothing once the screen is gone. The inner
    // lambda copies what it needs, so it can outlive this method.
    auto on = [weak](void (HFMenebersViewController::*action)(Control&)) {
        return [weak, action](Control& sender) {
            if (auto self = weak.lock()) ((*self).*action)(sender);
        };
    };
    // The four handlers are passed by position, so their order matters as much as that of the
    // views before them.
    LockTabMenu::addNavigationBarButtonItem(
        *this, {navigationBarView, leftBackButton, titleLabel, rightBarButton}, homeViewType_,
        {on(&HFMenebersViewController::leftBackButtonClicked),
         on(&HFMenebersViewController::rightBarButtonClicked),
         on(&HFMenebersViewController::backBUttonClicked), on(&HFMenebersViewController::meauButtonClicked)});
}

// --- Loading

std::shared_ptr<HFUserLockerModel> HFMenebersViewController::getCurrentLockerData() const {
    auto helper = SaveUserDataHelp::sharedLockDataHelper();
    // Type 1 uses the current lock and type 0 the first used one; any other type has no lock, and
    // loadData then depends on the stored lock id.
    if (homeViewType_ == 1)
        return std::dynamic_pointer_cast<HFUserLockerModel>(helper->getCurrentLockerData());
    if (homeViewType_ == 0) return helper->getCurrentFirstUsedLockerData();
    return nullptr;
}

// Asks for the members and, from within that reply, for the cards, so addData and the failure
// message run once with both results known.
void HFMenebersViewController::loadData() {
    const auto token = SaveUserDataHelp::readUserText("token").value_or("");
    auto lockId = SaveUserDataHelp::readUserText("lock_id").value_or("");
    // A blank stored id is replaced by the id of the lock this screen stands for.
    if (StringNull::isBlankString(lockId)) {
        auto lock = getCurrentLockerData();
        lockId = lock ? lock->Id.value_or("") : "";
    }
    // The header stays on: nothing can be asked without a session and a lock.
    if (token.empty() || lockId.empty()) return;
    const nlohmann::json params = {{"access_token", token}, {"lock_id", lockId}};
    auto weak = weakAs<HFMenebersViewController>();
    memberVCModel->gainMemberListMassageWithDic(
        params, [weak, params](platform::Result<nlohmann::json> members) {
            auto self = weak.lock();
            if (!self) return;
            // A list whose read failed keeps what it showed.
            if (members) {
                // The arrays change here, but the table is reloaded after the card reply. In
                // between they can be shorter than the rows shown, which is why cellForRow and
                // didSelectRow check their indexes.
                self->dataArray.clear();
                self->homeDataArray.clear();
                // Records with auth_type "20" go to the administrators' section, the others to the
                // members'. The parsed vector is a temporary, so its pointers can be moved out.
                for (auto& member : HFMemberVCModel::parsegainMemberListMassageWithData(*members))
                    (member->auth_type == "20" ? self->dataArray : self->homeDataArray)
                        .push_back(std::move(member));
            }
            // The cards are requested even after a failed member read, so one list can still be
            // refreshed without the other.
            self->memberVCModel->gainCardListMassageWithDic(
                params, [weak, failed = members.error()](platform::Result<nlohmann::json> cards) {
                    auto self = weak.lock();
                    if (!self) return;
                    // A failed read leaves the previous cards in place, as with the members.
                    if (cards)
                        self->cardDataArray = HFMemberVCModel::parsegainCardListMassageWithData(*cards);
                    // The members' failure takes precedence. If members fail and cards succeed,
                    // the new cards are shown, addData gets false and the members' failure is
                    // reported.
                    const auto failure = failed ? failed : cards.error();
                    self->addData(!failure);
                    // Told once for the two lists, the first failure.
                    list_request::showFailure(failure, self);
                });
        });
}

// Chooses between three layouts: the empty state, the lists alone for a viewer who is not the
// owner, and the lists under the shortcuts for the owner.
void HFMenebersViewController::addData(bool bothRead) {
    // The previous empty state is taken down first, or repeated loads would stack one background
    // on another. addView survives, as the screen holds it too.
    if (tableBackgroundView) tableBackgroundView->removeFromSuperview();
    tableBackgroundView.reset();
    menebersTableView->setTableHeaderView(nullptr);
    homeMemberHeadImg->image = Image::named("add_home_member");
    doorMemberHeadImg->image = Image::named("add_door_member");
    const double width = Screen::width();
    // With a failed read, empty arrays fall through to the other branches, and the owner still
    // gets the shortcuts.
    if (cardDataArray.empty() && homeDataArray.empty() && bothRead) {
        // The empty state for every viewer: the administrators' rows go too. It says there are none,
        // so only the service's answer shows it, never a failed read.
        const Rect bounds = menebersTableView->bounds();
        tableBackgroundView = menebersTableView->addAt<View>(0, {0, 0, bounds.width(), bounds.height()});
        // Starts 7 points down and is 110 shorter than the table: 600 becomes 490.
        addView->setFrame({0, 7, width, bounds.height() - 110});
        addView->setAlpha(1);
        tableBackgroundView->addSubview(addView);
        headViewHeigth = 0;
        // Cleared before the reload below, so the administrators' section has no rows behind the
        // empty state.
        dataArray.clear();
    } else if (hfMemberType == 1) {
        headViewHeigth = 0;
    } else {
        headViewHeigth = kShortcutHeight;
        // The extra 14 points leave a clear margin of 7 above and below the strip, which is placed
        // at y 7.
        auto container = View::create({0, 0, width, kShortcutHeight + 14});
        container->setBackgroundColor(Color::clear());
        headView->setFrame({0, 7, width, kShortcutHeight});
        container->addSubview(headView);
        menebersTableView->setTableHeaderView(container);
    }
    menebersTableView->reloadData();
    // Ends the refresh for failed reads as well, since loadData comes here in both cases.
    refreshHeader_->endRefreshing();
}

void HFMenebersViewController::startRefresh() {
    // The header does not exist until createTableView has run.
    if (refreshHeader_) refreshHeader_->beginRefreshing();
}

// This and the handlers after it ignore what changed and read both lists again.
void HFMenebersViewController::delectMember() {
    startRefresh();
}
void HFMenebersViewController::pushDelectMenmber() {
    startRefresh();
}
void HFMenebersViewController::addNewMember() {
    startRefresh();
}
void HFMenebersViewController::changeUserNickName() {
    startRefresh();
}
void HFMenebersViewController::pushDelectCard() {
    startRefresh();
}
void HFMenebersViewController::addCard() {
    startRefresh();
}

void HFMenebersViewController::changFirstUsedLocker() {
    auto lock = std::dynamic_pointer_cast<HFUserLockerModel>(
        SaveUserDataHelp::sharedLockDataHelper()->getCurrentLockerData());
    const auto kind = lock ? lock->getLockerType() : 0;
    // lockerType_ 1 goes with a lock of kind 2, and lockerType_ 0 with any other kind, including 0
    // for no lock. A change from kind 2 to kind 1 while lockerType_ is 1 therefore leaves for the
    // lock list.
    const bool fits = (kind == 2 && lockerType_ == 1) || (kind != 2 && lockerType_ == 0);
    if (!fits) backToLockList();
    // Runs whether or not the screen is being left.
    startRefresh();
}

// --- Adding

void HFMenebersViewController::flash(const ViewPtr& view) {
    view->setBackgroundColor(Color::lightGray());
    std::weak_ptr<View> weak = view;
    // The view may be gone by the time the delay ends, so it is held weakly. It ends up clear,
    // whatever its colour was before the flash.
    platform::RunLoop::main().postAfter(kFlashSeconds, [weak] {
        if (auto view = weak.lock()) view->setBackgroundColor(Color::clear());
    });
}

// Serves both the strip's tap and the empty state's button; the sender is not used, and the
// strip's half is what flashes.
void HFMenebersViewController::addHomePeople(View&) {
    StatisticsHelper::clickLogEventWithEventID("060509");
    flash(homeMemberHeadBackView);
    LockTabMenu::push(*this, ScreenMakers::make("HFAddFamilyMemberViewController"), false);
}

void HFMenebersViewController::addDoorPeople(View&) {
    StatisticsHelper::clickLogEventWithEventID("060511");
    flash(doorMemberHeadBackView);
    LockTabMenu::push(
        *this,
        ScreenMakers::make("HFAddDoorCardViewController",
                           {{"currentCardNumber", static_cast<std::int64_t>(cardDataArray.size())}}),
        false);
}

// --- The menu and leaving

void HFMenebersViewController::meauButtonClicked(Control& sender) {
    // menu_ is handed over so that the toggle works on the menu this screen keeps, the one
    // viewWillDisappear closes.
    LockTabMenu::toggleMenu(menu_, *this, sender, HFColorsHelper::colorForType(4));
}

void HFMenebersViewController::rightBarButtonClicked(Control& sender) {
    LockTabMenu::rightBarButtonClicked(menu_, *this, sender, homeViewType_);
}

void HFMenebersViewController::popViewSelectedAtIndex(std::int64_t row) {
    LockTabMenu::popViewSelectedAtIndex(*this, row);
}

void HFMenebersViewController::backBUttonClicked(Control&) {
    backToLockList();
}

void HFMenebersViewController::leftBackButtonClicked(Control&) {
    auto nav = navigationController();
    // Pops when another screen lies at the bottom of the stack. As the root, or without a
    // navigation controller, there is nothing to pop, so it goes to the lock list view instead.
    if (nav && !nav->viewControllers().empty() && nav->viewControllers().front().get() != this) {
        nav->pop(true);
        return;
    }
    backToLockerListView();
}

void HFMenebersViewController::backToLockList() {
    LockTabMenu::backToLockList(*this);
}

void HFMenebersViewController::backToLockerListView() {
    LockTabMenu::backToLockerListView(*this);
}

// --- Table

int HFMenebersViewController::numberOfRows(TableView&, int section) {
    switch (section) {
        case kAdministrators:
            return static_cast<int>(dataArray.size());
        case kFamily:
            return static_cast<int>(homeDataArray.size());
        case kCards:
            return static_cast<int>(cardDataArray.size());
        // An unknown section has no rows; viewForHeader relies on this before it indexes kLooks.
        default:
            return 0;
    }
}

TableViewCellPtr HFMenebersViewController::cellForRow(TableView& table, IndexPath path) {
    auto cell = std::dynamic_pointer_cast<HFMembersTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = HFMembersTableViewCell::create(kCellIdentifier);
    // A cell may be a reused one, so its look is set again in full before the record goes in.
    cell->setBackgroundColor(Color::white());
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    cell->setArrowIsHiden(false);
    cell->setIsCilckEffect(true);
    cell->setCellType(0);
    const auto row = static_cast<std::size_t>(path.row);
    if (path.section == kCards) {
        // A row past the end gets a null record instead of reading outside the array, which can
        // happen while a load is half finished.
        cell->setCardDataModel(row < cardDataArray.size() ? cardDataArray[row] : nullptr);
    } else {
        const auto& members = path.section == kAdministrators ? dataArray : homeDataArray;
        cell->setMemberListDataModel(row < members.size() ? members[row] : nullptr);
    }
    // True for the last row of a section, where the footer draws its own line.
    cell->setBottomImgIsHide(path.row == numberOfRows(table, path.section) - 1);
    return cell;
}

double HFMenebersViewController::heightForHeader(TableView& table, int section) {
    // The administrators' header keeps its 55 points even without rows, while the other two
    // sections shrink to 0.1.
    if (section == kAdministrators) return HFMemberTableViewHeadView::kHeight;
    return numberOfRows(table, section) > 0 ? HFMemberTableViewHeadView::kHeight : 0.1;
}

double HFMenebersViewController::heightForFooter(TableView& table, int section) {
    // Sections with rows are set apart by 7 points; an empty one takes half a point.
    return numberOfRows(table, section) > 0 ? 7 : 0.5;
}

ViewPtr HFMenebersViewController::viewForHeader(TableView& table, int section) {
    // Leaves before the lookup below for an empty section. Since sections other than 0 to 2 count
    // as empty, the index into kLooks stays in range.
    if (numberOfRows(table, section) == 0) return View::create();
    struct Look {
        const char* title;
        const char* image;
        bool bottomImgWidth;
    };
    static const Look kLooks[] = {{"管理员", "add_administrator_head_member", false},
                                  {"成员", "add_home_head_member", true},
                                  {"门卡", "add_door_head_member", true}};
    const auto& look = kLooks[section];
    auto header = HFMemberTableViewHeadView::create();
    header->otherHeadBackView->setBackgroundColor(Color::white());
    header->setHeadLabelText(look.title);
    header->setHeadImgText(look.image);
    // The administrators' bottom line spans the full width; the other two are inset.
    header->setBottomImgWidth(look.bottomImgWidth);
    return header;
}

ViewPtr HFMenebersViewController::viewForFooter(TableView& table, int section) {
    const double width = Screen::width();
    auto footer = View::create({0, 0, width, 0.5});
    footer->setBackgroundColor(Color::clear());
    // The line sits at the top of the footer, right under the last row, and is left out for an
    // empty section.
    if (numberOfRows(table, section) > 0)
        footer->add<View>({0, 0, width, 0.5})->setBackgroundColor(HFColorsHelper::colorForType(4));
    return footer;
}

void HFMenebersViewController::didSelectRow(TableView& table, IndexPath path) {
    table.deselectRow(path, true);
    const auto row = static_cast<std::size_t>(path.row);
    switch (path.section) {
        case kAdministrators: {
            if (row >= dataArray.size()) return;
            const auto& admin = dataArray[row];
            // The viewer's own row opens nothing. This test is made here because administrators do
            // not pass through tableViewSelectedMember, which has its own.
            if (admin->user_id && admin->user_id == SaveUserDataHelp::readUserText("userId")) return;
            // Type 4 whoever is looking, so an administrator's details have no delete button.
            HFMemberVCModel::pushDetails(*this, 4, *admin);
            return;
        }
        case kFamily:
            // The model decides the detail type from the viewer's rights and filters out the
            // viewer's own row.
            if (row < homeDataArray.size()) memberVCModel->tableViewSelectedMember(homeDataArray[row]);
            return;
        case kCards:
            if (row < cardDataArray.size()) memberVCModel->tableViewSelectedCard(cardDataArray[row]);
            return;
        default:
            return;
    }
}

void HFMenebersViewController::scrollViewWillBeginDragging(ScrollView&) {
    // Ends editing across the window, so a keyboard opened by another view in it closes too;
    // without a window there is nothing to do.
    if (auto window = view()->window()) window->endEditing(true);
}
