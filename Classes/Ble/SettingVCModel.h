#pragma once
// The request that deletes a lock from the account ("%@lock/delete.do", op_type "0"): the binding
// withdraws a registration with it after a failed bind, and the lock settings' delete actions send it.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Core/BaseVCModel.h"
#include "Platform/Foundation/Error.h"

class SettingVCModel : public BaseVCModel {
  public:
    // (the reply, the judged result: code 1000 when the lock was deleted). Both at once: a refused
    // deletion shows the reply's own "rlt_msg" before the judged text.
    using Completion = std::function<void(std::optional<nlohmann::json> reply, platform::ErrorPtr error)>;

    static constexpr const char* kDeleteURL = "%@lock/delete.do";

    static std::shared_ptr<SettingVCModel> create() { return std::make_shared<SettingVCModel>(); }

    // Sent for the model's screen, when it has one. Without a lock id nothing is sent and a given
    // block gets (none, "参数不全"). Without a block the reply is judged (a lost session ends) and
    // dropped.
    void requestForDeleteLockWithWithLock_id(const std::string& lockId, Completion finish);
};
