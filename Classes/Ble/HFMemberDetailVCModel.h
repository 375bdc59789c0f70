#pragma once
// Deletes one door card of a lock whose kind is not "1" near the lock: the service makes the deletion
// frame ("%@lock/auth_device.do" op_type "1"), the model relays it unchanged and, once the lock has
// dropped the card (0x2018 with status 0, or 2: no such card), tells the service
// ("%@lock/fk_device_del_success.do"). The operation ends once, with its dialog over the screen, then
// the base's end keeping the link, then `finishHandle` once.
//
//   model->setCurrentViewController(screen);
//   model->requestForDeleteCardCMDWithLock(lock, deviceId, [model, lock, deviceId](auto command) {
//       if (command) model->deleteCMDModel(lock, *command, deviceId, finish);  // else told already
//   });
//
// A fresh model without a screen serves the enrolment's roll-back: requestForDeleteCardSucessWithDevice_id
// alone, showing nothing.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Ble/BaseCMDVCModel.h"
#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Core/Network/ServiceRequest.h"

class HFMemberDetailVCModel : public BaseCMDVCModel {
  public:
    static constexpr const char* kCardOperationPath = "%@lock/auth_device.do";
    static constexpr const char* kCardDeletedPath = "%@lock/fk_device_del_success.do";
    static constexpr const char* kDeleteCardOpType = "1";

    // The deletion frame, or the judged failure; nothing sent, or a reply without a frame, fails
    // quietly (platform::quiet). Whatever failure was sent is told over the screen by then.
    using CommandHandler = std::function<void(platform::Result<std::shared_ptr<KeyCMDModel>> command)>;
    // The reply's "data" (null when it has none), or the judged failure.
    using DataHandler = std::function<void(platform::Result<nlohmann::json> data)>;

    static std::shared_ptr<HFMemberDetailVCModel> create() {
        return std::shared_ptr<HFMemberDetailVCModel>(new HFMemberDetailVCModel);
    }

    // The lock of the running deletion.
    std::shared_ptr<HFUserLockerModel> lockerModel;

    // --- Server work.
    // The deletion frame of the card. Without a lock, its id or a device id nothing is sent. No frame
    // is told over the screen: the service's refusal by its message, a failed request (or a refusal
    // without a message) by "网络请求出错了", a success without "del_command" by "删除门卡失败".
    void requestForDeleteCardCMDWithLock(const std::shared_ptr<HFUserLockerModel>& lock,
                                         const std::string& device_id, CommandHandler finish);
    // "%@lock/auth_device.do" with "op_type" and the stored token added: the reply's "data" on success,
    // else the judged failure ("网络请求出错了" shown over the screen for a failed request).
    void requestForCardOptation(const std::string& code, const nlohmann::json& params, DataHandler finish) {
        postCardOperation(*this, code, params, std::move(finish));
    }
    // The card operation for any model's screen; with `stillShown`, "网络请求出错了" comes after
    // `finish` and only when it then says so.
    static void postCardOperation(const BaseVCModel& model, const std::string& code,
                                  const nlohmann::json& params, DataHandler finish,
                                  std::function<bool()> stillShown = nullptr);
    static std::shared_ptr<KeyCMDModel> parseKeyCMDModelForLock(
        const std::shared_ptr<HFUserLockerModel>& lock, const nlohmann::json& data);
    // Tells the service the lock dropped the card: the judged answer. Without a device id nothing is
    // sent and the answer is a quiet failure.
    void requestForDeleteCardSucessWithDevice_id(const std::string& device_id, service::Done finish);

    // --- Lock work.
    // The whole deletion near the lock; `finish` becomes `finishHandle`. Without a lock: (false, none)
    // at once, no busy indicator.
    void deleteCMDModel(const std::shared_ptr<HFUserLockerModel>& lock,
                        const std::shared_ptr<KeyCMDModel>& command, const std::string& device_id,
                        FinishHandle finish);
    // Relays the frame: done for 0x2018 with status 0 or 2. A lost link or a reply that never came gives
    // the link's error; a frame that does not decode, or any other answer, ends the deletion with
    // "删除门卡失败" first and gives an error of that domain.
    void sendDelCardCmdWith(const std::shared_ptr<KeyCMDModel>& command, Done finish);
    // Tells the lock of `lockerModel` a card result (0x6016): done for 0x2016 with status 0, without
    // ending; any other answer ends the operation with its message and `finish` does not run.
    void sendDeleCardResult(std::uint32_t status, Done finish);

    // --- Ends: once per operation.
    void memberOpSucessWithMessage(const std::string& message, const std::string& debugMessage = {});
    void memberOpFailWithMessage(const std::string& message, const std::string& debugMessage = {});
    void disConnectionLockForFinishMemberOpActionSuccess(bool success, Ended finish) {
        endKeepingLink(success, std::move(finish));
    }

  private:
    HFMemberDetailVCModel() = default;
    // Tells the screen why the frame request gave no frame.
    void tellNoCommand(const platform::Result<nlohmann::json>& data);
    void confirmDeletion(const std::string& device_id);
};
