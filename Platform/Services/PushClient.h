#pragma once
// The push-notification client. The real service is outside; this stand-in keeps what the
// application hands it (set-up values, registrations, device token, alias, badge, payloads) and
// records every call, so tests and the terminal app can see them.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/Bytes.h"

namespace platform {

class PushClient {
  public:
    static PushClient& shared();

    // The push application key is a setting, empty by default (the client then stays not set up).
    static constexpr const char* kAppKeySetting = "pushAppKey";

    // The application key's form: 24 lowercase hexadecimal digits.
    static bool isValidAppKey(const std::string& key);

    // Notification types as bits: 1 badge, 2 sound, 4 alert.
    void registerForRemoteNotificationTypes(int types, const nlohmann::json& categories = nullptr);
    // Set-up; a key of another form leaves the client not set up.
    bool setup(const nlohmann::json& launchOptions, const std::string& appKey, const std::string& channel,
               bool apsForProduction);
    // The platform's registration of the application for remote notifications; on systems before
    // 8.0, for notification types.
    void registerForRemoteNotifications();
    void registerForRemoteNotifications(int types);
    void registerDeviceToken(const Bytes& deviceToken);
    void handleRemoteNotification(const nlohmann::json& payload);
    void showLocalNotificationAtFront(const nlohmann::json& notification);
    void setBadge(int value);
    void resetBadge() { setBadge(0); }
    // The completion gets (0, alias) on the main loop.
    void setAlias(const std::string& alias,
                  std::function<void(int, const std::string&)> completion = nullptr);

    bool isSetUp() const { return setUp_; }
    const std::string& alias() const { return alias_; }
    int badge() const { return badge_; }
    int registrations() const { return registrations_; }
    const Bytes& deviceToken() const { return deviceToken_; }
    const std::vector<nlohmann::json>& payloads() const { return payloads_; }
    // Every call, oldest first ("setup:App Store:0", "alias:12", "badge:0", ...).
    const std::vector<std::string>& calls() const { return calls_; }

  private:
    bool setUp_ = false;
    std::string alias_;
    int badge_ = 0;
    int registrations_ = 0;
    Bytes deviceToken_;
    std::vector<nlohmann::json> payloads_;
    std::vector<std::string> calls_;
};

}  // namespace platform
