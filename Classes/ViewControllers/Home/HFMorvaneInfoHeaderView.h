#pragma once
// The home screen's header for a Bluetooth-only lock: the gateway's state, the battery, and the
// add-gateway row, which stays only until a network state is first shown. Taps on the gateway
// state log "060301", on the battery "060302".

#include <memory>

#include "Classes/ViewControllers/Home/HFHomeInfoHeaderView.h"

class HFMorvaneInfoHeaderView : public HFHomeInfoHeaderView {
  public:
    static constexpr double kHeight = 75;

    void loadNetworkState(int state, const std::optional<std::string>& rssiNodeRcv) override;
    double headerHeight() const override { return kHeight; }

    platform::ui::ViewPtr addGatewayView;
    platform::ui::ImageViewPtr addGatewayArrowImageView;
    // The screen gives its action.
    platform::ui::ButtonPtr addGatewayButton;

  protected:
    void didCreate() override;
    battery::Look powerLook(std::int64_t power) const override {
        return battery::bluetoothOnlyHomeLook(power);
    }
};
