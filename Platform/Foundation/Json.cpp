#include "Platform/Foundation/Json.h"

namespace platform::json {

namespace {
std::optional<std::string> dump(const Json& value, int indent) {
    try {
        return value.dump(indent);
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}
}  // namespace

std::optional<Json> parse(std::string_view text) {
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
        default:
            return value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

std::optional<std::string> textOf(const Json& object, const std::string& key) {
    if (!object.is_object()) return std::nullopt;
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    return description(*it);
}

}  // namespace platform::json
