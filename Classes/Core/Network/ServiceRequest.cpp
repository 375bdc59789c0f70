#include "Classes/Core/Network/ServiceRequest.h"

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Screens/BaseViewController.h"

using nlohmann::json;

namespace service {

Owner::Owner(const std::shared_ptr<platform::ui::ViewController>& screen)
    : screen_(std::dynamic_pointer_cast<BaseViewController>(screen)) {}

Owner::Owner(const platform::ui::ViewController& screen)
    : Owner(std::const_pointer_cast<platform::ui::ViewController>(screen.shared_from_this())) {}

Owner::Owner(const BaseVCModel& model) : Owner(model.currentViewController()) {}

namespace {

// A failure judged by nobody: code 10000 and no message.
NetWorkRemindResultPtr failedRequest(const char* domain) {
    auto result = std::make_shared<NetWorkRemindResult>();
    result->code = NetWorkRemindResult::kRequestFailed;
    result->domain = domain;
    return result;
}

Answer judged(const std::string& url, const Options& options, std::optional<json> reply,
              const platform::ErrorPtr& error) {
    json body = reply.value_or(json());
    auto result = NetWorkRemind::netWorkRemind(server_reply::textOf(body, "rlt_code"),
                                               server_reply::textOf(body, "rlt_msg"), url, options.opType, error);
    if (result->isSuccess()) return body;
    return platform::Failure{result};
}

}  // namespace

void send(const Owner& owner, const std::string& url, const json& params, Done done, Options options) {
    const auto& screen = owner.screen();
    if (screen) screen->addRequestUrl(url);
    std::weak_ptr<BaseViewController> weakScreen = screen;
    LKNetworkManagerHelper::shareHelper()->sendRequestToBaseURL(
        url, params,
        [url, weakScreen, options = std::move(options), done = std::move(done)](Answer reply) {
            // Untracked first: `done` may send for the same URL again.
            if (auto screen = weakScreen.lock()) screen->removeRequestUrl(url);
            if (!done) return;
            const std::string failure = reply ? std::string() : reply.error()->domain;
            if (platform::quiet(reply)) {
                done(platform::Failure{failedRequest(platform::kQuietDomain)});
            } else if (options.judge) {
                // A reply that was not JSON is judged as one without a result code.
                if (reply) return done(judged(url, options, std::move(*reply), nullptr));
                done(judged(url, options, std::nullopt, failure == kNotJsonDomain ? nullptr : reply.error()));
            } else if (failure == kNotJsonDomain) {
                done(platform::Failure{failedRequest(kNotJsonDomain)});
            } else {
                done(std::move(reply));
            }
        },
        screen ? screen->requestOwner() : nullptr);
}

NetWorkRemindResultPtr refusal(const Answer& answer) {
    if (answer) {
        auto success = std::make_shared<NetWorkRemindResult>();
        success->code = NetWorkRemindResult::kSuccess;
        success->domain = kNetWorkRemindErrorDomain;
        return success;
    }
    if (auto judged = std::dynamic_pointer_cast<const NetWorkRemindResult>(answer.error())) return judged;
    return failedRequest(platform::quiet(answer) ? platform::kQuietDomain : kNetWorkRemindErrorDomain);
}

NetWorkRemindResultPtr refusalToShow(const platform::ErrorPtr& failure) {
    if (!failure || platform::quiet(failure)) return nullptr;
    auto result = refusal(platform::Failure{failure});
    return result->code == NetWorkRemindResult::kSessionLost ? nullptr : result;
}

bool sessionLost(const platform::ErrorPtr& failure) {
    return failure && failure->domain == kNetWorkRemindErrorDomain &&
           failure->code == NetWorkRemindResult::kSessionLost;
}

NetWorkRemindResultPtr judge(const std::string& url, const Answer& unjudged, const std::string& opType) {
    const Options options{.judge = true, .opType = opType};
    if (platform::quiet(unjudged) || (!unjudged && unjudged.error()->domain == kNotJsonDomain))
        return refusal(judged(url, options, std::nullopt, nullptr));
    if (unjudged) return refusal(judged(url, options, *unjudged, nullptr));
    return refusal(judged(url, options, std::nullopt, unjudged.error()));
}

NetWorkRemindResultPtr judgeAnswered(const std::string& url, const Answer& unjudged, const std::string& opType) {
    return platform::quiet(unjudged) ? refusal(unjudged) : judge(url, unjudged, opType);
}

}  // namespace service
