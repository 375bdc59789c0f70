#pragma once
// The tester's copy of the gateway search model: the lock search (HFSearchVCModel, with its one
// status query in flight) asking "%@lock/qry_status.do" for every scanned device, whatever its type.
// A good reply empties only `scanedDevices`: an addable device ("00", "99") goes to its front and is
// added once to `unInstalledDevices`, which keeps the addable devices of the whole scan in the order
// first seen and is the list handed on; any other device is appended. Nothing uses it.

#include <memory>

#include "Classes/ViewControllers/Bind/HFSearchVCModel.h"

class BLTCBleGatewaySearchVCModel : public HFSearchVCModel {
  public:
    static std::shared_ptr<BLTCBleGatewaySearchVCModel> create() {
        return std::make_shared<BLTCBleGatewaySearchVCModel>();
    }

  protected:
    Devices listReplied(const Devices& replied) override;
};
