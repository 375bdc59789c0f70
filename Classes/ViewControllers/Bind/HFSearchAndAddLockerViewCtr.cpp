/*
 * Runs a timed search for locks and takes a tapped one through naming, binding and the step after
 * it. The timer fills the ring and ends the search when it is full, while the search model hands
 * over lists that replace locks_, the table's rows. Starting and stopping change timer, model and
 * button together and need viewDidLoad to have made them. Binding is a chain of callbacks: a
 * pop-up is dismissed before the next step, and each step locks its weak pointer again, as the
 * screen may be gone.
 */
#include "Classes/ViewControllers/Bind/HFSearchAndAddLockerViewCtr.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "Classes/Ble/BleService.h"
#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Bind/HFSettingWIFIViewCtr.h"
#include "Classes/Views/HFHomeTimeBaseCell.h"
#include "Classes/Views/HFSearchLockerListCell.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/NotificationCenter.h"

using namespace platform::ui;

namespace {
constexpr const char* kHeaderID = "headerView";

// Null when the screen has no navigation controller or one of another class, so callers test the
// result. The pointer does not own: use it at once.
BaseNavigationController* baseNavigation(const ViewController& screen) {
    return dynamic_cast<BaseNavigationController*>(screen.navigationController().get());
}
}  // namespace

HFSearchAndAddLockerViewCtr::~HFSearchAndAddLockerViewCtr() {
    // Only a search under way: stopping drops every pending handler of the link, also other models'.
    if (searchVCModel_ && searchVCModel_->isSearching()) searchVCModel_->stopBleScanAndFilteLock();
    if (progressTimer_) progressTimer_->invalidate();
}

// The stop paths test searchVCModel_ itself, since calling this there would make a model only to
// stop it. It must not run in a constructor or the destructor, where shared_from_this has no live
// owner.
const std::shared_ptr<HFSearchVCModel>& HFSearchAndAddLockerViewCtr::searchVCModel() {
    if (!searchVCModel_) {
        searchVCModel_ = makeSearchModel();
        searchVCModel_->setCurrentViewController(shared_from_this());
    }
    return searchVCModel_;
}

const std::shared_ptr<HFBindVCModel>& HFSearchAndAddLockerViewCtr::bindModel() {
    if (!bindModel_) {
        bindModel_ = HFBindVCModel::create();
        bindModel_->setCurrentViewController(shared_from_this());
    }
    return bindModel_;
}

void HFSearchAndAddLockerViewCtr::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    navBarVIew =
        createNavBarWith(
            {.title = searchTitle(), .titlesScreen = true, .systemBackButton = true, .name = "navBarVIew"})
            .view;
    automaticallyAdjustsScrollViewInsets = false;
    progressTimer_ = NSSafeTimer::scheduledSafeTimerWithTimeInterval(
        kProgressTickInterval, selfAs<HFSearchAndAddLockerViewCtr>(),
        &HFSearchAndAddLockerViewCtr::progressChange, {}, true);

    const double width = Screen::width();
    // At a screen height of 667 the area is (667 − 64) × 0.5 − 30 = 271.5 points and the ring
    // 191.5; the caption and button then run from 211.5 to 251.5, inside the area.
    headerViewHeightCOnstraint = (std::max(Screen::height(), 568.0) - kBarHeight) * 0.5 - 30;
    bindProgressBgView =
        view()->add<View>({0, kBarHeight, width, headerViewHeightCOnstraint}, "bindProgressBgView");
    bindProgressBgView->setBackgroundColor(Color::white());
    const double ring = std::max(headerViewHeightCOnstraint - 80, 40.0);
    progressView = bindProgressBgView->add<HFAddLockerProgressView>({(width - ring) / 2, 15, ring, ring},
                                                                    "progressView");
    progressValueLabel = bindProgressBgView->add<Label>(progressView->frame(), "progressValueLabel");
    progressValueLabel->textAlignment = TextAlignment::Center;
    progressValueLabel->font = FontHelper::fontWithName(kAppFontName, 20);
    progressDescriptionLabel =
        bindProgressBgView->add<Label>({15, ring + 20, width / 2 - 15, 40}, "progressDescriptionLabel");
    progressDescriptionLabel->font = FontHelper::fontWithName(kAppFontName, 15);
    startOrStopSearchButton =
        bindProgressBgView->add<MaterialButton>({width - 115, ring + 20, 100, 40}, "startOrStopSearchButton");
    startOrStopSearchButton->setTitle("开始搜索");
    startOrStopSearchButton->setTitleColor(Color::black());
    startOrStopSearchButton->addTarget(selfAs<HFSearchAndAddLockerViewCtr>(),
                                       &HFSearchAndAddLockerViewCtr::startOrStopSearchButtonClicked,
                                       TouchUpInside);

    const double top = kBarHeight + headerViewHeightCOnstraint + 7;
    lockerListTableView =
        view()->add<TableView>({0, top, width, Screen::height() - top}, "lockerListTableView");
    lockerListTableView->dataSource = selfAs<TableViewDataSource>();
    lockerListTableView->setDelegate(selfAs<TableViewDelegate>());
    lockerListTableView->registerCell(cellIdentifier(), [] { return HFSearchLockerListCell::create(); });
    resetSubView();
}

void HFSearchAndAddLockerViewCtr::resetSubView() {
    progressView->setBackgroundColor(Color::clear());
    progressView->setTrackColor(HFColorsHelper::colorForType(1));
    progressView->setProgressColor(HFColorsHelper::colorForType(0));
    progressValueLabel->textColor = HFColorsHelper::colorForType(0);
    progressValueLabel->setText("0%");
    setButtonBorderAttribute(startOrStopSearchButton);
    lockerListTableView->separatorStyle = TableView::SeparatorStyle::SingleLine;
    lockerListTableView->setBackgroundColor(Color::clear());
    addSeparatorLineViewForView(bindProgressBgView);
}

void HFSearchAndAddLockerViewCtr::viewDidAppear(bool animated) {
    HFBaseViewController::viewDidAppear(animated);
    // The setting belongs to the navigation controller, which outlives this screen, so
    // viewWillDisappear turns the gesture on again.
    if (auto nav = baseNavigation(*this)) nav->setEnablePanBackPopGesture(false);
    if (!BleService::sharedInstance()->checkBleAvailable()) {
        if (auto nav = navigationController()) nav->pop(true);
    }
    // The same toggle as a tap, so it starts a search only while the button is not selected.
    // stopSearchAction in viewWillDisappear leaves it so for the next appearance.
    startOrStopSearchButtonClicked(*startOrStopSearchButton);
}

void HFSearchAndAddLockerViewCtr::viewWillDisappear(bool animated) {
    HFBaseViewController::viewWillDisappear(animated);
    if (auto nav = baseNavigation(*this)) nav->setEnablePanBackPopGesture(true);
    stopSearchAction();
}

void HFSearchAndAddLockerViewCtr::leftBarAction(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

void HFSearchAndAddLockerViewCtr::buttonClicked(Control& sender) {
    leftBarAction(sender);
}

// --- Search controls

void HFSearchAndAddLockerViewCtr::startOrStopSearchButtonClicked(Control& sender) {
    // Selected means searching. The actions below set the state themselves too, so the button is
    // also right when they are called without a tap.
    sender.setSelected(!sender.isSelected());
    if (sender.isSelected()) {
        startSearchAction();
    } else {
        stopSearchAction();
    }
}

bool HFSearchAndAddLockerViewCtr::isProgressRunning() const {
    return progressTimer_ && progressTimer_->fireDate() != NSSafeTimer::kDistantFuture;
}

void HFSearchAndAddLockerViewCtr::startSearchAction() {
    // A date in the past makes the paused timer fire again. startSearch then resets the progress,
    // so the ring does not go on from the last search.
    progressTimer_->setFireDate(NSSafeTimer::kDistantPast);
    startSearch();
    startOrStopSearchButton->setTitle("停止搜索");
    progressDescriptionLabel->setText("正在搜索");
    startOrStopSearchButton->setSelected(true);
}

void HFSearchAndAddLockerViewCtr::stopSearchAction() {
    progressTimer_->setFireDate(NSSafeTimer::kDistantFuture);
    if (searchVCModel_) searchVCModel_->stopBleScanAndFilteLock();
    startOrStopSearchButton->setTitle("开始搜索");
    startOrStopSearchButton->setSelected(false);
}

void HFSearchAndAddLockerViewCtr::startSearch() {
    resetProgressValue();
    searchFailed_ = false;
    auto weak = weakAs<HFSearchAndAddLockerViewCtr>();
    searchVCModel()->startBleScanAndFilteLockWithFinish(
        [weak](platform::Result<HFSearchVCModel::Devices> devices) {
            auto self = weak.lock();
            if (!self) return;
            if (!devices) {
                // exchange returns the old value: the first error sees false and goes on, later
                // ones see true and are dropped until startSearch clears the flag. Otherwise each
                // failed status query would open its own dialog.
                if (std::exchange(self->searchFailed_, true)) return;
                // The delay also lets startSearchAction finish when the scan fails at once; its
                // last lines would otherwise mark the button as searching after stopSearchAction
                // had reset it.
                platform::dispatch::after(kErrorDialogDelay, [weak, error = devices.error()] {
                    auto self = weak.lock();
                    if (!self) return;
                    self->searchFailed(error);
                    self->stopSearchAction();
                });
                return;
            }
            self->showDevices(*devices);
        });
}

void HFSearchAndAddLockerViewCtr::showDevices(const HFSearchVCModel::Devices& devices) {
    locks_ = devices;
    lockerListTableView->reloadData();
}

void HFSearchAndAddLockerViewCtr::searchFailed(const platform::ErrorPtr& error) {
    showDialog(error->localizedDescription());
}

void HFSearchAndAddLockerViewCtr::resetProgressValue() {
    locks_.clear();
    lockerListTableView->reloadData();
    progressValue_ = 0;
    progressView->setProgress(0);
    progressValueLabel->setText("0%");
}

void HFSearchAndAddLockerViewCtr::progressChange() {
    // After 1,492 ticks the sum is about 0.9996 and the text, cut off and not rounded, says 99%.
    // Tick 1,493 gives about 1.0003, which ends the search and shows 100%.
    progressValue_ += kProgressStep;
    progressView->setProgress(progressValue_, true);
    if (progressValue_ >= 1) {
        progressTimer_->setFireDate(NSSafeTimer::kDistantFuture);
        finishSearch();
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", static_cast<int>(progressValue_ * 100));
    progressValueLabel->setText(text);
}

// The end by a full ring, with its own caption. The rows stay, so a lock found can still be
// tapped.
void HFSearchAndAddLockerViewCtr::finishSearch() {
    progressTimer_->setFireDate(NSSafeTimer::kDistantFuture);
    startOrStopSearchButton->setSelected(false);
    startOrStopSearchButton->setTitle("开始搜索");
    progressDescriptionLabel->setText("搜索完成");
    if (searchVCModel_) searchVCModel_->stopBleScanAndFilteLock();
}

// --- Table

TableViewCellPtr HFSearchAndAddLockerViewCtr::cellForRow(TableView& table, IndexPath path) {
    // The unchecked cast holds because viewDidLoad registers HFSearchLockerListCell under the same
    // cellIdentifier(). A cell registered under it must stay of this class or derive from it.
    auto cell = std::static_pointer_cast<HFSearchLockerListCell>(table.dequeueReusableCell(cellIdentifier()));
    fillCell(*cell, *locks_.at(path.row));
    return cell;
}

// Cells are reused, so both texts and both colours are set on each call; otherwise an addable row
// could keep the look of an installed one.
void HFSearchAndAddLockerViewCtr::fillCell(HFSearchLockerListCell& cell, const BleDevice& lock) const {
    const auto color = HFColorsHelper::colorForType(installed(lock) ? 3 : 1);
    cell.lockTitleLabel->setText(lock.ipString);
    cell.actionLabel->setText(lock.statusDescription().value_or("添加"));
    cell.lockTitleLabel->textColor = color;
    cell.actionLabel->textColor = color;
}

ViewPtr HFSearchAndAddLockerViewCtr::viewForHeader(TableView&, int) {
    const double width = Screen::width();
    auto header = HFHomeTimeBaseHeaderView::initWithReuseIdentifier(kHeaderID);
    header->setFrame({0, 0, width, kHeaderHeight});
    header->imageView()->image = Image::named("HF_add_lock_list");
    header->titleLabel()->setText("搜索列表");
    header->titleLabel()->font = FontHelper::fontWithName(kAppFontName, 15);
    header->contentBgView()->setBackgroundColor(Color::clear());
    header->setBackgroundColor(Color::clear());
    auto line = header->add<View>({0, 0, width, 0.5}, "topLine");
    line->setBackgroundColor(HFColorsHelper::colorForType(4));
    return header;
}

ViewPtr HFSearchAndAddLockerViewCtr::viewForFooter(TableView&, int) {
    auto footer = View::create({0, 0, Screen::width(), 7});
    footer->setBackgroundColor(Color::clear());
    return footer;
}

void HFSearchAndAddLockerViewCtr::didSelectRow(TableView&, IndexPath path) {
    // A copy of the shared pointer, not a reference into locks_: a status reply still on its way
    // can replace the list while the pop-up is open.
    auto lock = locks_.at(path.row);
    if (installed(*lock)) return;
    // Comes before the binding, because stopping clears the handlers of the shared Bluetooth
    // service and would take any registered by the binding with them.
    stopSearchAction();
    openAddFor(lock);
}

// --- Binding

void HFSearchAndAddLockerViewCtr::showRenameViewFor(const BleDevicePtr& lock) {
    renameView = HFLockerRenameView::create();
    renameView->setBackgroundColor(Color::white());
    renameView->setLockDefaultName(lock->ipString);
    auto weak = weakAs<HFSearchAndAddLockerViewCtr>();
    // The screen keeps the pop-up and the pop-up keeps this block, so a strong capture of the
    // screen would form a cycle.
    renameView->setActionBlock([weak, lock](long index, const std::optional<std::string>& text) {
        const auto name = text.value_or("");
        XTAlertControllerManager::shareManager()->dismissFinish([weak, lock, index, name] {
            auto self = weak.lock();
            if (!self) return;
            // Released only after the dismissal and not in the action block, which is still
            // running inside the pop-up.
            self->renameView.reset();
            if (index == 1) self->bindDevice(lock, name);
        });
    });
    XTAlertControllerManager::shareManager()->showAlertView(renameView);
}

void HFSearchAndAddLockerViewCtr::bindDevice(const BleDevicePtr& lock, const std::string& remarkName) {
    bindLoadAlertView = HFBindLoadAlertView::create();
    bindLoadAlertView->setBackgroundColor(Color::white());
    XTAlertControllerManager::shareManager()->showAlertView(bindLoadAlertView);
    // bindLock is given only the lock, so the name travels in its extraInfo and must be there
    // before the call.
    lock->extraInfo()[HFBindVCModel::kRemarkNameKey] = remarkName;
    auto weak = weakAs<HFSearchAndAddLockerViewCtr>();
    bindModel()->bindLock(lock, [weak, lock](platform::Status bound) {
        auto self = weak.lock();
        if (!self) return;
        self->bindEnded(lock, bound.ok(),
                        bound ? std::string(kSuccessMessage) : bound.error()->localizedDescription());
    });
}

// Runs then once the busy pop-up is gone, or at once when there is none. The member is cleared
// first, so a second call takes the direct way.
void HFSearchAndAddLockerViewCtr::hideBindLoadAlertView(std::function<void()> then) {
    if (!bindLoadAlertView) {
        if (then) then();
        return;
    }
    bindLoadAlertView.reset();
    XTAlertControllerManager::shareManager()->dismissFinish(std::move(then));
}

// Busy pop-up away, result dialog, then the next screen, each started by the end of the one
// before. A failure ends with the dialog.
void HFSearchAndAddLockerViewCtr::bindEnded(const BleDevicePtr& lock, bool success,
                                            const std::string& message) {
    auto weak = weakAs<HFSearchAndAddLockerViewCtr>();
    hideBindLoadAlertView([weak, lock, success, message] {
        auto self = weak.lock();
        if (!self) return;
        self->showDialog(message, kDialogForever, [weak, lock, success] {
            auto self = weak.lock();
            if (self && success) self->moveOnAfterBind(lock);
        });
    });
}

void HFSearchAndAddLockerViewCtr::moveOnAfterBind(const BleDevicePtr& lock) {
    auto nav = navigationController();
    if (!nav) return;
    // A lock without a type counts as 0 and takes the last branch, one screen back.
    const int type = lock->lockType.value_or(0);
    if (type == 16) {
        auto added = ViewController::create<HFSettingWIFIViewCtr>();
        auto record = std::make_shared<HFUserLockerModel>();
        record->lock_no = lock->ipString;
        record->lock_kind = "2";
        record->Id = lock->lock_id;
        added->lockerModel = record;
        nav->push(added, true);
    } else if (type == 1) {
        platform::NotificationCenter::defaultCenter().post(kBindLockSuccessNotification);
        backToLockerListView();
    } else {
        nav->pop(true);
    }
}
