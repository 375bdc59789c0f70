/*
 * Registers the routes by which a signed-in user changes the nickname or moves to another mobile
 * number. The account is taken from the session, not from the form. A move normally starts with a
 * code to the current number and one to the new number, and editMobile then takes both inside one
 * transaction, so that either both are used and the number changes or neither success is kept.
 * Handlers check their form before they open the database.
 */
#include "Peers/LockService/AccountEditRoutes.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <optional>
#include <string>

#include "Peers/LockService/RouteSupport.h"
#include "Peers/LockService/SmsCodeRoutes.h"

namespace lockservice {

namespace {

Json accountEditParameterError() {
    return reply(kCodeParameterError, "参数错误");
}

// The number the account signs in with and its codes go to: its mobile, else its account name.
std::optional<std::string> currentMobile(SQLite::Database& db, std::int64_t userId) {
    SQLite::Statement q(db, "SELECT mobile, account FROM users WHERE user_id = ?");
    q.bind(1, userId);
    if (!q.executeStep()) return std::nullopt;
    // A null mobile counts as empty, and just then is the account name tried. A mobile that is
    // filled in but is not a mobile number gives none, with no second try on the account name.
    const auto mobile = q.getColumn(0).isNull() ? std::string() : q.getColumn(0).getString();
    auto number = mobile.empty() ? q.getColumn(1).getString() : mobile;
    if (!isMobileNumber(number)) return std::nullopt;
    return number;
}

Json sendAuthCode(LockService& service, const Session& session) {
    return service.withDatabase([&](SQLite::Database& db) {
        // Read from the account's row, so the caller has no say in where this code goes.
        const auto mobile = currentMobile(db, session.userId);
        if (!mobile) return reply(kNoCurrentMobile, "账号未绑定手机号");
        issueSmsCode(service, db, *mobile);
        return success();
    });
}

Json sendCode(LockService& service, const Form& form) {
    const auto mobile = field(form, "mobile");
    if (!fieldFits(form, "mobile")) return accountEditParameterError();
    return service.withDatabase([&](SQLite::Database& db) {
        issueSmsCode(service, db, mobile);
        return success();
    });
}

Json editMobile(LockService& service, const Form& form, const Session& session) {
    const auto mobile = field(form, "mobile");
    const auto oldCode = field(form, "old_verify_code");
    const auto newCode = field(form, "verify_code");
    // Checked before the database is touched, so a missing code is not counted as a wrong try.
    if (!fieldFits(form, "mobile") || oldCode.empty() || newCode.empty()) return accountEditParameterError();
    return service.withDatabase([&](SQLite::Database& db) {
        const auto current = currentMobile(db, session.userId);
        if (!current) return reply(kNoCurrentMobile, "账号未绑定手机号");
        // Asked before either code is taken: a number that already has an account costs the user
        // neither code.
        if (userOfMobile(db, mobile)) return reply(kMobileRegistered, "该手机号已注册");
        std::optional<Json> newRefusal;
        {
            SQLite::Transaction trial(db);
            if (auto refusal = takeSmsCode(db, *current, oldCode)) {
                // Commits although the move is refused: leaving without it would roll back what
                // takeSmsCode recorded of the wrong try.
                trial.commit();
                return *refusal;
            }
            newRefusal = takeSmsCode(db, mobile, newCode);
            if (!newRefusal) {
                // Account and mobile are both set, so the number currentMobile finds next time is
                // the new one whichever column it reads.
                SQLite::Statement update(db, "UPDATE users SET account = ?, mobile = ? WHERE user_id = ?");
                update.bind(1, mobile);
                update.bind(2, mobile);
                update.bind(3, session.userId);
                update.exec();
                trial.commit();
                return success();
            }
        }
        // Leaving the trial rolled back the right old code's use; the wrong new try still counts.
        takeSmsCode(db, mobile, newCode);
        // Answers with the refusal from inside the trial; the second call is made for its effect
        // on the database and its result is not used.
        return *newRefusal;
    });
}

Json editName(LockService& service, const Form& form, const Session& session) {
    const auto name = field(form, "name");
    if (!fieldFits(form, "name")) return reply(kNameInvalid, "昵称不能为空且不超过45个字");
    return service.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement update(db, "UPDATE users SET name = ? WHERE user_id = ?");
        update.bind(1, name);
        update.bind(2, session.userId);
        update.exec();
        return success();
    });
}

}  // namespace

void addAccountEditRoutes(LockService& service) {
    // Declared first and kept to the end of the function, so the four registrations below happen
    // while it exists.
    const LockService::ParameterErrorScope parameterError(service, kCodeParameterError);
    service.sessionRoute("common/user/send_auth_code.do", [&service](const Form&, const Session& session) {
        return sendAuthCode(service, session);
    });
    service.sessionRoute("common/sms/send_code",
                         [&service](const Form& form, const Session&) { return sendCode(service, form); });
    service.sessionRoute("common/user/edit_mobile.do", [&service](const Form& form, const Session& session) {
        return editMobile(service, form, session);
    });
    service.sessionRoute("common/user/edit.do", [&service](const Form& form, const Session& session) {
        return editName(service, form, session);
    });
}

}  // namespace lockservice
