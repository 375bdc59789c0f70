#pragma once
// Reading the text fields of a server reply ("rlt_code", "rlt_msg", "command_val", ...).

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

struct NetWorkRemindResult;

namespace server_reply {

// A text value of a reply object (other values as their JSON text); absent when missing or null.
std::optional<std::string> textOf(const nlohmann::json& reply, const char* key);

// The server's "rlt_msg" to show for a judged reply: none on success, for a failed request (10000),
// for the session codes (the session drop shows its own alert) or when it is blank.
std::optional<std::string> messageToShow(const NetWorkRemindResult& result, const nlohmann::json& reply);
// The same for the request layer's refusal, which carries the message.
std::optional<std::string> messageToShow(const NetWorkRemindResult& refusal);

}  // namespace server_reply
