#pragma once
// The user's session with the lock service: silent sign-in again, profile refresh, token check,
// logout, push registration and alias, and the session drop every part of the application uses.
// Everything lives in the user preferences but the count of sessions ended, which binds a drop that
// waits (behind its alert) to the session it was asked for.

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Classes/Core/Network/ReplyFields.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Result.h"

class TokenVaild : public std::enable_shared_from_this<TokenVaild> {
  public:
    using ProfileCallback = std::function<void(platform::Status)>;

    static std::shared_ptr<TokenVaild> create();
    static std::shared_ptr<TokenVaild> defaultTokenVaildHelper();

    // What the phone tells when a session has ended but something of it stayed on the disk (a full
    // one takes every removal; an unwritable one none).
    static constexpr const char* kLeftOnPhone = "本机数据未能全部清除，请检查手机存储空间";

    // The one end of a session, however it ends (a drop, a sign-out, a refusal at launch): the user's
    // data wiped, the push alias cleared, every drop still asked for that session made void, and the
    // log started afresh when a session was in force. False when something of it stayed on the disk:
    // the caller tells so (tellWhatStayed), and shows no success for the end.
    bool endSession();
    // The standard alert kLeftOnPhone when `leftNothing` is false.
    static void tellWhatStayed(bool leftNothing);
    // A sign-in typed on the login screen is about to go out: the log starts afresh with it, so the
    // session it may begin never uploads what was logged before (an ended session's stragglers, a
    // sign-in another person tried). A file a message named stays to be read, never uploaded.
    static void signInBegins();
    // Ends the session and returns to the login screen, telling what stayed on the disk.
    void backToRootViewController();
    // A sign-out the service has accepted: the session ends here, before anything tells it, so that
    // quitting under the telling leaves nothing of the account.
    struct SignedOut {
        // False: something of the session stayed on the disk; the screen tells kLeftOnPhone instead
        // of its success.
        bool leftNothing = true;
        // The step back to the login screen, to run once told; it does nothing once another session
        // has begun.
        std::function<void()> backToLogin;
    };
    SignedOut signedOut();
    // A sign-in accepted for the user: when the phone holds another account's data (a session not
    // ended, or what an ended one keeps for its own account's next sign-in), that session ends here
    // and what it kept goes too. The phone's identifier stays.
    static void signedInAs(const std::optional<std::string>& userId);
    // The drop of the session in force now, to run later (when its alert closes, or with the screen
    // that queued the alert): it does nothing once that session has ended, by a drop or by a sign-in
    // that stored another token, so a session ends once and nothing asked for it touches the next.
    static std::function<void()> dropOfCurrentSession();
    bool removeAllMassage();
    // Signs in again with the stored phone number and password.
    void iphoneBackgroundValid();
    void getUserInfoForToken(const std::optional<std::string>& token, ProfileCallback finish);
    void openPushService();
    void closePushService();
    void vaildTokenIsAlive();
    void tokenValid();
    void logOutWithToken();

    // Now as the session keys store it: seconds since 1970 with six decimals.
    static std::string nowText();
    // Stores the given session and profile keys ("userId", "token", "userName", "nickName", "mobile",
    // "certificate_id", "email", "userHeadImg", "installUser") from the fields of a sign-in or profile
    // reply's "data"; a field the reply lacks clears its key.
    static void saveReplyFields(const nlohmann::json& data, std::initializer_list<std::string_view> keys);
    // What a sign-in's success must hold to be taken: "data" with the user's id and the token. A
    // profile's: "data" with the user's id. Anything less is a reply that cannot be read (ReplyFields.h),
    // which stores nothing and leaves the session as it was.
    static reply_field::Read signInData(const nlohmann::json& reply);
    static reply_field::Read profileData(const nlohmann::json& reply);

  private:
    TokenVaild() = default;
};
