#pragma once
// One page of the user's gateways, optionally matching a keyword.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Models/GatewayRecords.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Domain/PagedList.h"
#include "Platform/Foundation/Result.h"

using GatewayList = std::vector<std::shared_ptr<HFUserGatewayListModel>>;

class HFGatewayListVCModel : public BaseVCModel {
  public:
    static constexpr const char* kListURL = "%@node/list.do";
    static constexpr std::int64_t kMinPageSize = 10;

    using GatewayPage = paged_list::Page<std::shared_ptr<HFUserGatewayListModel>>;
    using GatewayPager = paged_list::Pager<std::shared_ptr<HFUserGatewayListModel>>;

    // The gateway list's pages, each asked by a model of its own on behalf of `screen` (none: nothing
    // tracked or shown).
    static GatewayPager::Fetch pagesFor(std::weak_ptr<platform::ui::ViewController> screen);

    // One page of all the user's gateways with the list's total; a failure brings none.
    void getGatewaysPage(std::int64_t page, std::int64_t pageSize, std::function<void(GatewayPage)> finish);
    // Keyword "". Any failure gives an empty list.
    void getCurrentUserGatewayListForPage(std::int64_t page, std::int64_t pageSize,
                                          std::function<void(GatewayList)> finish);
    void getSpecifiedGatewayListForPage(std::int64_t page, std::int64_t pageSize, const std::string& keyword,
                                        std::function<void(GatewayList)> finish);
    // The gateways, or the failure (a NetWorkRemindResult); without a session nothing is sent.
    void requestGatewayListForParam(const nlohmann::json& params,
                                    std::function<void(platform::Result<GatewayList>)> finish);

  private:
    // The form fields of a page.
    static nlohmann::json pageParams(std::int64_t page, std::int64_t pageSize, const std::string& keyword);
    // The request with the list's total.
    void requestGatewayPage(const nlohmann::json& params, std::function<void(GatewayPage)> finish);
};
