/*
 * Reads, writes and prints JSON values, giving an empty optional where the library would throw. A
 * text's nesting is measured before the library parses it, which bounds the later recursive work
 * on the value. Both writers share one helper, and textOf() prints through description().
 */
#include "Platform/Foundation/Json.h"

#include <cstdint>

namespace platform::json {

namespace {
// Deeper nesting than any reply has; writing and copying values recurse, so bound it on the way in.
constexpr int kMaxDepth = 512;

// Brackets inside strings do not count, and an escaped quote does not end a string. 512 open
// brackets pass and the 513th is refused. Balance is left to the parser.
bool nestedTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

std::optional<std::string> dump(const Json& value, int indent) {
    try {
        return value.dump(indent);
    } catch (const Json::exception&) {
        // The library throws on a text that is not UTF-8.
        return std::nullopt;
    }
}
}  // namespace

std::optional<Json> parse(std::string_view text) {
    if (nestedTooDeep(text)) return std::nullopt;
    // The last argument turns exceptions off: a bad text gives a discarded value instead.
    auto value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::optional<std::string> pretty(const Json& value) {
    return dump(value, 2);
}
std::optional<std::string> compact(const Json& value) {
    return dump(value, -1);
}

std::string description(const Json& value) {
    switch (value.type()) {
        case Json::value_t::string:
            return value.get_ref<const std::string&>();
        case Json::value_t::null:
            return "<null>";
        case Json::value_t::boolean:
            return value.get<bool>() ? "1" : "0";
        // Plain decimal, as the writer below gives them, without setting one up.
        case Json::value_t::number_integer:
            return std::to_string(value.get<std::int64_t>());
        case Json::value_t::number_unsigned:
            return std::to_string(value.get<std::uint64_t>());
        default:
            // Fractions and containers end here. Bytes that are not UTF-8 become the replacement
            // character, so this does not throw as dump() above can.
            return value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

std::optional<std::string> textOf(const Json& object, const std::string& key) {
    if (!object.is_object()) return std::nullopt;
    auto it = object.find(key);
    // A null member counts as missing: {"a":null} gives nothing for a, while {"a":true} gives "1".
    if (it == object.end() || it->is_null()) return std::nullopt;
    return description(*it);
}

}  // namespace platform::json
