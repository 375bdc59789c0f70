#pragma once
// "WiFi设置" of a gateway: the networks the gateway sees, read and set over Bluetooth LE through the
// gateway's Wi-Fi model. Opened after a gateway was added and from the gateway details, made by name
// with {"nodeModel": the gateway record's text values}; without a record it shows "数据异常" and goes
// back.

#include <memory>
#include <string>

#include "Classes/Ble/HFGatewaySettingVCModel.h"
#include "Classes/Core/Models/GatewayRecords.h"
#include "Classes/ViewControllers/LockSettings/HFWIFIListBaseViewCtr.h"

class HFGatewayWIFIListViewCtr : public HFWIFIListBaseViewCtr {
  public:
    static constexpr const char* kHeaderText = "请选择网关要连接的WiFi，并输入WiFi密码";

    // Registers the maker under "HFGatewayWIFIListViewCtr" (option "nodeModel").
    static void registerMaker();
    std::string className() const override { return "HFGatewayWIFIListViewCtr"; }

    std::shared_ptr<HFUserGatewayListModel> nodeModel;
    // Made on first use, with this screen as the model's screen.
    const std::shared_ptr<HFGatewaySettingVCModel>& vcModel();

    void viewDidLoad() override;

  protected:
    WIFISetupVCModel& wifiModel() override { return *vcModel(); }
    bool hasDevice() override { return nodeModel != nullptr; }
    void fetchNetworks(WIFISetupVCModel::ListFinish finish) override;
    void setNetwork(const WIFIItem& network, const std::string& password,
                    WIFISetupVCModel::FinishHandle finish) override;
    std::string headerText() const override { return kHeaderText; }

  private:
    std::shared_ptr<HFGatewaySettingVCModel> vcModel_;
};
