#include "Classes/Core/Network/ModelRequest.h"

#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Screens/BaseViewController.h"

using nlohmann::json;

namespace model_request {

namespace {

// Sends for the model's screen, which tracks the URL until the answer has been handled; `answered` is
// false for a request the layer never answered.
void sendJudged(
    const BaseVCModel& model, const std::string& url, const json& params,
    std::function<void(std::optional<json> reply, NetWorkRemindResultPtr judged, bool answered)> handle) {
    auto screen = std::dynamic_pointer_cast<BaseViewController>(model.currentViewController());
    if (screen) screen->addRequestUrl(url);
    std::weak_ptr<BaseViewController> weakScreen = screen;
    LKNetworkManagerHelper::shareHelper()->sendRequestToBaseURL(
        url, params, json(), 1, json(), true,
        [url, weakScreen, handle = std::move(handle)](std::optional<json> reply, platform::ErrorPtr error) {
            const bool answered = reply || error;
            NetWorkRemindResultPtr judged;
            if (answered) {
                const json body = reply.value_or(json());
                judged = NetWorkRemind::netWorkRemind(server_reply::textOf(body, "rlt_code"),
                                                      server_reply::textOf(body, "rlt_msg"), url, error);
            } else {
                auto unanswered = std::make_shared<NetWorkRemindResult>();
                unanswered->code = NetWorkRemindResult::kRequestFailed;
                unanswered->domain = kNetWorkRemindErrorDomain;
                judged = unanswered;
            }
            handle(std::move(reply), judged, answered);
            if (auto screen = weakScreen.lock()) screen->removeRequestUrl(url);
        },
        screen ? screen->requestOwner() : nullptr);
}

// `showAfter` null: the failed request's dialog before `done`.
void send(const BaseVCModel& model, const std::string& url, const json& params, service::Done done,
          std::function<bool()> showAfter, service::Options options) {
    std::weak_ptr<platform::ui::ViewController> weakOwner = model.currentViewController();
    service::send(
        model, url, params,
        [weakOwner, done = std::move(done), showAfter = std::move(showAfter)](service::Answer answer) {
            auto owner = weakOwner.lock();
            const bool failed = !service::unanswered(answer) &&
                                service::refusal(answer)->code == NetWorkRemindResult::kRequestFailed && owner;
            if (failed && !showAfter) ScreenServices::shared().showDialog(kRequestFailedMessage, owner);
            if (done) done(std::move(answer));
            if (failed && showAfter && showAfter()) ScreenServices::shared().showDialog(kRequestFailedMessage, owner);
        },
        std::move(options));
}

}  // namespace

void post(const BaseVCModel& model, const std::string& url, const json& params, service::Done done,
          service::Options options) {
    send(model, url, params, std::move(done), nullptr, std::move(options));
}

void post(const BaseVCModel& model, const std::string& url, const json& params, service::Done done,
          std::function<bool()> stillShown) {
    if (!stillShown) stillShown = [] { return false; };
    send(model, url, params, std::move(done), std::move(stillShown), {});
}

void postJudged(const BaseVCModel& model, const std::string& url, const json& params, JudgedFinish finish) {
    sendJudged(model, url, params,
               [finish = std::move(finish)](std::optional<json> reply, NetWorkRemindResultPtr judged, bool) {
                   if (finish) finish(std::move(reply), std::move(judged));
               });
}

std::shared_ptr<platform::ui::ViewController> trackingScreen(const BaseVCModel& model) {
    return std::dynamic_pointer_cast<BaseViewController>(model.currentViewController());
}

void track(const BaseVCModel& model, const std::string& url) {
    if (auto screen = std::dynamic_pointer_cast<BaseViewController>(model.currentViewController()))
        screen->addRequestUrl(url);
}

void untrack(const BaseVCModel& model, const std::string& url) {
    if (auto screen = std::dynamic_pointer_cast<BaseViewController>(model.currentViewController()))
        screen->removeRequestUrl(url);
}

void postRaw(const BaseVCModel& model, const std::string& url, const json& params, RawFinish finish) {
    BaseViewController::sendRequestFor(model.currentViewController(), url, params, std::move(finish));
}

}  // namespace model_request
