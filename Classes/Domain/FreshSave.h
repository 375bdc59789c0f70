#pragma once
// The save of an editor that sends its item back whole: what the user changed on the screen and, for
// the rest, what the screen read when it opened. Another phone of the account may have changed the
// item since; sent as it stands, the save would put that change back and call it a success. So the
// save reads the item again first, under the screen's busy indicator, and goes out only while the
// service still holds what the screen showed. Otherwise nothing is sent: the screen shows the item
// as the service holds it now (the user's edits give way to it) and says so (kChangedElsewhere), and
// the user saves again from there. A failed read is told as a failed list read is
// (list_request::showFailure) and sends nothing. An item the service no longer has is saved all the
// same: the service refuses it in its own words.
//
//   fresh_save::saveUnlessChanged(*this,
//       {.shown = member->textValues(),
//        .keys = {"remark_user_name", "auth_time_start", "auth_time_end"},
//        .read = fresh_save::rowOf(*this, kMembersPath, {{"lock_id", lockId}}, "user_id", userId),
//        .show = [weak](const nlohmann::json& now) { ...the screen filled from `now`... }},
//       [weak] { ...the save's request... });

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/Network/ReplyFields.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Platform/Foundation/Result.h"

namespace fresh_save {

inline constexpr const char* kChangedElsewhere = "内容已在其他手机上修改，现显示最新内容，请确认后再保存";

// The item as the service holds it now; none when the service no longer has it.
using Now = std::optional<nlohmann::json>;
using Reading = std::function<void(platform::Result<Now> now)>;
// Reads the item now; a failure has been told over the screen when it reaches `done`.
using Read = std::function<void(Reading done)>;

struct Check {
    // The item as the screen showed it before the user's changes, and its fields the save sends back.
    nlohmann::json shown;
    std::vector<std::string> keys;
    Read read;
    // Shows the item as read now; what the screen shows and sends from then on.
    std::function<void(const nlohmann::json& now)> show;
};

// Whether a field of `keys` reads otherwise in `now` than in `shown`: texts compared, a number as its
// digits, a missing or null field as an empty text (the editors show and send none as "").
bool changed(const nlohmann::json& shown, const nlohmann::json& now, const std::vector<std::string>& keys);

// Runs `save` once the read has found the item as the screen showed it (or gone); see above.
void saveUnlessChanged(BaseViewController& screen, Check check, std::function<void()> save);

// The reads the editors use, each sent for the screen (so that leaving it cancels them) with the
// stored session's token beside `params`, its failure told over the screen.
// The reply's "data", an object, as the item.
Read dataOf(BaseViewController& screen, const std::string& path, nlohmann::json params);
// The row of the reply's "data", a list, whose `idKey` reads `id`; none when no row does.
Read rowOf(BaseViewController& screen, const std::string& path, nlohmann::json params, std::string idKey,
           std::string id);

}  // namespace fresh_save
