#pragma once
// JSON helpers over nlohmann::json that never throw: reading server text, writing JSON text, and the
// "%@" text of a value as the phone printed one.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform::json {

using Json = nlohmann::json;

// The value of a JSON text, or std::nullopt when the text is not JSON (or nests more than 512 deep).
std::optional<Json> parse(std::string_view text);

// Indented JSON text (one member or element per line); std::nullopt when the value cannot be written
// (a text that is not UTF-8).
std::optional<std::string> pretty(const Json& value);
// The same on one line.
std::optional<std::string> compact(const Json& value);

// The text a value prints as: a text as it is, numbers in decimal, booleans "1"/"0", null "<null>",
// containers as compact JSON.
std::string description(const Json& value);

// The member's text (description) when the object holds the key with a non-null value.
std::optional<std::string> textOf(const Json& object, const std::string& key);

}  // namespace platform::json
