#pragma once
// Accounts and sessions on the lock service emulator, without a test framework, so the benchmarks
// share them with the test fixtures: seeded users, a sign-in, the session the login stores, and a
// number read from the service's database.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include <SQLiteCpp/SQLiteCpp.h>
#include <nlohmann/json.hpp>

#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Peers/LockService/LockService.h"
#include "tests/support/HangGuard.h"

namespace testing_support {

// The emulator's bounds for a test that serves the application over loopback: a connection idle, a
// request read or a reply written is given up only at the hang guard, so the application's own bound
// (a connection idle under four seconds is used again, never one older) always lets go first. At the
// emulator's own five seconds, a busy machine that handled a reply late could send the next request
// just as the emulator closed that connection, and the request would be lost.
inline lockservice::Options loopbackServiceOptions(lockservice::Options options = {}) {
    options.connections.idleTime = kHangGuard;
    options.connections.requestReadTime = kHangGuard;
    options.connections.writeTime = kHangGuard;
    return options;
}

// The users of a service seed from {user id, account} pairs, each with the password signInOn uses.
inline nlohmann::json seedUsers(std::initializer_list<std::pair<const char*, const char*>> users) {
    auto out = nlohmann::json::array();
    for (const auto& [id, account] : users)
        out.push_back({{"user_id", id}, {"account", account}, {"password", std::string("pw-") + account}});
    return out;
}

// Signs the account in on the lock service (test accounts use the password "pw-" + account unless
// one is given, the phone "SN"); its access token.
inline std::string signInOn(lockservice::LockService& service, const std::string& account,
                            const std::string& password = {}) {
    auto in = service.call("common/user/login", {{"account", account},
                                                 {"password", password.empty() ? "pw-" + account : password},
                                                 {"phone_sn", "SN"}});
    return in["data"]["access_token"].get<std::string>();
}

// The form with the fields every signed-in request carries, for the account just signed in.
inline lockservice::Form signedIn(lockservice::LockService& service, const std::string& account,
                                  lockservice::Form form, const std::string& password = {}) {
    form["access_token"] = signInOn(service, account, password);
    form["phone_sn"] = "SN";
    return form;
}

// The form as another phone signed in to the account sends it (LockService::otherPhone): the user's
// second phone, acting on the service beside the one the test drives. Empty for an unknown account.
inline lockservice::Form fromOtherPhone(lockservice::LockService& service, const std::string& account,
                                        lockservice::Form form) {
    const auto phone = service.otherPhone(account);
    if (!phone) return {};
    for (const auto& [key, value] : *phone) form[key] = value;
    return form;
}

// Signs the account in and stores its session as the login does (token, user id, phone "SN"); the
// access token.
inline std::string storeSignIn(lockservice::LockService& service, const std::string& account,
                               const std::string& userId, const std::string& password = {}) {
    auto token = signInOn(service, account, password);
    SaveUserDataHelp::saveUserMessage(token, "token");
    SaveUserDataHelp::saveUserMessage(userId, "userId");
    SaveUserDataHelp::saveUserMessage("SN", "uniqueIdentification");
    return token;
}

// The number a query of the service's database gives (its first column), such as a count of rows.
inline std::int64_t numberIn(lockservice::LockService& service, const std::string& sql) {
    return service.withDatabase([&](SQLite::Database& db) { return db.execAndGet(sql).getInt64(); });
}

}  // namespace testing_support
