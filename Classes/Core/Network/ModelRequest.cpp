#include "Classes/Core/Network/ModelRequest.h"

#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Screens/BaseViewController.h"

using nlohmann::json;

namespace model_request {

namespace {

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
    // Unjudged by the layer, for the reply of a refusal; nobody judges an unanswered request.
    service::send(
        model, url, params,
        [url, finish = std::move(finish)](service::Answer answer) {
            if (!finish) return;
            auto judged = service::unanswered(answer) ? service::refusal(answer) : service::judge(url, answer);
            std::optional<json> reply;
            if (answer) reply = std::move(*answer);
            finish(std::move(reply), std::move(judged));
        },
        {.judge = false});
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
    service::send(
        model, url, params,
        [finish = std::move(finish)](service::Answer answer) {
            if (!finish) return;
            if (answer) return finish(std::move(*answer), nullptr);
            finish(std::nullopt, service::unanswered(answer) ? nullptr : answer.error());
        },
        {.judge = false});
}

}  // namespace model_request
