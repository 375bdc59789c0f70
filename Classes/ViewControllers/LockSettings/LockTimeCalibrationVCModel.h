#pragma once
// Sets the current lock's clock to the phone's (0x6002 with the phone's Unix seconds, taken when the
// command is built): find the lock (connected, remembered, then a scan), connect, send, and end once
// with a dialog that stays until dismissed, after which the base ends the operation keeping the link;
// the screen closes the link when it goes. Each outcome records its usage event, "030401" to "030601".
// The server-time request comes from the binding model this derives from.
//
//   model->setCurrentViewController(screen);
//   model->findLockAndSetTimeForIpString(lockNo);   // "校准时间成功", or why not

#include <memory>
#include <string>

#include "Classes/Ble/AddLockerVCModel.h"

class LockTimeCalibrationVCModel : public AddLockerVCModel {
  public:
    static constexpr const char* kNotFound = "未找到设备";
    static constexpr const char* kNoService = "连接上设备无服务";
    static constexpr const char* kNotConnected = "未连接上设备";
    static constexpr const char* kFailed = "校准时间失败";
    static constexpr const char* kSucceeded = "校准时间成功";

    static std::shared_ptr<LockTimeCalibrationVCModel> create() {
        return std::shared_ptr<LockTimeCalibrationVCModel>(new LockTimeCalibrationVCModel);
    }

    // The whole calibration of the lock at that address, reported by dialog.
    void findLockAndSetTimeForIpString(const std::string& ipString);
    // --- Steps of the running calibration.
    void startSetLockerTime();
    // `finish` runs on success only.
    void sendResetTimeWithFinish(Finish finish);
    // --- Endings (once per calibration).
    void setLockTimeFailWithMessage(const std::string& message, const std::string& debugMessage = {});
    void setLockTimeSucessWithMessage(const std::string& message, const std::string& debugMessage = {});
    // Hides the screen's busy indicator.
    void stopResetTimeTimerCount() { hidHUD(); }

  private:
    LockTimeCalibrationVCModel() = default;
    bool running(std::uint64_t calibration) const { return calibration == calibration_; }
    void end(bool success, const std::string& message);

    std::uint64_t calibration_ = 0;
};
