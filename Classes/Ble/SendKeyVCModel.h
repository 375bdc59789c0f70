#pragma once
// The server calls of the keypad-password cycle shared by the password, key, unlock and binding
// features: ask for a password change (the server makes the lock command), report that the lock
// refused it or deleted passwords, and view a lock's passwords. A missing required argument is
// answered at once with "参数不全" and sends nothing. A request is sent for the model's screen (none
// when it has none).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/BaseVCModel.h"
#include "Platform/Foundation/Error.h"

class SendKeyVCModel : public BaseVCModel {
  public:
    // (the reply dictionary, the judged result or the request error). Both at once: a command request
    // without usable "data" hands on the judged result of a success (1000) as its failure.
    using Completion = std::function<void(std::optional<nlohmann::json> reply, platform::ErrorPtr error)>;

    static constexpr const char* kEditURL = "%@pwd/edit.do";
    static constexpr const char* kDeleteFailURL = "%@pwd/fk_del_fail.do";
    static constexpr const char* kDeleteSuccessURL = "%@pwd/fk_del_success.do";
    static constexpr const char* kViewURL = "%@pwd/view.do";

    // An entry of `appendParams` replaces "lock_id" or "op_type" of the same key. The judged result
    // is given also on success (code 1000).
    void requestForPWDEditWithlock_id(const std::string& lockId, const std::string& opType,
                                      const nlohmann::json& appendParams, Completion finish);
    // The judged result is given also on success.
    void requestForPWDFK_Delete_FailWithLock_id(const std::string& lockId, const std::string& pwdNo,
                                                Completion finish);
    // No error on success.
    void requestForPWDFK_Delete_SucessWithLock_id(const std::string& lockId,
                                                  const std::vector<std::string>& pwdIds, Completion finish);
    // The reply and the request layer's error, unjudged.
    void requestForPWDViewWithWithLock_id(const std::string& lockId, const std::string& opType,
                                          Completion finish);

    // The "00000" / "参数不全" result for the URL.
    static platform::ErrorPtr missingArguments(const std::string& url);

  private:
    void post(const std::string& url, const nlohmann::json& params, const std::string& opType,
              bool keepSuccess, Completion finish);
};
