/*
 * Hands one gateway details record from the maker's options through the guide page to the
 * hand-over form, reading it with the form's own detailsFrom so both screens parse it alike.
 */
#include "Classes/ViewControllers/Gateway/HFGuideToTurnGatewayViewController.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Gateway/HFTurnGatewayOverViewController.h"

using namespace platform::ui;

std::shared_ptr<HFGuideToTurnGatewayViewController> HFGuideToTurnGatewayViewController::fromOptions(
    const nlohmann::json& options) {
    auto screen = ViewController::create<HFGuideToTurnGatewayViewController>();
    screen->dataModel = HFTurnGatewayOverViewController::detailsFrom(options);
    return screen;
}

std::string HFGuideToTurnGatewayViewController::guideText() const {
    return "移交后，网关将归接收用户所有，您将不再拥有该网关。可输入派工单号，自动填写移交信息。";
}

ViewControllerPtr HFGuideToTurnGatewayViewController::makeForm() const {
    auto form = ViewController::create<HFTurnGatewayOverViewController>();
    // Shares the record by pointer. A null one leaves the form without a node_id, which its
    // readyToHandOver refuses.
    form->dataModel = dataModel;
    return form;
}
