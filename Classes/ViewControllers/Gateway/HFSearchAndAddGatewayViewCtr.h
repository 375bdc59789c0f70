#pragma once
// "搜索网关": the lock search screen (HFSearchAndAddLockerViewCtr: each appearance starts a 1,493-tick
// search behind the progress ring) over the gateway search model (HFSearchGatewayVCModel). Installed
// gateways read "已添加" without an arrow and are not tappable; a search error stops the search 0.5 s
// later without a message; a full search that found nothing shows the fail pop-up. A tapped gateway
// opens the add pop-up (HFAddGatewayAlertView); a good add closes it, tells the device list to reload
// and pushes the gateway's Wi-Fi list ("HFGatewayWIFIListViewCtr" with {"nodeModel"}) when that screen
// is registered. The tester's scan screen derives from this one.

#include <map>
#include <memory>
#include <string>

#include "Classes/ViewControllers/Bind/HFSearchAndAddLockerViewCtr.h"
#include "Classes/ViewControllers/Gateway/HFAddGatewayAlertView.h"
#include "Classes/ViewControllers/Gateway/HFSearchGatewayVCModel.h"

class HFSearchAndAddGatewayViewCtr : public HFSearchAndAddLockerViewCtr {
  public:
    static constexpr const char* kGatewayTitle = "搜索网关";
    static constexpr const char* kSearchEvent = "060406";
    static constexpr const char* kMissingFields = "备注名或地址不能为空";
    static constexpr const char* kWifiListClass = "HFGatewayWIFIListViewCtr";

    LOCKAPP_SCREEN(HFSearchAndAddGatewayViewCtr);

    void startSearchAction() override;
    void finishSearch() override;
    void showSearchFailAlert();
    std::shared_ptr<HFSearchGatewayVCModel> gatewayModel();
    // The add request's fields for a gateway and the pop-up's entries.
    static std::map<std::string, std::string> addParameters(const BleDevice& gateway,
                                                            const HFAddGatewayAlertView& form);

    HFAddGatewayAlertViewPtr addView;
    HFSearchGatewayFailAlertViewPtr failAlert;

  protected:
    const char* searchTitle() const override { return kGatewayTitle; }
    std::shared_ptr<HFSearchVCModel> makeSearchModel() const override {
        return HFSearchGatewayVCModel::create();
    }
    void searchFailed(const platform::ErrorPtr&) override {}
    void fillCell(HFSearchLockerListCell& cell, const BleDevice& device) const override;
    void openAddFor(const BleDevicePtr& device) override;

  private:
    void save(const BleDevicePtr& gateway);
    void added(const BleDevicePtr& gateway);
    bool adding_ = false;
};
