#pragma once
// The lock home screen's two requests on one lock: its details ("%@lock/view.do") and an edit of
// them ("%@lock/edit.do"). The caller gets the raw reply and the judged result (code 1000 success)
// and reads the fields it needs; missing arguments give (none, none) at once and send nothing.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Network/NetWorkRemind.h"

class HFHomeVCModel : public BaseVCModel {
  public:
    static constexpr const char* kViewURL = "%@lock/view.do";
    static constexpr const char* kEditURL = "%@lock/edit.do";
    using FinishBlock = std::function<void(std::optional<nlohmann::json>, NetWorkRemindResultPtr)>;

    static std::shared_ptr<HFHomeVCModel> create() { return std::make_shared<HFHomeVCModel>(); }

    void requestForLockInfoWithLock_id(const std::string& lockId, FinishBlock finish);
    // The given fields, with "lock_id", "access_token" and "op_type" always this call's own.
    void requestForEditLockInfoWithLock_id(const std::string& lockId, const std::string& opType,
                                           const nlohmann::json& params, FinishBlock finish);

  private:
    void post(const std::string& url, const nlohmann::json& params, const std::string& opType, FinishBlock finish);
};
