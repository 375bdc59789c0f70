/*
 * Sends a login password change for whichever screen calls it and shows the success text in a
 * dialog that stays until closed. The caller checks the input first; nothing is checked here.
 */
#include "Classes/ViewControllers/Account/ChangeLoginPasswordRequest.h"

#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/AccountRequest.h"

using nlohmann::json;

namespace change_login_password {

void send(BaseViewController& screen, const std::string& oldPassword, const std::string& password,
          const std::string& successText) {
    const json params = {{"access_token", SaveUserDataHelp::storedToken().value_or("")},
                         {"old_password", oldPassword},
                         {"password", password}};
    account_request::submit(
        screen, kPath, params,
        [weak = screen.weakAs<BaseViewController>(), successText](service::Answer answer) {
            auto self = weak.lock();
            if (!self || !answer) return;
            // Closing the dialog may come long after the reply, so the screen is looked up again
            // instead of being kept alive.
            self->showDialog(successText, BaseViewController::kDialogForever, [weak] {
                if (auto self = weak.lock()) self->backToRootView();
            });
        });
}

}  // namespace change_login_password
