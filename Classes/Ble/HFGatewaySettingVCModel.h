#pragma once
// The Wi-Fi of a gateway, on the shared set-up engine with the gateway's set: the gateway is found by
// its record's `node_no` and framed as type 160, the list queries wait 30 s for their reply and the
// link is polled for 60.0 s. The gateway Wi-Fi list owns one.

#include <memory>

#include "Classes/Ble/WIFIRecordVCModel.h"
#include "Classes/Core/Models/GatewayRecords.h"

class HFGatewaySettingVCModel : public WIFIRecordVCModel<HFUserGatewayListModel> {
  public:
    static std::shared_ptr<HFGatewaySettingVCModel> create() {
        return std::shared_ptr<HFGatewaySettingVCModel>(new HFGatewaySettingVCModel);
    }
    static WIFISetupProfile gatewayProfile();

  private:
    HFGatewaySettingVCModel() : WIFIRecordVCModel(gatewayProfile(), &HFUserGatewayListModel::node_no) {}
};
