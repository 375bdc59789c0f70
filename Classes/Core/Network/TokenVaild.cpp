#include "Classes/Core/Network/TokenVaild.h"

#include <cstdint>
#include <cstdio>

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Core/Store/StoreScopes.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UIKit/Application.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

namespace {
// The reply field, absent when no reply came.
std::optional<std::string> textIn(const service::Answer& answer, const std::string& key) {
    return answer ? platform::json::textOf(*answer, key) : std::nullopt;
}

bool isEmpty(const std::optional<std::string>& text) {
    return !text || text->empty();
}

// Which session is in force: how many had ended before it, and its token. A service that gives a
// new sign-in the old token still gets a new session.
struct SessionMark {
    std::uint64_t ended = 0;
    std::optional<std::string> token;
    bool operator==(const SessionMark&) const = default;
};

struct SessionsEnded {
    std::uint64_t count = 0;
};

SessionMark currentSession() {
    return {platform::Registry::shared<SessionsEnded>()->count, SaveUserDataHelp::readUserText("token")};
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

reply_field::Read TokenVaild::signInData(const json& reply) {
    return reply_field::objectWithTexts(reply_field::dataObject(reply), "data", {"user_id", "access_token"});
}

reply_field::Read TokenVaild::profileData(const json& reply) {
    return reply_field::objectWithTexts(reply_field::dataObject(reply), "data", {"user_id"});
}

std::string TokenVaild::nowText() {
    char text[64];
    std::snprintf(text, sizeof text, "%f", platform::phone_clock::nowSeconds());
    return text;
}

bool TokenVaild::endSession() {
    const bool inForce = SaveUserDataHelp::storedToken() || SaveUserDataHelp::readUserText("userId");
    ++platform::Registry::shared<SessionsEnded>()->count;
    bool leftNothing = removeAllMassage();
    closePushService();
    // The session's requests go with it: the next session may be another account's. A sign-in that
    // ends the previous account's data (signedInAs, before its own token is stored) finds none in
    // force, and its own lines since signInBegins stay.
    if (inForce) leftNothing = DDLoggerHelper::shareHelper()->startNewLog() && leftNothing;
    return leftNothing;
}

void TokenVaild::tellWhatStayed(bool leftNothing) {
    if (!leftNothing) ScreenServices::shared().showStandardAlert(kLeftOnPhone);
}

void TokenVaild::signInBegins() {
    DDLoggerHelper::shareHelper()->startNewLogForSignIn();
}

void TokenVaild::backToRootViewController() {
    const bool leftNothing = endSession();
    ScreenServices::shared().backToLoginScreen();
    tellWhatStayed(leftNothing);
}

TokenVaild::SignedOut TokenVaild::signedOut() {
    const bool leftNothing = endSession();
    return {leftNothing, [ended = currentSession()] {
                if (currentSession() == ended) ScreenServices::shared().backToLoginScreen();
            }};
}

void TokenVaild::signedInAs(const std::optional<std::string>& userId) {
    const auto session = SaveUserDataHelp::readUserText("userId");
    // Before this key was kept, the stored session named the account.
    auto owner = SaveUserDataHelp::readUserText(SaveUserDataHelp::kDataOwnerKey);
    if (!owner) owner = session;
    const bool sameAccount = owner && owner == userId && (!session || session == userId);
    if (!sameAccount) {
        // The phone's identifier and the state this sign-in was answered with are not the old account's.
        const auto device = SaveUserDataHelp::readUserText("uniqueIdentification");
        const auto state = SaveUserDataHelp::readUserText("tokeState");
        const bool ended = create()->endSession();
        tellWhatStayed(SaveUserDataHelp::removeAccountData() && ended);
        SaveUserDataHelp::saveUserMessage(device, "uniqueIdentification");
        SaveUserDataHelp::saveUserMessage(state, "tokeState");
    }
    SaveUserDataHelp::saveUserMessage(userId, SaveUserDataHelp::kDataOwnerKey);
    // The prior account's tables went above; those of files restored or swapped go here.
    if (userId) store::claimFor(*userId);
}

std::function<void()> TokenVaild::dropOfCurrentSession() {
    return [asked = currentSession()] {
        if (currentSession() == asked) create()->backToRootViewController();
    };
}

bool TokenVaild::removeAllMassage() {
    return SaveUserDataHelp::removeAllMassage();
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
    // Unjudged: the refused reply's code and message are read too.
    auto done = [self, url, sent = *password](service::Answer answer) {
        const auto reply = reply_field::readUnjudged(url, std::move(answer), signInData);
        const auto code = textIn(reply, "rlt_code");
        SaveUserDataHelp::saveUserMessage(code, "tokeState");
        auto result = service::judge(url, reply);
        if (code == "U02031") {
            NetWorkRemind::backToLoginView(textIn(reply, "rlt_msg").value_or(""));
            return;
        }
        if (result->isSuccess()) {
            const json& data = (*reply)["data"];
            const auto userId = platform::json::textOf(data, "user_id");
            const auto token = platform::json::textOf(data, "access_token");
            signedInAs(userId);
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
    };
    service::send(service::nobody, url, params, std::move(done), {.judge = false});
}

void TokenVaild::getUserInfoForToken(const std::optional<std::string>& token, ProfileCallback finish) {
    if (!token) {
        if (finish) finish(platform::makeError(0, "TokenVaild", "no token"));
        return;
    }
    const auto url = serviceURL("%@common/user/view.do");
    auto self = shared_from_this();  // held until the reply, as above
    service::send(
        service::nobody, url, {{"access_token", *token}}, [self, url, finish](service::Answer answer) {
            const auto reply = reply_field::read(url, answer, profileData);
            if (!reply) {
                if (finish) finish(reply.error());
                return;
            }
            const json& data = *reply;
            saveReplyFields(data, {"userId", "userName", "nickName", "mobile", "certificate_id", "email",
                                   "userHeadImg", "installUser"});
            SaveUserDataHelp::saveUserMessage(json(nowText()), "getTokenTime");
            TokenVaild::create()->openPushService();
            platform::PushClient::shared().setAlias(platform::json::textOf(data, "user_id").value_or(""));
            if (finish) finish(platform::Status());
        });
}

void TokenVaild::tokenValid() {
    const auto state = SaveUserDataHelp::readUserText("tokeState");
    if (isEmpty(state)) return;
    if (state == "KX0000") {
        vaildTokenIsAlive();
    } else if (NetWorkRemind::isTokenRefused(state)) {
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
    // Unjudged: the check records its own events and drops the session itself.
    auto done = [self](service::Answer reply) {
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
    };
    service::send(service::nobody, serviceURL("%@blm/token/checktoken"), params, std::move(done), {.judge = false});
}

void TokenVaild::logOutWithToken() {
    const auto token = SaveUserDataHelp::readUserText("token");
    if (!token) return;
    ScreenServices::shared().showBusy();
    const auto url = serviceURL("%@common/user/logout.do");
    auto self = shared_from_this();  // held until the reply, as above
    service::send(service::nobody, url, {{"access_token", *token}, {"source", "24"}},
         [self](service::Answer answer) {
             ScreenServices::shared().hideBusy();
             if (answer) {
                 auto out = self->signedOut();
                 tellWhatStayed(out.leftNothing);
                 out.backToLogin();
             } else if (const auto result = service::refusalToShow(answer)) {
                 ScreenServices::shared().showStandardAlert(result->message);
             }
         });
}
