/*
 * Makes the list from named options and borrows the gateway screen's header text, so both show the
 * same words.
 */
#include "Classes/ViewControllers/Test/BLTCBleGatewayWIFIListViewCtr.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Gateway/HFGatewayWIFIListViewCtr.h"

std::shared_ptr<BLTCBleGatewayWIFIListViewCtr> BLTCBleGatewayWIFIListViewCtr::fromOptions(
    const nlohmann::json& options) {
    auto screen = platform::ui::ViewController::create<BLTCBleGatewayWIFIListViewCtr>();
    // Set before the screen is returned, because record() hands this field to the base list.
    screen->lockerModel = ScreenMakers::modelOption<HFUserLockerModel>(options, "lockerModel");
    return screen;
}

std::string BLTCBleGatewayWIFIListViewCtr::headerText() const {
    return HFGatewayWIFIListViewCtr::kHeaderText;
}
