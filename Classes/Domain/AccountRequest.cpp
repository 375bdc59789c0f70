/*
 * Shows the account forms' alerts and sends the forms. Each callback holds its screen weakly, so a
 * late answer or limit warning for a closed screen is dropped.
 */
#include "Classes/Domain/AccountRequest.h"

#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

namespace account_request {

std::function<void()> tooLongAlert(BaseViewController& screen, std::string message) {
    return [weak = screen.weakAs<BaseViewController>(), message = std::move(message)] {
        if (auto self = weak.lock()) alert(*self, message);
    };
}

void alert(BaseViewController& screen, const std::string& message) {
    AlertViewHelp().showAletrViews(message, screen.selfAs<platform::ui::ViewController>());
}

bool refuseFirst(BaseViewController& screen, std::initializer_list<Check> checks) {
    for (const auto& check : checks) {
        // The order of the list decides: when the second and third checks fail, the second's
        // message alone shows.
        if (!check.failed) continue;
        alert(screen, check.message);
        return true;
    }
    return false;
}

void submit(BaseViewController& screen, const char* path, const json& params, service::Done done) {
    screen.showHUB();
    service::send(
        screen, serviceURL(path), params,
        [weak = screen.weakAs<BaseViewController>(), done = std::move(done)](service::Answer answer) {
            auto self = weak.lock();
            if (!self) return;
            // The busy indicator goes first, so neither the refusal's alert nor `done` meets it.
            self->hideHUB();
            if (const auto refusal = service::refusalToShow(answer)) alert(*self, refusal->message);
            // `done` comes last because the answer is moved into it, and may be empty.
            if (done) done(std::move(answer));
        });
}

}  // namespace account_request
