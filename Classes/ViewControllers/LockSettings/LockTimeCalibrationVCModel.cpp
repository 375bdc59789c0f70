/*
 * Runs one clock calibration as a chain of callbacks: find the lock, connect, send the time, check
 * the reply. Each callback holds the model weakly and carries the number of the calibration that
 * started it, so a late answer to an earlier run is dropped. Success and failure meet in end(),
 * which lets one ending through per operation and shows its dialog.
 */
#include "Classes/ViewControllers/LockSettings/LockTimeCalibrationVCModel.h"

#include <utility>

#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/Ble/BleService.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Protocol/BleCodes.h"
#include "Utils/Loggers/DDLoggerHelper.h"

namespace {

constexpr const char* kCalibrationAction = "校准门锁时间";
// These codes are compared with the errors of the connect and send steps to choose the usage
// event, and for 103 the message as well.
constexpr int kNoServiceCode = 103;
constexpr int kWriteTimeoutCode = 107;
constexpr int kNoReplyCode = 108;

}  // namespace

void LockTimeCalibrationVCModel::findLockAndSetTimeForIpString(const std::string& ipString) {
    beginOperation();
    // Taking a new number makes running() false for callbacks of earlier calibrations: if run 1 is
    // still searching when run 2 starts, its callback carries 1, finds 2 and returns.
    const auto calibration = ++calibration_;
    StatisticsHelper::clickLogEventWithEventID("030401");
    showHUD();
    auto weak = weakAs<LockTimeCalibrationVCModel>();
    findLockForIpString(ipString, false, [weak, calibration] {
        auto self = weak.lock();
        if (!self || !self->running(calibration)) return;
        // The search callback carries no result, so whether a current lock is set decides between
        // connecting and the not-found ending.
        if (self->currentLock()) return self->startSetLockerTime();
        StatisticsHelper::clickLogEventWithEventID("030500");
        DDLoggerHelper::logForFindLockError(platform::makeError(1, "未发现门锁"),
                                            "校准门锁时间失败-门锁搜索失败", "");
        self->setLockTimeFailWithMessage(kNotFound);
    });
}

// Expects currentLock() to be set, which the search step has checked. It reads the running number
// instead of taking a new one, because it continues that calibration.
void LockTimeCalibrationVCModel::startSetLockerTime() {
    const auto calibration = calibration_;
    // Only the first report counts: a link lost later fails the send instead.
    auto answered = std::make_shared<bool>(false);
    auto weak = weakAs<LockTimeCalibrationVCModel>();
    connectLock(currentLock(), [weak, calibration, answered](platform::Status connected) {
        // The flag lives on the heap because the callback outlives this method and its copies must
        // share one mark. exchange returns the old value: false for the first report, which goes
        // on, and true for later ones, which stop here.
        if (std::exchange(*answered, true)) return;
        auto self = weak.lock();
        if (!self || !self->running(calibration)) return;
        const auto error = platform::reasonOf(connected);
        DDLoggerHelper::logForConnectError(error, "校准门锁时间失败-门锁连接失败", "");
        if (!connected) {
            // Code 103 means the device was reached but lacks the service, and it gets its own
            // event and message; other failures, including one without an error object, count as
            // not connected.
            const bool noService = error && error->code == kNoServiceCode;
            StatisticsHelper::clickLogEventWithEventID(noService ? "030502" : "030501");
            return self->setLockTimeFailWithMessage(noService ? kNoService : kNotConnected);
        }
        // The send call below names no lock, so the helper is set up with this lock's address
        // first.
        initializeBleCmdHelperForLockIp(self->currentLock()->ipString);
        self->sendResetTimeWithFinish([] {});
    });
}

void LockTimeCalibrationVCModel::sendResetTimeWithFinish(Finish finish) {
    const auto calibration = calibration_;
    auto weak = weakAs<LockTimeCalibrationVCModel>();
    BleCmdHelper::sendSetTimeCmd(
        std::nullopt, BleService::sharedInstance(),
        [weak, calibration, finish](const platform::Result<BleBytes>& bytes) {
            auto self = weak.lock();
            if (!self || !self->running(calibration)) return;
            if (!bytes) {
                const platform::ErrorPtr& error = bytes.error();
                DDLoggerHelper::logForSendCMDError(error, "校准门锁时间失败", "");
                // Just these two codes record an event; another send error is logged and ends the
                // calibration with the same failure message.
                if (error->code == kNoReplyCode) StatisticsHelper::clickLogEventWithEventID("030504");
                if (error->code == kWriteTimeoutCode) StatisticsHelper::clickLogEventWithEventID("030503");
                return self->setLockTimeFailWithMessage(kFailed);
            }
            auto ack = BleCmdHelper::parseReply(BleService::sharedInstance(), bytes);
            // A reply that cannot be parsed records 030504, the same event as a missing reply or a
            // refusal by the lock.
            if (!ack) {
                StatisticsHelper::clickLogEventWithEventID("030504");
                DDLoggerHelper::logForActionEndWithMainActionMessage(kCalibrationAction,
                                                                     "门锁响应指令校验失败");
                return self->setLockTimeFailWithMessage(kFailed);
            }
            auto typed = ack->handleResponseCMD();
            // All three must hold: the reply decodes to a typed response, it answers the set-time
            // command, and its status is 0. Anything else falls through to the failure below.
            if (typed && typed->cmdType() == kBleReplySetTime && typed->status() == 0) {
                if (finish) finish();
                StatisticsHelper::clickLogEventWithEventID("030601");
                self->setLockTimeSucessWithMessage(kSucceeded);
                DDLoggerHelper::logForActionEndWithMainActionMessage(kCalibrationAction, "成功");
                return;
            }
            StatisticsHelper::clickLogEventWithEventID("030504");
            self->setLockTimeFailWithMessage(kFailed);
            DDLoggerHelper::logForActionEndWithMainActionMessage(kCalibrationAction, "门锁通知校时失败");
        });
}

void LockTimeCalibrationVCModel::setLockTimeFailWithMessage(const std::string& message,
                                                            const std::string& debugMessage) {
    end(false, getMessage(message, debugMessage));
}

void LockTimeCalibrationVCModel::setLockTimeSucessWithMessage(const std::string& message,
                                                              const std::string& debugMessage) {
    end(true, getMessage(message, debugMessage));
}

void LockTimeCalibrationVCModel::end(bool success, const std::string& message) {
    // claimEnd() comes first so that a second ending neither hides the indicator again nor shows
    // another dialog.
    if (!claimEnd()) return;
    // The busy indicator goes before the dialog appears, so that it does not stay up behind it.
    stopResetTimeTimerCount();
    endAfterDialog(success, "", message);
}
