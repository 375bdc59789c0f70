#pragma once
// The key holders of the current lock for the older key list: the request ("%@lock/auth_user.do",
// judged as "%@blm/lock/auth_users.do" for its usage event "0109"), the records made of its "data",
// each holder's role as the older screens show it, and the opening of a holder's details.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Models/PeopleRecords.h"
#include "Platform/UIKit/Graphics.h"

class MyUseringKeyVCModel : public BaseVCModel {
  public:
    static constexpr const char* kHoldersPath = "%@lock/auth_user.do";
    static constexpr const char* kJudgedPath = "%@blm/lock/auth_users.do";
    static constexpr const char* kSelectEvent = "040401";

    // The owner ("auth_type" "20"), else a holder who may authorise others ("allow_auth" "Y"), else an
    // ordinary user ("N"); none for any other record.
    struct Role {
        const char* text;       // "房东", "授权用户", "普通用户"
        const char* imageStem;  // "landlord_", "authorization_", "nomrol_": "1" large, "2" small follows
        platform::ui::Color color;
    };
    static std::optional<Role> roleOf(const MyUseringKeyDataModel& holder);

    // The reply's "data" after a success, none after a failure (whose message the screen shows).
    using DataHandler = std::function<void(std::optional<nlohmann::json> data)>;
    void gainLockListMassageDic(const nlohmann::json& params, DataHandler finish);
    // The holder a screen maker is given: the option "model", or else the options themselves.
    static std::shared_ptr<MyUseringKeyDataModel> holderFromOptions(const nlohmann::json& options);
    // One record per dictionary, in order; nothing for anything but an array.
    static std::vector<std::shared_ptr<MyUseringKeyDataModel>> parsegainLockListMassageWithData(
        const std::optional<nlohmann::json>& data);
    // Records "040401" and pushes the holder's details over the tab screen, unless the record is the
    // user's own.
    void tableViewSelected(const std::shared_ptr<MyUseringKeyDataModel>& holder);
};
