#pragma once
// The details and the deletion of one gateway, each a form POST with the stored token and the
// gateway's "node_id". Neither is tracked by the screen, so leaving it does not cancel them. Without
// an id or a token the block runs at once with a quiet failure, and nothing is sent.

#include <functional>
#include <string>

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Network/ServiceRequest.h"

class HFGatewayDetailsVCModel : public BaseVCModel {
  public:
    static constexpr const char* kViewURL = "%@node/view.do";
    static constexpr const char* kDeleteURL = "%@node/delete.do";
    // The reply whatever its result code (judged here for its usage event and a lost session: the
    // screens read a refusal's text), or no reply: the transport's error, a reply that is not JSON,
    // or a quiet failure (platform::quiet) for a request not sent, nobody answered or a lost session.
    using FinishBlock = std::function<void(service::Answer reply)>;

    void requestForGatewayInfoWithGateway_id(const std::string& gatewayId, FinishBlock finish);
    void requestForDeleteGatewayWithGateway_id(const std::string& gatewayId, FinishBlock finish);

  private:
    void send(const char* path, const std::string& gatewayId, FinishBlock finish);
};
