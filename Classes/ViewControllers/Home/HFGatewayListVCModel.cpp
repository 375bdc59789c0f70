#include "Classes/ViewControllers/Home/HFGatewayListVCModel.h"

#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/ViewControllers/Home/ListRequestSupport.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

void HFGatewayListVCModel::getCurrentUserGatewayListForPage(std::int64_t page, std::int64_t pageSize,
                                                            std::function<void(GatewayList)> finish) {
    getSpecifiedGatewayListForPage(page, pageSize, "", std::move(finish));
}

void HFGatewayListVCModel::getSpecifiedGatewayListForPage(std::int64_t page, std::int64_t pageSize,
                                                          const std::string& keyword,
                                                          std::function<void(GatewayList)> finish) {
    json params = {{"current_page", std::to_string(page)},
                   {"page_size", std::to_string(std::max(pageSize, kMinPageSize))},
                   {"keyword", keyword}};
    requestGatewayListForParam(params, [finish](GatewayList rows, NetWorkRemindResultPtr) {
        if (finish) finish(std::move(rows));
    });
}

void HFGatewayListVCModel::requestGatewayListForParam(
    const json& params, std::function<void(GatewayList, NetWorkRemindResultPtr)> finish) {
    const auto url = serviceURL(kListURL);
    auto token = list_request::storedToken();
    if (!token) {
        auto error = std::make_shared<NetWorkRemindResult>();
        error->code = NetWorkRemindResult::kRequestFailed;
        error->domain = kNetWorkRemindErrorDomain;
        if (finish) finish({}, error);
        return;
    }
    json sent = params;
    sent["access_token"] = *token;
    auto owner = currentViewController();
    auto screen = std::dynamic_pointer_cast<BaseViewController>(owner);
    if (screen) screen->addRequestUrl(url);
    std::weak_ptr<platform::ui::ViewController> weakScreen = owner;
    LKNetworkManagerHelper::shareHelper()->sendRequestToBaseURL(
        url, sent, json(), 1, json(), true,
        [url, weakScreen, finish](std::optional<json> reply, platform::ErrorPtr error) {
            auto owner = weakScreen.lock();
            bool answered = false;
            auto judged = list_request::judge(reply, error, url, &answered);
            GatewayList rows;
            if (judged->isSuccess()) {
                for (const auto& entry : list_request::rowsOf(*reply)) {
                    auto row = std::make_shared<HFUserGatewayListModel>();
                    row->setValuesForKeys(entry);
                    rows.push_back(std::move(row));
                }
                judged = nullptr;
            } else {
                list_request::showFailure(*judged, answered, owner);
            }
            if (finish) finish(std::move(rows), judged);
            if (auto screen = std::dynamic_pointer_cast<BaseViewController>(owner)) screen->removeRequestUrl(url);
        },
        screen ? screen->requestOwner() : nullptr);
}
