#pragma once
// "WiFi设置" of a gateway: the networks the gateway sees, read and set over Bluetooth LE through the
// gateway's Wi-Fi model. Opened after a gateway was added and from the gateway details, made by name
// with {"nodeModel": the gateway record's text values}; without a record it shows "数据异常" and goes
// back.

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Ble/HFGatewaySettingVCModel.h"
#include "Classes/Core/Models/GatewayRecords.h"
#include "Classes/ViewControllers/LockSettings/HFWIFIRecordListViewCtr.h"

class HFGatewayWIFIListViewCtr
    : public HFWIFIRecordListViewCtr<HFGatewaySettingVCModel, HFUserGatewayListModel> {
  public:
    static constexpr const char* kHeaderText = "请选择网关要连接的WiFi，并输入WiFi密码";

    // Made by name (option "nodeModel").
    static std::shared_ptr<HFGatewayWIFIListViewCtr> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(HFGatewayWIFIListViewCtr);

    std::shared_ptr<HFUserGatewayListModel> nodeModel;

  protected:
    const std::shared_ptr<HFUserGatewayListModel>& record() const override { return nodeModel; }
    std::string headerText() const override { return kHeaderText; }
};
