#include "Classes/Core/Network/TokenVaild.h"

#include <cstdio>

#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UIKit/Application.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

namespace {
using Reply = std::optional<json>;

std::optional<std::string> textIn(const Reply& reply, const std::string& key) {
    return reply ? platform::json::textOf(*reply, key) : std::nullopt;
}

json tokenReplyData(const Reply& reply) {
    if (!reply || !reply->contains("data") || !(*reply)["data"].is_object()) return json::object();
    return (*reply)["data"];
}

bool isEmpty(const std::optional<std::string>& text) {
    return !text || text->empty();
}

NetWorkRemindResultPtr judge(const Reply& reply, const std::string& url, const platform::ErrorPtr& error) {
    return NetWorkRemind::netWorkRemind(textIn(reply, "rlt_code"), textIn(reply, "rlt_msg"), url, error);
}

void send(const std::string& url, const json& params, LKNetworkManagerHelper::FinishCallback finish) {
    LKNetworkManagerHelper::shareHelper()->sendRequestToBaseURL(url, params, std::move(finish));
}
}  // namespace

std::shared_ptr<TokenVaild> TokenVaild::create() {
    return std::shared_ptr<TokenVaild>(new TokenVaild());
}

std::shared_ptr<TokenVaild> TokenVaild::defaultTokenVaildHelper() {
    struct Shared {
        std::shared_ptr<TokenVaild> instance = TokenVaild::create();
    };
    return platform::Registry::shared<Shared>()->instance;
}

void TokenVaild::saveReplyFields(const json& data, std::initializer_list<std::string_view> keys) {
    static constexpr std::pair<std::string_view, const char*> kFields[] = {
        {"userId", "user_id"}, {"token", "access_token"},     {"userName", "account"},
        {"nickName", "name"},  {"mobile", "mobile"},          {"certificate_id", "certificate_id"},
        {"email", "email"},    {"userHeadImg", "header_img"}, {"installUser", "role_code"},
    };
    for (auto key : keys)
        for (const auto& [stored, field] : kFields)
            if (stored == key) SaveUserDataHelp::saveUserMessage(data.value(field, json()), std::string(key));
}

std::string TokenVaild::nowText() {
    char text[64];
    std::snprintf(text, sizeof text, "%f", platform::RunLoop::main().nowSeconds());
    return text;
}

void TokenVaild::backToRootViewController() {
    removeAllMassage();
    closePushService();
    ScreenServices::shared().backToLoginScreen();
}

void TokenVaild::removeAllMassage() {
    SaveUserDataHelp::removeAllMassage();
}

void TokenVaild::openPushService() {
    auto& push = platform::PushClient::shared();
    if (platform::ui::Device::systemVersionNumber() < 8.0) {
        push.registerForRemoteNotifications(0);
    } else {
        push.registerForRemoteNotifications();
    }
}

void TokenVaild::closePushService() {
    platform::PushClient::shared().setAlias("");
}

void TokenVaild::iphoneBackgroundValid() {
    const auto phoneSn = SaveUserDataHelp::readUserText("uniqueIdentification");
    const auto password = SaveUserDataHelp::readUserText("password");
    const auto account = SaveUserDataHelp::readUserText("iphoneNumber");
    if (isEmpty(phoneSn) || isEmpty(password) || isEmpty(account)) return;
    const auto url = serviceURL("%@common/user/login");
    const json params = {
        {"account", *account}, {"password", *password}, {"phone_sn", *phoneSn}, {"source", "24"}};
    // Held until the reply: callers make a keeper for one call and let it go.
    auto self = shared_from_this();
    send(url, params, [self, url, sent = *password](Reply reply, platform::ErrorPtr error) {
        const auto code = textIn(reply, "rlt_code");
        SaveUserDataHelp::saveUserMessage(code, "tokeState");
        auto result = judge(reply, url, error);
        if (code == "U02031") {
            NetWorkRemind::backToLoginView(textIn(reply, "rlt_msg").value_or(""));
            return;
        }
        if (result->isSuccess()) {
            const auto data = tokenReplyData(reply);
            const auto userId = platform::json::textOf(data, "user_id");
            const auto token = platform::json::textOf(data, "access_token");
            saveReplyFields(data, {"userId", "token"});
            SaveUserDataHelp::saveUserMessage(json(sent), "password");
            self->openPushService();
            platform::PushClient::shared().setAlias(userId.value_or(""));
            StatisticsHelper::clickLogEventWithEventID("010101");
            self->getUserInfoForToken(token, nullptr);
        } else if (!isEmpty(code)) {
            ScreenServices::shared().showStandardAlert(textIn(reply, "rlt_msg").value_or(""));
            StatisticsHelper::clickLogEventWithEventID("010102");
            self->backToRootViewController();
        } else {
            StatisticsHelper::clickLogEventWithEventID("010103");
        }
    });
}

void TokenVaild::getUserInfoForToken(const std::optional<std::string>& token, ProfileCallback finish) {
    if (!token) {
        if (finish) finish(false, nullptr);
        return;
    }
    const auto url = serviceURL("%@common/user/view.do");
    auto self = shared_from_this();  // held until the reply, as above
    send(url, {{"access_token", *token}}, [self, url, finish](Reply reply, platform::ErrorPtr error) {
        auto result = judge(reply, url, error);
        if (!result->isSuccess()) {
            if (finish) finish(false, result);
            return;
        }
        const auto data = tokenReplyData(reply);
        saveReplyFields(data, {"userId", "userName", "nickName", "mobile", "certificate_id", "email",
                               "userHeadImg", "installUser"});
        SaveUserDataHelp::saveUserMessage(json(nowText()), "getTokenTime");
        TokenVaild::create()->openPushService();
        platform::PushClient::shared().setAlias(platform::json::textOf(data, "user_id").value_or(""));
        if (finish) finish(true, nullptr);
    });
}

void TokenVaild::tokenValid() {
    const auto state = SaveUserDataHelp::readUserText("tokeState");
    if (isEmpty(state)) return;
    if (state == "KX0000") {
        vaildTokenIsAlive();
    } else if (state == "KX4100" || state == "KX4101") {
        backToRootViewController();
    } else {
        iphoneBackgroundValid();
    }
}

void TokenVaild::vaildTokenIsAlive() {
    const auto phoneSn = SaveUserDataHelp::readUserText("uniqueIdentification");
    const auto userId = SaveUserDataHelp::readUserText("userId");
    const auto token = SaveUserDataHelp::readUserText("token");
    // The busy indicator only with a request that will hide it.
    if (isEmpty(phoneSn) || isEmpty(userId) || isEmpty(token)) return;
    ScreenServices::shared().showBusy();
    const json params = {{"access_token", *token}, {"user_id", *userId}, {"phone_sn", *phoneSn}};
    auto self = shared_from_this();  // held until the reply, as above
    send(serviceURL("%@blm/token/checktoken"), params, [self](Reply reply, platform::ErrorPtr) {
        ScreenServices::shared().hideBusy();
        const auto code = textIn(reply, "rlt_code");
        SaveUserDataHelp::saveUserMessage(code, "tokeState");
        if (code == "KX0000") {
            self->openPushService();
            SaveUserDataHelp::saveUserMessage(json(nowText()), "getTokenTime");
            StatisticsHelper::clickLogEventWithEventID("011401");
        } else if (!isEmpty(code)) {
            self->backToRootViewController();
            StatisticsHelper::clickLogEventWithEventID("011402");
        } else {
            StatisticsHelper::clickLogEventWithEventID("011403");
        }
    });
}

void TokenVaild::logOutWithToken() {
    const auto token = SaveUserDataHelp::readUserText("token");
    if (!token) return;
    ScreenServices::shared().showBusy();
    const auto url = serviceURL("%@common/user/logout.do");
    auto self = shared_from_this();  // held until the reply, as above
    send(url, {{"access_token", *token}, {"source", "24"}},
         [self, url](Reply reply, platform::ErrorPtr error) {
             ScreenServices::shared().hideBusy();
             auto result = judge(reply, url, error);
             if (result->isSuccess()) {
                 self->backToRootViewController();
             } else if (result->code != NetWorkRemindResult::kSessionLost) {
                 // A lost session has had its message from the judge already.
                 ScreenServices::shared().showStandardAlert(result->message);
             }
         });
}
