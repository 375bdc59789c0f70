#pragma once
// A Wi-Fi list over a record-keyed model (WIFIRecordVCModel): the model made on first use with the
// screen as its own, and the list's device, read and set taken from the record the screen names.
// The gateway's list and the tester's twin are this with their model, record and record property:
//
//   class HFGatewayWIFIListViewCtr
//       : public HFWIFIRecordListViewCtr<HFGatewaySettingVCModel, HFUserGatewayListModel> {
//       std::shared_ptr<HFUserGatewayListModel> nodeModel;
//       const std::shared_ptr<HFUserGatewayListModel>& record() const override { return nodeModel; }
//   };

#include <memory>
#include <string>

#include "Classes/ViewControllers/LockSettings/HFWIFIListBaseViewCtr.h"

template <class Model, class Record>
class HFWIFIRecordListViewCtr : public HFWIFIListBaseViewCtr {
  public:
    // Made on first use, with this screen as the model's screen.
    const std::shared_ptr<Model>& vcModel() {
        if (!vcModel_) {
            vcModel_ = Model::create();
            vcModel_->setCurrentViewController(shared_from_this());
            vcModel_->backForFinish = false;
        }
        return vcModel_;
    }

    void viewDidLoad() override {
        vcModel();
        HFWIFIListBaseViewCtr::viewDidLoad();
    }

  protected:
    virtual const std::shared_ptr<Record>& record() const = 0;

    WIFISetupVCModel& wifiModel() override { return *vcModel(); }
    bool hasDevice() override { return record() != nullptr; }
    void fetchNetworks(WIFISetupVCModel::ListFinish finish) override {
        vcModel()->getConnectWIFIAndWIFIListFor(record(), std::move(finish));
    }
    void setNetwork(const WIFIItem& network, const std::string& password,
                    WIFISetupVCModel::FinishHandle finish) override {
        vcModel()->setWIFIFor(network, record(), password, std::move(finish));
    }

  private:
    std::shared_ptr<Model> vcModel_;
};
