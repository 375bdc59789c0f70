#pragma once
// The tester's twin of the gateway's "WiFi设置" (HFGatewayWIFIListViewCtr): the same list for a gateway
// named by a lock record (`lockerModel`, its `lock_no` the gateway's address), read and set through
// the test Wi-Fi model. Opened by the gateway scan test screen for a type-160 device, and made by
// name with {"lockerModel": the record's text values}; without a record it shows "数据异常" and goes
// back.

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Core/Models/LockRecords.h"
#include "Classes/ViewControllers/LockSettings/HFWIFIRecordListViewCtr.h"
#include "Classes/ViewControllers/Test/BLTCBleGatewayTestVCModel.h"

class BLTCBleGatewayWIFIListViewCtr
    : public HFWIFIRecordListViewCtr<BLTCBleGatewayTestVCModel, HFUserLockerModel> {
  public:
    // Made by name (option "lockerModel").
    static std::shared_ptr<BLTCBleGatewayWIFIListViewCtr> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(BLTCBleGatewayWIFIListViewCtr);

    std::shared_ptr<HFUserLockerModel> lockerModel;
    void setLockerModel(std::shared_ptr<HFUserLockerModel> record) { lockerModel = std::move(record); }

  protected:
    const std::shared_ptr<HFUserLockerModel>& record() const override { return lockerModel; }
    std::string headerText() const override;
};
