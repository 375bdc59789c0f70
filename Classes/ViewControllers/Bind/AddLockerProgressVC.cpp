/*
 * Binds one lock, from the Bluetooth search to the result screen, while a ring shows the progress.
 * A search finds locks, the server gives their status, and the user picks and names one. The run
 * then goes through connecting, fetching the key, registration, setting the time, confirming the
 * key, a function password and the power level, each step started from the reply to the one
 * before. connectToDevice gives the run a new number in run_; its callbacks carry that number and
 * drop out once inRun rejects it. Starting, filtering and listing go through timer slots, so a
 * repeated request replaces the pending one.
 */
#include "Classes/ViewControllers/Bind/AddLockerProgressVC.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "Classes/Ble/BaseCMDVCModel.h"
#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/Ble/BleService.h"
#include "Classes/Ble/MorvaneHelpers.h"
#include "Classes/Ble/SendKeyVCModel.h"
#include "Classes/Ble/SetLockerPWVCModel.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Domain/UnlockVCModel.h"
#include "Classes/ViewControllers/Bind/AddLockerResultVC.h"
#include "Classes/ViewControllers/Bind/AddLockerSetNameVC.h"
#include "Classes/ViewControllers/Bind/HFBindVCModel.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Protocol/BleCodes.h"
#include "Utils/Loggers/DDLoggerHelper.h"

using namespace platform::ui;
using nlohmann::json;
using platform::ErrorPtr;
using server_reply::textOf;

namespace {

constexpr const char* kRegistrationFailedLog = "安装门锁失败-安装门锁请求服务器失败";
constexpr const char* kFetchKeyFailedLog = "安装门锁失败-获取门锁秘钥失败";
constexpr const char* kKeySuccFailedLog = "安装门锁失败-发送获取秘钥成功的指令失败";

std::string localized(const char* key) {
    return platform::Bundle::localizedStringForKey(key);
}

// A request the layer never answered (a cancel, or a call it did not send).
bool unanswered(const std::optional<json>& reply, const ErrorPtr& error) {
    // A missing reply with an error that is not quiet counts as answered, so a real failure still
    // moves the search on to its list or its "no lock" dialog instead of being dropped.
    return !reply && (!error || platform::quiet(error));
}

}  // namespace

// Gives null for an error of another type and also for no error at all, since dynamic_cast of a
// null pointer yields null. The pointer is borrowed and lasts only as long as the error object
// does.
const NetWorkRemindResult* AddLockerProgressVC::judgedResultOf(const ErrorPtr& error) {
    // The judge's results, and the request layer's unanswered requests.
    return dynamic_cast<const NetWorkRemindResult*>(error.get());
}

// No shared_ptr owns the screen any more at this point, so nothing here may reach
// shared_from_this, which vcModel() uses. The clean-up therefore works on the members and the
// shared BleService directly.
AddLockerProgressVC::~AddLockerProgressVC() {
    cancelCall(startCall_);
    cancelCall(filterCall_);
    cancelCall(listCall_);
    if (alertController && alertController->isShowing()) alertController->dismiss();
    if (renameAlertController && renameAlertController->isShowing()) renameAlertController->dismiss();
    BleService::sharedInstance()->stopMorvanesScan();
    disconnectConnectedDevice();
}

// --- Views and life cycle

void AddLockerProgressVC::viewDidLoad() {
    // The ring is 0.6 of the screen's width and sits a third of the way down the free space under
    // the bar. On a screen 320 wide it measures 192 and starts at x = 64. Heights below 568 are
    // treated as 568.
    AddLockerBaseViewController::viewDidLoad();
    canUsedDevicesForScaned.clear();
    const double width = Screen::width();
    const double height = std::max(Screen::height(), 568.0);

    addOwnBar();

    const double ring = width * 0.6;
    const double top = kBarHeight + (height - kBarHeight - ring) / 3;
    progressView = view()->add<AddLockerProgressView>({(width - ring) / 2, top, ring, ring}, "progressView");
    progressView->delegate = selfAs<AddLockerProgressViewDelegate>();
    roundBoundImageView = view()->add<ImageView>(progressView->frame(), "roundBoundImageView");
    roundBoundImageView->setHidden(true);
    progressCenterBaseLineView =
        view()->add<View>({(width - ring) / 2, top + ring / 2, ring, 0}, "progressCenterBaseLineView");
    // The number fills the band from 30 above to 10 below the ring's centre, and the title starts
    // right there, at 10 below, so the two labels meet without overlapping.
    progressValueLabel =
        view()->add<Label>({(width - ring) / 2, top + ring / 2 - 30, ring, 40}, "progressValueLabel");
    progressValueLabel->textAlignment = TextAlignment::Center;
    progressTItleLabel =
        view()->add<Label>({(width - ring) / 2, top + ring / 2 + 10, ring, 20}, "progressTItleLabel");
    progressTItleLabel->textAlignment = TextAlignment::Center;
    progressTItleLabel->font = FontHelper::fontWithName(kAppFontName, 15);
    progressTItleLabel->setText("绑定进度");
    progressMessageLabel = view()->add<Label>({15, top + ring + 30, width - 30, 30}, "progressMessageLabel");
    progressMessageLabel->textAlignment = TextAlignment::Center;
    progressMessageLabel->font = FontHelper::fontWithName(kAppFontName, 15);
    for (const ViewPtr& v :
         std::vector<ViewPtr>{progressView, progressTItleLabel, progressValueLabel, progressMessageLabel})
        v->setBackgroundColor(Color::clear());
    // Has to stay last: it sets the progress, and the progress report that comes back through the
    // delegate writes into the labels made above.
    initializeBindData();
}

void AddLockerProgressVC::viewWillAppear(bool animated) {
    AddLockerBaseViewController::viewWillAppear(animated);
    thinBottomLine();
}

void AddLockerProgressVC::viewDidAppear(bool animated) {
    AddLockerBaseViewController::viewDidAppear(animated);
    // With the pan gesture off, a swipe cannot leave a running bind past the question that
    // backButtonClicked asks.
    if (auto nav = std::dynamic_pointer_cast<BaseNavigationController>(navigationController()))
        nav->setEnablePanBackPopGesture(false);
    // Nothing here works without Bluetooth, so the screen goes back at once and no search is
    // started.
    if (!BleService::sharedInstance()->checkBleAvailable()) {
        if (auto nav = navigationController()) nav->pop(true);
        return;
    }
    // A lock that is already selected means a run is under way, and a new search would reset its
    // data. After a full disappearance the selection is gone, so coming back searches again.
    if (!currentSelectedDeviceForAdded) startAddLockWithProgress();
}

void AddLockerProgressVC::viewWillDisappear(bool animated) {
    AddLockerBaseViewController::viewWillDisappear(animated);
    clearScanListView();
    BleService::sharedInstance()->stopMorvanesScan();
}

void AddLockerProgressVC::viewDidDisappear(bool animated) {
    AddLockerBaseViewController::viewDidDisappear(animated);
    // Forgets the selection, the pop-ups and the key reply, which is what lets viewDidAppear begin
    // a fresh search when the screen returns.
    initializeBindData();
}

// --- State

const std::shared_ptr<AddLockerProgressVCModel>& AddLockerProgressVC::vcModel() {
    // Made on first use, not in the constructor, because shared_from_this needs a shared_ptr that
    // already owns the screen.
    if (!vcModel_) {
        vcModel_ = AddLockerProgressVCModel::create();
        vcModel_->setCurrentViewController(shared_from_this());
    }
    return vcModel_;
}

// The one way to move the ring: it keeps the value, which the search reads back to add to, and
// passes it to the view. Before the view is loaded only the value is kept.
void AddLockerProgressVC::setProgressValue(double value) {
    progressValue_ = value;
    updateProgress();
}

void AddLockerProgressVC::updateProgress() {
    if (progressView) progressView->setProgress(progressValue_);
}

void AddLockerProgressVC::progressViewCurrentProgress(AddLockerProgressView&, double currentProgress) {
    char digits[16];
    // The cast cuts off the fraction, so 0.456 shows as 45. Sixteen characters are enough for a
    // 32-bit int with its sign and the closing zero.
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(currentProgress * 100));
    // The digits are set at size 35, while the percent sign borrows the smaller font of the title
    // label, so that label must exist before the first progress report.
    progressValueLabel->setAttributedText(
        {{digits, TextAttributes{progressValueLabel->textColor, FontHelper::fontWithName(kAppFontName, 35)}},
         {"%", TextAttributes{progressValueLabel->textColor, progressTItleLabel->font}}});
}

// Leaves canUsedDevicesForScaned, lockName_ and run_ as they are: the found locks can be listed
// again, and callbacks of a run are not cut off by this reset. Progress goes to 0, so callers set
// their own value afterwards.
void AddLockerProgressVC::initializeBindData() {
    currentSelectedDeviceForAdded.reset();
    dropListPopUp();
    dropRenamePopUp();
    cmdAck.reset();
    setProgressValue(0);
}

// Keeps at most one pending call per slot by cancelling the old one first. The timer holds the
// screen weakly, so it neither keeps it alive nor runs the step after it is gone. The slot keeps
// its id after firing, which is why the steps zero their own slot at the start.
void AddLockerProgressVC::schedule(platform::RunLoop::TimerId& slot, double delay, Step step) {
    cancelCall(slot);
    slot = platform::RunLoop::main().postAfter(delay, [weak = weakAs<AddLockerProgressVC>(), step] {
        if (auto self = weak.lock()) ((*self).*step)();
    });
}

void AddLockerProgressVC::cancelCall(platform::RunLoop::TimerId& slot) {
    // Zero stands for "nothing pending", so cancelling twice or cancelling an unused slot does
    // nothing.
    if (slot) platform::RunLoop::main().cancel(slot);
    slot = 0;
}

// --- Search

void AddLockerProgressVC::startAddLockWithProgress() {
    startCall_ = 0;
    // A list still waiting from an earlier search would otherwise open in the middle of this one.
    cancelCall(listCall_);
    initializeBindData();
    // The old scan and its response handles go before the new scan sets up its own handler; done
    // after scanMorvanesUpdateHandle, this would end the new search.
    stopScanAction();
    // Comes after initializeBindData, which puts the progress back to 0.
    setProgressValue(0.1);
    progressMessageLabel->setText(localized("LockerScanningKey"));
    auto weak = weakAs<AddLockerProgressVC>();
    BleService::sharedInstance()->scanMorvanesUpdateHandle(
        [weak](platform::Result<std::vector<BleDevicePtr>> scanned) {
            auto self = weak.lock();
            if (!self) return;
            auto ble = BleService::sharedInstance();
            if (!scanned) {
                ble->stopMorvanesScan();
                // When the list pop-up exists the user already has locks to choose from, so the
                // scan error is not shown on top of it.
                if (self->alertController) return;
                self->showDialog(scanned.error()->localizedDescription(), kDialogForever, [weak] {
                    auto self = weak.lock();
                    if (!self) return;
                    // Without Bluetooth a new search only fails and asks again: the screen goes,
                    // as it does when it appears without Bluetooth.
                    if (!BleService::sharedInstance()->isPoweredOn()) {
                        if (auto nav = self->navigationController()) nav->pop(true);
                        return;
                    }
                    self->restartAddLockWithProgress();
                });
                return;
            }
            // A late scan report must not move the ring of a run that has already chosen its lock.
            if (self->currentSelectedDeviceForAdded) return;
            const auto seen = ble->bleCoreService()->devicesForScaned().size();
            // Adds kScanStep for every lock seen so far, on each report: with three locks known,
            // one report adds three steps, and the next adds three or more again. The minimum
            // stops it at kScanProgressLimit, and the test keeps a higher value from being pulled
            // back.
            if (seen >= 1 && self->progressValue_ < kScanProgressLimit)
                self->setProgressValue(std::min(self->progressValue_ + static_cast<double>(seen) * kScanStep,
                                                kScanProgressLimit));
        },
        this);
    // The scan is given kFilterDelay to collect locks, then whatever was found is checked in one
    // request.
    schedule(filterCall_, kFilterDelay, &AddLockerProgressVC::filiteAndShowScanedDevices);
}

void AddLockerProgressVC::restartAddLockWithProgress() {
    stopScanAction();
    initializeBindData();
    // The wait goes through startCall_, so several restarts in quick succession lead to a single
    // new search.
    schedule(startCall_, kRestartDelay, &AddLockerProgressVC::startAddLockWithProgress);
}

void AddLockerProgressVC::stopScanAction() {
    auto ble = BleService::sharedInstance();
    ble->stopMorvanesScan();
    ble->clearResopnseHandle();
}

void AddLockerProgressVC::filiteAndShowScanedDevices() {
    filterCall_ = 0;
    filteLockForAvilableLockWith(BleService::sharedInstance()->devicesForScaned());
}

void AddLockerProgressVC::filteLockForAvilableLockWith(const std::vector<BleDevicePtr>& devices) {
    if (devices.empty()) return;
    // The scan ends before the request goes out, so the locks being asked about are a fixed set
    // and the ring stops climbing.
    stopScanAction();
    std::vector<std::string> addresses;
    // Shared with the reply callback, which needs it after this call has returned. Two devices
    // with the same address leave one entry, the later one.
    auto byAddress = std::make_shared<std::map<std::string, BleDevicePtr>>();
    for (const auto& device : devices) {
        addresses.push_back(device->ipString);
        (*byAddress)[device->ipString] = device;
    }
    auto weak = weakAs<AddLockerProgressVC>();
    vcModel()->requestForLockQryStatusWith(
        addresses, [weak, byAddress](std::optional<json> reply, ErrorPtr error) {
            auto self = weak.lock();
            if (!self) return;
            // The old list is cleared only when the reply really carries an array; with another
            // reply or none it stays as it was.
            if (reply && reply->is_object() && reply->contains("data") && (*reply)["data"].is_array()) {
                self->canUsedDevicesForScaned.clear();
                for (const auto& row : (*reply)["data"]) {
                    if (!row.is_object()) continue;
                    const auto address = textOf(row, "lock_no");
                    const auto status = textOf(row, "status");
                    if (!address || !status) continue;
                    auto it = byAddress->find(*address);
                    // The server's rows are matched to scanned locks by address. A row for a lock
                    // that was not scanned, or one without an address or status, is skipped.
                    if (it == byAddress->end()) continue;
                    const auto& lock = it->second;
                    setDeviceStatusWith(*lock, *status);
                    auto& list = self->canUsedDevicesForScaned;
                    // Locks with status 0 or 4 go to the front, the others to the back. Rows A
                    // (0), B (2), C (4) give C, A, B, so among the front ones the later row comes
                    // first.
                    if (lock->lockStatus == 0 || lock->lockStatus == 4) {
                        list.insert(list.begin(), lock);
                    } else {
                        list.push_back(lock);
                    }
                }
            }
            self->statusReplied(reply, !unanswered(reply, error));
        });
}

void AddLockerProgressVC::statusReplied(const std::optional<json>&, bool answered) {
    // A cancel, or a call the request layer did not send: the reply of the one sent still comes.
    if (!answered) return;
    // Shown through the timer slot with no delay, not directly from the reply: a second reply
    // replaces a pending list, and a new search can still cancel it.
    schedule(listCall_, 0, &AddLockerProgressVC::showScanedDevieListView);
}

void AddLockerProgressVC::setDeviceStatusWith(BleDevice& device, const std::string& status) {
    static const std::map<std::string, long> kStatuses = {
        {"00", 0}, {"10", 1}, {"20", 2}, {"30", 3}, {"99", 4}};
    // A status that is not in the table leaves the lock's lockStatus untouched. "10" becomes 1 and
    // "99" becomes 4.
    if (auto it = kStatuses.find(status); it != kStatuses.end()) device.lockStatus = it->second;
}

// --- Pop-ups

void AddLockerProgressVC::showScanedDevieListView() {
    listCall_ = 0;
    // The list opens only on a visible screen with no lock selected, no naming pop-up and no list
    // already showing, because this runs from a timer and from dialogs, by which time the user may
    // have moved on.
    if (!isViewLoaded() || !view()->window() || currentSelectedDeviceForAdded || renameAlertController ||
        (alertController && alertController->isShowing()))
        return;
    if (canUsedDevicesForScaned.empty()) {
        auto weak = weakAs<AddLockerProgressVC>();
        showDialog(kNoLockMessage, kDialogForever, [weak] {
            if (auto self = weak.lock()) self->restartAddLockWithProgress();
        });
        return;
    }
    stopScanAction();
    initializeScanedDeviceList();
    deviceListView->setDevicesArray(canUsedDevicesForScaned);
    // Set after initializeScanedDeviceList, which puts the progress back to 0.
    setProgressValue(0.4);
    alertController->show();
}

void AddLockerProgressVC::initializeScanedDeviceList() {
    dropListPopUp();
    setProgressValue(0);
    deviceListView = ScanedDeviceListView::create();
    alertController = XTAlertController::initWithContentView(deviceListView);
    // The pop-up's blocks are held by a view that this screen holds, so a strong reference in them
    // would form a cycle and the screen would never be destroyed.
    auto weak = weakAs<AddLockerProgressVC>();
    // Each action takes the pop-up down first and acts once it is gone.
    auto afterDismissal = [weak](std::function<void(AddLockerProgressVC&)> then) {
        auto self = weak.lock();
        if (!self || !self->alertController) return;
        self->alertController->dismissFinish([weak, then] {
            if (auto self = weak.lock()) then(*self);
        });
    };
    deviceListView->setListCellClickedBlock([afterDismissal](const BleDevicePtr& device) {
        afterDismissal([device](AddLockerProgressVC& self) {
            // Takes the pop-up down without touching the progress, so the ring stays at 0.4 while
            // the lock is being named; the other two actions use clearScanListView, which resets
            // it to 0.
            self.deallocScanedDeviceList();
            self.selectedDevice(device);
        });
    });
    deviceListView->setCancelClickedBlock([afterDismissal] {
        afterDismissal([](AddLockerProgressVC& self) {
            self.clearScanListView();
            self.interruptBindActionAndBack();
        });
    });
    deviceListView->setEnsureCellClickedBlock([afterDismissal] {
        afterDismissal([](AddLockerProgressVC& self) {
            self.clearScanListView();
            self.restartAddLockWithProgress();
        });
    });
}

// Drops the controller and its content view together, so a non-null alertController means that a
// list has been built and not yet dropped. Calling it with nothing there is fine.
void AddLockerProgressVC::dropListPopUp() {
    if (alertController && alertController->isShowing()) alertController->dismiss();
    alertController.reset();
    deviceListView.reset();
}

void AddLockerProgressVC::dropRenamePopUp() {
    if (renameAlertController && renameAlertController->isShowing()) renameAlertController->dismiss();
    renameAlertController.reset();
    renameDeviceView.reset();
}

void AddLockerProgressVC::deallocScanedDeviceList() {
    dropListPopUp();
}

void AddLockerProgressVC::clearScanListView() {
    dropListPopUp();
    setProgressValue(0);
}

void AddLockerProgressVC::selectedDevice(const BleDevicePtr& device) {
    stopScanAction();
    showRenameViewForDevice(device);
}

void AddLockerProgressVC::showRenameViewForDevice(const BleDevicePtr& device) {
    if (!renameAlertController) {
        // The size is given for a 320 by 568 screen and scaled on each axis separately: on 375 by
        // 667 it is about 328 by 211.
        renameDeviceView =
            RenameDeviceView::create(Rect{0, 0, 280 * Screen::width() / 320, 180 * Screen::height() / 568});
        renameAlertController = XTAlertController::initWithContentView(renameDeviceView);
        auto weak = weakAs<AddLockerProgressVC>();
        renameDeviceView->setCancelClickedBlock([weak] {
            if (auto self = weak.lock()) {
                self->dismissRenameAlertViewFinish([weak] {
                    auto self = weak.lock();
                    if (!self) return;
                    // Going back shows the locks already found, with no new scan. The list's guard
                    // lets it through because the selection is cleared here and the naming
                    // controller was released before.
                    self->currentSelectedDeviceForAdded.reset();
                    self->showScanedDevieListView();
                });
            }
        });
        renameDeviceView->setEnsureClickedBlock([weak, device](const std::string& name) {
            auto self = weak.lock();
            if (!self) return;
            self->dismissRenameAlertViewFinish(nullptr);
            // Name and selection are stored before connecting, as the registration step later
            // reads both from the members.
            self->lockName_ = name;
            self->currentSelectedDeviceForAdded = device;
            self->connectToDevice(device);
        });
    }
    auto field = renameDeviceView->renameTF();
    // The address is prefilled as text, so confirming without an edit names the lock by its
    // address.
    field->setText(device->ipString);
    field->placeholder = device->ipString;
    renameAlertController->showFinish([field] { field->becomeFirstResponder(); });
}

// The members are released at once while the pop-up is still closing, so code run from `finish`
// already sees no naming pop-up. With no pop-up to close, `finish` is not called.
void AddLockerProgressVC::dismissRenameAlertViewFinish(std::function<void()> finish) {
    if (renameAlertController) renameAlertController->dismissFinish(std::move(finish));
    renameAlertController.reset();
    renameDeviceView.reset();
}

void AddLockerProgressVC::cancelCurrentBindForUnexpectedErrorMessage(const std::string& message) {
    auto weak = weakAs<AddLockerProgressVC>();
    // Callers raise run_ before coming here, so this is the number after the ended run. If run 1
    // fails, run_ is 2 and the dialog keeps 2; when the user starts another lock, run_ becomes 3
    // and closing the dialog changes nothing.
    const unsigned run = run_;
    showDialog(message, kDialogForever, [weak, run] {
        auto self = weak.lock();
        // A run begun while the dialog stayed up (from the list the restarted search showed) is not
        // this dialog's to cut short.
        if (!self || !self->inRun(run)) return;
        self->clearScanListView();
        self->currentSelectedDeviceForAdded.reset();
        self->showScanedDevieListView();
    });
}

// --- Navigation

void AddLockerProgressVC::backButtonClicked(Control&) {
    askToLeave(&AddLockerProgressVC::interruptBindActionAndBack);
}

// Ends the scan and the connection before leaving, and goes back to the home list, not just one
// screen.
void AddLockerProgressVC::interruptBindActionAndBack() {
    stopScanAction();
    disconnectConnectedDevice();
    popToMainViewController();
}

// --- The bind run

void AddLockerProgressVC::connectToDevice(const BleDevicePtr& device) {
    dropListPopUp();
    setProgressValue(0.5);
    progressMessageLabel->setText(localized("IsConnectingToLockerKey"));
    // Raising the number here makes callbacks left over from an earlier lock drop out, even when
    // the same lock is chosen again.
    const unsigned run = ++run_;
    auto weak = weakAs<AddLockerProgressVC>();
    BleService::sharedInstance()->connect(
        device,
        [weak, run, device](platform::Result<BleDevicePtr> connected) {
            auto self = weak.lock();
            if (!self || !self->inRun(run)) return;
            self->progressMessageLabel->setText(localized("IsSendingCMDToLockerKey"));
            if (!connected) {
                // Ends the run before the dialog is made, so the dialog takes the new number and a
                // late disconnect report for this attempt is ignored.
                ++self->run_;
                DDLoggerHelper::logForConnectError(connected.error(), "安装门锁失败-门锁连接失败", "");
                self->cancelCurrentBindForUnexpectedErrorMessage("设备连接失败");
                // The search starts again behind the dialog, without waiting for it to be closed.
                self->restartAddLockWithProgress();
                return;
            }
            // Set again because a reset of the bind data during the connecting would have cleared
            // it, and the steps that follow read the lock from here.
            self->currentSelectedDeviceForAdded = device;
            self->setProgressValue(0.5);
            self->initializeBleCmdHelper();
            self->sendFetchKeyCmd();
        },
        [weak, run](platform::Result<BleDevicePtr>) {
            auto self = weak.lock();
            if (!self || !self->inRun(run)) return;
            // A connection lost in mid-run ends the run, so a reply still on its way cannot carry
            // the chain further.
            ++self->run_;
            BleService::sharedInstance()->clearResopnseHandle();
            self->cancelCurrentBindForUnexpectedErrorMessage("设备连接中断");
        },
        this);
}

void AddLockerProgressVC::initializeBleCmdHelper() {
    // The command helper is set up for the lock actually connected, with an empty address when
    // there is none. It must happen before the first command of the run.
    auto device = BleService::sharedInstance()->connectedDevice();
    BaseCMDVCModel::initializeBleCmdHelperForLockIp(device ? device->ipString : std::string());
}

void AddLockerProgressVC::sendFetchKeyCmd() {
    setProgressValue(0.7);
    const unsigned run = run_;
    auto weak = weakAs<AddLockerProgressVC>();
    BleCmdHelper::sendFetchKeyCmd(
        std::nullopt, BleService::sharedInstance(),
        [weak, run](const platform::Result<BleBytes>& reply) {
            auto self = weak.lock();
            if (!self || !self->inRun(run)) return;
            if (!reply) {
                self->bindLockFail();
                DDLoggerHelper::logForSendCMDError(reply.error(), kFetchKeyFailedLog, "获取秘钥");
                return;
            }
            self->setProgressValue(0.7);
            auto ack = HFBindVCModel::parsedReply(reply);
            auto typed = ack ? ack->handleResponseCMD() : nullptr;
            // The typed form of the reply is preferred and the plain one is the fallback; cmdAck
            // is later used to fill in the registration fields.
            self->cmdAck = typed ? typed : ack;
            // The extra data is required before the status is looked at, so even a lock that
            // reports its key as fetched before fails here when its reply carries none.
            if (!ack || ack->cmdType() != kBleReplyFetchKey || !ack->extra() || ack->extra()->empty()) {
                DDLoggerHelper::logForSendCMDError(nullptr, kFetchKeyFailedLog, "获取秘钥");
                self->bindLockFail();
                return;
            }
            if (ack->status() == kBleStatusKeyFetchedBefore) {
                // A lock that gave its key before: the run goes on without one.
                auto keyless = std::make_shared<BleFetchKeyAck>();
                // Only type and status are copied over, so the registration fields are built from
                // a reply that holds no key data.
                keyless->setCmdType(ack->cmdType());
                keyless->setStatus(ack->status());
                self->cmdAck = keyless;
            }
            self->requestForAddLockForName(self->lockName_);
        });
}

json AddLockerProgressVC::installRequestParamsForName(const std::string& name) const {
    // Without a selected lock there is nothing to describe, and the request gets an empty object.
    if (!currentSelectedDeviceForAdded) return json::object();
    return HFBindVCModel::installFieldsFor(cmdAck, *currentSelectedDeviceForAdded, name);
}

void AddLockerProgressVC::requestForAddLockForName(const std::string& name) {
    setProgressValue(0.8);
    const unsigned run = run_;
    auto weak = weakAs<AddLockerProgressVC>();
    vcModel()->requestForAddLockWithParams(
        installRequestParamsForName(name), [weak, run](std::optional<json> reply, ErrorPtr judged) {
            auto self = weak.lock();
            if (!self || !self->inRun(run)) return;
            // A reply without a judgement is treated as a failed request, never as a success.
            const int code = judged ? judged->code : NetWorkRemindResult::kRequestFailed;
            // These three codes all lead to the "already added" screen and not to the failure
            // screen.
            if (code == 3016 || code == 3018 || code == 3019) {
                self->bindLockAlreadyBinded();
                DDLoggerHelper::logForActionEndWithMainActionMessage(kRegistrationFailedLog, "门锁已被安装");
                return;
            }
            if (code == NetWorkRemindResult::kSuccess) {
                const json data = reply && reply->is_object() ? reply->value("data", json()) : json();
                // The id the server gives is what the later steps need: with an empty lock_id the
                // function password and the power level are skipped and the run ends as a success.
                if (data.is_object() && !data.empty() && self->currentSelectedDeviceForAdded)
                    self->currentSelectedDeviceForAdded->lock_id = textOf(data, "id").value_or("");
                self->sendResetTimeCmd();
                return;
            }
            // The text shown comes from the judged result if there is one, otherwise from the
            // plain error, and is empty with neither.
            const auto* result = AddLockerProgressVC::judgedResultOf(judged);
            std::string message = result   ? result->message
                                  : judged ? judged->localizedDescription()
                                           : std::string();
            if (result && result->serverCode == HFBindVCModel::kBlockedCode)
                message += "门锁可能已被人安装。";
            // The run stays open while the dialog is up; the failure screen follows only when the
            // dialog is closed and the same run is still current.
            self->showDialogTitle("安装门锁失败!", message, kDialogForever, [weak, run] {
                auto self = weak.lock();
                if (self && self->inRun(run)) self->bindLockFail();
            });
            DDLoggerHelper::logForActionEndWithMainActionMessage(kRegistrationFailedLog, "门锁安装失败");
        });
}

void AddLockerProgressVC::sendResetTimeCmd() {
    setProgressValue(0.9);
    const unsigned run = run_;
    auto weak = weakAs<AddLockerProgressVC>();
    BleCmdHelper::sendSetTimeCmd(std::nullopt, BleService::sharedInstance(),
                                 [weak, run](const platform::Result<BleBytes>& reply) {
                                     auto self = weak.lock();
                                     if (!self || !self->inRun(run)) return;
                                     // Both a missing reply and one that is not accepted for the
                                     // time command end the bind as failed, although the server
                                     // has already registered the lock.
                                     if (!reply || !HFBindVCModel::acceptedReply(reply, kBleReplySetTime)) {
                                         self->bindLockFail();
                                         return;
                                     }
                                     self->sendFetchKeySuccCmd();
                                 });
}

void AddLockerProgressVC::sendFetchKeySuccCmd() {
    setProgressValue(0.96);
    const unsigned run = run_;
    auto weak = weakAs<AddLockerProgressVC>();
    BleCmdHelper::sendFetchKeySuccCmd(
        std::nullopt, BleService::sharedInstance(), 1,
        [weak, run](const platform::Result<BleBytes>& reply) {
            auto self = weak.lock();
            if (!self || !self->inRun(run)) return;
            if (!reply) {
                DDLoggerHelper::logForSendCMDError(reply.error(), kKeySuccFailedLog, "获取秘钥成功");
                self->bindLockFail();
                return;
            }
            // The ring is full as soon as the lock answers, but the answer must still be accepted
            // before the run goes on.
            self->setProgressValue(1.0);
            if (!HFBindVCModel::acceptedReply(reply, kBleReplyFetchKeySucc)) {
                self->bindLockFail();
                DDLoggerHelper::logForSendCMDError(nullptr, kKeySuccFailedLog, "获取秘钥成功");
                return;
            }
            self->setFuncationPassword();
        });
}

// From here on nothing turns the bind into a failure: the lock is registered and its key
// confirmed, so problems with the password or the power level still end in bindLockSuccess.
void AddLockerProgressVC::setFuncationPassword() {
    const auto lock = currentSelectedDeviceForAdded;
    if (!lock || lock->lock_id.empty()) {
        bindLockSuccess();
        return;
    }
    const auto password = MorvaneBindHelper::getRandomFuncationPasswordForLenght(10);
    // Kept in a member so that the model outlives this call while its request is running, and
    // released when the reply arrives.
    setLockerPWModel_ = SetLockerPWVCModel::create();
    setLockerPWModel_->setCurrentViewController(shared_from_this());
    const unsigned run = run_;
    auto weak = weakAs<AddLockerProgressVC>();
    setLockerPWModel_->requestForSetLockerPWCMDForLockId(
        lock->lock_id, password, [weak, run, lock](platform::Result<std::shared_ptr<KeyCMDModel>> made) {
            auto self = weak.lock();
            if (!self || !self->inRun(run)) return;
            self->setLockerPWModel_.reset();
            if (!made) {
                // With no command made there is nothing to send or to take back, so the run ends
                // here without reading the power level.
                self->bindLockSuccess();
                return;
            }
            const auto& record = *made;
            const std::string pwdNo = record->pwd_no.value_or("");
            auto report = [weak, run, lock, pwdNo](bool accepted) {
                auto self = weak.lock();
                if (!self || !self->inRun(run)) return;
                // When the lock did not accept the password, the server is told by lock id and
                // password number; the run goes on to the power level either way.
                if (!accepted) self->resetFunPWFailRequest(lock->lock_id, pwdNo);
                self->getAndUploadLockPower();
            };
            // A command without bytes is not relayed: a frame of the application's own is no
            // substitute for the service's, so it counts as not accepted.
            if (auto bytes = BaseCMDVCModel::getActionCommandDataFor(record)) {
                self->sendResetCmdForDevice(lock, *bytes, report);
            } else {
                report(false);
            }
        });
}

void AddLockerProgressVC::sendResetCmdForDevice(const BleDevicePtr& device, const BleBytes& command,
                                                std::function<void(bool)> finish) {
    // The lock is normally still connected, which the connect call reports as an error.
    BleService::sharedInstance()->connect(
        device,
        [command, finish](platform::Result<BleDevicePtr>) {
            BleCmdHelper::sendResetCmd(
                command, BleService::sharedInstance(),
                [finish](const platform::Result<BleBytes>& reply) {
                    // `finish` gets true only for an accepted reply to the password command, so a
                    // failed send and a refusal look the same to the caller.
                    if (finish) finish(reply && HFBindVCModel::acceptedReply(reply, kBleReplySetFuncPW));
                });
        },
        nullptr, this);
}

// The outcome is ignored on purpose of the flow: the empty callback lets the run continue without
// waiting for this request.
void AddLockerProgressVC::resetFunPWFailRequest(const std::string& lockId, const std::string& pwdNo) {
    SendKeyVCModel().requestForPWDFK_Delete_FailWithLock_id(lockId, pwdNo,
                                                            [](std::optional<json>, ErrorPtr) {});
}

void AddLockerProgressVC::getAndUploadLockPower() {
    const auto lock = currentSelectedDeviceForAdded;
    if (!lock || lock->lock_id.empty()) {
        bindLockSuccess();
        return;
    }
    const unsigned run = run_;
    auto weak = weakAs<AddLockerProgressVC>();
    sendGetPowerCMDForLock(lock, [weak, run, lock](std::optional<int> level) {
        auto self = weak.lock();
        if (!self || !self->inRun(run)) return;
        // Not awaited: the upload goes on after its model is gone.
        if (level) UnlockVCModel::create()->uploadLockPower(*level, lock->lock_id, lock);
        // Reached with or without a level: a lock that does not tell its power is still bound.
        self->bindLockSuccess();
    });
}

void AddLockerProgressVC::sendGetPowerCMDForLock(const BleDevicePtr& device,
                                                 std::function<void(std::optional<int>)> finish) {
    // The connect result is not looked at, as in sendResetCmdForDevice, because an existing
    // connection is reported as an error; the power command goes out in either case.
    BleService::sharedInstance()->connect(
        device,
        [finish](platform::Result<BleDevicePtr>) {
            BleCmdHelper::sendGetPowerCmd(std::nullopt, BleService::sharedInstance(),
                                          [finish](const platform::Result<BleBytes>& reply) {
                                              if (finish) finish(BleCmdHelper::powerLevelOf(BleService::sharedInstance(), reply));
                                          });
        },
        nullptr, this);
}

// Closes the run for all three results. Raising run_ first silences callbacks still pending, also
// when the answer is false. False means another screen lies on top, and the caller then pushes
// nothing.
bool AddLockerProgressVC::endRun() {
    ++run_;
    setProgressValue(1.0);
    return isTopOfStack();
}

void AddLockerProgressVC::bindLockFail() {
    if (!endRun()) return;
    currentSelectedDeviceForAdded.reset();
    // The connection is closed before the result screen appears, so coming back from it starts
    // with no lock attached.
    clearCurrentConnect();
    navigationController()->push(ViewController::create<AddLockerFailedVC>(), true);
}

void AddLockerProgressVC::bindLockSuccess() {
    if (!endRun()) return;
    KeyCmdDB commands;
    commands.createDataBase();
    // Stored key commands are removed by the lock's address so that none from before this bind
    // remain. This must come before clearCurrentConnect, which forgets the selected lock.
    if (currentSelectedDeviceForAdded)
        commands.deleteKeyCMDForLockNo(currentSelectedDeviceForAdded->ipString);
    clearCurrentConnect();
    // Posted before the push, so observers hear of the new lock before the result screen goes on
    // the stack.
    platform::NotificationCenter::defaultCenter().post(kBindLockSuccessNotification);
    navigationController()->push(ViewController::create<AddLockerSuccVC>(), true);
    DDLoggerHelper::logForSuccessWithMainActionMessage("安装门锁成功", "");
}

void AddLockerProgressVC::bindLockAlreadyBinded() {
    if (!endRun()) return;
    clearCurrentConnect();
    navigationController()->push(ViewController::create<AddLockerAlreadyAddedVC>(), true);
}

// Forgets the selection and the found locks and ends the connection, so the next search builds its
// list from nothing. It does not touch run_, which endRun has already raised for its callers.
void AddLockerProgressVC::clearCurrentConnect() {
    currentSelectedDeviceForAdded.reset();
    canUsedDevicesForScaned.clear();
    BleService::sharedInstance()->clearResopnseHandle();
    disconnectConnectedDevice();
}

void AddLockerProgressVC::disconnectConnectedDevice() {
    // Without a connected lock there is nothing to end (and no Bluetooth alert to raise).
    auto ble = BleService::sharedInstance();
    // The completion captures nothing, so it may still be called after the screen is gone, as the
    // destructor requires.
    if (auto device = ble->connectedDevice())
        ble->cancleconnect(device, [](platform::Result<BleDevicePtr>) {});
}

void AddLockerProgressVC::bindLockWithSetNameViewController() {
    if (!isTopOfStack()) return;
    setProgressValue(0.9);
    auto screen = ViewController::create<AddLockerSetNameVC>();
    // Handed over before the push, because this screen drops its own cmdAck once it has
    // disappeared.
    screen->cmdAck = cmdAck;
    auto weak = weakAs<AddLockerProgressVC>();
    // The flag is ignored: whether or not the naming succeeded, the selection, the response
    // handles and the connection are given up.
    screen->finishRenameLockBlock([weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        self->currentSelectedDeviceForAdded.reset();
        BleService::sharedInstance()->clearResopnseHandle();
        self->disconnectConnectedDevice();
    });
    navigationController()->push(screen, true);
}
