#include "Classes/ViewControllers/Keys/MemberRequestSupport.h"

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Platform/Foundation/NotificationCenter.h"

using nlohmann::json;

namespace member_request {

void sendAndClose(BaseViewController& screen, const std::string& url, const json& params,
                  const std::string& opType, const std::string& successText,
                  const std::string& notification) {
    screen.showHUB();
    auto weak = screen.weakAs<BaseViewController>();
    screen.sendRequest(
        url, params,
        [weak, url, opType, successText, notification](std::optional<json> reply, platform::ErrorPtr error) {
            auto self = weak.lock();
            if (!self) return;
            self->hideHUB();
            const json body = reply.value_or(json());
            auto result =
                NetWorkRemind::netWorkRemind(server_reply::textOf(body, "rlt_code"),
                                             server_reply::textOf(body, "rlt_msg"), url, opType, error);
            if (result->isSuccess()) {
                self->showDialog(successText, BaseViewController::kDialogForever, [weak, notification] {
                    platform::NotificationCenter::defaultCenter().post(notification);
                    auto self = weak.lock();
                    if (!self) return;
                    if (auto nav = self->navigationController()) nav->pop(true);
                });
            } else if (result->code != NetWorkRemindResult::kSessionLost) {
                AlertViewHelp().showAletrViews(result->message, self);
            }
        });
}

}  // namespace member_request
