/*
 * Runs a lock's firmware update from start to finish. Loading the screen fills two version rows
 * from the service; the button then searches for the lock, fetches its newest record, asks the
 * user, downloads the image and sends it through vcModel(). After the transfer a timed wait
 * rescans until the lock reports the new version, and one last search decides the result. The
 * steps are chained by callbacks that hold the screen weakly. waitGeneration_ is raised at each
 * new stage from the transfer on, so callbacks carrying an older number do nothing.
 */
#include "Classes/ViewControllers/Update/HFLockerFirmwareUpdateViewController.h"

#include "Classes/Ble/BleService.h"
#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/HFHomeVCModel.h"
#include "Classes/Domain/LockDetails.h"
#include "Classes/ViewControllers/Update/FirmwareSupport.h"
#include "Classes/Views/FormCells.h"
#include "Classes/Views/ViewCategories.h"
#include "Classes/Views/XTAlertController.h"

using namespace platform::ui;
using firmware_update::versionNumber;
using nlohmann::json;

namespace {

constexpr const char* kFirmwareCellIdentifier = "changeiphoneNumberCell";
constexpr double kVersionRowHeight = 55;
constexpr double kBottomRowHeight = 80;
constexpr double kFooterPanelHeight = 150;

std::optional<std::string> preference(const char* key) {
    return SaveUserDataHelp::readUserText(key);
}

std::shared_ptr<XTAlertControllerManager> popUps() {
    return XTAlertControllerManager::shareManager();
}

}  // namespace

HFLockerFirmwareUpdateViewController::~HFLockerFirmwareUpdateViewController() {
    cancelTimers();
    // The download's callback holds the screen weakly, so without this the transfer could run on
    // for an image nobody takes.
    if (download_) download_->cancel();
    if (lockerFirmwareUpdateTableVIew) detachTable(*lockerFirmwareUpdateTableVIew, tableObserver_);
}

// Made on first use and then kept. The same instance must serve the searches, the transfer and the
// checks, because a search leaves its lock in this model's currentLock(), where
// scanLockAtStartTime and finalCheck read it.
const std::shared_ptr<UpdateSoftVersionVCModel>& HFLockerFirmwareUpdateViewController::vcModel() {
    if (!vcModel_) {
        vcModel_ = UpdateSoftVersionVCModel::create();
        vcModel_->setCurrentViewController(selfAs<ViewController>());
    }
    return vcModel_;
}

const std::shared_ptr<HFHomeVCModel>& HFLockerFirmwareUpdateViewController::lockInfoVCModel() {
    if (!lockInfoVCModel_) {
        lockInfoVCModel_ = HFHomeVCModel::create();
        lockInfoVCModel_->setCurrentViewController(selfAs<ViewController>());
    }
    return lockInfoVCModel_;
}

// --- Loading

void HFLockerFirmwareUpdateViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    const double width = Screen::width();
    // The value returned is where the bar ends; the table starts there and takes the rest of the
    // screen's height.
    const double top =
        createNavBarWith(
            {.title = kTitle, .unlessNavigationBar = true, .titlesScreen = true, .name = "navBarView"})
            .into(navBarView, leftBarButton, titleLabel);
    if (navBarView) navBarView->setBackgroundColor(HFColorsHelper::colorForType(1));

    footerVIew = View::create({0, 0, width, kFooterPanelHeight});
    footerVIew->name = "footerVIew";
    footerVIew->setBackgroundColor(Color::white());
    // Labels start at x 40 and end 15 points before the right edge (40 + width - 55), which leaves
    // the left margin free for the dots below.
    auto label = [&](const char* name, double y, double height, double size, const char* text) {
        auto l = footerVIew->add<Label>({40, y, width - 55, height}, name);
        l->font = FontHelper::fontWithName(kAppFontName, size);
        l->numberOfLines = 0;
        l->textColor = HFColorsHelper::colorForType(2);
        l->setText(text);
        return l;
    };
    footerTopLabel = label("footerTopLabel", 10, 40, 15, "升级前请确认门锁电量充足，并让手机靠近门锁。");
    footerBottomOneLabel =
        label("footerBottomOneLabel", 60, 40, 13, "升级过程中请勿离开本页面，也不要操作门锁。");
    footerBottomTwoLabel = label("footerBottomTwoLabel", 100, 40, 13, "门锁升级后会自动重启，约需数分钟。");
    // The two dots mark the notes that start at 60 and 100. Each note is 40 high, so an 8-point
    // dot at 75 or 115 lies close to its middle. Moving a label means moving its dot.
    for (double y : {75.0, 115.0}) {
        auto dot = footerVIew->add<ImageView>({20, y, 8, 8});
        dot->image = Image::named("HF_add_lock_WIFI_setting_red_point");
    }
    addSeparatorLineViewForView(footerVIew);

    bottomView = View::create({0, 0, width, kBottomRowHeight});
    bottomView->name = "bottomView";
    bottomView->setBackgroundColor(Color::white());
    bottomUpdateButton = bottomView->add<MaterialButton>({30, 18, width - 60, 44}, "bottomUpdateButton");
    bottomUpdateButton->setTitle("检查更新");
    setButtonBorderAttribute(bottomUpdateButton);
    bottomUpdateButton->setTitleColor(Color::black());
    bottomUpdateButton->addTarget(selfAs<HFLockerFirmwareUpdateViewController>(),
                                  &HFLockerFirmwareUpdateViewController::updateAction, TouchUpInside);
    addSeparatorLineViewForView(bottomView);

    lockerFirmwareUpdateTableVIew =
        view()->add<TableView>({0, top, width, Screen::height() - top}, "lockerFirmwareUpdateTableVIew");
    lockerFirmwareUpdateTableVIew->separatorStyle = TableView::SeparatorStyle::None;
    lockerFirmwareUpdateTableVIew->setBackgroundColor(Color::clear());
    // Both panels have to exist before the table gets its data source and delegate, since
    // heightForRow reads footerVIew's frame and cellForRow inserts the panels.
    lockerFirmwareUpdateTableVIew->dataSource = selfAs<TableViewDataSource>();
    lockerFirmwareUpdateTableVIew->setDelegate(selfAs<TableViewDelegate>());
    // Kept so that the destructor can detach the observer from the table.
    tableObserver_ = reloadDataWhenResized(lockerFirmwareUpdateTableVIew);
    addData();
}

void HFLockerFirmwareUpdateViewController::viewWillAppear(bool animated) {
    HFBaseViewController::viewWillAppear(animated);
    firmware_update::keepDeviceAwake(true);
}

void HFLockerFirmwareUpdateViewController::viewDidDisappear(bool animated) {
    HFBaseViewController::viewDidDisappear(animated);
    // This sets one plain flag for the whole application, so each appearance has to be matched by
    // this reset, or the device would stay awake after the screen is left.
    firmware_update::keepDeviceAwake(false);
}

void HFLockerFirmwareUpdateViewController::leftBarButtonClicked(Control&) {
    // Pops just when this screen is on top. The call can also come from a result dialog's closing
    // step, and then another screen might otherwise be popped.
    if (auto nav = navigationController(); nav && nav->topViewController().get() == this) nav->pop(true);
}

void HFLockerFirmwareUpdateViewController::addData() {
    // Zeros show "?" in both rows until the answers arrive. The two requests run one after the
    // other, because the second shows the version the first one found.
    updateLockerHardwareInfo(0, 0);
    auto weak = weakAs<HFLockerFirmwareUpdateViewController>();
    getLockCurrentSoftwareVersionFinish([weak](std::optional<std::string> current) {
        if (auto self = weak.lock()) self->getLockSoftNewVersionWithCurrentSoftwareVersion(current);
    });
}

void HFLockerFirmwareUpdateViewController::getLockCurrentSoftwareVersionFinish(
    std::function<void(std::optional<std::string>)> finish) {
    showHUB();
    auto weak = weakAs<HFLockerFirmwareUpdateViewController>();
    lockInfoVCModel()->requestForLockInfoWithLock_id(
        preference("lock_id").value_or(""),
        [weak, finish](service::Answer reply) {
            auto self = weak.lock();
            if (!self) return;
            self->hideHUB();
            const auto answer = lock_details::read(reply);
            // An unreadable answer ends the loading here: `finish` is not called, no record is
            // requested and the rows keep their "?".
            if (!answer) return;
            if (finish) finish(answer->details.softwareVersion);
        });
}

void HFLockerFirmwareUpdateViewController::getLockSoftNewVersionWithCurrentSoftwareVersion(
    const std::optional<std::string>& current) {
    auto version = current;
    // A version from the service replaces the stored one; when the answer has none, the stored one
    // is used instead.
    if (version)
        SaveUserDataHelp::saveUserMessage(version, "software_version");
    else
        version = preference("software_version");
    const auto v = versionNumber(version);
    auto weak = weakAs<HFLockerFirmwareUpdateViewController>();
    vcModel()->requestForGetLastLockVersionForHardware_version(
        preference("hardware_version"), preference("lock_kind"),
        [weak, v](platform::Result<UpdateSoftVersionInfoModelPtr> record) {
            auto self = weak.lock();
            if (!self) return;
            // Without a record the current version fills both rows, so the lock appears up to date
            // rather than the newest version unknown.
            if (!record || !*record) return self->updateLockerHardwareInfo(v, v);
            self->infoModel = *record;
            self->updateLockerHardwareInfo(v, versionNumber((*record)->software_version));
        });
}

// --- Version rows

std::string HFLockerFirmwareUpdateViewController::intValueToVersionString(std::int64_t value) {
    return firmware_update::intValueToVersionString(value);
}

void HFLockerFirmwareUpdateViewController::updateLockerHardwareInfo(std::int64_t current,
                                                                    std::int64_t latest) {
    // Both rows are rebuilt together, so callers pass both numbers even when one has not changed.
    // With 517 and 518 the rows read "2.0.5" and "2.0.6". The keys are the ones the row's cell
    // looks up in its dictionary.
    dataArray = {{{"HFChangeUserNameImgView", "currentVesion_systemSetting_two"},
                  {"HFChangeUserNamelabel", "当前版本:"},
                  {"HFRigthLable", firmware_update::rowVersionText(current)}},
                 {{"HFChangeUserNameImgView", "newVesion_systemSetting_two"},
                  {"HFChangeUserNamelabel", "最新版本:"},
                  {"HFRigthLable", firmware_update::rowVersionText(latest)}}};
    if (lockerFirmwareUpdateTableVIew) lockerFirmwareUpdateTableVIew->reloadData();
}

bool HFLockerFirmwareUpdateViewController::footerShown() const {
    // The notes are hidden in just one case: the kind is not "2" and comu_status is exactly "00".
    // A missing comu_status differs from "00" and so shows them.
    return preference("lock_kind") == std::optional<std::string>("2") ||
           preference("comu_status") != std::optional<std::string>("00");
}

int HFLockerFirmwareUpdateViewController::numberOfRows(TableView&, int section) {
    return section == 0 ? static_cast<int>(dataArray.size()) : 1;
}

double HFLockerFirmwareUpdateViewController::heightForRow(TableView&, IndexPath path) {
    if (path.section == 0) return kVersionRowHeight;
    // The notes keep their row even when hidden; its height drops to 0, so the row count does not
    // depend on the preferences.
    if (path.section == 1) return footerShown() ? footerVIew->frame().height() : 0;
    return kBottomRowHeight;
}

TableViewCellPtr HFLockerFirmwareUpdateViewController::cellForRow(TableView& table, IndexPath path) {
    if (path.section == 0) {
        // A new cell is made for each request instead of taking one from the reuse queue, so no
        // state of another row has to be cleared.
        auto cell = HFChangeUserNameTableViewCell::create(kFirmwareCellIdentifier);
        cell->setBackgroundColor(Color::white());
        cell->selectionStyle = TableViewCell::SelectionStyle::None;
        cell->setModelDic(makeCellDictionary(dataArray.at(static_cast<std::size_t>(path.row))));
        cell->setFrame({0, 0, table.frame().width(), kVersionRowHeight});
        return cell;
    }
    auto cell = TableViewCell::create();
    cell->setBackgroundColor(Color::clear());
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    // The panels are single views built in viewDidLoad and put into whichever cell is made for
    // their row. The update button therefore keeps its target and look over a reload.
    if (path.section == 2)
        cell->contentView()->addSubview(bottomView);
    else if (footerShown())
        cell->contentView()->addSubview(footerVIew);
    return cell;
}

ViewPtr HFLockerFirmwareUpdateViewController::viewForHeader(TableView& table, int) {
    auto header = View::create({0, 0, table.frame().width(), 7});
    header->setBackgroundColor(Color::clear());
    return header;
}

void HFLockerFirmwareUpdateViewController::didSelectRow(TableView& table, IndexPath path) {
    table.deselectRow(path, true);
}

// --- The check

void HFLockerFirmwareUpdateViewController::updateAction(Control&) {
    // An earlier attempt may have left this true, and waitTick would then end the new wait at its
    // first tick.
    finishUpdateSoft = false;
    auto weak = weakAs<HFLockerFirmwareUpdateViewController>();
    getUpdateInfoFinish([weak](bool gotRecord) {
        auto self = weak.lock();
        // A true answer means getUpdateInfoFinish has stored both lockerDevice and infoModel, so
        // both belong to this check.
        if (self && gotRecord) self->showUpdateInfoForDevice(self->lockerDevice, self->infoModel);
    });
}

void HFLockerFirmwareUpdateViewController::getUpdateInfoFinish(std::function<void(bool)> finish) {
    // Kind and stored version are read before the search starts, so a preference changed meanwhile
    // does not mix into this check. While the screen lives, each way out hides the progress
    // display and gives `finish` one answer.
    const auto kind = preference("lock_kind");
    const auto stored = versionNumber(preference("software_version"));
    showHUB();
    auto lock = std::dynamic_pointer_cast<HFUserLockerModel>(
        SaveUserDataHelp::sharedLockDataHelper()->getCurrentLockerData());
    const auto lockNo = lock && lock->lock_no ? *lock->lock_no : std::string();
    auto weak = weakAs<HFLockerFirmwareUpdateViewController>();
    vcModel()->searchUpdateSoftLockForIpString(lockNo, [weak, kind, stored,
                                                        finish](platform::Result<BleDevicePtr> found) {
        auto self = weak.lock();
        if (!self) return;
        if (!found) {
            self->showDialog("未搜索到门锁");
            self->hideHUB();
            // The lock was not reached, so its version is unknown and both rows go back to "?".
            self->updateLockerHardwareInfo(0, 0);
            if (finish) finish(false);
            return;
        }
        const BleDevicePtr device = *found;
        self->lockerDevice = device;
        // The hardware version comes from the lock just found, not from the stored preference used
        // on loading. It is sent as decimal text, for example 18 as "18", or left out when the
        // lock reported none.
        const auto hardware =
            device->hardwareVersion ? std::optional(std::to_string(*device->hardwareVersion)) : std::nullopt;
        const std::int64_t soft = device->softVersion.value_or(0);
        self->vcModel()->requestForGetLastLockVersionForHardware_version(
            hardware, kind,
            [weak, soft, stored, finish](platform::Result<UpdateSoftVersionInfoModelPtr> record) {
                auto self = weak.lock();
                if (!self) return;
                self->hideHUB();
                if (record && *record) {
                    self->infoModel = *record;
                    self->updateLockerHardwareInfo(soft, versionNumber((*record)->software_version));
                    if (finish) finish(true);
                    return;
                }
                // With no record, the version stored before the search stands in the latest row,
                // beside the version the lock itself reported.
                self->updateLockerHardwareInfo(soft, stored);
                // An error result means the request failed; a result holding a null record means
                // the service has nothing newer. The two get different messages.
                self->showDialog(!record ? "获取门锁软件更新数据失败，请检测网络连接是否正常"
                                         : "当前版本已是最新版本！");
                if (finish) finish(false);
            });
    });
}

void HFLockerFirmwareUpdateViewController::showUpdateInfoForDevice(
    const BleDevicePtr& device, const UpdateSoftVersionInfoModelPtr& record) {
    auto weak = weakAs<HFLockerFirmwareUpdateViewController>();
    // Stored before the question is asked, because the rescans and finalCheck later compare the
    // lock's version with infoModel.
    if (device && record) infoModel = record;
    // Declining, a missing record and an up-to-date lock all end in finishUpdateSoftShowLog with
    // their message; accepting goes on to download().
    firmware_update::confirmUpdate(
        selfAs<BaseViewController>(), device, record,
        {[weak](const std::string& message) {
             if (auto self = weak.lock()) self->finishUpdateSoftShowLog(false, message);
         },
         // The lock's own version: the record's lower one is not what the lock has.
         [weak](std::int64_t lockVersion) {
             if (auto self = weak.lock()) self->updateLockSoftVersionInfo(std::to_string(lockVersion));
         },
         [weak, record] {
             if (auto self = weak.lock()) self->download(record);
         }});
}

void HFLockerFirmwareUpdateViewController::download(const UpdateSoftVersionInfoModelPtr& record) {
    showHUB();
    auto weak = weakAs<HFLockerFirmwareUpdateViewController>();
    // The task is kept so that the destructor can cancel it, and released as soon as the answer is
    // in.
    download_ = firmware_update::downloadCheckedImage(
        *record, [weak, record](platform::Result<platform::Bytes> image) {
            auto self = weak.lock();
            if (!self) return;
            self->download_.reset();
            self->hideHUB();
            // downloadCheckedImage puts the text meant for the user into the error's description,
            // so it can be shown as it is.
            if (!image) return self->finishUpdateSoftShowLog(false, image.error()->localizedDescription());
            self->startUpdateSoftWithSoftData(*image, versionNumber(record->software_version),
                                              versionNumber(record->hardware_version));
        });
}

// --- The transfer

void HFLockerFirmwareUpdateViewController::startUpdateSoftWithSoftData(const platform::Bytes& data,
                                                                       std::int64_t softVersion,
                                                                       std::int64_t hardwareVersion) {
    // Touches and pan-back stay off through the transfer and the wait. Both outcomes in finalCheck
    // and each call of finishUpdateSoftShowLog turn them on again, so a new way of ending must do
    // so too.
    firmware_update::setTouchesAndPanBack(*this, false);
    isUpdateSoft = true;
    attemptFailed_ = false;
    // Callbacks of an earlier attempt are cut off here: one that carries 4 returns at once when
    // the number is now 5.
    ++waitGeneration_;
    updateProgressView = HFUpdateSoftView::create();
    auto weak = weakAs<HFLockerFirmwareUpdateViewController>();
    updateProgressView->setActionButtonClickedBlock([weak](long, const std::any&) {
        BleService::sharedInstance()->setCancelSendData(true);
        // Cleared before the dismissal, so that when the cancelled transfer reports an error,
        // closeProgressThen goes straight to its next step and does not dismiss a second time.
        if (auto self = weak.lock()) self->progressShown_ = false;
        popUps()->dismissFinish(nullptr);
    });
    const auto address = lockerDevice ? lockerDevice->ipString : std::string();
    const BleBytes image(data.begin(), data.end());
    // The transfer takes 16-bit version numbers, so higher bits are cut off: 0x10205 would be sent
    // as 0x0205.
    const auto soft = static_cast<std::uint16_t>(softVersion & 0xFFFF);
    const auto hard = static_cast<std::uint16_t>(hardwareVersion & 0xFFFF);
    const auto generation = waitGeneration_;
    // The transfer starts in the pop-up's completion, so the progress view is on screen before the
    // first report. Address, image and versions are copied into the closure and do not depend on
    // members that may change in between.
    popUps()->showAlertView(updateProgressView, [weak, address, image, soft, hard, generation] {
        auto self = weak.lock();
        if (!self || self->waitGeneration_ != generation) return;
        self->progressShown_ = true;
        self->updateProgressView->setMessage("验证门锁中...");
        self->vcModel()->startUpdateSoftForIpString(address, soft, hard, image,
                                                    [weak, generation](platform::Result<float> progress) {
                                                        auto self = weak.lock();
                                                        if (self && self->waitGeneration_ == generation)
                                                            self->transferReported(progress);
                                                    });
    });
}

void HFLockerFirmwareUpdateViewController::transferReported(const platform::Result<float>& progress) {
    updateProgressView->setMessage("下载软件中...");
    if (!progress) {
        // One finishing step per attempt, however many error reports come.
        if (attemptFailed_) return;
        attemptFailed_ = true;
        auto weak = weakAs<HFLockerFirmwareUpdateViewController>();
        // The pop-up is closed first and the failure shown afterwards, so the dialog does not come
        // up while the progress view is still there.
        closeProgressThen([weak] {
            if (auto self = weak.lock()) self->finishUpdateSoftShowLog(false, kUpdateSoftFailed);
        });
        return;
    }
    // The transfer fills the bar from 0.02 to 0.95: half way gives 0.485. The rest is left to
    // finalTick, which goes on from 0.95.
    updateProgressView->setProgeress(static_cast<double>(*progress) * 0.93 + 0.02);
    if (*progress >= 1.0f) {
        // The wait begins in a later turn of the main loop, so its disconnect does not run inside
        // the model's own progress report. Should a second full report queue another start,
        // cancelTimers() in the first one drops it.
        later(0, [](HFLockerFirmwareUpdateViewController& self) {
            self.waiteLockerUpdateSoftFor(kWaitSeconds);
        });
    }
}

void HFLockerFirmwareUpdateViewController::closeProgressThen(std::function<void()> then) {
    // `then` runs in either case: after the dismissal when the pop-up is up, at once when it is
    // not. The flag is cleared first, so a second call cannot dismiss again.
    if (progressShown_) {
        progressShown_ = false;
        popUps()->dismissFinish(std::move(then));
        return;
    }
    if (then) then();
}

// --- The wait for the restarted lock

void HFLockerFirmwareUpdateViewController::waiteLockerUpdateSoftFor(double seconds) {
    if (seconds <= 0) return finishUpdateSoftShowLog(false, kUpdateSoftFailed);
    // The wait counts whole seconds, so a fraction is dropped: 90.5 becomes 90.
    const auto total = static_cast<int>(seconds);
    // Raising the number silences late transfer reports, and cancelling the timers removes queued
    // steps. Both come before the new dialog, so nothing old can act on it.
    ++waitGeneration_;
    cancelTimers();
    updateSoftDialogView.reset();
    if (updateProgressView) updateProgressView->setMessage("上传软件完成");
    const double width = Screen::width();
    // The size is scaled from a layout 320 wide: on a screen 360 wide the dialog is 315 by 95.625.
    updateSoftDialogView =
        UpdateSoftDialogProgressView::initWithFrame({0, 0, width * 280 / 320, width * 85 / 320});
    // The connection used for the transfer is given up before the rescans begin to look for the
    // lock.
    vcModel()->disConnectionLockForFinish(nullptr);
    auto weak = weakAs<HFLockerFirmwareUpdateViewController>();
    const auto generation = waitGeneration_;
    // The manager keeps the progress pop-up beneath the wait dialog and shows it again afterwards.
    progressShown_ = false;
    popUps()->showAlertView(updateSoftDialogView, [weak, total, generation] {
        auto self = weak.lock();
        if (!self || self->waitGeneration_ != generation) return;
        // Two chains now run side by side: the ticks drive the display and decide when the wait
        // ends, while the rescans look for the lock. They meet in finishUpdateSoft, which a
        // successful scan sets and the next tick reads.
        self->waitTick(0, total);
        self->scanLockAtStartTime(platform::RunLoop::main().nowSeconds(), total);
    });
}

void HFLockerFirmwareUpdateViewController::waitTick(int second, int total) {
    updateSoftDialogView->setProgressValue(static_cast<double>(second) / total, "门锁更新软件中");
    if (updateProgressView) updateProgressView->setMessage("门锁更新软件中...");
    // The test comes a second after the display, so a full wait lasts one second more than
    // `total`. With 3, the dialog shows 0, 1/3, 2/3 and 1, and endWait runs after about four
    // seconds. A found lock and a timeout both go there; finalCheck tells them apart.
    later(1, [second, total](HFLockerFirmwareUpdateViewController& self) {
        if (self.finishUpdateSoft || second >= total) return self.endWait();
        self.waitTick(second + 1, total);
    });
}

void HFLockerFirmwareUpdateViewController::scanLockAtStartTime(double start, double total) {
    // Past the limit the rescans simply stop. No failure is reported here, because waitTick ends
    // the wait.
    if (platform::RunLoop::main().nowSeconds() - start > total) return;
    auto weak = weakAs<HFLockerFirmwareUpdateViewController>();
    const auto generation = waitGeneration_;
    vcModel()->findLockForIpString(preference("lock_no").value_or(""), [weak, start, total, generation] {
        auto self = weak.lock();
        if (!self || self->waitGeneration_ != generation) return;
        const auto& lock = self->vcModel()->currentLock();
        const auto wanted =
            versionNumber(self->infoModel ? std::optional(self->infoModel->software_version) : std::nullopt);
        // The version must equal the record's exactly. A lock that is found but still reports its
        // old version is searched for again after kRescanInterval.
        if (lock && lock->softVersion && *lock->softVersion == wanted) {
            self->finishUpdateSoft = true;
            return;
        }
        self->later(kRescanInterval, [start, total](HFLockerFirmwareUpdateViewController& s) {
            s.scanLockAtStartTime(start, total);
        });
    });
}

void HFLockerFirmwareUpdateViewController::endWait() {
    // The rescans stop with the wait.
    ++waitGeneration_;
    // This removes rescans still waiting for their delay; the raised number takes care of a search
    // already under way, whose callback then returns without queuing another.
    cancelTimers();
    BleService::sharedInstance()->stopMorvanesScan();
    auto weak = weakAs<HFLockerFirmwareUpdateViewController>();
    const auto generation = waitGeneration_;
    popUps()->dismissFinish([weak, generation] {
        auto self = weak.lock();
        if (!self || self->waitGeneration_ != generation) return;
        // The progress pop-up is back once the wait dialog is dismissed, so closeProgressThen has
        // something to close again.
        self->progressShown_ = true;
        self->updateSoftDialogView.reset();
        self->finalTick(kFinalSteps);
        // The last search starts after kFinalSteps seconds, while finalTick fills that time by
        // moving the bar once a second.
        self->later(kFinalSteps, [](HFLockerFirmwareUpdateViewController& s) { s.finalSearch(); });
    });
}

void HFLockerFirmwareUpdateViewController::finalSearch() {
    auto weak = weakAs<HFLockerFirmwareUpdateViewController>();
    const auto generation = waitGeneration_;
    // A fresh search is made even if a rescan already saw the new version. It goes by the address
    // of the lock that was updated, and its result in currentLock() is what finalCheck judges.
    vcModel()->findLockForIpString(lockerDevice ? lockerDevice->ipString : std::string(), [weak, generation] {
        auto self = weak.lock();
        if (!self || self->waitGeneration_ != generation) return;
        // finalCheck ends in a dialog, so the progress pop-up has to be gone first.
        self->closeProgressThen([weak] {
            if (auto self = weak.lock()) self->finalCheck();
        });
    });
}

void HFLockerFirmwareUpdateViewController::finalTick(int step) {
    if (step < 1) return;
    // Each step adds 0.005, starting from 0.95 at step kFinalSteps. The last one, step 1, gives
    // 0.95 + (kFinalSteps - 1) * 0.005.
    if (updateProgressView) updateProgressView->setProgeress(0.95 + (kFinalSteps - step) * 0.005);
    later(1, [step](HFLockerFirmwareUpdateViewController& self) { self.finalTick(step - 1); });
}

void HFLockerFirmwareUpdateViewController::finalCheck() {
    auto weak = weakAs<HFLockerFirmwareUpdateViewController>();
    auto back = [weak] {
        // The handler needs a Control but ignores it, so the update button serves as the argument.
        if (auto self = weak.lock()) self->leftBarButtonClicked(*self->bottomUpdateButton);
    };
    // The two result callbacks may capture `this`, because finishAfterRestart calls them before it
    // returns. `back` is kept by the dialog until it is closed, so it holds the screen weakly. The
    // failure callback passes an empty message, since finishAfterRestart shows the failure dialog
    // itself.
    firmware_update::finishAfterRestart(
        *this, vcModel()->currentLock(), infoModel,
        [this](std::int64_t version) {
            updateLockerHardwareInfo(version, version);
            updateLockSoftVersionInfo(std::to_string(version));
            isUpdateSoft = false;
            firmware_update::setTouchesAndPanBack(*this, true);
        },
        [this] { finishUpdateSoftShowLog(false, ""); }, back);
}

void HFLockerFirmwareUpdateViewController::finishUpdateSoftShowLog(bool success, const std::string& message) {
    firmware_update::setTouchesAndPanBack(*this, true);
    isUpdateSoft = false;
    // A wait still ticking sees this at its next tick and ends; updateAction clears it for the
    // next attempt.
    finishUpdateSoft = true;
    if (success) {
        if (infoModel) updateLockSoftVersionInfo(infoModel->software_version);
    } else if (!message.empty()) {
        showDialog(message);
    }
}

void HFLockerFirmwareUpdateViewController::updateLockSoftVersionInfo(const std::string& version) {
    // The rows change when the service has taken the report, not before. The reported version then
    // fills both rows, because the lock now has the latest one.
    firmware_update::reportVersion(preference("lock_id").value_or(""), version,
                                   [weak = weakAs<HFLockerFirmwareUpdateViewController>(), version] {
                                       const auto v = versionNumber(version);
                                       if (auto self = weak.lock()) self->updateLockerHardwareInfo(v, v);
                                   });
}

// --- Timers

void HFLockerFirmwareUpdateViewController::later(
    double delay, std::function<void(HFLockerFirmwareUpdateViewController&)> step) {
    // The step gets the screen as a reference that is held for the length of the call, so steps
    // need not capture the screen themselves.
    timers_.later(weakAs<HFLockerFirmwareUpdateViewController>(), delay, std::move(step));
}

void HFLockerFirmwareUpdateViewController::cancelTimers() {
    // Ticks, rescans and the final steps share one list, so this drops all of them; a single one
    // cannot be cancelled alone.
    timers_.cancel();
}
