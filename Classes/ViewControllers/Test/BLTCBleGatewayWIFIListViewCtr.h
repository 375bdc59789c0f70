#pragma once
// The tester's twin of the gateway's "WiFi设置" (HFGatewayWIFIListViewCtr): the same list for a gateway
// named by a lock record (`lockerModel`, its `lock_no` the gateway's address), read and set through
// the test Wi-Fi model. Opened by the gateway scan test screen for a type-160 device, and made by
// name with {"lockerModel": the record's text values}; without a record it shows "数据异常" and goes
// back.

#include <memory>
#include <string>

#include "Classes/Core/Models/LockRecords.h"
#include "Classes/ViewControllers/LockSettings/HFWIFIListBaseViewCtr.h"
#include "Classes/ViewControllers/Test/BLTCBleGatewayTestVCModel.h"

class BLTCBleGatewayWIFIListViewCtr : public HFWIFIListBaseViewCtr {
  public:
    // Registers the maker under "BLTCBleGatewayWIFIListViewCtr" (option "lockerModel").
    static void registerMaker();
    std::string className() const override { return "BLTCBleGatewayWIFIListViewCtr"; }

    std::shared_ptr<HFUserLockerModel> lockerModel;
    void setLockerModel(std::shared_ptr<HFUserLockerModel> record) { lockerModel = std::move(record); }
    // Made on first use, with this screen as the model's screen.
    const std::shared_ptr<BLTCBleGatewayTestVCModel>& vcModel();

    void viewDidLoad() override;

  protected:
    WIFISetupVCModel& wifiModel() override { return *vcModel(); }
    bool hasDevice() override { return lockerModel != nullptr; }
    void fetchNetworks(WIFISetupVCModel::ListFinish finish) override;
    void setNetwork(const WIFIItem& network, const std::string& password,
                    WIFISetupVCModel::FinishHandle finish) override;
    std::string headerText() const override;

  private:
    std::shared_ptr<BLTCBleGatewayTestVCModel> vcModel_;
};
