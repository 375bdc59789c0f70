#include "Classes/ViewControllers/Gateway/HFGatewayWIFIListViewCtr.h"

#include "Classes/Core/Screens/ScreenMakers.h"

std::shared_ptr<HFGatewayWIFIListViewCtr> HFGatewayWIFIListViewCtr::fromOptions(
    const nlohmann::json& options) {
    auto screen = platform::ui::ViewController::create<HFGatewayWIFIListViewCtr>();
    if (auto it = options.find("nodeModel"); it != options.end() && it->is_object()) {
        screen->nodeModel = std::make_shared<HFUserGatewayListModel>();
        screen->nodeModel->setValuesForKeys(*it);
    }
    return screen;
}
