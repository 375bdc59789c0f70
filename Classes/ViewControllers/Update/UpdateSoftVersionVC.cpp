/*
 * Drives one firmware update from the button to the final result. The button starts a chain of
 * callbacks: find the lock, ask for the latest record, confirm, download the image, transfer it,
 * wait for the restart, then search for the lock again. The model does the Bluetooth and service
 * work, while this screen keeps the ring, the messages and the delayed steps. Callbacks hold the
 * screen weakly, and those of the transfer, the wait and the last search also compare generation_,
 * so that a report from an earlier attempt changes nothing. Failures before the wait come together
 * in finishUpdateSoftShowLog, which gives the controls back.
 */
#include "Classes/ViewControllers/Update/UpdateSoftVersionVC.h"

#include <cmath>
#include <utility>

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Views/OlderEditorRows.h"
#include "Utils/Loggers/DDLoggerHelper.h"

using namespace platform::ui;
using firmware_update::versionNumber;
using nlohmann::json;

namespace {

constexpr const char* kOlderFirmwareCell = "titleCell";
constexpr double kRingSide = 180;

std::string olderFirmwareStored(const char* key) {
    return SaveUserDataHelp::readUserText(key).value_or("");
}

}  // namespace

// Both options are taken only when they are present and are strings. Otherwise the members stay
// empty, and viewWillAppear fills them from the stored values.
std::shared_ptr<UpdateSoftVersionVC> UpdateSoftVersionVC::fromOptions(const json& options) {
    auto screen = ViewController::create<UpdateSoftVersionVC>();
    const auto address = options.find("ipString");
    if (address != options.end() && address->is_string()) screen->ipString = address->get<std::string>();
    const auto id = options.find("lockId");
    if (id != options.end() && id->is_string()) screen->lockId = id->get<std::string>();
    return screen;
}

UpdateSoftVersionVC::~UpdateSoftVersionVC() {
    // Pending delayed steps go first, so that none is left to run against a screen being torn
    // down.
    steps_.cancel();
    // A presenter still up (the program quitting during the wait) is taken down at once: its window
    // holds it as its root.
    if (updateSoftAlert && updateSoftAlert->contentWindow())
        updateSoftAlert->contentWindow()->setRootViewController(nullptr);
    if (download_) download_->cancel();
    if (headerTableView) {
        // The screen is the table's data source and delegate, so both links are cut before the
        // screen is gone.
        headerTableView->dataSource.reset();
        headerTableView->setDelegate(nullptr);
    }
}

// --- Loading

void UpdateSoftVersionVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // The views come first, because setProgressValue and the delegate assignment below work on the
    // ring that buildViews makes.
    buildViews();
    vcModel = UpdateSoftVersionVCModel::create();
    vcModel->setCurrentViewController(selfAs<ViewController>());
    vcModel->backForFinish = false;
    vcModel->bleAvailable();
    setProgressValue(0);
    // Set after the initial zero, so the percentage label keeps the "0%" it was built with until
    // the ring reports a drawn value.
    progressView->delegate = selfAs<AddLockerProgressViewDelegate>();
    // The screen draws its own bar. When it is opened under a navigation controller whose bar is
    // visible, that bar gets the title and a back button too.
    if (auto nav = navigationController(); nav && !nav->isNavigationBarHidden()) {
        setTitle(kTitle);
        createLeftNavBarButton("navBar_left_back", "");
    }
}

void UpdateSoftVersionVC::buildViews() {
    const double width = Screen::width();
    navigationBarView = view()->add<ImageView>({0, 0, width, kBarHeight}, "navigationBarView");
    navigationBarView->setBackgroundColor(HFColorsHelper::colorForType(1));
    navigationBarView->userInteractionEnabled = true;
    leftBackButton = navigationBarView->add<Button>({5, 20, 44, 44}, "back");
    leftBackButton->setImage(Image::named("HF_back_button_icon"));
    leftBackButton->contentEdgeInsets = {-12, -12, -12, -12};
    leftBackButton->imageEdgeInsets = {0, 5, 0, 19};
    leftBackButton->addTarget(selfAs<UpdateSoftVersionVC>(), &UpdateSoftVersionVC::backButtonClicked,
                              TouchUpInside);
    titleLabel = navigationBarView->add<Label>({60, 20, width - 120, 44}, "titleLabel");
    titleLabel->setText(kTitle);
    titleLabel->textAlignment = TextAlignment::Center;
    titleLabel->textColor = Color::lightGray();
    titleLabel->font = FontHelper::fontWithName(kAppFontName, 17);

    contentScrollView =
        view()->add<ScrollView>({0, kBarHeight, width, Screen::height() - kBarHeight}, "contentScrollView");
    automaticallyAdjustsScrollViewInsets = false;
    // The height of 80 is the table's whole content: a 10 high header, the one 60 high row and a
    // 10 high footer. Scrolling is off, so a change to those heights must be made here as well.
    headerTableView = contentScrollView->add<TableView>({0, 0, width, 80}, "headerTableView");
    headerTableView->separatorStyle = TableView::SeparatorStyle::None;
    headerTableView->setBackgroundColor(Color::clear());
    headerTableView->scrollEnabled = false;
    headerTableView->dataSource = selfAs<TableViewDataSource>();
    headerTableView->setDelegate(selfAs<TableViewDelegate>());

    const double ringTop = 100;
    roundBoundImageView = contentScrollView->add<ImageView>(
        {(width - kRingSide) / 2, ringTop, kRingSide, kRingSide}, "roundBoundImageView");
    roundBoundImageView->setHidden(true);
    progressView = contentScrollView->add<AddLockerProgressView>(
        {(width - kRingSide) / 2, ringTop, kRingSide, kRingSide}, "progressView");
    progressView->setBackgroundColor(Color::clear());
    // Builds the three centred labels with the same margins, so they differ only in position,
    // height, font size and text.
    auto label = [&](const char* name, double y, double height, double size, const std::string& text) {
        auto l = contentScrollView->add<Label>({20, y, width - 40, height}, name);
        l->setBackgroundColor(Color::clear());
        l->textAlignment = TextAlignment::Center;
        l->font = FontHelper::fontWithName(kAppFontName, size);
        l->setText(text);
        return l;
    };
    progressTitleLabel = label("progressTitleLabel", ringTop + 45, 20, 14, "更新进度");
    progressValueLabel = label("progressValueLabel", ringTop + 70, 45, 35, "0%");
    progressMessageLabel = label("progressMessageLabel", ringTop + kRingSide + 15, 30, 15, kIdleMessage);

    // The positions hang on ringTop and kRingSide: the button starts at 100 + 180 + 65 = 345 and
    // ends at 389, below the message that ends at 325.
    updateSoftButton = contentScrollView->add<MaterialButton>({30, ringTop + kRingSide + 65, width - 60, 44},
                                                              "updateSoftButton");
    updateSoftButton->setTitle("开始更新");
    updateSoftButton->setTitleColor(Color::black());
    HFBaseViewController::setButtonBorderAttribute(updateSoftButton);
    updateSoftButton->layer()->borderWidth = 1;
    updateSoftButton->addTarget(selfAs<UpdateSoftVersionVC>(), &UpdateSoftVersionVC::updateSoftButtonClicked,
                                TouchUpInside);
}

void UpdateSoftVersionVC::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // The address is settled before the id is looked at. With no options given, ipString becomes
    // the stored "lock_no", so the comparison below holds and the stored id is taken. An opener
    // that passes another address without an id leaves lockId empty.
    if (ipString.empty()) ipString = olderFirmwareStored("lock_no");
    // The current lock's id stands only for the current lock's address.
    if (lockId.empty() && ipString == olderFirmwareStored("lock_no")) lockId = olderFirmwareStored("lock_id");
    if (auto nav = std::dynamic_pointer_cast<BaseNavigationController>(navigationController()))
        nav->setEnablePanBackPopGesture(true);
}

void UpdateSoftVersionVC::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    const double buttonBottom = updateSoftButton->frame().y() + updateSoftButton->frame().height();
    // Scrolling is on only when the button, which ends at 389, reaches or passes the lower edge of
    // the visible area; on a taller area the content stays fixed.
    contentScrollView->scrollEnabled = buttonBottom >= contentScrollView->frame().height();
    firmware_update::keepDeviceAwake(true);
}

void UpdateSoftVersionVC::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    // Undoes the call in viewDidAppear, so the device is kept awake only while this screen shows.
    firmware_update::keepDeviceAwake(false);
    // Going away ends the model's operation; the link stays for the next one.
    steps_.cancel();
    dropPresenter();
    updateSoftDialogView.reset();
    // The model is made in viewDidLoad, so it is tested before use here.
    if (vcModel) vcModel->cancelUpdate();
}

void UpdateSoftVersionVC::goBack() {
    // Pops only when this screen is on top. The call can come late, after the result dialog
    // closes, and would otherwise take away a different screen.
    if (auto nav = navigationController(); nav && nav->topViewController().get() == this) nav->pop(true);
}

void UpdateSoftVersionVC::leftBarAction(Control&) {
    goBack();
}

void UpdateSoftVersionVC::backButtonClicked(Control&) {
    // Leaving during a transfer would end it, because viewDidDisappear cancels the model's update.
    if (isUpdateSoft) return;
    goBack();
}

// --- The ring

void UpdateSoftVersionVC::setProgressValue(double value) {
    progressValue_ = value;
    updateProgress();
}

void UpdateSoftVersionVC::updateProgress() {
    if (progressView) progressView->setProgress(progressValue_);
}

void UpdateSoftVersionVC::progressViewCurrentProgress(AddLockerProgressView&, double progress) {
    // Truncates instead of rounding, so a ring at 0.0975 reads 9% and one at 0.999 reads 99%; 100%
    // waits for the full ring.
    progressValueLabel->setText(std::to_string(static_cast<int>(std::trunc(progress * 100))) + "%");
}

// --- The lock row

TableViewCellPtr UpdateSoftVersionVC::cellForRow(TableView& table, IndexPath) {
    auto cell = older_editor_rows::dequeue(table, kOlderFirmwareCell, heightForRow(table, {}));
    const Rect bounds = cell->frame();
    // The name and address of the row come from the stored user data, not from ipString.
    older_editor_rows::fillHead(*cell, SaveUserDataHelp::userLeftHeadImageFor(false).value_or(""),
                                olderFirmwareStored("remark_name"), olderFirmwareStored("detailAddress"),
                                HFColorsHelper::userRoleColor());
    cell->customImageView()->setFrame({0, 0, 30, 30});
    cell->loadSubViewForCellRect(bounds);
    cell->customLeftTitleLabel()->font = FontHelper::fontWithName(kAppFontName, 15);
    cell->customLeftSubTitleLabel()->font = FontHelper::fontWithName(kAppFontName, 13);
    return cell;
}

ViewPtr UpdateSoftVersionVC::viewForHeader(TableView& table, int section) {
    auto clear = View::create({0, 0, table.bounds().width(), heightForHeader(table, section)});
    clear->setBackgroundColor(Color::clear());
    return clear;
}

ViewPtr UpdateSoftVersionVC::viewForFooter(TableView& table, int section) {
    return viewForHeader(table, section);
}

// --- The update

void UpdateSoftVersionVC::updateSoftButtonClicked(Control&) {
    if (ipString.empty()) return;
    DDLoggerHelper::logForActionStartWithMainActionMessage(UpdateSoftVersionVCModel::kAction,
                                                           "门锁:" + ipString + " 开始更新");
    checkIfNeedUpdateSoft();
}

// First half of the chain: the ring goes to 0.02 while scanning and to 0.05 once the lock is
// found. The hardware version read from the found device then selects the record to ask for, so
// the request cannot start before the search has answered.
void UpdateSoftVersionVC::checkIfNeedUpdateSoft() {
    progressMessageLabel->setText("搜索门锁中...");
    setProgressValue(0.02);
    auto weak = weakAs<UpdateSoftVersionVC>();
    vcModel->searchUpdateSoftLockForIpString(ipString, [weak](platform::Result<BleDevicePtr> found) {
        auto self = weak.lock();
        if (!self) return;
        if (!found) {
            self->finishUpdateSoftShowLog(false, kNotFound);
            DDLoggerHelper::logForFindLockError(found.error(), UpdateSoftVersionVCModel::kActionFailed,
                                                "未找到门锁");
            return;
        }
        const BleDevicePtr device = *found;
        self->setProgressValue(0.05);
        // The request takes text, so a hardware version of 3 becomes "3". A device that reports
        // none gives an empty optional, which the model answers with an error without asking the
        // service.
        const auto hardware =
            device->hardwareVersion ? std::optional(std::to_string(*device->hardwareVersion)) : std::nullopt;
        // The answer goes to the confirmation whatever it is.
        self->vcModel->requestForGetLastLockVersionForHardware_version(
            hardware, std::string(kLockKind),
            [weak, device](platform::Result<UpdateSoftVersionInfoModelPtr> record) {
                // An error and a successful answer without a record both arrive as a null record,
                // so the confirmation has one case to handle.
                if (auto self = weak.lock()) self->showUpdateInfoForDevice(device, record.valueOr(nullptr));
            });
    });
}

std::string UpdateSoftVersionVC::intValueToVersionString(std::int64_t value) {
    return firmware_update::intValueToVersionString(value);
}

void UpdateSoftVersionVC::showUpdateInfoForDevice(const BleDevicePtr& device,
                                                  const UpdateSoftVersionInfoModelPtr& record) {
    // Kept for finalSearch, which hands it on with the lock found after the restart. A missing
    // device or record leaves the previous value in place.
    if (device && record) infoModel = record;
    auto weak = weakAs<UpdateSoftVersionVC>();
    // The first callback ends the attempt with a message and the last one starts the download of
    // the record that was confirmed.
    firmware_update::confirmUpdate(selfAs<BaseViewController>(), device, record,
                                   {[weak](const std::string& message) {
                                        if (auto self = weak.lock())
                                            self->finishUpdateSoftShowLog(false, message);
                                    },
                                    // The service is not told.
                                    nullptr,
                                    [weak, record] {
                                        if (auto self = weak.lock()) self->download(record);
                                    }});
}

// Fetches the image and starts the transfer only when the download helper delivers one. The record
// is dereferenced at once, so it must not be null. The task is kept in download_ so that the
// destructor can cancel it, and is released when the answer arrives.
void UpdateSoftVersionVC::download(const UpdateSoftVersionInfoModelPtr& record) {
    auto weak = weakAs<UpdateSoftVersionVC>();
    download_ = firmware_update::downloadCheckedImage(
        *record, [weak, record](platform::Result<platform::Bytes> image) {
            auto self = weak.lock();
            if (!self) return;
            self->download_.reset();
            if (!image) return self->finishUpdateSoftShowLog(false, image.error()->localizedDescription());
            self->startUpdateSoftWithSoftData(*image, versionNumber(record->software_version),
                                              versionNumber(record->hardware_version));
        });
}

void UpdateSoftVersionVC::startUpdateSoftWithSoftData(const platform::Bytes& data, std::int64_t softVersion,
                                                      std::int64_t hardwareVersion) {
    // Touches and the pan-back gesture are off from here until finishUpdateSoftShowLog, so each
    // way out of the transfer has to pass through that method.
    firmware_update::setTouchesAndPanBack(*this, false);
    isUpdateSoft = true;
    attemptFailed_ = false;
    progressMessageLabel->setText("验证门锁中...");
    // Gives this attempt its own number. The progress callback carries a copy, and its reports are
    // dropped as soon as a later attempt or the wait has raised the counter.
    const auto generation = ++generation_;
    auto weak = weakAs<UpdateSoftVersionVC>();
    // The model takes 16-bit versions, so only the low 16 bits are passed: 258 stays 258, while
    // 65537 would become 1.
    vcModel->startUpdateSoftForIpString(ipString, static_cast<std::uint16_t>(softVersion & 0xFFFF),
                                        static_cast<std::uint16_t>(hardwareVersion & 0xFFFF),
                                        BleBytes(data.begin(), data.end()),
                                        [weak, generation](platform::Result<float> progress) {
                                            auto self = weak.lock();
                                            if (self && self->generation_ == generation)
                                                self->transferReported(progress);
                                        });
}

// Takes the model's progress values and its errors from the same callback. Errors end the attempt,
// other values move the ring, and a value of 1 or more leads into the wait.
void UpdateSoftVersionVC::transferReported(const platform::Result<float>& progress) {
    progressMessageLabel->setText("下载软件中...");
    if (!progress) {
        // One finishing step per attempt, however many error reports come.
        if (attemptFailed_) return;
        attemptFailed_ = true;
        finishUpdateSoftShowLog(false, kUpdateSoftFailed);
        return;
    }
    // Fits the transfer into what the search left of the ring: the model's 0.05 gives 0.0975, its
    // 0.1 gives 0.145 and 1 gives 1.
    setProgressValue(static_cast<double>(*progress) * 0.95 + 0.05);
    if (*progress >= 1.0f) {
        finishUpdateSoftShowLog(true, "");
        // Scheduled instead of called, because the model is still inside its progress callback and
        // runs its own success ending after this report; the wait begins by disconnecting the
        // lock.
        steps_.later<UpdateSoftVersionVC>(weakAs<UpdateSoftVersionVC>(), 0, [](UpdateSoftVersionVC& self) {
            self.waiteLockerUpdateSoftFor(kWaitSeconds);
        });
    }
}

void UpdateSoftVersionVC::finishUpdateSoftShowLog(bool success, const std::string& message) {
    firmware_update::setTouchesAndPanBack(*this, true);
    isUpdateSoft = false;
    // A success leaves the ring and message as they are, since the wait takes over from here. Only
    // a failure puts the screen back to its idle look.
    if (success) return;
    setProgressValue(0);
    progressMessageLabel->setText(kIdleMessage);
    // An empty message resets the screen without a dialog, which is what finalSearch asks for.
    if (!message.empty()) showDialog(message);
}

// --- The wait for the restarted lock

void UpdateSoftVersionVC::waiteLockerUpdateSoftFor(double seconds) {
    if (seconds <= 0) return finishUpdateSoftShowLog(false, kUpdateSoftFailed);
    const auto total = static_cast<int>(seconds);
    // Raising the number cuts off late reports of the transfer and any earlier wait, before the
    // old steps, presenter and dialog are cleared away.
    ++generation_;
    steps_.cancel();
    dropPresenter();
    updateSoftDialogView.reset();
    progressMessageLabel->setText("上传软件完成");
    const double width = Screen::width();
    // The size scales from a 320 wide layout: on a 375 wide screen the panel is about 328 by 100.
    updateSoftDialogView =
        UpdateSoftDialogProgressView::initWithFrame({0, 0, width * 280 / 320, width * 85 / 320});
    updateSoftAlert = XTAlertController::initWithContentView(updateSoftDialogView);
    // The link is given up before the countdown, as the lock restarts during it.
    vcModel->disConnectionLockForFinish(nullptr);
    auto weak = weakAs<UpdateSoftVersionVC>();
    const auto generation = generation_;
    // The countdown starts once the dialog has been shown, and only if no other attempt or wait
    // has begun in the meantime.
    updateSoftAlert->showFinish([weak, total, generation] {
        auto self = weak.lock();
        if (self && self->generation_ == generation) self->waitTick(0, total);
    });
}

// Shows one second of the wait and schedules the next. With a total of 100, second 0 shows 0%,
// second 37 shows 37% and second 100 shows 100%; that last one stays for a second too before
// endWait runs.
void UpdateSoftVersionVC::waitTick(int second, int total) {
    if (updateSoftDialogView)
        updateSoftDialogView->setProgressValue(static_cast<double>(second) / total, "门锁更新软件中");
    progressMessageLabel->setText("门锁更新软件中...");
    steps_.later<UpdateSoftVersionVC>(weakAs<UpdateSoftVersionVC>(), 1,
                                      [second, total](UpdateSoftVersionVC& self) {
                                          if (second >= total) return self.endWait();
                                          self.waitTick(second + 1, total);
                                      });
}

void UpdateSoftVersionVC::endWait() {
    // The dialog is closed before the busy indicator appears, so the two are not shown together.
    dropPresenter();
    showHUB();
    steps_.later<UpdateSoftVersionVC>(weakAs<UpdateSoftVersionVC>(), kFinalSearchDelay,
                                      [](UpdateSoftVersionVC& self) { self.finalSearch(); });
}

// Searches for the lock once more after the restart. The answer carries no result of its own: the
// lock, if one was found, is read from the model's currentLock.
void UpdateSoftVersionVC::finalSearch() {
    auto weak = weakAs<UpdateSoftVersionVC>();
    const auto generation = generation_;
    vcModel->findLockForIpString(ipString, [weak, generation] {
        auto self = weak.lock();
        if (!self || self->generation_ != generation) return;
        self->hideHUB();
        // Going back happens after the result dialog closes, when the screen may be gone, so it is
        // held weakly here.
        auto back = [weak] {
            if (auto self = weak.lock()) self->goBack();
        };
        auto& screen = *self;
        // Gets the lock the search left in the model and the record kept at confirmation. The
        // first callback writes the completion message and reports the version to the service
        // under lockId; the second resets the screen.
        firmware_update::finishAfterRestart(
            screen, screen.vcModel->currentLock(), screen.infoModel,
            [&screen](std::int64_t version) {
                screen.progressMessageLabel->setText("门锁更新软件完成");
                firmware_update::reportVersion(screen.lockId, std::to_string(version), nullptr);
            },
            [&screen] { screen.finishUpdateSoftShowLog(false, ""); }, back);
    });
}

// The member is emptied before dismiss is called, so a repeated call, even one made during the
// closing, finds nothing left to close.
void UpdateSoftVersionVC::dropPresenter() {
    if (!updateSoftAlert) return;
    // The presenter holds itself until its closing has run.
    std::exchange(updateSoftAlert, nullptr)->dismiss();
}
