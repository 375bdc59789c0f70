/*
 * Wraps service::send() so that a failed request can raise a dialog over the model's screen. Both
 * post() overloads go through send(), which shows the dialog before or after the caller's `done`
 * depending on whether a predicate was given.
 */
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
            // Locked before `done` runs, so the screen stays alive until the dialog decision is
            // made; if it is already gone, no dialog appears.
            auto owner = weakOwner.lock();
            // Worked out before `done`, which takes the answer by move.
            const bool failed = !platform::quiet(answer) &&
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
    // An empty predicate is replaced because null would select the dialog-before-`done` path in
    // send().
    if (!stillShown) stillShown = [] { return false; };
    send(model, url, params, std::move(done), std::move(stillShown), {});
}

}  // namespace model_request
