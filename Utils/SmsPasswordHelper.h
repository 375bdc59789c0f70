#pragma once
// How a keypad password is written in the SMS that hands it on: a text of exactly ten characters as
// groups of 4, 3 and 3, any other as groups of 4 from the start (the last one shorter), joined by
// "-". Characters are never cut in two.

#include <optional>
#include <string>
#include <string_view>

class SmsPasswordHelper {
  public:
    // The title the SMS composer is opened with.
    static constexpr const char* kComposerTitle = "岚启智能";

    static std::string groupedPasswordText(std::string_view password);
    // The SMS that hands on a one-time password, with the password grouped (nothing in its place when
    // there is none).
    static std::string oneTimePasswordMessage(const std::optional<std::string>& password);
    // The same SMS naming the lock ("侧门门锁的开锁密码是：…"), as the older send-key screen writes it.
    static std::string lockPasswordMessage(const std::string& lockName,
                                           const std::optional<std::string>& password);
    // An absent text gives the empty text.
    static std::string groupedPasswordText(const std::optional<std::string>& password) {
        return password ? groupedPasswordText(std::string_view(*password)) : std::string();
    }
};
