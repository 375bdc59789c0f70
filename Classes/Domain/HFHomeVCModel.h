#pragma once
// The lock home screen's two requests on one lock: its details ("%@lock/view.do") and an edit of
// them ("%@lock/edit.do"). The caller gets the raw reply and the judged result (code 1000 success)
// and reads the fields it needs; missing arguments fail at once with "参数不全" and send nothing.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Network/ServiceRequest.h"

class MainDataModel;
class KeyCMDModel;
class UnlockVCModel;

class HFHomeVCModel : public BaseVCModel {
  public:
    static constexpr const char* kViewURL = "%@lock/view.do";
    static constexpr const char* kEditURL = "%@lock/edit.do";
    // The reply, or the judged failure (service::refusal); without a lock id, an operation or a session
    // nothing is sent and the failure is no judged one.
    using FinishBlock = std::function<void(service::Answer)>;

    static std::shared_ptr<HFHomeVCModel> create() { return std::make_shared<HFHomeVCModel>(); }

    void requestForLockInfoWithLock_id(const std::string& lockId, FinishBlock finish);
    // The given fields, with "lock_id", "access_token" and "op_type" always this call's own.
    void requestForEditLockInfoWithLock_id(const std::string& lockId, const std::string& opType,
                                           const nlohmann::json& params, FinishBlock finish);

    // An opening of the lock with a model that has no screen of its own: the screen shows only this
    // entry's busy indicator and its refusals. Refused with "门锁已打开" within 5 seconds of the
    // lock's last successful opening, and with "初始化开门指令失败" when no command can be had;
    // both fail with an error of "unlock_error_domain", code -100, the message. A failed opening
    // fails with code -101, "开锁失败" (its reason was the opening model's to show).
    using UnlockFinish = std::function<void(platform::Status opened)>;
    static constexpr const char* kUnlockErrorDomain = "unlock_error_domain";
    static constexpr int kUnlockErrorCode = -100;
    static constexpr int kUnlockFailedCode = -101;
    void startUnlockForModel(const std::shared_ptr<MainDataModel>& lock, UnlockFinish finish);
    void unlockForModel(const std::shared_ptr<MainDataModel>& lock,
                        const std::shared_ptr<KeyCMDModel>& command, UnlockFinish finish);

  private:
    void refuseUnlock(const std::string& message, const UnlockFinish& finish);
    void post(const std::string& url, const nlohmann::json& params, const std::string& opType,
              FinishBlock finish);

    // Kept until the next opening: a model taken down inside its own callback would end its link
    // under itself.
    std::shared_ptr<UnlockVCModel> commandModel_, unlockModel_;
};
