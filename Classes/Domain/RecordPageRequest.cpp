#include "Classes/Domain/RecordPageRequest.h"

#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/BaseViewController.h"

using nlohmann::json;
using server_reply::textOf;

namespace record_page {

platform::ErrorPtr noSessionError() {
    return platform::makeError(NetWorkRemindResult::kRequestFailed, kNetWorkRemindErrorDomain, "未登录");
}

void send(const BaseVCModel& model, const std::string& url, const json& params, Reply reply) {
    if (auto screen = std::dynamic_pointer_cast<BaseViewController>(model.currentViewController())) {
        screen->sendRequest(url, params, std::move(reply));
        return;
    }
    LKNetworkManagerHelper::shareHelper()->sendRequestToBaseURL(url, params, std::move(reply));
}

NetWorkRemindResultPtr judge(const BaseVCModel& model, const json& reply, const std::string& url,
                             const platform::ErrorPtr& transportError) {
    auto result = NetWorkRemind::netWorkRemind(textOf(reply, "rlt_code"), textOf(reply, "rlt_msg"), url, "0",
                                               transportError);
    if (auto message = result ? server_reply::messageToShow(*result, reply) : std::nullopt)
        AlertViewHelp().showAletrViews(*message, model.currentViewController());
    return result;
}

Reply judgedData(std::weak_ptr<const BaseVCModel> model, std::string url, DataReply finish) {
    return [model = std::move(model), url = std::move(url), finish = std::move(finish)](
               std::optional<json> reply, platform::ErrorPtr error) {
        auto self = model.lock();
        if (!self || !reply || !reply->is_object()) {
            if (finish) finish(std::nullopt, error);
            return;
        }
        auto result = judge(*self, *reply, url, error);
        std::optional<json> data;
        if (result && result->isSuccess()) data = reply->value("data", json());
        if (finish) finish(std::move(data), result);
    };
}

}  // namespace record_page
