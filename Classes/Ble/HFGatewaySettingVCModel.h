#pragma once
// The Wi-Fi of a gateway, on the shared set-up engine with the gateway's set: the gateway is found by
// its record's `node_no` and framed as type 160, the list queries wait 30 s for their reply and the
// link is polled for 60.0 s. The gateway Wi-Fi list owns one.

#include <memory>
#include <string>

#include "Classes/Ble/WIFISetupVCModel.h"
#include "Classes/Core/Models/GatewayRecords.h"

class HFGatewaySettingVCModel : public WIFISetupVCModel {
  public:
    static std::shared_ptr<HFGatewaySettingVCModel> create() {
        return std::shared_ptr<HFGatewaySettingVCModel>(new HFGatewaySettingVCModel);
    }
    static WIFISetupProfile gatewayProfile();

    // The gateway of the running (or last) operation.
    std::shared_ptr<HFUserGatewayListModel> lockerModel;

    // The gateway's networks, the connected one first: (list, none), or (none, the base's error).
    void getConnectWIFIAndWIFIListFor(const std::shared_ptr<HFUserGatewayListModel>& gateway,
                                      ListFinish finish);
    // The networks in range only; without a gateway (none, none) at once and nothing else.
    void getWIFIListFor(const std::shared_ptr<HFUserGatewayListModel>& gateway, ListFinish finish);
    // Gives the gateway a network and waits for its link; without a gateway (NO, none) at once and
    // nothing else.
    void setWIFIFor(const WIFIItem& network, const std::shared_ptr<HFUserGatewayListModel>& gateway,
                    const std::string& password, FinishHandle finish);

  private:
    HFGatewaySettingVCModel() : WIFISetupVCModel(gatewayProfile()) {}
    std::string useGateway(const std::shared_ptr<HFUserGatewayListModel>& gateway);
};
