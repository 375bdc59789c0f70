#pragma once
// The world most tests start from, as the lock service emulator's seed document: the owner (user 7,
// account "owner", password "pw-owner") and his front lock 5 at 10.0.2.1, with what a test adds to
// it: more users, the front lock's fields, members and cards, other locks and any other seed table.
//
//     service.seed(SeedWorld(2).users({{"8", "member"}}).member("8").json());

#include <initializer_list>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "tests/support/ServiceSession.h"

namespace testing_support {

inline constexpr const char* kOwnerId = "7";
inline constexpr const char* kOwnerAccount = "owner";
inline constexpr const char* kFrontLockId = "5";
inline constexpr const char* kFrontLockAddress = "10.0.2.1";

class SeedWorld {
  public:
    // The owner and the front lock of the kind (as the service keeps it: 1 Bluetooth, 2 networked, 16
    // with a function password).
    explicit SeedWorld(nlohmann::json kind = "2") {
        document_["users"] = seedUsers({{kOwnerId, kOwnerAccount}});
        document_["locks"] = nlohmann::json::array();
        document_["locks"].push_back({{"lock_id", kFrontLockId},
                                      {"address", kFrontLockAddress},
                                      {"kind", std::move(kind)},
                                      {"owner", kOwnerId}});
    }

    // More users, {user id, account} pairs signing in with "pw-" + account.
    SeedWorld& users(std::initializer_list<std::pair<const char*, const char*>> users) {
        for (auto& user : seedUsers(users)) document_["users"].push_back(std::move(user));
        return *this;
    }
    // A user row as the seed takes it (a name, a mobile, a password of its own).
    SeedWorld& user(nlohmann::json row) {
        document_["users"].push_back(std::move(row));
        return *this;
    }
    // The owner's row in place of the standard one (another id, account or password); the front lock
    // follows him.
    SeedWorld& owner(nlohmann::json row) {
        front()["owner"] = row.at("user_id");
        document_["users"][0] = std::move(row);
        return *this;
    }
    // Fields of the front lock, set or replaced ("remark_name", "comu_status", "cards"...).
    SeedWorld& front(const nlohmann::json& fields) {
        for (const auto& [key, value] : fields.items()) front()[key] = value;
        return *this;
    }
    // A member of the front lock: the user with the grant's fields ("allow_auth", "valid_from"...).
    SeedWorld& member(const std::string& userId, const nlohmann::json& grant = nlohmann::json::object()) {
        nlohmann::json row = {{"user_id", userId}};
        for (const auto& [key, value] : grant.items()) row[key] = value;
        front()["members"].push_back(std::move(row));
        return *this;
    }
    // Another lock, owned by the owner unless the row says otherwise.
    SeedWorld& lock(const std::string& id, const std::string& address, nlohmann::json kind,
                    const nlohmann::json& fields = nlohmann::json::object()) {
        nlohmann::json row = {
            {"lock_id", id}, {"address", address}, {"kind", std::move(kind)}, {"owner", front()["owner"]}};
        for (const auto& [key, value] : fields.items()) row[key] = value;
        document_["locks"].push_back(std::move(row));
        return *this;
    }
    // Rows of any other seed table ("keypad_passwords", "unlock_records"...), after those given before.
    SeedWorld& table(const std::string& name, const nlohmann::json& rows) {
        auto& table = document_[name];
        if (table.is_null()) table = nlohmann::json::array();
        for (const auto& row : rows) table.push_back(row);
        return *this;
    }

    const nlohmann::json& json() const { return document_; }
    operator const nlohmann::json&() const { return document_; }

  private:
    nlohmann::json& front() { return document_["locks"][0]; }
    nlohmann::json document_ = nlohmann::json::object();
};

}  // namespace testing_support
