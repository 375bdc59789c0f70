#pragma once
// The list requests of the members and passwords of a lock of kind "1": its members (current or
// expired, "%@lock/auth_user.do"), its one-time or period keypad passwords ("%@pwd/list.do"), and
// clearing its expired members ("%@lock/clear_expired_auth.do"). The password lists and the member
// screens share it. Unlike the password requests it shows a failure over its screen itself, and
// its requests go with the screen.
//
// Every block gets the models in reply order, or the failure, a NetWorkRemindResult (found again with
// a dynamic_pointer_cast, as service::refusal does): the judged one of a failed request, or "参数不全"
// when nothing was sent (no lock id, second argument or session).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Models/PasswordRecords.h"
#include "Classes/Core/Models/PeopleRecords.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ReplyFields.h"
#include "Platform/Foundation/Result.h"

class HFBleMenebersVCModel : public BaseVCModel {
  public:
    using Members = std::vector<std::shared_ptr<HFBleMemberListDataModel>>;
    using Passwords = std::vector<std::shared_ptr<HFBlePWDataModel>>;
    template <class List>
    using FinishBlock = std::function<void(platform::Result<List> list)>;

    static constexpr const char* kMembersURL = "%@lock/auth_user.do";
    static constexpr const char* kPasswordsURL = "%@pwd/list.do";
    static constexpr const char* kClearExpiredURL = "%@lock/clear_expired_auth.do";
    static constexpr const char* kMissingArguments = "参数不全";
    // "expired_flag".
    static constexpr const char* kCurrentMembers = "N";
    static constexpr const char* kExpiredMembers = "Y";
    // "search_pwd_type".
    static constexpr const char* kOneTimePasswords = "1";
    static constexpr const char* kPeriodPasswords = "2";

    void requestForMembersListWith(const std::string& lockId, const std::string& expiredFlag,
                                   FinishBlock<Members> finishBlock);
    // Each password's remaining-time text is set.
    void requestForPasswordsListWith(const std::string& lockId, const std::string& searchPwdType,
                                     FinishBlock<Passwords> finishBlock);
    // Success gives an empty list.
    void requestForClearExperidMembersListWith(const std::string& lockId, FinishBlock<Members> finishBlock);

  private:
    // The entries, or the failure (a NetWorkRemindResult).
    using EntriesBlock = std::function<void(platform::Result<nlohmann::json> entries)>;
    // Sends `params` (every value required) with the session's token, or answers at once without it;
    // `finish` hears what `readIn` takes from the reply.
    void request(const char* path, nlohmann::json params, EntriesBlock finish, reply_field::Reader readIn);
};
