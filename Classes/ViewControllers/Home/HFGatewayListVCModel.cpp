/*
 * Fetches one page of gateways and offers it as a bare list, as a result with its failure, or as a
 * page with the total. The public calls all end in requestGatewayPage, which adds the stored
 * token, sends the request and turns the reply into models.
 */
#include "Classes/ViewControllers/Home/HFGatewayListVCModel.h"

#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/ListRequestSupport.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

void HFGatewayListVCModel::getCurrentUserGatewayListForPage(std::int64_t page, std::int64_t pageSize,
                                                            std::function<void(GatewayList)> finish) {
    getSpecifiedGatewayListForPage(page, pageSize, "", std::move(finish));
}

HFGatewayListVCModel::GatewayPager::Fetch HFGatewayListVCModel::pagesFor(
    std::weak_ptr<platform::ui::ViewController> screen) {
    // Each fetch uses a short-lived model that ends with this call. The callback made in
    // requestGatewayPage captures only finish, so it does not need the model when the answer
    // comes. The unnamed double is not used.
    return [screen](std::int64_t page, std::int64_t size, double, GatewayPager::Done done) {
        HFGatewayListVCModel model;
        if (auto shown = screen.lock()) model.setCurrentViewController(shown);
        model.getGatewaysPage(page, size, std::move(done));
    };
}

void HFGatewayListVCModel::getGatewaysPage(std::int64_t page, std::int64_t pageSize,
                                           std::function<void(GatewayPage)> finish) {
    requestGatewayPage(pageParams(page, pageSize, ""), std::move(finish));
}

json HFGatewayListVCModel::pageParams(std::int64_t page, std::int64_t pageSize, const std::string& keyword) {
    return {{"current_page", std::to_string(page)},
            {"page_size", std::to_string(std::max(pageSize, kMinPageSize))},
            {"keyword", keyword}};
}

void HFGatewayListVCModel::getSpecifiedGatewayListForPage(std::int64_t page, std::int64_t pageSize,
                                                          const std::string& keyword,
                                                          std::function<void(GatewayList)> finish) {
    // Passes on only the rows, so the caller cannot tell a failed request from a user without
    // gateways.
    requestGatewayPage(pageParams(page, pageSize, keyword), [finish](GatewayPage got) {
        if (finish) finish(std::move(got.rows));
    });
}

void HFGatewayListVCModel::requestGatewayListForParam(
    const json& params, std::function<void(platform::Result<GatewayList>)> finish) {
    // Keeps the failure, unlike the list calls above. The params are sent as given, so the minimum
    // page size is not applied here.
    requestGatewayPage(params, [finish](GatewayPage got) {
        if (finish) finish(std::move(got).result());
    });
}

void HFGatewayListVCModel::requestGatewayPage(const json& params, std::function<void(GatewayPage)> finish) {
    const auto url = serviceURL(kListURL);
    auto token = SaveUserDataHelp::storedToken();
    // Without a token, finish runs before this method returns, so callers must be ready for an
    // immediate answer.
    if (!token) {
        auto error = std::make_shared<NetWorkRemindResult>();
        error->code = NetWorkRemindResult::kRequestFailed;
        error->domain = kNetWorkRemindErrorDomain;
        if (finish) finish(GatewayPage::failed(std::move(error)));
        return;
    }
    // Works on a copy because params is const; the stored token replaces any "access_token" the
    // caller put in.
    json sent = params;
    sent["access_token"] = *token;
    list_request::requestPage(*this, url, sent, [finish](platform::Result<json> page) {
        if (!finish) return;
        if (!page) return finish(GatewayPage::failed(page.error()));
        finish({list_request::modelsOf<HFUserGatewayListModel>((*page)["rows"]), paged_list::totalOf(*page),
                nullptr});
    });
}
