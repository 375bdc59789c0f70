#include "Classes/Core/Version/UpToNewVersionHelp.h"

#include <climits>

#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/TokenVaild.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/AppScreenServices.h"
#include "Classes/Core/Screens/XTDialogHelper.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/UIKit/Alerts.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/ViewController.h"
#include "Utils/ServiceURL.h"
#include "Utils/StringNull.h"

using namespace platform::ui;
using nlohmann::json;

namespace {

// The integer value of a text's leading digits ("1.0.5" reads 1): versions compare by that number.
long long leadingInteger(const std::string& text) {
    long long value = 0;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value > (LLONG_MAX - 9) / 10) break;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

std::string textOf(const json& object, const char* key) {
    if (!object.is_object() || !object.contains(key)) return {};
    const auto& value = object[key];
    return value.is_string() ? value.get<std::string>() : (value.is_number() ? value.dump() : std::string());
}

void showOverVisibleScreen(const std::shared_ptr<AlertController>& alert) {
    auto window = AppScreenServices::applicationWindow();
    if (!window || !window->rootViewController()) return;
    auto top = window->rootViewController();
    while (auto presented = top->presentedViewController()) top = presented;
    top->present(alert, true);
}

}  // namespace

void UpToNewVersionHelp::autoUpdateToNewVersion() {
    const auto identifier = platform::Bundle::identifier();
    if (identifier.empty()) return;
    // Held until the reply: callers make a helper for one check and let it go.
    auto self = shared_from_this();
    const auto url = serviceURL(kPath);
    // Unjudged: the check records its own events and drops the session itself.
    service::send(service::nobody, url, {{"app_os", "2"}, {"app_id", identifier}},
                  [self, url](service::Answer answer) {
                      // A success that cannot be read counts as no answer.
                      const auto reply = reply_field::readUnjudged(url, std::move(answer), latestVersionData);
                      const auto code = reply ? textOf(*reply, "rlt_code") : std::string();
                      if (code == "KX0000") {
                          self->autoShowAlterviews(*reply);
                          StatisticsHelper::clickLogEventWithEventID("011101");
                      } else if (NetWorkRemind::isSessionLost(code)) {
                          TokenVaild::defaultTokenVaildHelper()->backToRootViewController();
                          StatisticsHelper::clickLogEventWithEventID("011102");
                      } else if (!code.empty()) {
                          StatisticsHelper::clickLogEventWithEventID("011102");
                      } else {
                          StatisticsHelper::clickLogEventWithEventID("011103");
                      }
                  },
                  {.judge = false});
}

void UpToNewVersionHelp::updateToNewVersion() {
    const auto identifier = platform::Bundle::identifier();
    if (identifier.empty()) return;
    auto window = AppScreenServices::applicationWindow();
    auto hud = window ? XTDialogHelper::showCustomHUDBaseView(window) : nullptr;
    const auto url = serviceURL(kPath);
    auto self = shared_from_this();  // held until the reply or the alert's button, as above
    service::send(
        service::nobody, url, {{"app_os", "2"}, {"app_id", identifier}},
        [self, hud, url](service::Answer answer) {
            if (hud) hud->hideHUD();
            // A success that cannot be read is a failed check: never "the newest version".
            const auto read = reply_field::read(url, answer, latestVersionData);
            const auto& reply = read ? answer : read;
            auto result = service::refusal(reply);
            // Never cancelled; a second check while one is under way is not sent: it counts as a failed
            // transfer, and the user who asked still hears that the check failed.
            if (platform::quiet(reply)) NetWorkRemind::addStatisticsCount(url, "03");
            if (result->isSuccess()) {
                self->showAlertViews(*reply);
                return;
            }
            auto window = AppScreenServices::applicationWindow();
            auto root = window ? window->rootViewController() : nullptr;
            if (result->code == NetWorkRemindResult::kRequestFailed) {
                AlertViewHelp().showAletrViews(kRequestFailedMessage, root);
            } else if (result->code != NetWorkRemindResult::kSessionLost &&
                       !StringNull::isBlankString(result->message)) {
                // A lost session has had its message from the judge already.
                AlertViewHelp().showAletrViews(result->message, root);
            }
        });
}

reply_field::Read UpToNewVersionHelp::latestVersionData(const json& reply) {
    if (reply.is_object() && reply.contains("data") && reply["data"].empty()) return json();
    return reply_field::optionalDataObject(reply);
}

bool UpToNewVersionHelp::readData(const json& reply, bool* forced, std::string* description) {
    const auto data = reply.is_object() ? reply.value("data", json()) : json();
    version = textOf(data, "version");
    const bool hasAddress = data.is_object() && data.contains("donwload_url");
    donwload_url = textOf(data, "donwload_url");
    *forced = textOf(data, "force_update") == "Y";
    *description = textOf(data, "description");
    return !version.empty() && hasAddress;
}

bool UpToNewVersionHelp::isNewer() const {
    return leadingInteger(version) > leadingInteger(platform::Bundle::infoValue("CFBundleVersion"));
}

void UpToNewVersionHelp::offer(bool forced, const std::string& description) {
    const bool older = Device::systemVersionNumber() < 8.0;
    if (forced) {
        older ? forceUpdate(description) : forceUpdateVC(description);
    } else {
        older ? ignoreForceUpdate(description) : ignoreForceUpdateVC(description);
    }
}

void UpToNewVersionHelp::autoShowAlterviews(const json& reply) {
    platform::Preferences::standard().removeObjectForKey(kIgnoredVersionKey);
    bool forced = false;
    std::string description;
    if (!readData(reply, &forced, &description) || !isNewer()) return;
    offer(forced, description);
}

void UpToNewVersionHelp::showAlertViews(const json& reply) {
    const auto data = reply.is_object() ? reply.value("data", json()) : json();
    if (data.is_null() || data.empty()) {
        currentIsNow();
        return;
    }
    bool forced = false;
    std::string description;
    if (!readData(reply, &forced, &description)) return;
    if (isNewer()) {
        offer(forced, description);
    } else {
        currentIsNow();
    }
}

void UpToNewVersionHelp::openDownload() const {
    // Only a secure address is handed to the system.
    if (donwload_url.rfind("https://", 0) != 0) return;
    Application::shared().openURL(donwload_url);
}

void UpToNewVersionHelp::forceUpdateVC(const std::string& description) {
    auto alert = AlertController::create(kTitle, description);
    auto self = shared_from_this();  // held until the reply or the alert's button, as above
    alert->addAction(AlertAction::make("更新", AlertAction::Style::Default,
                                       [self](AlertAction&) { self->openDownload(); }));
    showOverVisibleScreen(alert);
}

bool UpToNewVersionHelp::isIgnored() const {
    // A version the user chose to ignore is not offered again (the automatic check forgets it first).
    return platform::Preferences::standard().stringForKey(kIgnoredVersionKey) == version;
}

void UpToNewVersionHelp::ignoreVersion() const {
    platform::Preferences::standard().setObject(kIgnoredVersionKey, version);
}

void UpToNewVersionHelp::ignoreForceUpdateVC(const std::string& description) {
    if (isIgnored()) return;
    auto alert = AlertController::create(kTitle, description);
    auto self = shared_from_this();  // held until the reply or the alert's button, as above
    alert->addAction(AlertAction::make("更新", AlertAction::Style::Default,
                                       [self](AlertAction&) { self->openDownload(); }));
    alert->addAction(AlertAction::make("忽略此次更新", AlertAction::Style::Default,
                                       [self](AlertAction&) { self->ignoreVersion(); }));
    alert->addAction(AlertAction::make("取消", AlertAction::Style::Cancel));
    showOverVisibleScreen(alert);
}

void UpToNewVersionHelp::forceUpdate(const std::string& description) {
    auto alert = AlertView::create(kTitle, description, {}, "", {"更新"});
    auto self = shared_from_this();  // held until the reply or the alert's button, as above
    const int update = alert->firstOtherButtonIndex;
    alert->onDismiss = [self, update](int index) {
        if (index == update) self->openDownload();
    };
    alert->show();
}

void UpToNewVersionHelp::ignoreForceUpdate(const std::string& description) {
    if (isIgnored()) return;
    auto alert = AlertView::create(kTitle, description, {}, "取消", {"更新", "忽略此次更新"});
    auto self = shared_from_this();  // held until the reply or the alert's button, as above
    const int update = alert->firstOtherButtonIndex, ignore = update + 1;
    alert->onDismiss = [self, update, ignore](int index) {
        if (index == update) self->openDownload();
        if (index == ignore) self->ignoreVersion();
    };
    alert->show();
}

void UpToNewVersionHelp::currentIsNow() {
    if (Device::systemVersionNumber() < 8.0) {
        AlertView::create(kOlderUpToDateTitle, kUpToDateMessage, {}, "", {"确定"})->show();
        return;
    }
    auto alert = AlertController::create(kTitle, kUpToDateMessage);
    alert->addAction(AlertAction::make("确定"));
    showOverVisibleScreen(alert);
}
