#pragma once
// Keypad passwords in the lock service emulator. One-time passwords ("pwd/edit.do" op_type "0"): ten
// digits the service draws, valid for two hours by its clock and for one opening, each also kept in
// the lock's one-time history ("pwd/once_his_list.do"). A member's password ("pwd/edit.do" op_type
// "1"): ten drawn digits for a current member's window, texted to the member by the service. Period passwords
// ("pwd/edit_allocate.do"): "3" with the sender's 6 to 16 digits, "4" with ten digits the service draws,
// renamed and (a "3" only, while the lock is online) given a new text or window. A password is deleted
// ("pwd/disable.do") or revealed ("pwd/pwd_no.do") by its number. Every request needs a manager of
// the lock; the issuer is always the session's user, and a window he gives or changes reaches no
// further than his own key (judgeWindow, RouteSupport.h). The texts are kept, since managers reveal them.
// A holder of a current key lists the lock's passwords of one kind ("pwd/list.do", "search_pwd_type"
// "1" one-time, "2" period), newest first, expired ones too, their texts masked.

#include <cstdint>

#include "Peers/LockService/LockService.h"

namespace lockservice {

// Failure codes beside those of PasswordRoutes.h.
inline constexpr const char* kPwdNoSuchPassword = "PW0009";
inline constexpr const char* kPwdLockOffline = "PW0010";
inline constexpr const char* kPwdBadWindow = "PW0011";
inline constexpr const char* kPwdFixedPassword = "PW0012";
inline constexpr const char* kPwdNotCurrentMember = "PW0013";
inline constexpr const char* kPwdNoMobile = "PW0014";
inline constexpr const char* kPwdOutsideOwnWindow = "PW0015";

// "pwd_type" of a keypad password.
inline constexpr const char* kOneTimePassword = "1";
inline constexpr const char* kSenderPeriodPassword = "3";
inline constexpr const char* kServicePeriodPassword = "4";

inline constexpr std::int64_t kOneTimeValidMillis = 2 * 3600 * 1000;
inline constexpr std::size_t kDrawnDigits = 10;

void createKeypadPasswordTables(SQLite::Database& db);
// The keys of a seed's "keypad_passwords" entry.
std::vector<std::string> keypadPasswordSeedKeys();
// {"keypad_passwords": [{"lock_id", "pwd_no", "pwd_type", "pwd_text", and any of "name", "status",
// "valid_time_start", "valid_time_end" (milliseconds), "pwd_user_id", "pwd_user_name",
// "pwd_user_mobile", "created_by", "created_by_name", "created_time", "show_text"}]}. A missing
// "pwd_text" is drawn; a one-time entry ("pwd_type" "1") also goes into the lock's history.
void seedKeypadPasswords(SQLite::Database& db, const Json& document);
// The lock's keypad passwords by number, each with the fourteen fields it has (never its text).
Json keypadPasswordsOf(SQLite::Database& db, std::int64_t lockId);
// "pwd/edit.do" op_type "0": "lock_id", "mobile", optional "pwd_user_name"; "auth_user_id" decides
// nothing. Answers "data" {"pwd_text"}.
Json issueOneTimePassword(SQLite::Database& db, const Form& form, const Session& session);
// "pwd/edit.do" op_type "1", a manager's: "lock_id", "auth_user_id" (a member of the lock, not its
// owner, inside his window), optional "pwd_user_name". The password ("pwd_type" "4") is valid for the
// member's window and goes by SMS to the member's own number on record; the form's "mobile" decides
// nothing. Answers "data" {"pwd_no"}, never the text.
Json issueMemberPassword(SQLite::Database& db, const Form& form, const Session& session,
                         LockService& service);
void addKeypadPasswordRoutes(LockService& service);

}  // namespace lockservice
