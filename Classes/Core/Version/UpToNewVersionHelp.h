#pragma once
// Asks the lock service for the application's newest version and offers it: forced, optional (take,
// ignore, cancel) or "up to date". A download address is opened only when it is https.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Core/Network/ReplyFields.h"

class UpToNewVersionHelp : public std::enable_shared_from_this<UpToNewVersionHelp> {
  public:
    static constexpr const char* kPath = "%@system/app/latest_version";
    static constexpr const char* kIgnoredVersionKey = "ignoreVersionToNew";
    static constexpr const char* kTitle = "版本更新";
    static constexpr const char* kUpToDateMessage = "您目前的版本已经是最新版本";
    // The up-to-date alert's title on systems before 8.0.
    static constexpr const char* kOlderUpToDateTitle = "温馨提示";
    static constexpr const char* kRequestFailedMessage = "网络请求出错了";

    static std::shared_ptr<UpToNewVersionHelp> create() {
        return std::shared_ptr<UpToNewVersionHelp>(new UpToNewVersionHelp);
    }

    // The silent check the application runs each time it becomes active.
    void autoUpdateToNewVersion();
    // The check the user asks for: a busy indicator over the window while it waits, then always an
    // answer (an alert, or the failure's message).
    void updateToNewVersion();
    // A success reply of the automatic check: an alert only when a newer version exists.
    void autoShowAlterviews(const nlohmann::json& reply);
    // A success reply of the manual check: always an alert when the reply is complete.
    void showAlertViews(const nlohmann::json& reply);
    // The newest version's "data" of a success reply: left out, or empty, when none is known (null);
    // anything but an object otherwise makes the reply unreadable (ReplyFields.h), so that no check
    // counts it as known, stores or forgets anything by it, or says the version is the newest.
    static reply_field::Read latestVersionData(const nlohmann::json& reply);

    // The offers as alert controllers, and as the older alert views (systems before 8.0).
    void forceUpdateVC(const std::string& description);
    void ignoreForceUpdateVC(const std::string& description);
    void forceUpdate(const std::string& description);
    void ignoreForceUpdate(const std::string& description);
    void currentIsNow();

    std::string version;
    std::string donwload_url;

  private:
    UpToNewVersionHelp() = default;
    // Reads the reply's data; false unless a version and an address came.
    bool readData(const nlohmann::json& reply, bool* forced, std::string* description);
    bool isNewer() const;
    void offer(bool forced, const std::string& description);
    void openDownload() const;
    bool isIgnored() const;
    void ignoreVersion() const;
};
