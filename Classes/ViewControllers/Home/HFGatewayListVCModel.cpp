#include "Classes/ViewControllers/Home/HFGatewayListVCModel.h"

#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/ListRequestSupport.h"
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
    requestGatewayListForParam(params, [finish](platform::Result<GatewayList> rows) {
        if (finish) finish(rows.valueOr(GatewayList{}));
    });
}

void HFGatewayListVCModel::requestGatewayListForParam(
    const json& params, std::function<void(platform::Result<GatewayList>)> finish) {
    const auto url = serviceURL(kListURL);
    auto token = SaveUserDataHelp::storedToken();
    if (!token) {
        auto error = std::make_shared<NetWorkRemindResult>();
        error->code = NetWorkRemindResult::kRequestFailed;
        error->domain = kNetWorkRemindErrorDomain;
        if (finish) finish(platform::Failure{std::move(error)});
        return;
    }
    json sent = params;
    sent["access_token"] = *token;
    list_request::requestRows(*this, url, sent, [finish](platform::Result<json> rows) {
        if (!finish) return;
        if (!rows) return finish(platform::Failure{rows.error()});
        finish(list_request::modelsOf<HFUserGatewayListModel>(*rows));
    });
}
