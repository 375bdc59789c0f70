/*
 * Posts the page form of a record list for a model's screen and turns the raw answer into page
 * data or a failure. A caller builds its handler with judgedData and hands it to send, which asks
 * the request layer not to judge. The handler then does the judging itself through judge, once it
 * has found the model still alive.
 */
#include "Classes/Domain/RecordPageRequest.h"

#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Screens/AlertViewHelp.h"

using nlohmann::json;

namespace record_page {

platform::ErrorPtr noSessionError() {
    return platform::makeError(NetWorkRemindResult::kRequestFailed, kNetWorkRemindErrorDomain, "未登录");
}

void send(const BaseVCModel& model, const std::string& url, const json& params, Reply reply) {
    // Unjudged: whether a reply is judged depends on the model still being there.
    service::send(model, url, params, std::move(reply), {.judge = false});
}

NetWorkRemindResultPtr judge(const BaseVCModel& model, const json& reply, const std::string& url,
                             const platform::ErrorPtr& transportError) {
    auto result = service::judge(url, transportError ? service::Answer(transportError) : service::Answer(reply));
    if (auto message = result ? server_reply::messageToShow(*result, reply) : std::nullopt)
        AlertViewHelp().showAletrViews(*message, model.currentViewController());
    return result;
}

Reply judgedData(std::weak_ptr<const BaseVCModel> model, std::string url, DataReply finish,
                 reply_field::Reader readIn) {
    return [model = std::move(model), url = std::move(url), finish = std::move(finish),
            readIn = std::move(readIn)](service::Answer reply) {
        auto self = model.lock();
        if (!self || !reply || !reply->is_object()) {
            if (!finish) return;
            // An answer that came for a model already gone ends here too: its data is dropped and
            // null goes out as a success.
            if (reply || platform::quiet(reply)) return finish(json());
            return finish(platform::Failure{reply.error()});
        }
        // Judged before `finish` is looked at, so the failure alert comes up for a caller that
        // passed no handler too.
        auto result = judge(*self, *reply, url, nullptr);
        if (!finish) return;
        if (result && result->isSuccess())
            return finish(readIn ? reply_field::read(url, *reply, readIn) : reply->value("data", json()));
        finish(platform::Failure{result});
    };
}

}  // namespace record_page
