/*
 * Sends the two one-time password requests and turns their replies into models or text. Both go
 * out through post, which hides the busy indicator before the request's own handler runs. The
 * plain list request is a thin layer over the paged one, so the argument check, the reading of
 * rows and the failure handling exist once. Rows become models in paraseDataFor, and only after
 * the reply has passed the check of its times.
 */
#include "Classes/ViewControllers/Passwords/HFSendOneTimePWVCmodel.h"

#include "Classes/Core/Network/ReplyFields.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;
using server_reply::textOf;

namespace {

// The failure's message over the screen, if it has one to tell.
void showFailure(const service::Answer& answer, const std::shared_ptr<platform::ui::ViewController>& screen) {
    // refusalToShow may give nothing, and then the failure stays without an alert. The screen may
    // also be null, because callers pass a weak pointer they have just locked.
    const auto failure = service::refusalToShow(answer);
    if (screen && failure) ScreenServices::shared().showStandardAlert(failure->message, screen);
}

}  // namespace

void HFSendOneTimePWVCmodel::post(const char* path, const json& params, service::Done reply) {
    // Held weakly so that a pending request does not keep the screen alive. The indicator is
    // hidden first, so it is gone before reply shows an alert or a message; reply runs even when
    // the screen no longer exists.
    std::weak_ptr<BaseViewController> weakScreen = service::Owner(*this).screen();
    service::send(*this, serviceURL(path), params,
                  [weakScreen, reply = std::move(reply)](service::Answer answer) {
                      if (auto screen = weakScreen.lock()) screen->hideHUB();
                      reply(std::move(answer));
                  });
}

void HFSendOneTimePWVCmodel::requestForOneTimePWListWith(const std::string& token,
                                                         const std::string& lockerId,
                                                         const std::string& currentPage,
                                                         const std::string& pageSize, ListFinish finish) {
    requestOneTimePWPageWith(token, lockerId, currentPage, pageSize, [finish](HistoryPage page) {
        // The total is dropped here, since ListFinish carries only the rows or the failure.
        if (finish) finish(std::move(page).result());
    });
}

void HFSendOneTimePWVCmodel::requestOneTimePWPageWith(const std::string& token, const std::string& lockerId,
                                                      const std::string& currentPage,
                                                      const std::string& pageSize,
                                                      std::function<void(HistoryPage)> finish) {
    if (token.empty() || lockerId.empty() || currentPage.empty() || pageSize.empty()) {
        // This runs finish before the method returns, so callers must have their own state ready
        // before they call.
        if (finish) finish({});
        return;
    }
    json params = {{"access_token", token},
                   {"lock_id", lockerId},
                   {"current_page", currentPage},
                   {"page_size", pageSize}};
    // Taken now because the handler runs later. The handler needs no pointer to the model:
    // paraseDataFor and the URL constants are static.
    std::weak_ptr<platform::ui::ViewController> weakScreen = currentViewController();
    post(kHistoryURL, params, [weakScreen, finish](service::Answer reply) {
        // A password without its moment or end could be shown with neither.
        auto rows = reply_field::read(serviceURL(kHistoryURL), reply, [](const json& body) {
            return reply_field::withTimes(reply_field::dataRows(body), "data.rows",
                                          reply_field::requiredTimes({"op_time", "valid_time_end"}));
        });
        if (rows) {
            // Rows that were read mean that reply holds a body, so it can be dereferenced here.
            // The total comes from the same "data" object as the rows.
            const auto data = reply->value("data", json());
            if (finish) finish({paraseDataFor(*rows), paged_list::totalOf(data), nullptr});
            return;
        }
        if (finish) finish(HistoryPage::failed(service::refusal(rows)));
        showFailure(rows, weakScreen.lock());
    });
}

void HFSendOneTimePWVCmodel::requestForSendOneTimePWWith(const std::string& token,
                                                         const std::string& lockerId,
                                                         const std::string& mobile,
                                                         const std::string& userName,
                                                         const std::string& authUserId, SendFinish finish) {
    json params = {{"access_token", token},
                   {"lock_id", lockerId},
                   {"op_type", kSendOpType},
                   {"mobile", mobile},
                   {"auth_user_id", authUserId}};
    if (!userName.empty()) params["pwd_user_name"] = userName;
    std::weak_ptr<platform::ui::ViewController> weakScreen = currentViewController();
    post(kSendURL, params, [weakScreen, finish](service::Answer reply) {
        // finish is not called on failure, so a caller must not rely on it for clean-up. The busy
        // indicator needs none, as post has hidden it by now.
        if (!reply) return showFailure(reply, weakScreen.lock());
        const auto data = reply->value("data", json());
        // A reply whose "data" is missing or not an object still counts as sent: finish runs with
        // no text.
        if (finish) finish(data.is_object() ? textOf(data, "pwd_text") : std::nullopt);
    });
}

HFSendOneTimePWVCmodel::Rows HFSendOneTimePWVCmodel::paraseDataFor(const json& rows) {
    Rows models;
    // Anything but an array gives an empty list, not an error.
    if (!rows.is_array()) return models;
    for (const auto& row : rows) {
        auto model = std::make_shared<HFOneTimePWDataModel>();
        model->setValuesForKeys(row);
        // Must follow setValuesForKeys, because the text is made from the row's values. It is made
        // once per read, so it does not count down while the row is on screen.
        model->resetTimeDes();
        models.push_back(std::move(model));
    }
    return models;
}
