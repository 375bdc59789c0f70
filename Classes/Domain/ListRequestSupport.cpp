#include "Classes/Domain/ListRequestSupport.h"

#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"

using nlohmann::json;
using server_reply::textOf;

namespace list_request {

namespace {
constexpr const char* kRequestFailedMessage = "网络请求出错了";
}  // namespace

json rowsOf(const json& reply) {
    if (!reply.is_object() || !reply.contains("data") || !reply["data"].is_object()) return json::array();
    const auto& data = reply["data"];
    if (!data.contains("rows") || !data["rows"].is_array()) return json::array();
    return data["rows"];
}

json dataArrayOf(const json& reply) {
    if (!reply.is_object() || !reply.contains("data") || !reply["data"].is_array()) return json::array();
    return reply["data"];
}

NetWorkRemindResultPtr judge(const std::optional<json>& reply, const platform::ErrorPtr& error,
                             const std::string& url, bool* answered) {
    *answered = reply.has_value() || error != nullptr;
    if (!*answered) {
        auto result = std::make_shared<NetWorkRemindResult>();
        result->code = NetWorkRemindResult::kRequestFailed;
        result->domain = kNetWorkRemindErrorDomain;
        return result;
    }
    const json body = reply.value_or(json());
    return NetWorkRemind::netWorkRemind(textOf(body, "rlt_code"), textOf(body, "rlt_msg"), url, error);
}

bool isUnanswered(const NetWorkRemindResultPtr& failure) {
    return failure && failure->code == NetWorkRemindResult::kRequestFailed && failure->message.empty() &&
           !failure->serverCode;
}

void showFailure(const NetWorkRemindResult& result, bool answered,
                 const std::shared_ptr<platform::ui::ViewController>& screen) {
    if (!answered || result.isSuccess() || result.code == NetWorkRemindResult::kSessionLost) return;
    const bool blank = result.message.find_first_not_of(" \t\r\n") == std::string::npos;
    if (result.code == NetWorkRemindResult::kRequestFailed || blank) {
        if (screen) ScreenServices::shared().showDialog(kRequestFailedMessage, screen);
        return;
    }
    if (screen) {
        ScreenServices::shared().showStandardAlert(result.message, screen);
    } else {
        AlertViewHelp().showAletrViews(result.message, nullptr);
    }
}

void requestReply(const BaseVCModel& model, const std::string& url, const std::string& judgedURL,
                  const json& params,
                  std::function<void(const json& reply, NetWorkRemindResultPtr failure)> finish) {
    auto owner = model.currentViewController();
    auto screen = std::dynamic_pointer_cast<BaseViewController>(owner);
    if (screen) screen->addRequestUrl(url);
    std::weak_ptr<platform::ui::ViewController> weakScreen = owner;
    LKNetworkManagerHelper::shareHelper()->sendRequestToBaseURL(
        url, params, json(), 1, json(), true,
        [url, judgedURL, weakScreen, finish = std::move(finish)](std::optional<json> reply,
                                                                 platform::ErrorPtr error) {
            auto owner = weakScreen.lock();
            bool answered = false;
            auto judged = judge(reply, error, judgedURL, &answered);
            json body;
            if (judged->isSuccess()) {
                body = *reply;
                judged = nullptr;
            } else {
                showFailure(*judged, answered, owner);
            }
            if (finish) finish(body, judged);
            if (auto screen = std::dynamic_pointer_cast<BaseViewController>(owner))
                screen->removeRequestUrl(url);
        },
        screen ? screen->requestOwner() : nullptr);
}

void requestRows(const BaseVCModel& model, const std::string& url, const json& params,
                 std::function<void(const json& rows, NetWorkRemindResultPtr failure)> finish,
                 json (*rowsIn)(const json& reply)) {
    requestReply(model, url, url, params,
                 [rowsIn, finish = std::move(finish)](const json& reply, NetWorkRemindResultPtr failure) {
                     if (finish) finish(failure ? json::array() : rowsIn(reply), std::move(failure));
                 });
}

}  // namespace list_request
