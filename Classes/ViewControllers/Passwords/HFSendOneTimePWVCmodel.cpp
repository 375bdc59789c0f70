#include "Classes/ViewControllers/Passwords/HFSendOneTimePWVCmodel.h"

#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;
using server_reply::textOf;

namespace {

// The failure's message over the screen; a lost session shows its own.
void showFailure(const NetWorkRemindResult& failure,
                 const std::shared_ptr<platform::ui::ViewController>& screen) {
    if (!screen || failure.code == NetWorkRemindResult::kSessionLost) return;
    ScreenServices::shared().showStandardAlert(failure.message, screen);
}

}  // namespace

void HFSendOneTimePWVCmodel::post(const char* path, const json& params,
                                  std::function<void(NetWorkRemindResultPtr, const json&, bool)> reply) {
    const auto url = serviceURL(path);
    auto screen = std::dynamic_pointer_cast<BaseViewController>(currentViewController());
    if (screen) screen->addRequestUrl(url);
    std::weak_ptr<BaseViewController> weakScreen = screen;
    LKNetworkManagerHelper::shareHelper()->sendRequestToBaseURL(
        url, params, json(), 1, json(), true,
        [url, weakScreen, reply = std::move(reply)](std::optional<json> body, platform::ErrorPtr error) {
            auto screen = weakScreen.lock();
            if (screen) screen->hideHUB();
            const bool answered = body.has_value() || error != nullptr;
            const json dictionary = body.value_or(json());
            reply(NetWorkRemind::netWorkRemind(textOf(dictionary, "rlt_code"), textOf(dictionary, "rlt_msg"),
                                               url, error),
                  dictionary, answered);
            if (screen) screen->removeRequestUrl(url);
        },
        screen ? screen->requestOwner() : nullptr);
}

void HFSendOneTimePWVCmodel::requestForOneTimePWListWith(const std::string& token,
                                                         const std::string& lockerId,
                                                         const std::string& currentPage,
                                                         const std::string& pageSize, ListFinish finish) {
    if (token.empty() || lockerId.empty() || currentPage.empty() || pageSize.empty()) {
        if (finish) finish({}, nullptr);
        return;
    }
    json params = {{"access_token", token},
                   {"lock_id", lockerId},
                   {"current_page", currentPage},
                   {"page_size", pageSize}};
    std::weak_ptr<platform::ui::ViewController> weakScreen = currentViewController();
    post(kHistoryURL, params,
         [weakScreen, finish](NetWorkRemindResultPtr judged, const json& reply, bool answered) {
             if (judged->isSuccess()) {
                 const auto data = reply.value("data", json());
                 if (finish)
                     finish(paraseDataFor(data.is_object() ? data.value("rows", json()) : json()), nullptr);
                 return;
             }
             if (finish) finish({}, judged);
             // A call the layer never answered (cancelled, or overlapping) has nothing to show.
             if (answered) showFailure(*judged, weakScreen.lock());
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
    post(kSendURL, params,
         [weakScreen, finish](NetWorkRemindResultPtr judged, const json& reply, bool answered) {
             if (!judged->isSuccess()) {
                 if (answered) showFailure(*judged, weakScreen.lock());
                 return;
             }
             const auto data = reply.value("data", json());
             if (finish) finish(data.is_object() ? textOf(data, "pwd_text") : std::nullopt);
         });
}

HFSendOneTimePWVCmodel::Rows HFSendOneTimePWVCmodel::paraseDataFor(const json& rows) {
    Rows models;
    if (!rows.is_array()) return models;
    for (const auto& row : rows) {
        auto model = std::make_shared<HFOneTimePWDataModel>();
        model->setValuesForKeys(row);
        model->resetTimeDes();
        models.push_back(std::move(model));
    }
    return models;
}
