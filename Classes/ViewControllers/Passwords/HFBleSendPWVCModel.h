#pragma once
// The password requests of the keypad-password screens of locks of kind "1": a one-time password
// ("%@pwd/edit.do"), a new or edited period password ("%@pwd/edit_allocate.do"), deleting one
// ("%@pwd/disable.do") and revealing one ("%@pwd/pwd_no.do"). It talks to the service only and shows
// nothing; the screens show the outcome. Its requests are not registered with the screen, so a reply
// still reaches the block after the screen has gone.
//
// Every call ends in its block once: a call made while the same URL is pending is answered by the
// request layer (the pending reply for equal fields, else no reply and no error), which is judged
// like any other.

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ServiceRequest.h"

// Posted (no object) after a keypad password of a kind-1 lock was issued, changed or deleted; the
// password lists reload on it.
inline constexpr const char* kSendPasswordSuccessNotification = "sendPasswordSuccessNotificationName";

class HFBleSendPWVCModel : public BaseVCModel {
  public:
    // The judged answer; a failure's error is its NetWorkRemindResult.
    using FinishBlock = service::Done;

    static constexpr const char* kEditURL = "%@pwd/edit.do";
    static constexpr const char* kAllocateURL = "%@pwd/edit_allocate.do";
    static constexpr const char* kDisableURL = "%@pwd/disable.do";
    static constexpr const char* kBrowseURL = "%@pwd/pwd_no.do";
    static constexpr const char* kMissingArguments = "参数不全";

    // Each sends "lock_id", its second key and "access_token" (the stored token), then, where given,
    // every entry of `appendParams` (a key in both takes appendParams' value; numbers go as their
    // decimal text). Without a lock id, second argument or token nothing is sent and the block gets
    // the "参数不全" failure. A missing block does not stop the request.
    void requestForPWDEditWithlock_id(const std::string& lockId, const std::string& opType,
                                      const nlohmann::json& appendParams, FinishBlock finishBlock);
    void requestForLongTimeValidPWWithlock_id(const std::string& lockId, const std::string& pwdType,
                                              const nlohmann::json& appendParams, FinishBlock finishBlock);
    void requestForDeleteLongTimeValidPWWithlock_id(const std::string& lockId, const std::string& pwdNo,
                                                    FinishBlock finishBlock);
    void requestForBrowsePWWithlock_id(const std::string& lockId, const std::string& pwdNo,
                                       FinishBlock finishBlock);

  private:
    static void send(const char* path, const std::string& lockId, const char* key, const std::string& value,
                     const nlohmann::json& appendParams, FinishBlock finishBlock);
};
