/*
 * Loads the user's first page of locks and pushes the next screen according to how many there are
 * and whether a first-used lock is stored. The refresh header and each appearance start the load
 * through loadUserFirstUsedLocker, whose answer leads either to the invitation in the table footer
 * or to the check for a stored lock. The chosen lock is saved as the current one before its screen
 * is pushed. An answer counts only while this screen is on top of its navigation stack, so that
 * overlapping loads do not push twice.
 */
#include "Classes/ViewControllers/Home/HFAddLockerViewCtr.h"

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/HFMainTabberViewCtr.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Home/DeviceListCells.h"
#include "Classes/ViewControllers/Home/UnlockViewController.h"
#include "Classes/Views/QVRefreshGifHeader.h"
#include "Classes/Views/ViewCategories.h"
#include "Platform/Foundation/NotificationCenter.h"

using namespace platform::ui;

namespace {

constexpr const char* kManagedLockCellID = "cell";
// One page is enough for routing, which only tells apart no lock, one lock and several.
constexpr std::int64_t kManagedPageSize = 10;

ViewPtr clearSection() {
    auto view = View::create();
    view->setBackgroundColor(Color::clear());
    return view;
}

}  // namespace

// Shows the busy indicator, asks for page 1 and hides the indicator before handing the locks on.
// With a current screen that is not a BaseViewController the load still runs, just without an
// indicator.
void HFAddLockerVCModel::getCurrentUserLockersList(std::function<void(LockerList)> finish) {
    auto screen = std::dynamic_pointer_cast<BaseViewController>(currentViewController());
    if (screen) screen->showHUB();
    auto list = std::make_shared<HFLockersListVCModel>();
    std::weak_ptr<BaseViewController> weakScreen = screen;
    // The list model has no screen: it lives until its answer comes.
    list->getCurrentUserLockersListForPage(1, kManagedPageSize, [list, weakScreen, finish](LockerList locks) {
        // The screen is held weakly, so a pending request does not keep it alive; if it has gone,
        // there is no indicator left to hide.
        if (auto shown = weakScreen.lock()) shown->hideHUB();
        if (finish) finish(std::move(locks));
    });
}

HFAddLockerViewCtr::~HFAddLockerViewCtr() {
    // With several base classes, pointers to the bases can differ, so the cast fixes that the
    // ViewController address is passed.
    platform::NotificationCenter::defaultCenter().removeObserver(static_cast<const ViewController*>(this));
    // The table is null when the view was never loaded.
    if (tableVIew) detachTable(*tableVIew);
}

void HFAddLockerViewCtr::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    setTitle(kTitle);
    createTableView();
    // No way back from here.
    auto empty = Button::create(Button::Type::Custom, {0, 0, 100, 50});
    // The clear, untitled button fills the slot where a back button would stand.
    empty->setBackgroundColor(Color::clear());
    navigationItem.leftBarButtonItems = {BarButtonItem::withView(empty)};
}

void HFAddLockerViewCtr::createTableView() {
    automaticallyAdjustsScrollViewInsets = false;
    tableVIew = view()->add<TableView>({0, 0, Screen::width(), Screen::height()}, "tableVIew");
    tableVIew->separatorStyle = TableView::SeparatorStyle::None;
    tableVIew->separatorColor = HFColorsHelper::colorForType(6);
    tableVIew->setBackgroundColor(Color::clear());
    tableVIew->separatorInset = {0, 20, 0, 20};
    tableVIew->registerCell(kManagedLockCellID,
                            [] { return HFLockerListTableViewCell::create(kManagedLockCellID); });
    tableVIew->dataSource = selfAs<TableViewDataSource>();
    tableVIew->setDelegate(selfAs<TableViewDelegate>());

    // The invitation is built here but not yet put on screen; showAddNewLocker sets its text and
    // hangs it in the table footer once an answer without locks arrives.
    addNewLockerView = View::create({0, 0, 200, 200});
    addNewLockerView->name = "addNewLockerView";
    addNewLockerButton = addNewLockerView->add<Button>({50, 20, 100, 100}, "addNewLockerButton");
    addNewLockerButton->setImage(Image::named("HF_lock_list_add_lock_large"));
    addNewLockerButton->addTarget(selfAs<HFAddLockerViewCtr>(),
                                  &HFAddLockerViewCtr::addNewLockerButtonClicked, TouchUpInside);
    addNewLockerLabel = addNewLockerView->add<Label>({0, 130, 200, 30}, "addNewLockerLabel");
    addNewLockerLabel->textAlignment = TextAlignment::Center;
    // Comes after the table and the invitation's parts exist: it starts a refresh, and the answer
    // may reach showAddNewLocker, which uses them.
    setUpRefresh();
    // A newly bound lock refreshes the list, so the user is routed again without pulling.
    observe("bindLockSucessNotification", &HFAddLockerViewCtr::updateLockerList);
}

void HFAddLockerViewCtr::setUpRefresh() {
    // The screen holds the table and the table gets the header, so a strong capture here could
    // keep all three alive in a cycle.
    auto header = QVRefreshGifHeader::headerWithRefreshingBlock([weak = weakAs<HFAddLockerViewCtr>()] {
        if (auto self = weak.lock()) self->loadUserFirstUsedLocker();
    });
    tableVIew->addRefreshControl(header);
    header->beginRefreshing();
}

void HFAddLockerViewCtr::viewDidAppear(bool animated) {
    HFBaseViewController::viewDidAppear(animated);
    // Turns off the swipe back as well, in line with the blank left bar button.
    if (auto nav = std::dynamic_pointer_cast<BaseNavigationController>(navigationController()))
        nav->setEnablePanBackPopGesture(false);
    loadUserFirstUsedLocker();
}

// Goes through the header instead of loading directly, so the refresh animation runs during the
// load, which the header's block starts.
void HFAddLockerViewCtr::updateLockerList() {
    if (auto header = tableVIew->refreshControl()) header->beginRefreshing();
}

void HFAddLockerViewCtr::loadUserFirstUsedLocker() {
    // The model is made on the first load and kept for later ones; it needs this screen to show
    // the busy indicator on.
    if (!model_) {
        model_ = std::make_shared<HFAddLockerVCModel>();
        model_->setCurrentViewController(shared_from_this());
    }
    model_->getCurrentUserLockersList([weak = weakAs<HFAddLockerViewCtr>()](LockerList locks) {
        auto self = weak.lock();
        if (!self) return;
        // Ends the refresh before the routing checks, so the header also stops when the answer is
        // then ignored.
        if (auto header = self->tableVIew->refreshControl()) header->endRefreshing();
        // The pull and the appearance both load: the first answer routes, a later one finds the
        // list covered and leaves it.
        auto nav = self->navigationController();
        if (!nav || nav->topViewController() != self) return;
        if (locks.empty())
            self->showAddNewLocker();
        else
            self->showLockerHomeViewForLockersList(locks);
    });
}

// A stored first-used lock wins, however many locks were loaded. Without one, a single lock is
// stored and opened directly, unless its getLockerType() is 1, which leads to the list with
// nothing stored. Two or more locks also lead to the list, where the user can choose. For example,
// three locks and nothing stored push the list; one lock of another type is opened at once.
void HFAddLockerViewCtr::showLockerHomeViewForLockersList(const LockerList& locks) {
    HFUserFirstUsedLockerDB firstUsed;
    // Runs before the read and the possible write below, which both use this database.
    firstUsed.createDataBase();
    if (auto stored = firstUsed.getFirstUsedLocker()) {
        showFirstUsedLocker(stored);
    } else if (locks.size() == 1 && locks.front()->getLockerType() == 1) {
        pushLockList();
    } else if (locks.size() == 1) {
        // Once stored, this lock is found by the first branch on the next routing, even if more
        // locks have been added by then.
        firstUsed.addFirstUsedLocker(locks.front());
        showFirstUsedLocker(locks.front());
    } else if (locks.size() > 1) {
        pushLockList();
    }
}

// Pushes without animation, so the list appears at once or serves unseen as the base for a screen
// pushed right after it. Nothing happens without a navigation controller or when no list screen
// could be made.
void HFAddLockerViewCtr::pushLockList() {
    auto nav = navigationController();
    if (auto list = ScreenMakers::make("HFLockerListViewCtr", {{"hideBackButton", true}}); nav && list)
        nav->push(list, false);
}

// Writes the same lock through three separate calls; keep them together, so the places that later
// read the lock agree on which one is current.
void HFAddLockerViewCtr::saveFirstUsedLockerInfo(const std::shared_ptr<HFUserLockerModel>& lock) {
    auto helper = SaveUserDataHelp::sharedLockDataHelper();
    helper->saveModeInfo(*lock);
    SaveUserDataHelp::saveModel(*lock);
    helper->saveCurrentLockerData(lock);
}

void HFAddLockerViewCtr::showFirstUsedLocker(const std::shared_ptr<HFUserLockerModel>& lock) {
    if (!lock) return;
    // Saved before the navigation controller is checked and before a screen is made, so the new
    // screen finds this lock's data already in place.
    saveFirstUsedLockerInfo(lock);
    auto nav = navigationController();
    if (!nav) return;
    // Kind "1" gets the lock as text values in its parameters; other kinds get none here, as the
    // tab screen is made without naming the lock.
    if (lock->lock_kind == "1") {
        auto home = ScreenMakers::make("HFMorvaneHomeViewCtr",
                                       {{"lockDataModel", lock->textValues()}, {"viewType", 1}});
        if (home) nav->push(home, true);
        return;
    }
    if (auto tabs = loadHomeFirstMainView()) nav->push(tabs, true);
}

ViewControllerPtr HFAddLockerViewCtr::loadHomeFirstMainView() {
    return HFMainTabbarViewCtrHelper::sharedInstance()->loadHomeFirstMainViewWith(1);
}

// Centres the invitation in a footer that nearly fills the screen. On a 375 by 667 screen the
// holder is 375 by 603, so the centre is (187.5, 301.5). Each call makes a new holder but reuses
// the same addNewLockerView.
void HFAddLockerViewCtr::showAddNewLocker() {
    addNewLocker = true;
    addNewLockerLabel->setText(kAddNewLocker);
    auto holder = View::create({0, 0, Screen::width(), Screen::height() - 64});
    holder->name = "addNewLockerHolder";
    addNewLockerView->setCenter({holder->bounds().width() / 2, holder->bounds().height() / 2});
    holder->addSubview(addNewLockerView);
    tableVIew->setTableFooterView(holder);
}

// Pushes two screens: the list without animation, then the help on top of it. Going back from the
// help therefore lands on the list and not on this screen.
void HFAddLockerViewCtr::addNewLockerButtonClicked(Control&) {
    pushLockList();
    auto nav = navigationController();
    if (auto help = ScreenMakers::make("HFAddLockerHelpViewCtr"); nav && help) nav->push(help, true);
}

int HFAddLockerViewCtr::numberOfRows(TableView&, int section) {
    // at() throws for a section outside dataArray instead of reading past its end.
    return static_cast<int>(dataArray.at(static_cast<std::size_t>(section)).size());
}

TableViewCellPtr HFAddLockerViewCtr::cellForRow(TableView& table, IndexPath path) {
    auto cell =
        std::dynamic_pointer_cast<HFLockerListTableViewCell>(table.dequeueReusableCell(kManagedLockCellID));
    const auto& lock =
        dataArray.at(static_cast<std::size_t>(path.section)).at(static_cast<std::size_t>(path.row));
    cell->titleLabel->setText(lock->remark_name.value_or(""));
    cell->setNeedShowSelectedView(true);
    cell->selectedImage = Image::named("HF_lock_list_current_selected_lock");
    const bool admin = lock->userType() == 0;
    // The null image matters for a reused cell, which could otherwise keep the administrator
    // picture of the row it showed before.
    cell->detailImageView->image = admin ? Image::named("add_administrator_head_member") : nullptr;
    cell->detailLabel->setText(admin ? "管理员" : "普通成员");
    return cell;
}

// The clear view leaves a plain gap of the height given by heightForHeader.
ViewPtr HFAddLockerViewCtr::viewForHeader(TableView&, int) {
    return clearSection();
}

ViewPtr HFAddLockerViewCtr::viewForFooter(TableView&, int) {
    return clearSection();
}
