#include "Classes/Core/Network/ReplyText.h"

namespace server_reply {

std::optional<std::string> textOf(const nlohmann::json& reply, const char* key) {
    if (!reply.is_object() || !reply.contains(key)) return std::nullopt;
    const auto& value = reply[key];
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return std::nullopt;
    return value.dump();
}

}  // namespace server_reply
