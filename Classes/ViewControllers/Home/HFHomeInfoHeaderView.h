#pragma once
// The status header at the top of the lock home screen: the lock's network state and battery, and
// areas whose taps log usage events. Each kind of lock gives its own look: HFLockerInfoHeaderView
// (a lock with its own network link and door sensors) and HFMorvaneInfoHeaderView (a Bluetooth-only
// lock). The screen keeps both, fills both, and shows the one of its lock's kind.

#include <cstdint>
#include <optional>
#include <string>

#include "Classes/Core/Presentation/BatteryText.h"
#include "Platform/UIKit/UIKit.h"

class HFHomeInfoHeaderView : public platform::ui::View {
  public:
    // The network state: 0 none known, 1 normal, 2 offline; with the gateway's signal level.
    virtual void loadNetworkState(int state, const std::optional<std::string>& rssiNodeRcv) = 0;
    // The battery: the picture of its band and its text.
    void loadPower(std::int64_t power);
    virtual double headerHeight() const = 0;

    platform::ui::ImageViewPtr networkImageView, powerImageView;
    platform::ui::LabelPtr networkLabel, powerLabel;

  protected:
    // The battery's picture and text by the header's own rule (Classes/Core/Presentation/BatteryText.h).
    virtual battery::Look powerLook(std::int64_t power) const = 0;
    // A clear area that logs the usage event when tapped; the parts it covers go inside it.
    std::shared_ptr<platform::ui::Control> addTapArea(const platform::ui::Rect& frame, std::string name,
                                                      std::string eventId);
    // The header's texts and pictures: the application font at 14 points, pictures fitted.
    static platform::ui::LabelPtr addText(const platform::ui::ViewPtr& parent,
                                          const platform::ui::Rect& frame, std::string name = {});
    static platform::ui::ImageViewPtr addPicture(const platform::ui::ViewPtr& parent,
                                                 const platform::ui::Rect& frame, std::string name = {});
};
