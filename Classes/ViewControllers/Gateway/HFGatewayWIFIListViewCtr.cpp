/*
 * Puts the gateway record from the options into the screen as it is created, so it is there before
 * the view loads.
 */
#include "Classes/ViewControllers/Gateway/HFGatewayWIFIListViewCtr.h"

#include "Classes/Core/Screens/ScreenMakers.h"

std::shared_ptr<HFGatewayWIFIListViewCtr> HFGatewayWIFIListViewCtr::fromOptions(
    const nlohmann::json& options) {
    auto screen = platform::ui::ViewController::create<HFGatewayWIFIListViewCtr>();
    screen->nodeModel = ScreenMakers::modelOption<HFUserGatewayListModel>(options, "nodeModel");
    return screen;
}
