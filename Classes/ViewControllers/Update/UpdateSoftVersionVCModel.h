#pragma once
// The firmware command model both update screens use: the latest version record for a lock's
// hardware ("%@system/app/lock_latest_version"), a search that returns the lock with the versions it
// advertises, and one transfer attempt: find, connect, announce the update (0x600C) and stream the
// image (BleCmdHelper's upload), reporting progress 0.05 (found), 0.1 (connected), then p × 0.9 + 0.1
// for the stream's share p of accepted packets. 0 comes with a connect or announce failure.
//
// An attempt ends once, keeping the link and the found lock (with the model's screen and a message, after
// the failure dialog); the screens close the link when they begin to wait for the restarted lock. The
// model never pops its screen when the link closes (`backForFinish` false): the screens' own outcome
// dialogs must still show after the wait. A cancel (BleService's `cancelSendData`) left from before the
// attempt is ignored; one set during the attempt stops it before the next lock command.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Ble/BaseCMDVCModel.h"
#include "Classes/ViewControllers/Update/UpdateSoftVersionInfoModel.h"
#include "Platform/Foundation/Result.h"

class UpdateSoftVersionVCModel : public BaseCMDVCModel {
  public:
    // The newest record, null when the service has none for the lock; or the judged failure.
    using VersionFinish = std::function<void(platform::Result<UpdateSoftVersionInfoModelPtr> record)>;
    // The lock (never null), or why it was not found.
    using DeviceFinish = std::function<void(platform::Result<BleDevicePtr> device)>;
    // Called several times per attempt: the progress so far (1 when the image is in), or the error
    // that ended the attempt.
    using ProgressFinish = std::function<void(platform::Result<float> progress)>;

    static constexpr const char* kLatestVersionURL = "%@system/app/lock_latest_version";
    static constexpr const char* kAction = "更新门锁系统软件";
    static constexpr const char* kActionFailed = "更新门锁系统软件失败";
    static constexpr const char* kUpdateFailed = "更新失败";
    static constexpr const char* kNotFound = "未找到设备";
    static constexpr const char* kRefused = "门锁不允许更新软件";
    // A begin-update answered with another reply than 0x200C.
    static constexpr const char* kAnnounceFailed = "通知更新失败";
    static constexpr const char* kUpdateEvent = "030301";

    static std::shared_ptr<UpdateSoftVersionVCModel> create() {
        auto model = std::shared_ptr<UpdateSoftVersionVCModel>(new UpdateSoftVersionVCModel);
        model->backForFinish = false;
        return model;
    }

    // Nothing is sent without both arguments (empty counts as absent): a given block gets (none,
    // "参数不全") at once. The request belongs to the model's screen.
    void requestForGetLastLockVersionForHardware_version(const std::optional<std::string>& hardwareVersion,
                                                         const std::optional<std::string>& lockKind,
                                                         VersionFinish finish);

    // Scans; the model's current lock at the first update when it has one, else the first device seen
    // with the address, which becomes the current lock; else the scan's error.
    void searchUpdateSoftLockForIpString(const std::string& ipString, DeviceFinish finish);

    void startUpdateSoftForIpString(const std::string& ipString, std::uint16_t softVersion,
                                    std::uint16_t hardwareVersion, const BleBytes& image,
                                    ProgressFinish finish);
    // The current lock, else a fresh scan for it; the error "未找到设备" (code 1) when none is found.
    void findLockAndUnlockForIpString(const std::string& ipString, DeviceFinish finish);
    // 0x600C with the versions to the connected lock: done, or the reply error, the refusal
    // "门锁不允许更新软件" −100, or "通知更新失败" −100 for another reply.
    void sendUpdateSoftCMDForLock(const BleDevicePtr& lock, std::uint16_t softVersion,
                                  std::uint16_t hardwareVersion, Done finish);
    void sendExecSoftCMDForLock(const BleDevicePtr& lock, const BleBytes& image, ProgressFinish response);

    void updateFailWithMessage(const std::string& message, const std::string& debugMessage = {});
    // The transfer's end: the lock has every packet, or the reply to the last was lost with the link.
    void updateSucessWithmessage(const std::string& message, const std::string& debugMessage = {});
    // The usage event "030301", once the restarted lock advertises the new version: only then is the
    // update known to have taken (the end of a transfer leaves it open), so the screens record it.
    static void recordUpdateSuccess();
    void cancelUpdate() { disConnectionLockForActionSuccess(false); }
    using BaseCMDVCModel::disConnectionLockForActionSuccess;
    void disConnectionLockForActionSuccess(bool success) {
        BaseCMDVCModel::disConnectionLockForActionSuccess(success, nullptr);
    }

  private:
    UpdateSoftVersionVCModel() = default;
    // The cancel flag, when set during the attempt: reports it and fails.
    bool cancelled(const ProgressFinish& finish);
    // Fails the attempt with "更新失败:<the error's domain>".
    void failWithError(const platform::ErrorPtr& error, const char* logFormat);
};
