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
