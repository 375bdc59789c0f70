#pragma once
// The tester's twin of the gateway's Wi-Fi model (HFGatewaySettingVCModel): the same gateway set-up,
// type 160 and texts, for a gateway named by a lock record's `lock_no`, with the lock's waits: 15 s
// for the list replies and a 12.0-second poll limit. The test Wi-Fi list owns one.

#include <memory>

#include "Classes/Ble/WIFIRecordVCModel.h"
#include "Classes/Core/Models/LockRecords.h"

class BLTCBleGatewayTestVCModel : public WIFIRecordVCModel<HFUserLockerModel> {
  public:
    static std::shared_ptr<BLTCBleGatewayTestVCModel> create() {
        return std::shared_ptr<BLTCBleGatewayTestVCModel>(new BLTCBleGatewayTestVCModel);
    }
    static WIFISetupProfile testProfile();

  private:
    BLTCBleGatewayTestVCModel() : WIFIRecordVCModel(testProfile(), &HFUserLockerModel::lock_no) {}
};
