#include "Classes/Core/Network/ReplyFields.h"

#include <cmath>
#include <cstdio>

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Utils/KeyLostTimeHelper.h"

using nlohmann::json;

namespace reply_field {

namespace {

std::string joined(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

// The kind of value `want` accepts; `name` for the failure.
Read valueAt(const json& parent, const std::string& key, const std::string& path, bool (json::*want)() const) {
    if (!parent.is_object()) return unreadable(path.empty() ? "(reply)" : path);
    const auto it = parent.find(key);
    if (it == parent.end() || !((*it).*want)()) return unreadable(joined(path, key));
    return *it;
}

// Logs the field an unreadable reply failed on; false when the failure is another.
bool logged(const std::string& url, const platform::ErrorPtr& failure) {
    const auto field = unreadableField(failure);
    if (field) std::fprintf(stderr, "unreadable reply of %s: field %s\n", url.c_str(), field->c_str());
    return field.has_value();
}

}  // namespace

platform::ErrorPtr unreadable(std::string field) {
    auto error = std::make_shared<Unreadable>();
    error->code = NetWorkRemindResult::kRequestFailed;
    error->domain = kUnreadableDomain;
    error->field = std::move(field);
    return error;
}

std::optional<std::string> unreadableField(const platform::ErrorPtr& failure) {
    if (auto error = std::dynamic_pointer_cast<const Unreadable>(failure)) return error->field;
    return std::nullopt;
}

std::optional<std::int64_t> millis(const json& value) {
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) {
        // A whole number the sender wrote with a point ("1734220800000.0").
        const double d = value.get<double>();
        if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.0e18) return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    if (value.is_string()) return millis(std::optional<std::string>(value.get<std::string>()));
    return std::nullopt;
}

std::optional<std::int64_t> millis(const std::optional<std::string>& text) {
    return text ? KeyLostTimeHelper::millisOf(*text) : std::nullopt;
}

Read objectAt(const json& parent, const std::string& key, const std::string& path) {
    return valueAt(parent, key, path, &json::is_object);
}

Read listAt(const json& parent, const std::string& key, const std::string& path) {
    return valueAt(parent, key, path, &json::is_array);
}

Read dataObject(const json& reply) {
    return objectAt(reply, "data");
}

Read dataList(const json& reply) {
    return listAt(reply, "data");
}

Read optionalDataObject(const json& reply) {
    if (reply.is_object() && !reply.contains("data")) return json();
    return dataObject(reply);
}

Read dataRows(const json& reply) {
    auto data = dataObject(reply);
    if (!data) return data;
    return listAt(*data, "rows", "data");
}

Read objectWithTimes(Read object, const std::string& path, const Times& times) {
    if (!object) return object;
    if (!object->is_object()) return unreadable(path);
    for (const char* key : times.required)
        if (!object->contains(key) || !millis((*object)[key])) return unreadable(joined(path, key));
    for (const char* key : times.optional)
        if (object->contains(key) && !millis((*object)[key])) return unreadable(joined(path, key));
    return object;
}

Read withTimes(Read rows, const std::string& path, const Times& times) {
    if (!rows) return rows;
    std::size_t index = 0;
    for (const auto& row : *rows) {
        const auto read = objectWithTimes(row, path + "[" + std::to_string(index++) + "]", times);
        if (!read) return read;
    }
    return rows;
}

Read dataWithRows(const json& reply, const Times& times) {
    auto data = dataObject(reply);
    if (!data) return data;
    if (auto rows = withTimes(listAt(*data, "rows", "data"), "data.rows", times); !rows) return rows;
    return data;
}

Read objectWithTexts(Read object, const std::string& path, const std::vector<const char*>& names) {
    if (!object) return object;
    if (!object->is_object()) return unreadable(path);
    for (const char* name : names) {
        const auto it = object->find(name);
        if (it == object->end() || !(it->is_string() || it->is_number_integer()))
            return unreadable(joined(path, name));
    }
    return object;
}

platform::ErrorPtr failureOf(const std::string& url, const platform::ErrorPtr& failure) {
    if (!logged(url, failure)) return failure;
    auto result = std::make_shared<NetWorkRemindResult>();
    result->code = NetWorkRemindResult::kRequestFailed;
    result->domain = kNetWorkRemindErrorDomain;
    result->message = result->description = NetWorkRemindResult::kUnusableReplyMessage;
    return result;
}

Read read(const std::string& url, const service::Answer& answer, const Reader& read) {
    if (!answer) return answer;
    auto value = read(*answer);
    if (value) return value;
    return platform::Failure{failureOf(url, value.error())};
}

service::Answer readUnjudged(const std::string& url, service::Answer unjudged, const Reader& read) {
    if (!unjudged || server_reply::textOf(*unjudged, "rlt_code") != "KX0000") return unjudged;
    const auto value = read(*unjudged);
    if (value) return unjudged;
    logged(url, value.error());
    auto notJson = std::make_shared<NetWorkRemindResult>();
    notJson->code = NetWorkRemindResult::kRequestFailed;
    notJson->domain = service::kNotJsonDomain;
    return platform::Failure{notJson};
}

}  // namespace reply_field
