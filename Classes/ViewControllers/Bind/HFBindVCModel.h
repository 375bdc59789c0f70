#pragma once
// Binds one lock the search found to the signed-in user's account: the lock hands over its key, the
// service registers the lock to the user, and the lock gets its clock and the service's function
// password.
//
//   bindModel->bindLock(device, [weak](platform::Status bound) {
//       ...  // bound.error(): domain "绑定门锁", code 0, the message to show as its description
//   });
//
// - `finish` runs exactly once per run `bindLock` accepted, on the main loop, after the link to the
//   lock is closed; a run that fails at once (a null lock: "门锁不能为空！", Bluetooth off) answers
//   inside the call. A model let go of during a run never calls back.
// - A failure's message is what the search screen shows in its dialog: the step that failed
//   ("设备连接失败", "获取秘钥失败！", "校准门锁时间失败", ...), "门锁已被安装" for a lock bound
//   already, else the service's refusal (or "门锁安装失败" when it gives no text).
// - A run that fails after the service registered the lock withdraws that registration once
//   ("%@lock/delete.do"), so the lock can be added again; a failure before it withdraws nothing.
// - The function-password relay and the battery reading never fail a run. A relay the lock refuses
//   (0x2005 with a failing status) is reported to the service ("%@pwd/fk_del_fail.do" with the
//   password's "pwd_no" from the registration), which would otherwise keep the password it drew and
//   show the owner digits the lock does not hold; a relay whose answer never came is not: the lock
//   may hold it.
// - During a run the lock is the model's current lock. Afterwards the lock keeps `lock_id` and its
//   `extraInfo` entries (the remark, the relayed command and its password's number); the next run
//   clears `lock_id`, the command and the number first, so it never withdraws or reports what an
//   earlier run registered.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Ble/BaseCMDVCModel.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Domain/LockNotifications.h"
#include "Protocol/BleCmdAck.h"

class HFBindVCModel : public BaseCMDVCModel {
  public:
    // Bound, or the failure whose description is the message to show.
    using BindFinish = std::function<void(platform::Status bound)>;
    // The reply, or the judged failure (service::refusal finds its code and message).
    using RegistrationFinish = std::function<void(service::Answer reply)>;

    static constexpr const char* kAddURL = "%@lock/add.do";
    static constexpr const char* kErrorDomain = "绑定门锁";
    // `extraInfo` entries of the lock: the remark the user typed, the relayed command.
    static constexpr const char* kRemarkNameKey = "lock_remark_name";
    static constexpr const char* kFuncPwdCommandKey = "func_pwd_command";
    // ... and the number of the password the relayed command sets (the registration's "pwd_no").
    static constexpr const char* kFuncPwdNoKey = "func_pwd_no";
    // The service's code for a registration it refuses because the lock may be someone else's; the
    // message shown gets "门锁可能已被人安装。" added.
    static constexpr const char* kBlockedCode = "BLM03107";

    // A lock's reply parsed under the connected lock's type; none when it does not parse.
    static std::shared_ptr<BleCmdAck> parsedReply(const platform::Result<BleBytes>& reply);
    // The reply has the code and status 0.
    static bool acceptedReply(const std::shared_ptr<BleCmdAck>& ack, std::int32_t code);
    static bool acceptedReply(const platform::Result<BleBytes>& reply, std::int32_t code) {
        return acceptedReply(parsedReply(reply), code);
    }
    // The key of a fetch-key reply in standard Base64; empty without one.
    static std::string keyTextOf(const std::shared_ptr<BleCmdAck>& ack);
    // The registration's lock fields: "lock_key" and a version the advertisement lacked left out.
    static nlohmann::json installFieldsFor(const std::shared_ptr<BleCmdAck>& ack, const BleDevice& lock,
                                           const std::string& name);

    static std::shared_ptr<HFBindVCModel> create() {
        return std::shared_ptr<HFBindVCModel>(new HFBindVCModel);
    }

    // The reply to the fetch-key command; its data is the key sent to the service.
    std::shared_ptr<BleCmdAck> cmdAck;

    // Starts a run; `finish` is called once when it ends. Refused (false, nothing called) while a run
    // is under way.
    bool bindLock(const BleDevicePtr& lock, BindFinish finish);
    bool isBinding() const { return running_; }
    // The run's lock.
    const BleDevicePtr& bindingLock() const { return lock_; }

    // --- The steps, in order.
    void connectToDevice(const BleDevicePtr& lock);
    void initializeBleCmdHelper();
    void sendFetchKeyCmd();
    void requestForAddLockForName(const std::string& name);
    // The registration's fields; "lock_key" and a version the advertisement lacked are left out.
    nlohmann::json installRequestParamsForName(const std::string& name) const;
    // Judged here, as the layer would (an unanswered request too); nothing is called without a block.
    void requestForAddLockWithParams(const nlohmann::json& params, RegistrationFinish finish);
    void sendResetTimeCmd();
    void sendFetchKeySuccCmd();
    void setFuncationPassword();
    void getAndUploadLockPower();
    void bindLockSuccess();
    void bindLockFail(const std::string& message);

    // What the lock made of a relayed command: taken (0x2005 with status 0), refused (0x2005 with
    // another status), or no answer that says (none, or another one).
    enum class RelayOutcome { Taken, Refused, Unanswered };
    static RelayOutcome relayOutcomeOf(const platform::Result<BleBytes>& reply);
    // Relays the bytes (none: nothing is sent).
    void sendResetCmdForDevice(const BleDevicePtr& device, const std::optional<BleBytes>& command,
                               std::function<void(RelayOutcome outcome)> finish);
    // The battery level, or none on any failure.
    void sendGetPowerCMDForLock(const BleDevicePtr& device,
                                std::function<void(std::optional<int> level)> finish);
    // Drops the link's pending handlers and disconnects; `finish` runs once the disconnection is
    // reported, at once without a connected lock or with Bluetooth unavailable.
    void clearCurrentConnectFinish(std::function<void()> finish);
    // Tells the service a function password did not reach the lock; the run calls it for a refusal.
    void resetFunPWFailRequest(const std::string& lockId, const std::string& pwdNo);

  private:
    // The lock keeps the type it advertised: the stored current lock is another lock.
    HFBindVCModel() { lockTypeFromCurrentLock = false; }
    // A step's callback belongs to the run under way.
    bool current(unsigned run) const { return run == run_ && running_ && !endClaimed(); }
    void endRun(platform::Status bound);
    std::string remarkName() const;

    BleDevicePtr lock_;
    BindFinish finish_;
    unsigned run_ = 0;
    bool running_ = false;
    // The connection step has reported; a later report of the connection is the link dropping.
    bool connected_ = false;
};
