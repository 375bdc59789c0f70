#include "Classes/ViewControllers/Test/BLTCBleGatewayWIFIListViewCtr.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Gateway/HFGatewayWIFIListViewCtr.h"

std::shared_ptr<BLTCBleGatewayWIFIListViewCtr> BLTCBleGatewayWIFIListViewCtr::fromOptions(
    const nlohmann::json& options) {
    auto screen = platform::ui::ViewController::create<BLTCBleGatewayWIFIListViewCtr>();
    if (auto it = options.find("lockerModel"); it != options.end() && it->is_object()) {
        screen->lockerModel = std::make_shared<HFUserLockerModel>();
        screen->lockerModel->setValuesForKeys(*it);
    }
    return screen;
}

std::string BLTCBleGatewayWIFIListViewCtr::headerText() const {
    return HFGatewayWIFIListViewCtr::kHeaderText;
}
