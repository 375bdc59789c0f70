#include "Peers/LockService/SeedFormat.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "Peers/LockService/HandoverRoutes.h"
#include "Peers/LockService/KeypadPasswordRoutes.h"
#include "Peers/LockService/LockListRoutes.h"
#include "Peers/LockService/RouteSupport.h"
#include "Peers/LockService/VersionRoutes.h"
#include "Platform/Foundation/Text.h"

namespace lockservice {

namespace {

// The fault of a value out of its key's form ("is not a number"), or none.
using Fault = std::optional<std::string>;

// A whole number, as JSON or as the text of one.
std::optional<std::int64_t> wholeNumber(const Json& value) {
    if (!value.is_string() && !value.is_number()) return std::nullopt;
    return number(text(value));
}

Fault numberUpTo(const Json& value, std::int64_t most, const char* fault) {
    const auto n = wholeNumber(value);
    return n && *n <= most ? Fault() : Fault(fault);
}

Fault numberOf(const Json& value, std::initializer_list<std::int64_t> allowed, const char* fault) {
    const auto n = wholeNumber(value);
    return n && std::find(allowed.begin(), allowed.end(), *n) != allowed.end() ? Fault() : Fault(fault);
}

Fault textWhere(const Json& value, bool (*fits)(const std::string&), const char* fault) {
    return (value.is_string() || value.is_number()) && fits(text(value)) ? Fault() : Fault(fault);
}

bool allDigits(const std::string& value, std::size_t fewest, std::size_t most) {
    return value.size() >= fewest && value.size() <= most &&
           value.find_first_not_of("0123456789") == std::string::npos;
}

// The last second of the year 9999: a window's end past it is in milliseconds, as like as not.
constexpr std::int64_t kLastSecond = 253402300799;
constexpr std::int64_t kLastMillisecond = kLastSecond * 1000 + 999;

Fault unixTime(const Json& value, std::int64_t last, const char* pastFault) {
    const auto n = wholeNumber(value);
    if (!n) return "is not a number";
    return *n <= last ? Fault() : Fault(pastFault);
}

// Four numbers 0 to 255 joined by dots, as a lock or a gateway advertises its address.
bool isDottedAddress(const std::string& address) {
    int parts = 0;
    std::size_t start = 0;
    while (true) {
        const auto end = std::min(address.find('.', start), address.size());
        const auto part = address.substr(start, end - start);
        if (!allDigits(part, 1, 3) || std::stoi(part) > 255) return false;
        ++parts;
        if (end == address.size()) return parts == 4;
        start = end + 1;
    }
}

// What a key's value must be.
struct ValueForm {
    Fault (*fault)(const Json& value);
    bool number = false;  // values compared as numbers: "05" repeats 5
};

// Passwords as the routes take them.
constexpr std::size_t kFewestPasswordDigits = 6;
constexpr std::size_t kMostPasswordDigits = 16;

const ValueForm kText{
    [](const Json& v) { return v.is_string() || v.is_number() ? Fault() : Fault("is not text"); }};
const ValueForm kNumber{[](const Json& v) { return wholeNumber(v) ? Fault() : Fault("is not a number"); },
                        true};
const ValueForm kSeconds{[](const Json& v) {
                             return unixTime(v, kLastSecond,
                                             "is past the year 9999 in Unix seconds: is it in milliseconds?");
                         },
                         true};
const ValueForm kMilliseconds{
    [](const Json& v) { return unixTime(v, kLastMillisecond, "is past the year 9999 in Unix milliseconds"); },
    true};
const ValueForm kCardNumber{[](const Json& v) {
                                return numberUpTo(v, 0xFFFFFFFF,
                                                  "is not a card number (a whole number up to 4294967295)");
                            },
                            true};
const ValueForm kCardSlot{[](const Json& v) {
                              return numberUpTo(
                                  v, 0xFF, "is not a card's slot on its lock (a whole number up to 255)");
                          },
                          true};
const ValueForm kFactoryKind{[](const Json& v) {
                                 return numberOf(v, {1, 2}, "is not 1 (Bluetooth only) or 2 (networked)");
                             },
                             true};
const ValueForm kAddress{[](const Json& v) {
    return textWhere(v, isDottedAddress, "is not four numbers 0 to 255 joined by dots, as 10.1.2.3");
}};
const ValueForm kMobile{[](const Json& v) {
    return textWhere(v, isMobileNumber, "is not a mobile number (11 digits, the first 1)");
}};
const ValueForm kRegionCode{
    [](const Json& v) { return textWhere(v, isRegionCode, "is not a region code (6 digits)"); }};
const ValueForm kYesOrNo{
    [](const Json& v) { return v == "Y" || v == "N" ? Fault() : Fault("is not \"Y\" or \"N\""); }};
const ValueForm kPasswordDigits{[](const Json& v) {
    return textWhere(
        v, [](const std::string& t) { return allDigits(t, kFewestPasswordDigits, kMostPasswordDigits); },
        "is not 6 to 16 digits");
}};
const ValueForm kKeypadPasswordType{[](const Json& v) {
    return textWhere(
        v,
        [](const std::string& t) {
            return t == kOneTimePassword || t == kSenderPeriodPassword || t == kServicePeriodPassword;
        },
        "is not \"1\" (one-time), \"3\" (the sender's text) or \"4\" (the service's)");
}};
// Padded Base64 of the standard alphabet, as it is written: the decoder skips what it does not know.
bool isBase64(const std::string& t) {
    const auto body = t.substr(0, t.find_last_not_of('=') + 1);
    return t.size() % 4 == 0 && t.size() - body.size() <= 2 &&
           body.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/") ==
               std::string::npos;
}
const ValueForm kBase64{[](const Json& v) {
    return v.is_string() && isBase64(v.get<std::string>()) ? Fault() : Fault("is not Base64");
}};
const ValueForm kImageCode{[](const Json& v) {
    const auto code = v.is_string() ? v.get<std::string>() : std::string();
    const bool formed = code.size() == 4 && std::all_of(code.begin(), code.end(),
                                                        [](unsigned char c) { return std::isalnum(c) != 0; });
    return formed ? Fault() : Fault("is not 4 letters or digits");
}};
const ValueForm kSmsCode{[](const Json& v) {
    return v.is_string() && allDigits(v.get<std::string>(), 6, 6) ? Fault() : Fault("is not 6 digits");
}};
// The message types the application has a text for: a message of another type, or of none, is listed
// without a word.
const ValueForm kMessageType{[](const Json& v) {
                                 return numberOf(v, {0, 1, 2, 3, 4, 5, 7, 9, 10, 11, 12, 13},
                                                 "is not a message type with a text (0 to 5, 7, or 9 to 13)");
                             },
                             true};
const ValueForm kTrueOrFalse{
    [](const Json& v) { return v.is_boolean() ? Fault() : Fault("is not true or false"); }};

// A key of an entry: its value's form; whether an entry needs it; whether no two entries of its list
// hold the same value (among those of the same value of `within`); the list one of whose entries it
// names by that list's id; for a window's end, the key of its start, which it may not precede.
struct KeyRule {
    std::string name;
    ValueForm form = kText;
    bool required = false;
    bool unique = false;
    std::string within = {};
    std::string names = {};
    std::string startKey = {};
};

// A list of the seed (or the document itself): the keys of its entries, the lists an entry holds
// in turn, and for a list other entries name: the key they name it by and what an entry is.
struct ListForm {
    std::string name;
    std::vector<KeyRule> keys;
    std::vector<ListForm> lists = {};
    std::string id = {};
    std::string noun = {};
};

// The keys given with their forms, then the other keys named, as text.
template <class Names>
std::vector<KeyRule> thenText(std::vector<KeyRule> keys, const Names& more) {
    for (const auto& name : more) {
        if (std::none_of(keys.begin(), keys.end(), [&](const KeyRule& k) { return k.name == name; }))
            keys.push_back({.name = name});
    }
    return keys;
}

// The seed's rules, every one: each entry is checked by them before anything is stored.
const ListForm& documentForm() {
    const KeyRule lockId = {.name = "lock_id", .form = kNumber, .required = true, .names = "locks"};
    static const ListForm document = {
        "",
        {{.name = "fixed_image_code", .form = kImageCode},
         {.name = "fixed_sms_code", .form = kSmsCode},
         {.name = "issue_expired_commands", .form = kTrueOrFalse}},
        {
            {"users",
             thenText({{.name = "user_id", .form = kNumber, .required = true, .unique = true},
                       {.name = "account", .required = true, .unique = true},
                       {.name = "password"},
                       {.name = "mobile", .form = kMobile}},
                      kUserProfileKeys),
             {},
             "user_id",
             "user"},
            {"locks",
             thenText({{.name = "lock_id", .form = kNumber, .required = true, .unique = true},
                       {.name = "address", .form = kAddress, .required = true, .unique = true},
                       {.name = "kind", .form = kNumber},
                       {.name = "owner", .form = kNumber, .required = true, .names = "users"},
                       {.name = "function_password", .form = kPasswordDigits},
                       {.name = "default_flag", .form = kYesOrNo},
                       {.name = "install_address"},
                       {.name = "region_code", .form = kRegionCode}},
                      kLockProfileKeys),
             {{"members",
               {{.name = "user_id", .form = kNumber, .required = true, .unique = true, .names = "users"},
                {.name = "valid_from", .form = kSeconds},
                {.name = "valid_until", .form = kSeconds, .startKey = "valid_from"},
                {.name = "allow_auth", .form = kYesOrNo},
                {.name = "remark_user_name"},
                {.name = "from_user_id", .form = kNumber, .names = "users"}}},
              {"cards",
               {{.name = "card_num", .form = kCardNumber, .required = true, .unique = true},
                {.name = "pwd_no", .form = kCardSlot},
                {.name = "name"},
                {.name = "remark_name"},
                {.name = "valid_from", .form = kSeconds},
                {.name = "valid_until", .form = kSeconds, .startKey = "valid_from"}}}},
             "lock_id",
             "lock"},
            {"gateways", thenText({{.name = "node_id", .form = kNumber, .required = true, .unique = true},
                                   {.name = "node_no", .form = kAddress, .required = true, .unique = true},
                                   {.name = "owner", .form = kNumber, .required = true, .names = "users"},
                                   {.name = "region_code", .form = kRegionCode}},
                                  kGatewayProfileKeys)},
            {"keypad_passwords",
             thenText(
                 {lockId,
                  {.name = "pwd_no", .form = kNumber, .required = true, .unique = true, .within = "lock_id"},
                  {.name = "pwd_type", .form = kKeypadPasswordType, .required = true},
                  {.name = "pwd_text", .form = kPasswordDigits},
                  {.name = "valid_time_start", .form = kMilliseconds},
                  {.name = "valid_time_end", .form = kMilliseconds, .startKey = "valid_time_start"},
                  {.name = "pwd_user_id", .form = kNumber},
                  {.name = "created_by", .form = kNumber},
                  {.name = "created_time", .form = kMilliseconds}},
                 keypadPasswordSeedKeys())},
            {"password_deletions",
             {lockId,
              {.name = "pwd_no", .form = kNumber, .required = true},
              {.name = "kind", .form = kNumber}}},
            {"unlock_records",
             {lockId,
              {.name = "op_time", .form = kMilliseconds},
              {.name = "op_way", .form = kNumber},
              {.name = "pwd_no", .form = kNumber},
              {.name = "open_user_id", .form = kNumber}}},
            {"push_messages",
             {lockId,
              {.name = "type", .form = kMessageType, .required = true},
              {.name = "msg"},
              {.name = "user_id", .form = kNumber},
              {.name = "created_time", .form = kMilliseconds}}},
            {"operators",
             {{.name = "code", .required = true, .unique = true}, {.name = "name"}, {.name = "type"}}},
            {"work_orders", thenText({{.name = "send_no", .required = true, .unique = true},
                                      {.name = "transfer_user_mobile", .form = kMobile},
                                      {.name = "region_code", .form = kRegionCode}},
                                     kWorkOrderFields)},
            {"lock_factory",
             {{.name = "address", .form = kAddress, .required = true, .unique = true},
              {.name = "kind", .form = kFactoryKind},
              {.name = "status"}}},
            {"gateway_factory",
             {{.name = "node_no", .form = kAddress, .required = true, .unique = true}, {.name = "status"}}},
            {"lock_firmwares",
             thenText({{.name = "id", .form = kNumber, .unique = true}, {.name = "image", .form = kBase64}},
                      kFirmwareKeys)},
            {"app_versions",
             thenText({{.name = "app_os", .required = true},
                       {.name = "app_id", .required = true, .unique = true, .within = "app_os"}},
                      kAppVersionKeys)},
        }};
    return document;
}

const std::vector<ListForm>& seedLists() {
    return documentForm().lists;
}

// A key's value, when the entry has one (null is none).
const Json* valueOf(const Json& entry, const std::string& key) {
    const auto found = entry.find(key);
    return found == entry.end() || found->is_null() ? nullptr : &*found;
}

// A value as compared with others, and as a message shows it.
std::string comparedValue(const Json& value, const ValueForm& form) {
    return form.number ? std::to_string(*wholeNumber(value)) : text(value);
}
std::string shownValue(const Json& value, const ValueForm& form) {
    return form.number ? text(value) : Json(text(value)).dump();
}

// An id an entry names (an owner, a member, a record's lock), checked once every list is read.
struct Naming {
    std::string place;
    const ListForm* list;
    std::string id;
    std::string shown;
};

class SeedCheck {
  public:
    explicit SeedCheck(SQLite::Database& db) : db_(db) {}

    void run(const Json& document) {
        if (!document.is_object()) throw SeedError("the document", "is not an object");
        checkEntry(document, "", documentForm());
        for (const auto& naming : namings_) {
            if (ids_[naming.list].count(naming.id) != 0 || stored(*naming.list, naming.id)) continue;
            const auto& list = *naming.list;
            throw SeedError(naming.place + ":", naming.shown + " names no " + list.noun + ": add a " +
                                                    list.noun + " of that " + list.id + " to \"" + list.name +
                                                    "\", or name one listed there");
        }
    }

  private:
    void checkEntry(const Json& entry, const std::string& place, const ListForm& form) {
        const auto at = [&](const std::string& key) { return place.empty() ? key : place + "." + key; };
        for (const auto& item : entry.items()) {
            const auto& key = item.key();
            const auto known = [&](const auto& k) { return k.name == key; };
            if (std::any_of(form.keys.begin(), form.keys.end(), known) ||
                std::any_of(form.lists.begin(), form.lists.end(), known))
                continue;
            std::string keys;
            for (const auto& k : form.keys) keys += (keys.empty() ? "" : ", ") + k.name;
            for (const auto& l : form.lists) keys += (keys.empty() ? "" : ", ") + l.name;
            throw SeedError(place.empty() ? "the document" : place,
                            "has the unknown key \"" + key + "\" (its keys: " + keys + ")");
        }
        for (const auto& key : form.keys) {
            const auto* value = valueOf(entry, key.name);
            if (!value) {
                if (key.required) throw SeedError(at(key.name), "is missing");
                continue;
            }
            if (const auto fault = key.form.fault(*value)) throw SeedError(at(key.name), *fault);
            if (!key.names.empty())
                namings_.push_back({at(key.name), &listNamed(key.names), comparedValue(*value, key.form),
                                    shownValue(*value, key.form)});
        }
        // Once every value is in its form: a window that ends before it starts holds no moment, and
        // its key reads as not valid yet for ever.
        for (const auto& key : form.keys) {
            const auto* end = key.startKey.empty() ? nullptr : valueOf(entry, key.name);
            const auto* start = end ? valueOf(entry, key.startKey) : nullptr;
            if (!start || *wholeNumber(*end) >= *wholeNumber(*start)) continue;
            throw SeedError(at(key.name) + ":", shownValue(*end, key.form) + " is before " + key.startKey + " " +
                                                    shownValue(*start, key.form) +
                                                    ": end the window after it starts, or leave " + key.name +
                                                    " out for none");
        }
        for (const auto& list : form.lists) {
            const auto found = entry.find(list.name);
            if (found == entry.end()) continue;
            const auto where = at(list.name);
            if (!found->is_array()) throw SeedError(where, "is not a list");
            for (std::size_t i = 0; i < found->size(); ++i) {
                const auto& item = (*found)[i];
                const auto itemPlace = where + "[" + std::to_string(i) + "]";
                if (!item.is_object()) throw SeedError(itemPlace, "is not an object");
                checkEntry(item, itemPlace, list);
                if (!list.id.empty())
                    ids_[&list].insert(comparedValue(*valueOf(item, list.id), keyNamed(list, list.id).form));
            }
            checkRepeats(*found, where, list);
        }
    }

    // Two entries of the same value would be stored as one: the later would replace or join the earlier.
    static void checkRepeats(const Json& entries, const std::string& where, const ListForm& list) {
        for (const auto& key : list.keys) {
            if (!key.unique) continue;
            std::map<std::pair<std::string, std::string>, std::size_t> seen;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const auto* value = valueOf(entries[i], key.name);
                if (!value) continue;
                const Json* within = key.within.empty() ? nullptr : valueOf(entries[i], key.within);
                const auto& withinForm = key.within.empty() ? key.form : keyNamed(list, key.within).form;
                const auto [first, fresh] =
                    seen.emplace(std::pair(within ? comparedValue(*within, withinForm) : "",
                                           comparedValue(*value, key.form)),
                                 i);
                if (fresh) continue;
                const auto place = [&](std::size_t index) {
                    return where + "[" + std::to_string(index) + "]";
                };
                throw SeedError(
                    place(i) + "." + key.name + ":",
                    shownValue(*value, key.form) + " repeats " + place(first->second) +
                        (within ? " with " + key.within + " " + shownValue(*within, withinForm) : "") +
                        ": give each its own " + key.name);
            }
        }
    }

    static const KeyRule& keyNamed(const ListForm& list, const std::string& name) {
        return *std::find_if(list.keys.begin(), list.keys.end(),
                             [&](const KeyRule& k) { return k.name == name; });
    }

    static const ListForm& listNamed(const std::string& name) {
        const auto& lists = seedLists();
        return *std::find_if(lists.begin(), lists.end(), [&](const ListForm& l) { return l.name == name; });
    }

    // Whether the service holds an entry of the list by that id already: tests seed in parts.
    bool stored(const ListForm& list, const std::string& id) {
        SQLite::Statement table(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
        table.bind(1, list.name);
        if (!table.executeStep()) return false;
        // The table and its column are the rule table's own names, never the seed's.
        SQLite::Statement q(db_, "SELECT 1 FROM " + list.name + " WHERE " + list.id + " = ?");
        q.bind(1, static_cast<std::int64_t>(std::stoll(id)));
        return q.executeStep();
    }

    SQLite::Database& db_;
    std::vector<Naming> namings_;
    std::map<const ListForm*, std::set<std::string>> ids_;
};

// "line L, column C" of the byte at `position` (counted from 1, as the parser reports it): columns
// count characters, not the bytes of their UTF-8.
std::string lineAndColumn(const std::string& text, std::size_t position) {
    const auto end = std::min(position == 0 ? 0 : position - 1, text.size());
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < end; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Refuses a key given twice in one object, which the parser takes in silence, the later value winning;
// names its place as the rules do ("users[0]", "the document").
class KeysOnce {
  public:
    bool operator()(int, Json::parse_event_t event, Json& parsed) {
        using Event = Json::parse_event_t;
        switch (event) {
            case Event::object_start:
            case Event::array_start:
                enterValue();
                frames_.emplace_back().object = event == Event::object_start;
                break;
            case Event::key: {
                auto& frame = frames_.back();
                auto key = parsed.get<std::string>();
                if (!frame.keys.insert(key).second)
                    throw SeedError(place(), "has the key \"" + key + "\" twice: keep one of them");
                frame.key = std::move(key);
                break;
            }
            case Event::value:
                enterValue();
                break;
            case Event::object_end:
            case Event::array_end:
                frames_.pop_back();
                break;
        }
        return true;
    }

  private:
    struct Frame {
        bool object = false;
        std::set<std::string> keys;
        std::string key;               // an object's: the key of the value being read
        std::size_t next = 0, at = 0;  // a list's: the index of the next value, of the one being read
    };
    void enterValue() {
        if (!frames_.empty() && !frames_.back().object) frames_.back().at = frames_.back().next++;
    }
    // The place of the innermost object.
    std::string place() const {
        std::string out;
        for (std::size_t i = 0; i + 1 < frames_.size(); ++i)
            out += frames_[i].object ? (out.empty() ? "" : ".") + frames_[i].key
                                     : "[" + std::to_string(frames_[i].at) + "]";
        return out.empty() ? "the document" : out;
    }
    std::vector<Frame> frames_;
};

}  // namespace

std::vector<std::string> seedListNames() {
    std::vector<std::string> names;
    for (const auto& list : seedLists()) names.push_back(list.name);
    return names;
}

void checkSeed(const Json& document, SQLite::Database& db) {
    SeedCheck(db).run(document);
}

Json readSeedFile(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) throw SeedError("it", "is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SeedError("it", std::string("cannot be read: ") + std::strerror(errno));
    std::stringstream content;
    content << in.rdbuf();
    if (const auto wide = platform::text::utf16Encoding(content.str()))
        throw SeedError("it", "is saved as " + *wide + ": save the file as UTF-8");
    const std::string text(platform::text::withoutByteOrderMark(content.str()));
    try {
        return Json::parse(text, KeysOnce());
    } catch (const Json::parse_error& e) {
        // The parser's own text after its position, which counts bytes.
        const std::string message = e.what();
        const auto detail = message.find(": ", message.find("parse error"));
        throw SeedError(lineAndColumn(text, e.byte) + ":",
                        detail == std::string::npos ? message : message.substr(detail + 2));
    }
}

Json takeNewSeedEntries(SQLite::Database& db, const Json& document) {
    db.exec(
        "CREATE TABLE IF NOT EXISTS seed_entries (list TEXT NOT NULL, entry TEXT NOT NULL,"
        " PRIMARY KEY (list, entry));");
    SQLite::Statement record(db, "INSERT OR IGNORE INTO seed_entries (list, entry) VALUES (?,?)");
    Json fresh = document;
    for (const auto& list : seedLists()) {
        const auto entries = fresh.find(list.name);
        if (entries == fresh.end()) continue;
        Json taken = Json::array();
        for (auto& entry : *entries) {
            record.reset();
            record.bind(1, list.name);
            record.bind(2, entry.dump(-1, ' ', false, Json::error_handler_t::replace));
            if (record.exec() == 1) taken.push_back(std::move(entry));
        }
        *entries = std::move(taken);
    }
    return fresh;
}

}  // namespace lockservice
