/*
 * Adapts the shared hand-over form to a gateway by supplying its extra fields, the record to
 * transfer and the condition for sending. The record's node_id is the link between them:
 * transferTarget names it and readyToHandOver requires it.
 */
#include "Classes/ViewControllers/Gateway/HFTurnGatewayOverViewController.h"

#include "Classes/Core/Screens/ScreenMakers.h"

std::shared_ptr<HFTurnGatewayOverViewController> HFTurnGatewayOverViewController::fromOptions(
    const nlohmann::json& options) {
    auto screen = platform::ui::ViewController::create<HFTurnGatewayOverViewController>();
    screen->dataModel = detailsFrom(options);
    return screen;
}

std::shared_ptr<HFUserGatewayDetailsModel> HFTurnGatewayOverViewController::detailsFrom(
    const nlohmann::json& options) {
    return ScreenMakers::modelOption<HFUserGatewayDetailsModel>(options, "dataModel");
}

std::vector<TurnOverField> HFTurnGatewayOverViewController::formFields() const {
    using Kind = TurnOverField::Kind;
    return fieldsAround({
        {"房屋编号:", kRoomIcon, "houseIdField", 1, Kind::Typed, "house_id", "house_id", true},
        {"房源编码:", kRoomIcon, "houseCodeField", 1, Kind::Typed, "house_code", "house_code", true},
    });
}

std::pair<std::string, std::string> HFTurnGatewayOverViewController::transferTarget() const {
    // A missing record and a missing node_id both give an empty value, so callers need no null
    // check.
    return {"node_id", dataModel && dataModel->node_id ? *dataModel->node_id : std::string()};
}

bool HFTurnGatewayOverViewController::readyToHandOver() const {
    // Both the gateway's id and a stored token must be present.
    return !transferTarget().second.empty() && !stored("token").empty();
}
