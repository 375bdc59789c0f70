#pragma once
// Deletes one door card of a lock whose kind is not "1" near the lock: the service makes the deletion
// frame ("%@lock/auth_device.do" op_type "1"), the model relays it unchanged and, once the lock has
// dropped the card (0x2018 with status 0, or 2: no such card), tells the service
// ("%@lock/fk_device_del_success.do"). The operation ends once, with its dialog over the screen, then
// the base's end keeping the link, then `finishHandle` once.
//
//   model->setCurrentViewController(screen);
//   model->requestForDeleteCardCMDWithLock(lock, deviceId, [model, lock, deviceId](auto command, auto) {
//       if (command) model->deleteCMDModel(lock, command, deviceId, finish);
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

class HFMemberDetailVCModel : public BaseCMDVCModel {
  public:
    static constexpr const char* kCardOperationPath = "%@lock/auth_device.do";
    static constexpr const char* kCardDeletedPath = "%@lock/fk_device_del_success.do";
    static constexpr const char* kDeleteCardOpType = "1";

    using CommandHandler =
        std::function<void(std::shared_ptr<KeyCMDModel> command, platform::ErrorPtr error)>;
    using DataHandler = std::function<void(std::optional<nlohmann::json> data, platform::ErrorPtr error)>;

    static std::shared_ptr<HFMemberDetailVCModel> create() {
        return std::shared_ptr<HFMemberDetailVCModel>(new HFMemberDetailVCModel);
    }

    // The lock of the running deletion.
    std::shared_ptr<HFUserLockerModel> lockerModel;

    // --- Server work.
    // The deletion frame of the card. Without a lock, its id or a device id: (none, none), nothing sent.
    // A reply without "del_command" gives no command and no error.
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
    // Tells the service the lock dropped the card: (true, none), else (false, the failure). Without a
    // device id: (false, none), nothing sent.
    void requestForDeleteCardSucessWithDevice_id(const std::string& device_id, BoolHandler finish);

    // --- Lock work.
    // The whole deletion near the lock; `finish` becomes `finishHandle`. Without a lock: (false, none)
    // at once, no busy indicator.
    void deleteCMDModel(const std::shared_ptr<HFUserLockerModel>& lock,
                        const std::shared_ptr<KeyCMDModel>& command, const std::string& device_id,
                        FinishHandle finish);
    // Relays the frame: (true, none) for 0x2018 with status 0 or 2. A lost link or a reply that never
    // came gives (false, error); any other answer ends the deletion with "删除门卡失败" first.
    void sendDelCardCmdWith(const std::shared_ptr<KeyCMDModel>& command, BoolHandler finish);
    // Tells the lock of `lockerModel` a card result (0x6016): (true, none) for 0x2016 with status 0,
    // without ending; any other answer ends the operation with its message.
    void sendDeleCardResult(std::uint32_t status, BoolHandler finish);

    // --- Ends: once per operation.
    void memberOpSucessWithMessage(const std::string& message, const std::string& debugMessage = {});
    void memberOpFailWithMessage(const std::string& message, const std::string& debugMessage = {});
    void disConnectionLockForFinishMemberOpActionSuccess(bool success, BoolHandler finish) {
        endKeepingLink(success, std::move(finish));
    }

  private:
    HFMemberDetailVCModel() = default;
    void confirmDeletion(const std::string& device_id);
};
