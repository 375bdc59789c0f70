#pragma once
// The one reader of a success reply's fields by their type. A field that is missing, null (the
// request layer drops nulls, so null reads as missing) or of another type makes the reply
// unreadable: the request fails as one whose reply was not JSON (code 10000), and the log names the
// URL and the field. Nothing of an unreadable reply is to be shown or stored.
//
//   auto rows = reply_field::read(url, std::move(answer), [](const json& reply) {
//       return reply_field::withTimes(reply_field::dataRows(reply), "data.rows",
//                                     reply_field::requiredTimes({"op_time"}));
//   });
//   if (!rows) return fail(rows.error());  // told as the reply that is not JSON is told
//
// Extra fields are ignored; numbers may come as their decimal text ("1734220800000").

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/Network/ServiceRequest.h"
#include "Platform/Foundation/Result.h"

namespace reply_field {

inline constexpr const char* kUnreadableDomain = "LockServiceReplyUnreadable";

// A field that could not be read, by its path in the reply ("data.rows[3].op_time").
struct Unreadable : platform::Error {
    std::string field;
};
platform::ErrorPtr unreadable(std::string field);
// The unreadable field a failure names, or none.
std::optional<std::string> unreadableField(const platform::ErrorPtr& failure);

using Read = platform::Result<nlohmann::json>;

// Milliseconds since 1970 as the service sends them: an integer, or its decimal digits as text (a
// leading '-' allowed). None for anything else ("", "2026/12/15 08:00:00", 1.5, an object).
std::optional<std::int64_t> millis(const nlohmann::json& value);
std::optional<std::int64_t> millis(const std::optional<std::string>& text);

// The value under `key` of an object, as an object, or as a list; `path` names the parent.
Read objectAt(const nlohmann::json& parent, const std::string& key, const std::string& path = {});
Read listAt(const nlohmann::json& parent, const std::string& key, const std::string& path = {});

// A success reply's "data" as an object, "data" as a list, "data"."rows" as a list.
Read dataObject(const nlohmann::json& reply);
Read dataList(const nlohmann::json& reply);
Read dataRows(const nlohmann::json& reply);
// "data" as an object, or null where the reply leaves it out (the service holds none: no settings
// stored, no newer version known).
Read optionalDataObject(const nlohmann::json& reply);

// The time fields of a list's rows: the required ones must read as milliseconds, the optional ones
// too when present, and every row must be an object.
struct Times {
    std::vector<const char*> required;
    std::vector<const char*> optional;
};
inline Times requiredTimes(std::vector<const char*> names) {
    return {std::move(names), {}};
}
inline Times optionalTimes(std::vector<const char*> names) {
    return {{}, std::move(names)};
}
// A key's window, which a row may leave out (a key for good).
inline Times keyWindow() {
    return optionalTimes({"auth_time_start", "auth_time_end"});
}
// The rows as they came when they are readable so; `path` names the list.
Read withTimes(Read rows, const std::string& path, const Times& times);
// The same for one object (a record of its own, as "data" may be).
Read objectWithTimes(Read object, const std::string& path, const Times& times);
// "data", an object whose "rows" are a list readable with `times` (a page of a paged list).
Read dataWithRows(const nlohmann::json& reply, const Times& times);
// The object when each of `names` is in it as a text or a whole number (an id, a token).
Read objectWithTexts(Read object, const std::string& path, const std::vector<const char*>& names);

// How the request tells an unreadable reply: as the judge tells a reply that is not JSON, logged
// with the URL and the field. Other failures pass as they are.
platform::ErrorPtr failureOf(const std::string& url, const platform::ErrorPtr& failure);

// The field `read` takes from a success answer (the answer's failure as it is).
using Reader = std::function<Read(const nlohmann::json& reply)>;
Read read(const std::string& url, const service::Answer& answer, const Reader& read);
// For a request sent unjudged: a success ("KX0000") whose fields `read` cannot take becomes, logged
// with the URL and the field, a reply that is not JSON, to be judged, counted and told as one; any
// other answer passes as it is.
service::Answer readUnjudged(const std::string& url, service::Answer unjudged, const Reader& read);

}  // namespace reply_field
