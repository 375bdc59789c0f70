#pragma once
// The login password change both change screens send, and what its reply shows: the success
// dialog, whose "确定" drops the session and returns to the login screen (the server has revoked
// the account's tokens), or the judged failure in the standard alert. A lost session shows no
// alert of its own: the session keeper's drop speaks for it.

#include <string>

class BaseViewController;

namespace change_login_password {

inline constexpr const char* kPath = "%@common/user/edit_pwd.do";

// Shows the busy indicator over the screen and sends the stored token, the old password and the
// new one for it (the URL tracked while it is out).
void send(BaseViewController& screen, const std::string& oldPassword, const std::string& password,
          const std::string& successText);

}  // namespace change_login_password
