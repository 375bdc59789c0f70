#pragma once
// The cloud feedback client. The real backend is outside; this stand-in keeps the identifier and
// key it was initialised with and whether its own logging is on, for the feedback screens to come.

#include <string>

namespace platform {

class FeedbackClient {
  public:
    static FeedbackClient& shared();

    // The application identifier and client key are settings, empty by default (the client then
    // stays not initialised).
    static constexpr const char* kAppIdSetting = "feedbackAppId";
    static constexpr const char* kClientKeySetting = "feedbackClientKey";

    // Both values' form: 24 ASCII letters and digits.
    static bool isValidValue(const std::string& value);

    // False, and the client not initialised, when either value has another form.
    bool initialize(const std::string& appId, const std::string& clientKey);
    void setLogEnabled(bool enabled) { logEnabled_ = enabled; }

    bool isInitialized() const { return initialized_; }
    bool logEnabled() const { return logEnabled_; }
    const std::string& appId() const { return appId_; }

  private:
    bool initialized_ = false;
    bool logEnabled_ = true;
    std::string appId_;
};

}  // namespace platform
