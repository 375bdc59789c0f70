#include "Classes/ViewControllers/Gateway/HFGatewayWIFIListViewCtr.h"

#include "Classes/Core/Screens/ScreenMakers.h"

void HFGatewayWIFIListViewCtr::registerMaker() {
    ScreenMakers::registerMaker("HFGatewayWIFIListViewCtr", [](const nlohmann::json& options) {
        auto screen = platform::ui::ViewController::create<HFGatewayWIFIListViewCtr>();
        if (auto it = options.find("nodeModel"); it != options.end() && it->is_object()) {
            screen->nodeModel = std::make_shared<HFUserGatewayListModel>();
            screen->nodeModel->setValuesForKeys(*it);
        }
        return screen;
    });
}

const std::shared_ptr<HFGatewaySettingVCModel>& HFGatewayWIFIListViewCtr::vcModel() {
    if (!vcModel_) {
        vcModel_ = HFGatewaySettingVCModel::create();
        vcModel_->setCurrentViewController(shared_from_this());
        vcModel_->backForFinish = false;
    }
    return vcModel_;
}

void HFGatewayWIFIListViewCtr::viewDidLoad() {
    vcModel();
    HFWIFIListBaseViewCtr::viewDidLoad();
}

void HFGatewayWIFIListViewCtr::fetchNetworks(WIFISetupVCModel::ListFinish finish) {
    vcModel()->getConnectWIFIAndWIFIListFor(nodeModel, std::move(finish));
}

void HFGatewayWIFIListViewCtr::setNetwork(const WIFIItem& network, const std::string& password,
                                          WIFISetupVCModel::FinishHandle finish) {
    vcModel()->setWIFIFor(network, nodeModel, password, std::move(finish));
}
