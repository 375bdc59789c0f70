#include "Classes/ViewControllers/Keys/MemberRequestSupport.h"

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Platform/Foundation/NotificationCenter.h"

using nlohmann::json;

namespace member_request {

void send(BaseViewController& screen, const std::string& url, const json& params, const std::string& opType,
          std::function<void(BaseViewController&, const json&)> succeeded) {
    screen.showHUB();
    auto weak = screen.weakAs<BaseViewController>();
    screen.sendRequest(url, params,
                       [weak, url, opType, succeeded = std::move(succeeded)](std::optional<json> reply,
                                                                             platform::ErrorPtr error) {
                           auto self = weak.lock();
                           if (!self) return;
                           self->hideHUB();
                           const json body = reply.value_or(json());
                           auto result = NetWorkRemind::netWorkRemind(server_reply::textOf(body, "rlt_code"),
                                                                      server_reply::textOf(body, "rlt_msg"),
                                                                      url, opType, error);
                           if (result->isSuccess()) {
                               succeeded(*self, body);
                           } else if (result->code != NetWorkRemindResult::kSessionLost) {
                               AlertViewHelp().showAletrViews(result->message, self);
                           }
                       });
}

void sendThen(BaseViewController& screen, const std::string& url, const json& params,
              const std::string& opType, const std::string& successText, std::function<void()> dismissed) {
    send(screen, url, params, opType,
         [successText, dismissed = std::move(dismissed)](BaseViewController& self, const json&) {
             self.showDialog(successText, BaseViewController::kDialogForever, dismissed);
         });
}

void sendAndClose(BaseViewController& screen, const std::string& url, const json& params,
                  const std::string& opType, const std::string& successText,
                  const std::string& notification) {
    sendThen(screen, url, params, opType, successText,
             [weak = screen.weakAs<BaseViewController>(), notification] {
                 platform::NotificationCenter::defaultCenter().post(notification);
                 auto self = weak.lock();
                 if (!self) return;
                 if (auto nav = self->navigationController()) nav->pop(true);
             });
}

}  // namespace member_request
