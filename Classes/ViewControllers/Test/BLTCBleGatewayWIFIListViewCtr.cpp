#include "Classes/ViewControllers/Test/BLTCBleGatewayWIFIListViewCtr.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Gateway/HFGatewayWIFIListViewCtr.h"

void BLTCBleGatewayWIFIListViewCtr::registerMaker() {
    ScreenMakers::registerMaker("BLTCBleGatewayWIFIListViewCtr", [](const nlohmann::json& options) {
        auto screen = platform::ui::ViewController::create<BLTCBleGatewayWIFIListViewCtr>();
        if (auto it = options.find("lockerModel"); it != options.end() && it->is_object()) {
            screen->lockerModel = std::make_shared<HFUserLockerModel>();
            screen->lockerModel->setValuesForKeys(*it);
        }
        return screen;
    });
}

const std::shared_ptr<BLTCBleGatewayTestVCModel>& BLTCBleGatewayWIFIListViewCtr::vcModel() {
    if (!vcModel_) {
        vcModel_ = BLTCBleGatewayTestVCModel::create();
        vcModel_->setCurrentViewController(shared_from_this());
        vcModel_->backForFinish = false;
    }
    return vcModel_;
}

void BLTCBleGatewayWIFIListViewCtr::viewDidLoad() {
    vcModel();
    HFWIFIListBaseViewCtr::viewDidLoad();
}

std::string BLTCBleGatewayWIFIListViewCtr::headerText() const {
    return HFGatewayWIFIListViewCtr::kHeaderText;
}

void BLTCBleGatewayWIFIListViewCtr::fetchNetworks(WIFISetupVCModel::ListFinish finish) {
    vcModel()->getConnectWIFIAndWIFIListFor(lockerModel, std::move(finish));
}

void BLTCBleGatewayWIFIListViewCtr::setNetwork(const WIFIItem& network, const std::string& password,
                                               WIFISetupVCModel::FinishHandle finish) {
    vcModel()->setWIFIFor(network, lockerModel, password, std::move(finish));
}
