#pragma once
// The tester's copy of "搜索网关": the gateway search screen over the lock search model
// (HFSearchVCModel, which leaves gateways out), with no usage event, no pop-ups and no add. A search
// error shows its domain in a dialog 0.5 s later, then the search stops. The rows grow over a search
// (a device already listed is not added again) and are cleared at each start; each reads "已安装"
// or "添加" ("设置网关" for a gateway), always in palette colour 1. Every row tap stops the search; a
// gateway's opens the test Wi-Fi list for a lock record of its address. No screen opens it.

#include <string>

#include "Classes/ViewControllers/Gateway/HFSearchAndAddGatewayViewCtr.h"

class XTAlertController;

class BLTCBleGatewayTestViewCtr : public HFSearchAndAddGatewayViewCtr {
  public:
    static constexpr const char* kSetGatewayText = "设置网关";
    static constexpr const char* kCellIdentifier = "cell";

    LOCKAPP_SCREEN(BLTCBleGatewayTestViewCtr);

    void startSearchAction() override;
    void finishSearch() override;
    void didSelectRow(platform::ui::TableView&, platform::ui::IndexPath) override;

    // The loading pop-up; nothing calls these.
    void showBindLoadAlertView();
    void hideBindLoadAlertView();
    std::shared_ptr<XTAlertController> alertController;

  protected:
    std::shared_ptr<HFSearchVCModel> makeSearchModel() const override { return HFSearchVCModel::create(); }
    void searchFailed(const platform::ErrorPtr& error) override;
    void fillCell(HFSearchLockerListCell& cell, const BleDevice& device) const override;
    void showDevices(const HFSearchVCModel::Devices& devices) override;
    const char* cellIdentifier() const override { return kCellIdentifier; }
};
