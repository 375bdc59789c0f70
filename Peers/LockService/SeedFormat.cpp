#include "Peers/LockService/SeedFormat.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Peers/LockService/HandoverRoutes.h"
#include "Peers/LockService/KeypadPasswordRoutes.h"
#include "Peers/LockService/LockListRoutes.h"
#include "Peers/LockService/VersionRoutes.h"
#include "Platform/Foundation/Text.h"

namespace lockservice {

namespace {

// A list of the seed: the keys of its entries, and the lists an entry holds in turn.
struct ListForm {
    std::string name;
    std::vector<std::string> keys;
    std::vector<ListForm> lists;
};

template <std::size_t N>
std::vector<std::string> with(std::vector<std::string> keys, const char* const (&more)[N]) {
    keys.insert(keys.end(), std::begin(more), std::end(more));
    return keys;
}

const std::vector<ListForm>& seedLists() {
    static const std::vector<ListForm> lists = {
        {"users", with({"user_id", "account", "password"}, kUserProfileKeys), {}},
        {"locks",
         with({"lock_id", "address", "kind", "owner", "function_password", "default_flag", "install_address"},
              kLockProfileKeys),
         {{"members",
           {"user_id", "valid_from", "valid_until", "allow_auth", "remark_user_name", "from_user_id"},
           {}},
          {"cards", {"card_num", "pwd_no", "name", "remark_name", "valid_from", "valid_until"}, {}}}},
        {"gateways", with({"node_id", "node_no", "owner"}, kGatewayProfileKeys), {}},
        {"keypad_passwords", keypadPasswordSeedKeys(), {}},
        {"password_deletions", {"lock_id", "pwd_no", "kind"}, {}},
        {"unlock_records", {"lock_id", "op_time", "op_way", "pwd_no", "open_user_id"}, {}},
        {"push_messages", {"lock_id", "type", "msg", "user_id", "created_time"}, {}},
        {"operators", {"code", "name", "type"}, {}},
        {"work_orders", with({}, kWorkOrderFields), {}},
        {"lock_factory", {"address", "kind", "status"}, {}},
        {"gateway_factory", {"node_no", "status"}, {}},
        {"lock_firmwares", with({"id", "image"}, kFirmwareKeys), {}},
        {"app_versions", with({}, kAppVersionKeys), {}},
    };
    return lists;
}

// The seed's keys that are no list.
constexpr const char* kSeedSettings[] = {"fixed_image_code", "fixed_sms_code", "issue_expired_commands"};

void checkKeys(const Json& object, const std::string& place, std::vector<std::string> known,
               const std::vector<ListForm>& lists) {
    for (const auto& list : lists) known.push_back(list.name);
    for (const auto& [key, value] : object.items()) {
        if (std::find(known.begin(), known.end(), key) != known.end()) continue;
        std::string keys;
        for (const auto& name : known) keys += (keys.empty() ? "" : ", ") + name;
        throw SeedError(place.empty() ? "the document" : place,
                        "has the unknown key \"" + key + "\" (its keys: " + keys + ")");
    }
    for (const auto& list : lists) {
        const auto found = object.find(list.name);
        if (found == object.end()) continue;
        const auto where = place.empty() ? list.name : place + "." + list.name;
        if (!found->is_array()) throw SeedError(where, "is not a list");
        for (std::size_t i = 0; i < found->size(); ++i) {
            const auto entryPlace = where + "[" + std::to_string(i) + "]";
            if (!(*found)[i].is_object()) throw SeedError(entryPlace, "is not an object");
            checkKeys((*found)[i], entryPlace, list.keys, list.lists);
        }
    }
}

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

}  // namespace

std::vector<std::string> seedListNames() {
    std::vector<std::string> names;
    for (const auto& list : seedLists()) names.push_back(list.name);
    return names;
}

void checkSeedForm(const Json& document) {
    if (!document.is_object()) throw SeedError("the document", "is not an object");
    checkKeys(document, "", {std::begin(kSeedSettings), std::end(kSeedSettings)}, seedLists());
}

Json readSeedFile(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) throw SeedError("it", "is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SeedError("it", std::string("cannot be read: ") + std::strerror(errno));
    std::stringstream content;
    content << in.rdbuf();
    const std::string text(platform::text::withoutByteOrderMark(content.str()));
    try {
        return Json::parse(text);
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
