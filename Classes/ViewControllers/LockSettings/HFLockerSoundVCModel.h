#pragma once
// A lock's voice mode over Bluetooth LE (32 bits, 0 on, 1 off) and the user's voice settings on the
// service. Setting finds the lock by its address (connected or remembered devices first), connects,
// queries the mode (0x601A) and sends the new one (0x6019) only when it differs. The operation ends
// once: the HUD goes, the link stays open, the outcome dialog shows on the screen and then the finish
// handle runs. Link callbacks hold the model weakly: a model freed mid-operation does nothing more, and
// the base closes the link as it goes.
//
//   model->setCurrentViewController(screen);
//   model->backForFinish = false;
//   model->setLockerAudioMode(1, lock, [](bool ok, ErrorPtr) { ... });   // after "设置成功" shows
//
// The voice reminder screen turns `showsSuccess` off: the service still has to take the change.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Ble/BaseCMDVCModel.h"
#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Platform/Foundation/Result.h"

class HFLockerSoundVCModel : public BaseCMDVCModel {
  public:
    static constexpr const char* kEditPath = "%@lock/lock_voice_config_edit.do";
    static constexpr const char* kSetDone = "设置成功";
    static constexpr const char* kSetFailed = "设置失败";
    static constexpr const char* kNotFound = "未发现设备";
    static constexpr const char* kConnectFailed = "连接设备失败";
    static constexpr const char* kQueryFailed = "查询门锁语音模式失败";
    static constexpr const char* kMissingArguments = "参数不全";

    // The lock's voice mode, or why it could not be read (a quiet failure: no lock was given, or the
    // link gave no reason).
    using ModeHandler = std::function<void(platform::Result<std::uint32_t> mode)>;
    // The judged answer; a failure's error is its NetWorkRemindResult.
    using ReplyHandler = service::Done;

    static std::shared_ptr<HFLockerSoundVCModel> create() {
        return std::shared_ptr<HFLockerSoundVCModel>(new HFLockerSoundVCModel);
    }

    // The lock of the running operation, found and framed by its lock_no.
    std::shared_ptr<HFUserLockerModel> lockerModel;
    // Off: a success ends without its "设置成功" (failures still show theirs), for a caller whose
    // change is not done when the lock has taken it; that caller says it itself.
    bool showsSuccess = true;

    // Makes the lock's voice mode equal to `mode`; without a lock (false, none) at once and nothing else.
    void setLockerAudioMode(std::uint32_t mode, const std::shared_ptr<HFUserLockerModel>& lock,
                            FinishHandle finish);
    // Reports the voice settings. With `appendParams` its "operation" is set and its JSON goes as
    // "params_conf" (the caller's dictionary is changed); without it only "lock_id" and "access_token"
    // go. An absent lock id, operation or token: the "参数不全" result and nothing is sent.
    void requestForLockSoundWithoperation(const std::optional<std::string>& operation,
                                          const std::optional<std::string>& lockId,
                                          const std::optional<std::string>& token,
                                          nlohmann::json* appendParams, ReplyHandler finishBlock);
    // Finds, connects and reads the mode, with no dialog; the link stays open.
    void getLockerAudioModeForLockerMode(const std::shared_ptr<HFUserLockerModel>& lock, ModeHandler finish);

    // --- Steps of the running operation, on the connected lock.
    void sendQueryLockAudioModeCMDFinish(ModeHandler finish);
    void sendSetLockAudioModeCMDWithAudio_mode(std::uint32_t mode, Done finish);

    // --- Endings (once per operation): the HUD goes, the dialog shows, then `finishHandle`.
    void setLockerAudioModeSucessWithMessage(const std::string& message,
                                             const std::string& debugMessage = {});
    void setLockerAudioModeFailWithMessage(const std::string& message, const std::string& debugMessage = {});
    // Ends keeping the link, runs `finish`, then `finishHandle` with the flag.
    void disConnectionLockForFinishSetLockPWActionSuccess(bool success, Ended finish) {
        endKeepingLink(success, std::move(finish));
    }

  private:
    HFLockerSoundVCModel() = default;
    // Starts an operation on the lock: its steps carry its number.
    std::uint64_t begin(const std::shared_ptr<HFUserLockerModel>& lock);
    bool running(std::uint64_t operation) const { return operation == operation_; }
    // Finds the lock; `found` runs only when it was, `notFound` after the logged find error.
    void findLock(std::uint64_t operation, std::function<void()> notFound, std::function<void()> found);
    // connectLock answering once, whatever the link reports later.
    void connectOnce(std::uint64_t operation, Done finish);
    void commandFrame(const char* action);
    void end(bool success, const std::string& message);

    std::string address_;
    std::uint64_t operation_ = 0;
};
