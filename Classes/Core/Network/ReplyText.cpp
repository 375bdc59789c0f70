#include "Classes/Core/Network/ReplyText.h"

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Utils/StringNull.h"

namespace server_reply {

std::optional<std::string> textOf(const nlohmann::json& reply, const char* key) {
    if (!reply.is_object() || !reply.contains(key)) return std::nullopt;
    const auto& value = reply[key];
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return std::nullopt;
    return value.dump();
}

std::optional<std::string> messageToShow(const NetWorkRemindResult& result, const nlohmann::json& reply) {
    // The session codes have shown their own message on the way back to the login screen.
    if (result.isSuccess() || result.code == NetWorkRemindResult::kRequestFailed ||
        result.code == NetWorkRemindResult::kSessionLost)
        return std::nullopt;
    auto message = textOf(reply, "rlt_msg");
    if (StringNull::isBlankString(message)) return std::nullopt;
    return message;
}

std::optional<std::string> messageToShow(const NetWorkRemindResult& refusal) {
    if (refusal.isSuccess()) return std::nullopt;
    return messageToShow(refusal, nlohmann::json{{"rlt_msg", refusal.message}});
}

}  // namespace server_reply
