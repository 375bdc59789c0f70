#include "Classes/ViewControllers/Account/ChangeLoginPasswordRequest.h"

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/Foundation/Json.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

namespace change_login_password {

void send(BaseViewController& screen, const std::string& oldPassword, const std::string& password,
          const std::string& successText) {
    const auto url = serviceURL(kPath);
    const json params = {{"access_token", SaveUserDataHelp::storedToken().value_or("")},
                         {"old_password", oldPassword},
                         {"password", password}};
    screen.showHUB();
    auto weak = screen.weakAs<BaseViewController>();
    screen.sendRequest(
        url, params, [weak, url, successText](std::optional<json> reply, platform::ErrorPtr error) {
            auto self = weak.lock();
            if (!self) return;
            self->hideHUB();
            const auto text = [&](const char* key) {
                return reply ? platform::json::textOf(*reply, key) : std::nullopt;
            };
            auto result = NetWorkRemind::netWorkRemind(text("rlt_code"), text("rlt_msg"), url, error);
            if (result->isSuccess()) {
                self->showDialog(successText, BaseViewController::kDialogForever, [weak] {
                    if (auto self = weak.lock()) self->backToRootView();
                });
            } else if (result->code != NetWorkRemindResult::kSessionLost) {
                AlertViewHelp().showAletrViews(result->message, self);
            }
        });
}

}  // namespace change_login_password
