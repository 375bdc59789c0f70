#pragma once
// Enrols one door card on the current lock and registers it with the service. The screen first asks
// for the service's add-card command, lets the user name the card, then runs it:
//
//   model->requesetForAddCardCmdFor(lock, [model, lock](auto command) {
//       if (command) model->addCardForLockData(lock, *command, "门卡3", finish);
//   });
//
// One run: find and connect the lock, relay the command (0x6014), poll the lock every 3 seconds for
// at most 30 until it has read a card (0x6015; without Bluetooth a poll ends the run as a failed
// connection does), register the card ("%@lock/auth_device.do" op_type "0"), tell the lock the
// result (0x6016) and withdraw the registration when the lock refuses it. A result whose answer is
// lost leaves open whether the lock keeps the card: the lock is asked (0x6015) and told again while it
// still waits for the result; the registration stays unless the lock refused, so a card the lock may
// hold is never left off the owner's lists. The run ends once: the base's end keeping the link,
// `finishHandle` once, then on a failure its dialog over the screen.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Ble/BaseCMDVCModel.h"
#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Core/Models/PeopleRecords.h"
#include "Platform/Foundation/Result.h"

class MainModel;

class HFAddDoorCardVCModel : public BaseCMDVCModel {
  public:
    static constexpr const char* kAddCardOpType = "0";
    static constexpr const char* kCardsPath = "%@lock/device_list.do";
    // Polling: a poll every kPollInterval seconds, none begun after kPollLimit seconds.
    static constexpr double kPollInterval = 3;
    static constexpr double kPollLimit = 30;
    static constexpr const char* kTimeOutDomain = "查询超时";
    static constexpr int kTimeOutCode = -1000;
    static constexpr const char* kMissingValueDomain = "请求参数不能为空";
    static constexpr int kMissingValueCode = -100;
    // A reply that holds no add-card command; the screen shows it as a failed request.
    static constexpr const char* kNoCommandDomain = "添加门卡指令为空";

    // The command, or the failure: the judged one of the request, or kNoCommandDomain.
    using CommandHandler = std::function<void(platform::Result<std::shared_ptr<KeyCMDModel>> command)>;
    // The card as the lock reported it: "step_status", "card_num", "start_time", "end_time" (both in
    // milliseconds) and "pwd_no"; or the failure that ended the polling.
    using CardHandler = std::function<void(platform::Result<nlohmann::json> card)>;
    // The lock's cards as the service lists them, or the failure.
    using CardsHandler =
        std::function<void(platform::Result<std::vector<std::shared_ptr<HFCardDataModel>>> cards)>;
    // The reply's "data" (null when it has none), or the failure.
    using DataHandler = std::function<void(platform::Result<nlohmann::json> data)>;

    static std::shared_ptr<HFAddDoorCardVCModel> create() {
        return std::shared_ptr<HFAddDoorCardVCModel>(new HFAddDoorCardVCModel);
    }

    // The lock of the current run.
    std::shared_ptr<HFUserLockerModel> lockerModel;

    // --- Server work.
    // The add-card command ("%@command/get_command.do" op_type "2"); kNoCommandDomain when the reply
    // holds none; the judged failure for a failed request. Shows nothing.
    void requesetForAddCardCmdFor(const std::shared_ptr<HFUserLockerModel>& lock, CommandHandler finish);
    // The lock's cards ("%@lock/device_list.do"), for a name none of them holds. Shows nothing.
    void requestCardsOf(const std::shared_ptr<HFUserLockerModel>& lock, CardsHandler finish);
    // The registration. Without one of the six values: "请求参数不能为空" (−100), nothing sent.
    void requestForAddCardWithLock_id(const std::optional<std::string>& lock_id,
                                      const std::optional<std::string>& key,
                                      const std::optional<std::string>& pwd_no,
                                      const std::optional<std::string>& remark_name,
                                      const std::optional<std::string>& valid_time_start,
                                      const std::optional<std::string>& valid_time_end, DataHandler finish);
    // One card operation: the reply's "data", or the judged failure; "网络请求出错了" for a failed
    // request only when no run ended in `finish`.
    void requestForCardOptation(const std::string& code, const nlohmann::json& params, DataHandler finish);

    // --- The run. `finish` becomes `finishHandle`; without a lock: (false, none) at once, nothing shown.
    void addCardForLockData(const std::shared_ptr<HFUserLockerModel>& lock,
                            const std::shared_ptr<KeyCMDModel>& command, const std::string& cardName,
                            FinishHandle finish);
    // Relays the command: done for 0x2014 with status 0; else the transport error, or
    // "BSErrorCodeDomain" 109 for no usable reply or a refusal, 110 for another reply. A refusal the
    // lock gives a reason for (no right, every slot taken) ends the run with its text before `finish`.
    void sendAddCardCmdWith(const std::shared_ptr<KeyCMDModel>& command, Done finish);
    // One poll and the ones after it, 3 seconds apart, until a card is read (the card), the time is
    // up ("查询超时" −1000), or the lock holds the card already or Bluetooth is unavailable for a poll's
    // connection (the run fails, `finish` is not called). A model gone meanwhile polls no more and
    // reports nothing.
    void sendQueryAddCardStartTime(double startSeconds, CardHandler finish);
    void uploadCardInfo(const nlohmann::json& card, const std::string& cardName);
    // Tells the lock the result; done when it acknowledged (or, its answer lost, the lock shows it took
    // the result). A refusal withdraws the registration and fails the run; an outcome the lock cannot
    // tell fails the run and keeps the registration; `finish` then does not run.
    void sendAddCardResult(std::uint32_t status, const std::string& device_id, Done finish);

    // --- Ends: once per run.
    void addCardSucessWithMessage(const std::string& message, const std::string& debugMessage = {});
    void addCardFailWithMessage(const std::string& message, const std::string& debugMessage = {});
    void disConnectionLockForFinishAddCardActionSuccess(bool success, Ended finish) {
        endKeepingLink(success, std::move(finish));
    }

  private:
    HFAddDoorCardVCModel() = default;
    void endRun(bool success, const std::string& message);
    // With no lock found: the run fails with "未发现设备" and the log says so.
    bool foundLock();
    void pollAgain(double startSeconds, CardHandler finish);
    // Sends the result on the link (reconnected when lost) and judges its answer.
    void tellResult(std::uint32_t status, const std::string& device_id, bool again, Done finish);
    // The result's answer was lost: what the lock's card query says decides.
    void askLockAfterLostResult(std::uint32_t status, const std::string& device_id, bool again,
                                Done finish);
    void withdraw(const std::string& device_id);

    std::shared_ptr<MainModel> mainModel_;
    // The run's lock, for the polls to reconnect it.
    BleDevicePtr lockDevice_;
    // The card the lock read in this run.
    std::optional<std::uint32_t> cardRead_;
};
