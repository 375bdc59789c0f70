#pragma once
// The home screen's header for a lock with its own network link and door sensors: a picture and
// three rows (door, main bolt, anti-lock), the network state with its add-Wi-Fi button, and the
// battery. Taps on the door area log "060502", on the battery "060503".

#include <memory>

#include "Classes/ViewControllers/Home/HFHomeInfoHeaderView.h"

class HFLockerInfoHeaderView : public HFHomeInfoHeaderView {
  public:
    static constexpr double kHeight = 162;

    void loadNetworkState(int state, const std::optional<std::string>& rssiNodeRcv) override;
    // The door state 0 to 9 (above 9 changes nothing): the picture and the rows' texts and colours.
    void loadDoorState(int state);
    double headerHeight() const override { return kHeight; }

    platform::ui::ImageViewPtr lockerImageView;
    platform::ui::LabelPtr doorTitleLabel, doorStatusLabel, mainLockTitleLabel, mainLockerStatusLabel,
        InvrseLockTitleLabel, invrseLockStatusLabel;
    // Shown from the first time the network state is unknown; the screen gives its action.
    platform::ui::ButtonPtr addWIFIButton;

  protected:
    void didCreate() override;
    battery::Look powerLook(std::int64_t power) const override { return battery::homeLook(power); }
};
