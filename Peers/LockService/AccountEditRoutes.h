#pragma once
// The signed-in user's own account edits: the nickname ("common/user/edit.do": "name", not blank, at
// most 45 UTF-16 units) and the move to a new mobile number with two SMS codes.
// "common/user/send_auth_code.do" sends a code to the account's current number;
// "common/sms/send_code" one to the number "mobile" (no image code, but a session, so it relays
// nothing for strangers); "common/user/edit_mobile.do" takes "old_verify_code" (the current
// number's code), "verify_code" (the new number's) and "mobile", which must be registered to no
// account. A success uses both codes up and makes "mobile" the account's number and sign-in name.

#include "Peers/LockService/LockService.h"
#include "Peers/LockService/RouteSupport.h"

namespace lockservice {

// Failures of these routes beside those of the code routes.
inline constexpr const char* kNameInvalid = "U02050";  // blank or over 45 UTF-16 units
inline constexpr const char* kNoCurrentMobile = "U02051";

void addAccountEditRoutes(LockService& service);

}  // namespace lockservice
