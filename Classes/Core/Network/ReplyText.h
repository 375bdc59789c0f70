#pragma once
// Reading the text fields of a server reply ("rlt_code", "rlt_msg", "command_val", ...).

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace server_reply {

// A text value of a reply object (other values as their JSON text); absent when missing or null.
std::optional<std::string> textOf(const nlohmann::json& reply, const char* key);

}  // namespace server_reply
