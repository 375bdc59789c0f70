#include "Platform/Services/FeedbackClient.h"

#include <algorithm>

#include "Platform/Foundation/Registry.h"

namespace platform {

FeedbackClient& FeedbackClient::shared() {
    return *Registry::shared<FeedbackClient>();
}

bool FeedbackClient::isValidValue(const std::string& value) {
    return value.size() == 24 && std::all_of(value.begin(), value.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
           });
}

bool FeedbackClient::initialize(const std::string& appId, const std::string& clientKey) {
    initialized_ = isValidValue(appId) && isValidValue(clientKey);
    appId_ = initialized_ ? appId : std::string();
    return initialized_;
}

}  // namespace platform
