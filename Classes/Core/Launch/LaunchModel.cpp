#include "Classes/Core/Launch/LaunchModel.h"

#include <cstdlib>

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Network/TokenVaild.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Core/Store/StoreScopes.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Services/PushClient.h"
#include "Utils/ServiceURL.h"
#include "Utils/SvUDIDTools.h"

using nlohmann::json;
using platform::ui::ViewControllerPtr;

namespace {
using Reply = service::Answer;

std::optional<std::string> nonEmpty(const char* key) {
    auto value = SaveUserDataHelp::readUserText(key);
    if (!value || value->empty()) return std::nullopt;
    return value;
}

std::optional<std::string> codeOf(const Reply& reply) {
    return reply ? platform::json::textOf(*reply, "rlt_code") : std::nullopt;
}

// A number written as text (with "%f"), read back; anything that is not wholly a number is 0.
double numberOf(const std::optional<std::string>& text) {
    if (!text || text->empty()) return 0;
    char* end = nullptr;
    const double value = std::strtod(text->c_str(), &end);
    return end && *end == '\0' ? value : 0;
}
}  // namespace

std::shared_ptr<LaunchModel> LaunchModel::create() {
    SaveUserDataHelp::saveUserMessage(SvUDIDTools::UDID(), "uniqueIdentification");
    return std::shared_ptr<LaunchModel>(new LaunchModel());
}

bool LaunchModel::sessionStored() {
    return nonEmpty("token") && nonEmpty("userId") && nonEmpty("uniqueIdentification");
}

double LaunchModel::storedTokenTime() {
    return numberOf(SaveUserDataHelp::readUserText("getTokenTime"));
}

ViewControllerPtr LaunchModel::loginScreen() {
    return ScreenMakers::make(kLoginClass);
}

ViewControllerPtr LaunchModel::lockList() {
    return platform::ui::ViewController::create<BaseViewController>()->loadHomeFirstMainView();
}

void LaunchModel::launchFinshWithRootViewController(Completion completion) {
    if (!completion) return;
    if (!sessionStored()) {
        TokenVaild::create()->closePushService();
        completion(loginScreen(), nullptr);
        return;
    }
    // The database may hold another account's tables (its files restored or swapped): never shown.
    store::claimFor(*nonEmpty("userId"));
    const auto state = SaveUserDataHelp::readUserText("tokeState");
    if (!state || state->empty()) {
        completion(loginScreen(), lockList());
        return;
    }
    if (*state != "KX0000") {
        // A session refused before this launch ends as a dropped one does.
        const bool leftNothing = TokenVaild::create()->endSession();
        completion(loginScreen(), nullptr);
        TokenVaild::tellWhatStayed(leftNothing);
        return;
    }
    // The time goes through the same "%f" text the stored time was written with.
    const double now = numberOf(TokenVaild::nowText());
    if (now - storedTokenTime() > kTokenLifetime)
        signInAgain(completion);
    else
        checkToken(completion);
    completion(loginScreen(), lockList());
}

void LaunchModel::signInAgain(const Completion& completion) {
    const auto phoneSn = nonEmpty("uniqueIdentification");
    const auto password = nonEmpty("password");
    const auto mobile = nonEmpty("iphoneNumber");
    if (!phoneSn || !password || !mobile) return;
    const json params = {{"mobile", *mobile}, {"password", *password}, {"phone_sn", *phoneSn}};
    refresh(kSignInPath, params, "0101", completion, TokenVaild::signInData,
            [sent = *password](const json& data) {
                TokenVaild::signedInAs(platform::json::textOf(data, "user_id"));
                TokenVaild::create()->openPushService();
                platform::PushClient::shared().setAlias(platform::json::textOf(data, "user_id").value_or(""));
                TokenVaild::saveReplyFields(
                    data, {"userId", "token", "userName", "nickName", "userHeadImg", "installUser"});
                SaveUserDataHelp::saveUserMessage(json(sent), "password");
                SaveUserDataHelp::saveUserMessage(json(TokenVaild::nowText()), "getTokenTime");
            });
}

void LaunchModel::checkToken(const Completion& completion) {
    const auto token = nonEmpty("token");
    const auto userId = nonEmpty("userId");
    const auto phoneSn = nonEmpty("uniqueIdentification");
    if (!token || !userId || !phoneSn) return;
    const json params = {{"access_token", *token}, {"user_id", *userId}, {"phone_sn", *phoneSn}};
    refresh(kTokenCheckPath, params, "0114", completion, nullptr, [](const json&) {
        TokenVaild::create()->openPushService();
        SaveUserDataHelp::saveUserMessage(json(TokenVaild::nowText()), "getTokenTime");
    });
}

void LaunchModel::refresh(const char* path, const json& params, const std::string& event,
                          const Completion& completion, reply_field::Reader taken,
                          std::function<void(const json& data)> accepted) {
    const auto url = serviceURL(path);
    // The reply handling holds the model until it has run. These replies are not judged: no alert,
    // and the session codes count as any other failure. They outlive the launch screen.
    auto self = shared_from_this();
    auto done = [self, url, event, completion, taken, accepted](Reply answer) {
        // A success that cannot be read is no answer: the session stays as it was.
        const auto reply =
            taken ? reply_field::readUnjudged(url, std::move(answer), taken) : std::move(answer);
        const auto code = codeOf(reply);
        SaveUserDataHelp::saveUserMessage(code, "tokeState");
        if (code == "KX0000") {
            accepted(reply->value("data", json::object()));
            StatisticsHelper::clickLogEventWithEventID(event + "01");
        } else if (code && !code->empty()) {
            // Refused: the session ends here, not at the next launch, so nothing of it is left for
            // whoever signs in next on this phone.
            const bool leftNothing = TokenVaild::create()->endSession();
            StatisticsHelper::clickLogEventWithEventID(event + "02");
            completion(loginScreen(), nullptr);
            // The session's end is told over the login screen, as the first screens' requests tell it:
            // once, whichever reply comes first. Their read may lose the race (their screens go with
            // this reply), so a refused token is told here too, in the words they use.
            if (NetWorkRemind::isSessionLost(code))
                ScreenServices::shared().showStandardAlert(
                    reply ? platform::json::textOf(*reply, "rlt_msg").value_or("") : "");
            else if (NetWorkRemind::isTokenRefused(code))
                ScreenServices::shared().showStandardAlert(kSessionEndedText);
            TokenVaild::tellWhatStayed(leftNothing);
        } else {
            StatisticsHelper::clickLogEventWithEventID(event + "03");
        }
    };
    service::send(service::nobody, url, params, std::move(done), {.judge = false});
}
