#pragma once
// The tester's twin of the gateway's Wi-Fi model (HFGatewaySettingVCModel): the same gateway set-up,
// type 160 and texts, for a gateway named by a lock record's `lock_no`, with the lock's waits: 15 s
// for the list replies and a 12.0-second poll limit. The test Wi-Fi list owns one.

#include <memory>
#include <string>

#include "Classes/Ble/WIFISetupVCModel.h"
#include "Classes/Core/Models/LockRecords.h"

class BLTCBleGatewayTestVCModel : public WIFISetupVCModel {
  public:
    static std::shared_ptr<BLTCBleGatewayTestVCModel> create() {
        return std::shared_ptr<BLTCBleGatewayTestVCModel>(new BLTCBleGatewayTestVCModel);
    }
    static WIFISetupProfile testProfile();

    // The gateway of the running (or last) operation.
    std::shared_ptr<HFUserLockerModel> lockerModel;

    // The gateway's networks, the connected one first: (list, none), or (none, the base's error).
    void getConnectWIFIAndWIFIListFor(const std::shared_ptr<HFUserLockerModel>& gateway, ListFinish finish);
    // The networks in range only; without a record (none, none) at once and nothing else.
    void getWIFIListFor(const std::shared_ptr<HFUserLockerModel>& gateway, ListFinish finish);
    // Gives the gateway a network and waits for its link; without a record (NO, none) at once.
    void setWIFIFor(const WIFIItem& network, const std::shared_ptr<HFUserLockerModel>& gateway,
                    const std::string& password, FinishHandle finish);

  private:
    BLTCBleGatewayTestVCModel() : WIFISetupVCModel(testProfile()) {}
    std::string useGateway(const std::shared_ptr<HFUserLockerModel>& gateway);
};
