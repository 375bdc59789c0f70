#pragma once
// The details and the deletion of one gateway, each a form POST with the stored token and the
// gateway's "node_id". Neither is tracked by the screen, so leaving it does not cancel them. Without
// an id or a token the block runs at once with no reply and no result, and nothing is sent.

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Network/NetWorkRemind.h"

class HFGatewayDetailsVCModel : public BaseVCModel {
  public:
    static constexpr const char* kViewURL = "%@node/view.do";
    static constexpr const char* kDeleteURL = "%@node/delete.do";
    // The reply and its judged result (code 1000 is success).
    using FinishBlock =
        std::function<void(const std::optional<nlohmann::json>& reply, NetWorkRemindResultPtr)>;

    void requestForGatewayInfoWithGateway_id(const std::string& gatewayId, FinishBlock finish);
    void requestForDeleteGatewayWithGateway_id(const std::string& gatewayId, FinishBlock finish);

  private:
    void send(const char* path, const std::string& gatewayId, FinishBlock finish);
};
