/*
 * Lays out two tappable halves, gateway and battery, above a row for adding a gateway, and shows
 * the gateway's state. didCreate makes the views that loadNetworkState writes to, so it must have
 * run before any state arrives.
 */
#include "Classes/ViewControllers/Home/HFMorvaneInfoHeaderView.h"

#include "Classes/Core/Models/BaseModel.h"

using namespace platform::ui;

void HFMorvaneInfoHeaderView::didCreate() {
    HFHomeInfoHeaderView::didCreate();
    setBackgroundColor(Color::white());
    // The width is read once, so the header needs its final frame at creation. At 375 points each
    // half is 187.5 wide; the halves take 40 points and the row below 35, which together make
    // kHeight.
    const double W = bounds().width();
    auto gateway = addTapArea({0, 0, W / 2, 40}, "bleNetworkStatus", "060301");
    networkImageView = addPicture(gateway, {15, 8, 24, 24}, "morvaneGatewayImageView");
    networkImageView->dumpsImage = true;  // the signal level or offline
    networkLabel = addText(gateway, {45, 5, 100, 30}, "morvaneGatewayLabel");
    auto battery = addTapArea({W / 2, 0, W / 2, 40}, "bleBatteryStatus", "060302");
    powerImageView = addPicture(battery, {0, 8, 30, 24}, "morvanePowerImageView");
    powerLabel = addText(battery, {35, 5, 120, 30}, "morvanePowerLabel");
    addGatewayView = add<View>({0, 40, W, 35}, "morvaneAddGatewayView");
    addText(addGatewayView, {15, 2, 150, 30})->setText("添加网关");
    addPicture(addGatewayView, {W - 60, 8, 20, 20})->image = Image::named("HF_lock_home_add_gateway");
    addGatewayArrowImageView =
        addPicture(addGatewayView, {W - 30, 8, 20, 20}, "morvaneAddGatewayArrowImageView");
    addGatewayArrowImageView->image = Image::named("HF_lock_home_arrow");
    // Added last and as large as the row, so the button lies over the text and pictures and a tap
    // anywhere on the row reaches it.
    addGatewayButton = addGatewayView->add<Button>({0, 0, W, 35}, "morvaneAddGatewayButton");
}

void HFMorvaneInfoHeaderView::loadNetworkState(int state, const std::optional<std::string>& rssiNodeRcv) {
    // Any state removes the row, online or not, and nothing here puts it back. The superview test
    // makes later calls skip this step.
    if (addGatewayView->superview()) addGatewayView->removeFromSuperview();
    if (state == 1) {
        networkLabel->setText("正常");
        // Levels 1 to 4 pick their own picture and others fall back to 0: "3" gives
        // TTV_dev_list_wifi_3, "7" gives TTV_dev_list_wifi_0.
        auto level = BaseModel::integerValue(rssiNodeRcv);
        networkImageView->image =
            Image::named("TTV_dev_list_wifi_" + std::to_string(level >= 1 && level <= 4 ? level : 0));
        return;
    }
    // Reached for every state other than 1; the signal level is then ignored.
    networkLabel->setText("离线");
    networkImageView->image = Image::named("HF_lock_home_wifi_disconnect");
}
