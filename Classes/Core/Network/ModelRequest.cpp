#include "Classes/Core/Network/ModelRequest.h"

#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Screens/BaseViewController.h"

using nlohmann::json;

namespace model_request {

namespace {

// `showAfter` null: the failed request's dialog before `finish`.
void send(const BaseVCModel& model, const std::string& url, const json& params, Finish finish,
          std::function<bool()> showAfter) {
    auto owner = model.currentViewController();
    auto screen = std::dynamic_pointer_cast<BaseViewController>(owner);
    if (screen) screen->addRequestUrl(url);
    std::weak_ptr<platform::ui::ViewController> weakOwner = owner;
    LKNetworkManagerHelper::shareHelper()->sendRequestToBaseURL(
        url, params, json(), 1, json(), true,
        [url, weakOwner, finish = std::move(finish), showAfter = std::move(showAfter)](
            std::optional<json> reply, platform::ErrorPtr error) {
            auto owner = weakOwner.lock();
            NetWorkRemindResultPtr judged;
            bool failed = false;
            if (reply || error) {
                const json body = reply.value_or(json());
                judged = NetWorkRemind::netWorkRemind(server_reply::textOf(body, "rlt_code"),
                                                      server_reply::textOf(body, "rlt_msg"), url, error);
                failed = judged->code == NetWorkRemindResult::kRequestFailed && owner;
                if (failed && !showAfter) ScreenServices::shared().showDialog(kRequestFailedMessage, owner);
            } else {
                auto unanswered = std::make_shared<NetWorkRemindResult>();
                unanswered->code = NetWorkRemindResult::kRequestFailed;
                unanswered->domain = kNetWorkRemindErrorDomain;
                judged = unanswered;
            }
            if (finish) {
                if (judged->isSuccess()) {
                    finish(std::move(reply), nullptr);
                } else {
                    finish(std::nullopt, judged);
                }
            }
            if (failed && showAfter && showAfter())
                ScreenServices::shared().showDialog(kRequestFailedMessage, owner);
            if (auto screen = std::dynamic_pointer_cast<BaseViewController>(owner))
                screen->removeRequestUrl(url);
        },
        screen ? screen->requestOwner() : nullptr);
}

}  // namespace

void post(const BaseVCModel& model, const std::string& url, const json& params, Finish finish) {
    send(model, url, params, std::move(finish), nullptr);
}

void post(const BaseVCModel& model, const std::string& url, const json& params, Finish finish,
          std::function<bool()> stillShown) {
    if (!stillShown) stillShown = [] { return false; };
    send(model, url, params, std::move(finish), std::move(stillShown));
}

}  // namespace model_request
