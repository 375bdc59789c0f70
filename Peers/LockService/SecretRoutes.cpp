/*
 * Handles the change of a lock's secret, which only the lock's owner may ask for.
 * resetSecretCommand builds the command for the lock, records it as issued and returns it, while
 * lock/reset.do takes the new key from the form, stores it and deletes the passwords that went
 * with the old one. Both start with ownerAccess and return its refusal unchanged.
 */
#include "Peers/LockService/SecretRoutes.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "Peers/LockService/BindRoutes.h"
#include "Peers/LockService/KeypadPasswordRoutes.h"
#include "Peers/LockService/PasswordRoutes.h"
#include "Peers/LockService/RouteSupport.h"
#include "Peers/LockService/UnlockRoutes.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Utils/Base64.h"

namespace lockservice {

namespace {

namespace sc = server_commands;

// Either `lock` is set and `refusal` is null, or `lock` is empty and `refusal` is the finished
// reply. Callers must test `lock` before using it.
struct SecretAccess {
    std::optional<LockRow> lock;
    Json refusal;
};

// A new secret voids every password of the lock: its owner's call alone.
SecretAccess ownerAccess(SQLite::Database& db, const std::string& lockIdText, const Session& session) {
    auto lockId = number(lockIdText);
    if (!lockId) return {std::nullopt, reply(kSecretParameterError, "参数错误")};
    auto lock = findLock(db, *lockId);
    if (!lock) return {std::nullopt, reply(kSecretNoSuchLock, "门锁不存在")};
    if (lock->owner != session.userId) return {std::nullopt, reply(kSecretNotOwner, "无权操作该门锁")};
    return {lock, nullptr};
}

}  // namespace

// The same encoded text is recorded and returned, so the record matches what the client received.
// A refused caller leaves no record.
Json resetSecretCommand(SQLite::Database& db, const std::string& lockIdText, const Session& session) {
    auto access = ownerAccess(db, lockIdText, session);
    if (!access.lock) return access.refusal;
    const auto command = base64Encode(sc::resetSecret(commandValuesFor(*access.lock)));
    keepIssuedCommand(db, access.lock->id, session.userId, kOpResetSecret, command);
    return success({{"lock_id", std::to_string(access.lock->id)},
                    {"op_type", kOpResetSecret},
                    {"command_val", command}});
}

void addSecretRoutes(LockService& service) {
    // Held in a named variable so that it lasts until the function ends and covers the
    // registration below.
    const LockService::ParameterErrorScope parameterError(service, kSecretParameterError);
    // The tables are set up before the route is registered, so no request can get ahead of them.
    service.withDatabase([](SQLite::Database& db) {
        createLockTables(db);
        createKeypadPasswordTables(db);
        createLockKeyTable(db);
    });

    service.sessionRoute("lock/reset.do", [&service](const Form& form, const Session& session) {
        return service.withDatabase([&](SQLite::Database& db) {
            auto access = ownerAccess(db, field(form, "lock_id"), session);
            if (!access.lock) return access.refusal;
            // The new key and both deletions take effect together. Leaving without commit(),
            // through the bad key reply or an exception, rolls everything back, so the old key
            // never ends up without its passwords.
            SQLite::Transaction transaction(db);
            if (!storeLockKey(db, access.lock->id, field(form, "lock_key")))
                return reply(kSecretBadKey, "门锁密钥格式错误");
            // The lock dropped its keypad passwords (one-time, period, custom) with the old key; the
            // function password stays, and so does the history of the one-time passwords sent.
            SQLite::Statement custom(db, "DELETE FROM passwords WHERE lock_id = ? AND kind <> ?");
            custom.bind(1, access.lock->id);
            // This is the kind that is spared: the statement deletes rows whose kind differs from
            // it.
            custom.bind(2, static_cast<int>(sc::kFunctionPassword));
            custom.exec();
            SQLite::Statement keypad(db, "DELETE FROM keypad_passwords WHERE lock_id = ?");
            keypad.bind(1, access.lock->id);
            keypad.exec();
            transaction.commit();
            return success();
        });
    });
}

}  // namespace lockservice
