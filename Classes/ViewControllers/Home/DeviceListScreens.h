#pragma once
// The screens of the device list and the least of the screens it opens before their features
// come: the add-lock help, the add-gateway help and the gateway details.

#include <memory>
#include <string>

#include "Classes/Core/Models/GatewayRecords.h"
#include "Classes/Core/Screens/HFBaseViewController.h"

// Registers the device list, the lock search, the first-used choice, and the stand-ins of the
// screens above (only where no maker is registered yet).
void registerDeviceListScreens();

// A titled page with the self-drawn bar and a back button.
class HFDeviceListPlaceholderViewCtr : public HFBaseViewController {
  public:
    explicit HFDeviceListPlaceholderViewCtr(std::string title) : pageTitle_(std::move(title)) {}
    void viewDidLoad() override;
    void buttonClicked(platform::ui::Control& sender) override;

  private:
    std::string pageTitle_;
};

class HFAddLockerHelpViewCtr : public HFDeviceListPlaceholderViewCtr {
  public:
    HFAddLockerHelpViewCtr() : HFDeviceListPlaceholderViewCtr("添加门锁") {}
    std::string className() const override { return "HFAddLockerHelpViewCtr"; }
};

class HFAddGatewayHelpViewCtr : public HFDeviceListPlaceholderViewCtr {
  public:
    HFAddGatewayHelpViewCtr() : HFDeviceListPlaceholderViewCtr("添加网关") {}
    std::string className() const override { return "HFAddGatewayHelpViewCtr"; }
};

class HFGatewayDetailsViewController : public HFDeviceListPlaceholderViewCtr {
  public:
    HFGatewayDetailsViewController() : HFDeviceListPlaceholderViewCtr("网关详情") {}
    std::string className() const override { return "HFGatewayDetailsViewController"; }
    const std::string& gatewayId() const { return gatewayId_; }
    void setGatewayId(std::string id) { gatewayId_ = std::move(id); }
    const std::shared_ptr<HFUserGatewayListModel>& model() const { return model_; }
    void setModel(std::shared_ptr<HFUserGatewayListModel> model) { model_ = std::move(model); }

  private:
    std::string gatewayId_;
    std::shared_ptr<HFUserGatewayListModel> model_;
};
