/*
 * Writes JSON values as indented text through one shared platform writer and strips null members
 * from dictionaries, either into a copy or in place.
 */
#include "Utils/JsonString.h"

#include "Platform/Foundation/Json.h"

std::optional<std::string> dictionaryToJson(const nlohmann::json& dictionary) {
    return platform::json::pretty(dictionary);
}

std::optional<std::string> dictionaryToJsonString(const nlohmann::json& dictionary) {
    return platform::json::pretty(dictionary);
}

std::optional<std::string> arrayToJsonString(const nlohmann::json& array) {
    return platform::json::pretty(array);
}

nlohmann::json filtNullObjectValue(const nlohmann::json& dictionary) {
    auto out = nlohmann::json::object();
    if (!dictionary.is_object()) return out;
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it) {
        if (it->is_null()) continue;
        // A nested dictionary left without members stays as an empty one:
        // {"a":null,"b":{"c":null}} becomes {"b":{}}.
        out[it.key()] = it->is_object() ? filtNullObjectValue(*it) : *it;
    }
    return out;
}

void removeNullObjectValues(nlohmann::json& dictionary) {
    if (!dictionary.is_object()) return;
    auto& members = dictionary.get_ref<nlohmann::json::object_t&>();
    for (auto it = members.begin(); it != members.end();) {
        if (it->second.is_null()) {
            // Erasing invalidates the current iterator, so the loop goes on from the one returned.
            it = members.erase(it);
        } else {
            // Returns at once for arrays and plain values.
            removeNullObjectValues(it->second);
            ++it;
        }
    }
}
