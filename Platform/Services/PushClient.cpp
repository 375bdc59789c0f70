/*
 * Keeps the latest value of each push setting and appends a short text to one shared call log for
 * every request, so the log gives the order across all methods. No call depends on an earlier
 * setup: tokens, badges and payloads are kept even when the key was refused.
 */
#include "Platform/Services/PushClient.h"

#include <algorithm>

#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"

namespace platform {

PushClient& PushClient::shared() {
    return *Registry::shared<PushClient>();
}

bool PushClient::isValidAppKey(const std::string& key) {
    return key.size() == 24 && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

void PushClient::registerForRemoteNotificationTypes(int types, const nlohmann::json&) {
    calls_.push_back("types:" + std::to_string(types));
}

bool PushClient::setup(const nlohmann::json&, const std::string& appKey, const std::string& channel,
                       bool apsForProduction) {
    // Each setup replaces the earlier outcome, so a bad key after a good one leaves the client not
    // set up.
    setUp_ = isValidAppKey(appKey);
    // A refused key with channel "App Store" outside production logs "setup:App Store:0:refused";
    // the key itself is not logged.
    calls_.push_back("setup:" + channel + ":" + (apsForProduction ? "1" : "0") + (setUp_ ? "" : ":refused"));
    return setUp_;
}

void PushClient::registerForRemoteNotifications() {
    ++registrations_;
    calls_.push_back("register");
}

void PushClient::registerForRemoteNotifications(int types) {
    ++registrations_;
    calls_.push_back("register:types:" + std::to_string(types));
}

void PushClient::registerDeviceToken(const Bytes& deviceToken) {
    deviceToken_ = deviceToken;
    // The log gets only the token's length in bytes; the bytes stay in deviceToken_.
    calls_.push_back("token:" + std::to_string(deviceToken.size()));
}

void PushClient::handleRemoteNotification(const nlohmann::json& payload) {
    payloads_.push_back(payload);
    calls_.push_back("payload");
}

void PushClient::showLocalNotificationAtFront(const nlohmann::json&) {
    calls_.push_back("local");
}

void PushClient::setBadge(int value) {
    badge_ = value;
    calls_.push_back("badge:" + std::to_string(value));
}

void PushClient::setAlias(const std::string& alias, std::function<void(int, const std::string&)> completion) {
    alias_ = alias;
    calls_.push_back("alias:" + alias);
    // Posted rather than called directly, with its own copies of the callback and alias, since the
    // caller's reference may be gone when the loop runs it.
    if (completion) RunLoop::main().post([completion, alias] { completion(0, alias); });
}

}  // namespace platform
