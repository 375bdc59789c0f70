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
#include "Platform/Foundation/Result.h"

using GatewayList = std::vector<std::shared_ptr<HFUserGatewayListModel>>;

class HFGatewayListVCModel : public BaseVCModel {
  public:
    static constexpr const char* kListURL = "%@node/list.do";
    static constexpr std::int64_t kMinPageSize = 10;

    // Keyword "". Any failure gives an empty list.
    void getCurrentUserGatewayListForPage(std::int64_t page, std::int64_t pageSize,
                                          std::function<void(GatewayList)> finish);
    void getSpecifiedGatewayListForPage(std::int64_t page, std::int64_t pageSize, const std::string& keyword,
                                        std::function<void(GatewayList)> finish);
    // The gateways, or the failure (a NetWorkRemindResult); without a session nothing is sent.
    void requestGatewayListForParam(const nlohmann::json& params,
                                    std::function<void(platform::Result<GatewayList>)> finish);
};
