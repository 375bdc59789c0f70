/*
 * Sends a changing request for a screen in three layers. send handles the busy indicator and
 * failures, sendThen adds a success text, and sendAndClose adds a notification and the closing of
 * the screen. Each layer passes its continuation down to the one below.
 */
#include "Classes/ViewControllers/Keys/MemberRequestSupport.h"

#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Platform/Foundation/NotificationCenter.h"

using nlohmann::json;

namespace member_request {

void send(BaseViewController& screen, const std::string& url, const json& params, const std::string& opType,
          std::function<void(BaseViewController&, const json&)> succeeded) {
    screen.showHUB();
    service::send(screen, url, params,
                  [weak = screen.weakAs<BaseViewController>(),
                   succeeded = std::move(succeeded)](service::Answer answer) {
                      auto self = weak.lock();
                      if (!self) return;
                      // Hidden before either outcome, so the indicator is gone when a dialog or
                      // alert appears.
                      self->hideHUB();
                      if (answer) return succeeded(*self, *answer);
                      // No refusal means there is nothing to show here, and the call ends
                      // silently.
                      if (const auto refusal = service::refusalToShow(answer))
                          AlertViewHelp().showAletrViews(refusal->message, self);
                  },
                  {.opType = opType});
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
                 // Posted before the screen is checked, so lists still learn of the change when
                 // the screen has already gone.
                 platform::NotificationCenter::defaultCenter().post(notification);
                 auto self = weak.lock();
                 if (!self) return;
                 if (auto nav = self->navigationController()) nav->pop(true);
             });
}

}  // namespace member_request
