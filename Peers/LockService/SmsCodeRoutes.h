#pragma once
// Image codes with their signs, SMS codes by mobile number, and the account routes that take them.
//
// "system/reg_sign" issues a sign with a 4-character image code, both valid 5 minutes or until one
// SMS request uses them; GET "system/code_image?sign=" answers its picture (PNG), 404 for anything
// else. "common/sms/send_with_image" judges the mobile number, the sign and the image code (the
// sign is used up once it is judged) and sends a 6-digit code valid 10 minutes, replacing the
// number's earlier one. "common/user/register" and "common/user/forget_pwd" take that code: a right
// one is used up, the fifth wrong try voids it. Session fields are ignored.

#include <string>

#include "Peers/LockService/LockService.h"

namespace lockservice {

// Failures of these routes.
inline constexpr const char* kCodeParameterError = "U02040";  // "参数错误": a field missing or malformed
inline constexpr const char* kImageSignInvalid = "U02041";    // sign unknown, expired or used
inline constexpr const char* kImageCodeWrong = "U02042";
inline constexpr const char* kSmsCodeWrong = "U02043";
inline constexpr const char* kSmsCodeInvalid = "U02044";  // none issued, expired, used or voided
inline constexpr const char* kMobileRegistered = "U02045";
inline constexpr const char* kMobileNotRegistered = "U02046";

inline constexpr int kImageSignLifetime = 5 * 60;
inline constexpr int kSmsCodeLifetime = 10 * 60;
inline constexpr int kSmsCodeWrongTries = 5;

void addSmsCodeRoutes(LockService& service);

// For later routes that send or take SMS codes. Issues a new code for the number (the seed's
// fixed one, if any), replacing any earlier one, and writes it to the outbox.
std::string issueSmsCode(LockService& service, SQLite::Database& db, const std::string& mobile);
// Judges a typed code against the number's current one; absent when it is right (and so used up),
// else the refusal to answer.
std::optional<Json> takeSmsCode(SQLite::Database& db, const std::string& mobile, const std::string& code);

}  // namespace lockservice
