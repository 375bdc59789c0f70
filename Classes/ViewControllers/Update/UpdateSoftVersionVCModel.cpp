/*
 * Carries out the service and Bluetooth side of a firmware update. Apart from the update itself it
 * fetches the latest firmware record and searches for a lock by address.
 * startUpdateSoftForIpString runs the update as nested callbacks: find, connect, announce the
 * versions, send the image. Before going on, these steps check that the model still lives, that
 * the end has not been claimed and, between steps, that no cancel is set. Progress and errors go
 * to one callback, while the closing dialog is reached through claimEnd, so the first ending wins
 * and later ones do nothing.
 */
#include "Classes/ViewControllers/Update/UpdateSoftVersionVCModel.h"

#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/Ble/BleService.h"
#include "Classes/Ble/SendKeyVCModel.h"
#include "Classes/Core/Network/ReplyFields.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Protocol/BleCodes.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

namespace {

// Fixed marks on the progress scale: finding the lock reaches 0.05 and connecting 0.1. The image
// takes the remaining 0.9, so the formula in sendExecSoftCMDForLock has to change together with
// kConnectedProgress.
constexpr float kFoundProgress = 0.05f;
constexpr float kConnectedProgress = 0.1f;
constexpr int kNotFoundCode = 1;

std::string describe(const platform::ErrorPtr& error) {
    return error ? error->localizedDescription() : std::string("(null)");
}

// Fills only the first "%@" and returns a text without one unchanged.
std::string replaced(std::string format, const std::string& value) {
    if (auto at = format.find("%@"); at != std::string::npos) format.replace(at, 2, value);
    return format;
}

}  // namespace

// Answers in one of three ways: a record, a successful null when the service has no data for the
// lock, or an error. A missing or empty argument is answered with an error at once and nothing is
// sent.
void UpdateSoftVersionVCModel::requestForGetLastLockVersionForHardware_version(
    const std::optional<std::string>& hardwareVersion, const std::optional<std::string>& lockKind,
    VersionFinish finish) {
    const auto url = serviceURL(kLatestVersionURL);
    if (!hardwareVersion || hardwareVersion->empty() || !lockKind || lockKind->empty()) {
        if (finish) finish(SendKeyVCModel::missingArguments(url));
        return;
    }
    // Nobody to hear the answer: nobody judges it.
    const bool judge = static_cast<bool>(finish);
    // The judge flag was read beforehand because finish is moved into the callback in this same
    // call, and the order in which arguments are evaluated is not fixed.
    service::send(*this, url, {{"hardware_version", *hardwareVersion}, {"lock_kind", *lockKind}},
                  [url, finish = std::move(finish)](service::Answer answer) {
                      if (!finish) return;
                      // Without "data" the service knows no version for the lock; a record of another
                      // type cannot be read, and fails the request.
                      const auto data = reply_field::read(url, answer, reply_field::optionalDataObject);
                      if (data) {
                          // Stays null when the reply holds no data object, and null is then
                          // passed on as a success.
                          UpdateSoftVersionInfoModelPtr record;
                          if (data->is_object()) record = UpdateSoftVersionInfoModel::fromData(*data);
                          return finish(record);
                      }
                      auto judged = service::refusal(data);
                      DDLoggerHelper::logForRequesetError(judged, kActionFailed, "获取更新指令包失败");
                      finish(judged);
                  },
                  {.judge = judge});
}

// Scans until a device with the given address turns up. An update without a match gives no answer
// and the search waits for the next one; an error from the scan ends it.
void UpdateSoftVersionVCModel::searchUpdateSoftLockForIpString(const std::string& ipString,
                                                               DeviceFinish finish) {
    auto weak = weakAs<UpdateSoftVersionVCModel>();
    // Scan updates keep coming until the scan stops: the search answers once.
    auto answered = std::make_shared<bool>(false);
    BleService::sharedInstance()->scanMorvanesUpdateHandle(
        [weak, ipString, finish, answered](platform::Result<std::vector<BleDevicePtr>> devices) {
            auto self = weak.lock();
            if (!self || *answered) return;
            // The flag is set before anything else is called, so a scan update that arrives while
            // the scan is stopping or finish is running is ignored. The scan is stopped here only
            // when a device was found.
            auto answer = [&](platform::Result<BleDevicePtr> device) {
                *answered = true;
                if (device) BleService::sharedInstance()->stopMorvanesScan();
                if (finish) finish(std::move(device));
            };
            // A lock that is already current is the answer before the scan's result is looked at,
            // so it wins even over a scan error.
            if (self->currentLock()) return answer(self->currentLock());
            if (!devices) return answer(devices.error());
            for (const auto& device : *devices) {
                if (device && device->ipString == ipString) {
                    // Made current before answering, because the later steps take the lock from
                    // currentLock.
                    self->changeCurrentLock(device);
                    return answer(device);
                }
            }
        },
        this);
}

// Answers at once with the current lock when there is one. Otherwise it searches, and since that
// search reports only that it is over, currentLock decides between the device and a not-found
// error.
void UpdateSoftVersionVCModel::findLockAndUnlockForIpString(const std::string& ipString,
                                                            DeviceFinish finish) {
    if (currentLock()) {
        if (finish) finish(currentLock());
        return;
    }
    auto weak = weakAs<UpdateSoftVersionVCModel>();
    findLockForIpString(ipString, true, [weak, finish] {
        auto self = weak.lock();
        if (!self || !finish) return;
        if (self->currentLock()) return finish(self->currentLock());
        finish(platform::makeError(kNotFoundCode, kNotFound));
    });
}

// Runs one whole attempt. finish is called many times, with rising progress or with errors, so its
// owner must cope with repeated calls. The image and both versions are copied into the callbacks,
// so they outlast the caller's own data.
void UpdateSoftVersionVCModel::startUpdateSoftForIpString(const std::string& ipString,
                                                          std::uint16_t softVersion,
                                                          std::uint16_t hardwareVersion,
                                                          const BleBytes& image, ProgressFinish finish) {
    beginOperation();
    // A cancel left from an earlier attempt is not meant for this one.
    BleService::sharedInstance()->setCancelSendData(false);
    auto weak = weakAs<UpdateSoftVersionVCModel>();
    findLockAndUnlockForIpString(ipString, [weak, softVersion, hardwareVersion, image,
                                            finish](platform::Result<BleDevicePtr> found) {
        auto self = weak.lock();
        // Once the end has been claimed, a late answer is dropped without calling finish.
        if (!self || self->endClaimed()) return;
        if (!found) {
            if (finish) finish(found.error());
            self->updateFailWithMessage(kUpdateFailed, kNotFound);
            DDLoggerHelper::logForFindLockError(found.error(), kActionFailed, kNotFound);
            return;
        }
        if (finish) finish(kFoundProgress);
        // A cancel cannot interrupt a step that is waiting for its answer, so it is looked at
        // between steps; cancelled has already reported it when it returns true.
        if (self->cancelled(finish)) return;
        const BleDevicePtr device = *found;
        // The link keeps this block for its drop report: only the first answer is the connection's.
        auto answered = std::make_shared<bool>(false);
        self->connectLock(device, [weak, device, softVersion, hardwareVersion, image, finish, answered](
                                      platform::Status connected) {
            auto self = weak.lock();
            if (!self || self->endClaimed() || *answered) return;
            *answered = true;
            const auto error = platform::reasonOf(connected);
            if (!connected) {
                // Reported twice, as the connect step and as the attempt's end.
                if (finish) finish(connected.error());
                // UpdateSoftVersionVC shows a single dialog for this pair, by means of its
                // attemptFailed_ flag.
                if (finish) finish(connected.error());
                self->updateFailWithMessage(kUpdateFailed, "连接设备失败");
                DDLoggerHelper::logForConnectError(error, kActionFailed, "连接设备失败");
                return;
            }
            if (finish) finish(kConnectedProgress);
            self->hidHUD();
            // The command helper is set up for this lock's address before the first command, the
            // announcement below, is sent.
            initializeBleCmdHelperForLockIp(device->ipString);
            if (self->cancelled(finish)) return;
            self->sendUpdateSoftCMDForLock(device, softVersion, hardwareVersion,
                                           [weak, device, image, finish](platform::Status announced) {
                                               auto self = weak.lock();
                                               if (!self || self->endClaimed()) return;
                                               if (!announced) {
                                                   if (finish) finish(platform::Failure{announced.error()});
                                                   self->failWithError(announced.error(),
                                                                       "通知更新失败,error:%@");
                                                   return;
                                               }
                                               if (self->cancelled(finish)) return;
                                               // The image goes out only after the lock has
                                               // accepted the announced versions.
                                               self->sendExecSoftCMDForLock(device, image, finish);
                                           });
        });
    });
}

// Announces the versions and sorts the reply. A begin-update reply with status 0 is a success and
// one with another status a refusal. A reply that cannot be parsed or is of another type counts as
// a failed announcement, and a transport error is passed on as it is.
void UpdateSoftVersionVCModel::sendUpdateSoftCMDForLock(const BleDevicePtr&, std::uint16_t softVersion,
                                                        std::uint16_t hardwareVersion, Done finish) {
    BleCmdHelper::sendBeginUpdateCmd(
        std::nullopt, BleService::sharedInstance(), softVersion, hardwareVersion,
        [finish](const platform::Result<BleBytes>& reply) {
            if (!finish) return;
            if (!reply) return finish(reply.error());
            auto ack = BleCmdHelper::parseReply(BleService::sharedInstance(), reply);
            if (ack && ack->cmdType() == kBleReplyBeginUpdate && ack->status() == 0) return finish({});
            if (ack && ack->cmdType() == kBleReplyBeginUpdate)
                return finish(platform::makeError(BleCmdHelper::kErrorCode, kRefused));
            finish(platform::makeError(BleCmdHelper::kErrorCode, kAnnounceFailed));
        });
}

void UpdateSoftVersionVCModel::sendExecSoftCMDForLock(const BleDevicePtr&, const BleBytes& image,
                                                      ProgressFinish response) {
    auto weak = weakAs<UpdateSoftVersionVCModel>();
    auto service = BleService::sharedInstance();
    // The sender's progress p is mapped to p * 0.9 + 0.1, so 0 gives 0.1, half gives 0.55 and 1
    // gives 1.
    BleCmdHelper::sendExecUpdateCmdForService(service, currentLock(), image,
                                              [weak, response](platform::Result<double> progress) {
                                                  // The caller hears the report before the model is
                                                  // checked, so it gets progress and errors even when
                                                  // the model is gone, and before the closing dialog
                                                  // is asked for.
                                                  if (response) {
                                                      if (!progress)
                                                          response(progress.error());
                                                      else
                                                          response(static_cast<float>(*progress * 0.9 + 0.1));
                                                  }
                                                  auto self = weak.lock();
                                                  if (!self) return;
                                                  if (!progress)
                                                      return self->failWithError(progress.error(),
                                                                                 "更新失败,error:%@");
                                                  // A repeated report of 1 does no harm, as claimEnd
                                                  // lets only the first one end the operation.
                                                  if (*progress >= 1.0) self->updateSucessWithmessage("");
                                              });
}

// Uses up a pending cancel: the flag is cleared, finish gets the cancel error and the operation
// ends as a failure. When this returns true, the caller must stop without reporting anything more.
bool UpdateSoftVersionVCModel::cancelled(const ProgressFinish& finish) {
    auto service = BleService::sharedInstance();
    if (!service->cancelSendData()) return false;
    service->setCancelSendData(false);
    auto error = platform::makeError(BleCmdHelper::kErrorCode, BleCmdHelper::kUpdateCancelled);
    if (finish) finish(error);
    failWithError(error, "更新失败,error:%@");
    return true;
}

// The log gets the error's full description, while the dialog text is built from its domain; a
// null error appears as "(null)" in both.
void UpdateSoftVersionVCModel::failWithError(const platform::ErrorPtr& error, const char* logFormat) {
    DDLoggerHelper::logForActionEndWithMainActionMessage(kAction, replaced(logFormat, describe(error)));
    updateFailWithMessage(replaced("更新失败:%@", error ? error->domain : std::string("(null)")));
}

void UpdateSoftVersionVCModel::updateFailWithMessage(const std::string& message,
                                                     const std::string& debugMessage) {
    // Several failure paths can meet here for one attempt; whoever claims the end first chooses
    // the dialog, and the rest return without showing one.
    if (!claimEnd()) return;
    endAfterDialog(false, "", getMessage(message, debugMessage));
}

void UpdateSoftVersionVCModel::updateSucessWithmessage(const std::string& message,
                                                       const std::string& debugMessage) {
    // Shares the claim with the failure path, so a success that arrives after a failure has ended
    // the operation is dropped.
    if (!claimEnd()) return;
    endAfterDialog(true, "", getMessage(message, debugMessage));
}

void UpdateSoftVersionVCModel::recordUpdateSuccess() {
    StatisticsHelper::clickLogEventWithEventID(kUpdateEvent);
}
