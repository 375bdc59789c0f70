#pragma once
// The application delegate: the launch sequence and the application's life-cycle events, and what
// a push message does to the local data and the open screens.

#include <memory>
#include <optional>
#include <string>

#include "Platform/UIKit/Application.h"

class AppDelegate : public platform::ui::ApplicationDelegate {
  public:
    // Notifications that push messages post (the first name ends with a blank).
    static constexpr const char* kLockDeletedNotification = "ZKDelectSuccessNotificationName ";
    static constexpr const char* kCardDeletedNotification = "ZKdelecCardSuccessNotificationName";
    static constexpr const char* kMemberLogoutNotification = "ZKMemberLogoutSuccessNotificationName";
    static constexpr const char* kCloseViewNotification = "closeViewControllerSuccessNotificationName";
    static constexpr const char* kPushAlertTitle = "岚启推送";
    static constexpr const char* kFingerprintFailedMessage = "指纹验证失败，请重新登陆";
    static constexpr const char* kPushChannel = "App Store";
    static constexpr double kSplashSeconds = 1.0;

    std::shared_ptr<platform::ui::Window> window;

    // The launch sequence: screen services and makers, the bar font, the window, the first screens,
    // the feedback and push clients, statistics, the Bluetooth scan, the log file.
    bool didFinishLaunching(const nlohmann::json& options) override;
    void didEnterBackground() override;
    // The version check, half a second later; the device identifier is read (made) at once.
    void didBecomeActive() override;
    // With a stored session the fingerprint guard runs; a refusal drops the session.
    void willEnterForeground() override;
    // Store build only: the push client gets the payload, then sendMessage.
    void didReceiveRemoteNotification(const nlohmann::json& payload) override;
    // As above, then the fetch completes with new data.
    void didReceiveRemoteNotificationForFetch(const nlohmann::json& payload,
                                              std::function<void(FetchResult)> completion) override;
    // Store build only: the push client shows it while the application is in front.
    void didReceiveLocalNotification(const nlohmann::json& notification) override;
    // Store build only: the device token goes to the push client.
    void didRegisterForRemoteNotifications(const std::string& deviceToken) override;

    // The first screens from the launch decision, under a splash that fades in 1 s.
    virtual void loadHomeFirstLocker();
    // The cloud feedback client, with its identifier and key (settings), its own logging off, on the
    // signed-in account's thread.
    virtual void addFeedback();
    // The push client: notification types, then the set-up with the key (a setting), the channel
    // and the production flag of the "PushConfig" resource.
    virtual void addPushService(const nlohmann::json& launchOptions);

    // One push payload: local data removal and notifications by its "action", then the alert.
    void sendMessage(const nlohmann::json& payload);
    // The lock's cached commands, its lock-list row and, when it is the first-used lock, that entry.
    void deleteLock(const std::string& lockId);
    // Asks the open screens to close when the payload's lock is the current one.
    void closeView(const std::optional<std::string>& currentLockId, const std::string& lockerId);
    void showMessageWithTitle(const std::string& title, const std::string& message);

    // "token", "userId" and "uniqueIdentification" are all non-empty texts.
    static bool sessionStored();
    // "APS_FOR_PRODUCTION" of the "PushConfig" resource (absent: false).
    static bool apsForProduction();
};
