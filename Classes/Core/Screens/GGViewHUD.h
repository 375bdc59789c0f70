#pragma once
// Short messages in a HUD overlay on a view (white box, black 16-point detail text), and the
// overlay's class-level busy, hide and hide-all operations.

#include <cstdint>
#include <string>

#include "Platform/UIKit/HUDOverlay.h"

class GGViewHUD {
  public:
    // An image and a text; none when either is empty. Hidden after `delay` seconds when above 0.
    static platform::ui::HUDOverlayPtr showImage(const std::string& imageName, const std::string& title,
                                                 const platform::ui::ViewPtr& view, double delay = -1);
    // A text only, over a dimmed background. At most one accepted message per 1.5 seconds across
    // the whole application: a message within 1.5 s of the last accepted one is dropped. The time is
    // taken before the text is looked at, so an empty message also holds the next one back.
    static platform::ui::HUDOverlayPtr showTitle(const std::string& title, const platform::ui::ViewPtr& view,
                                                 double delay = -1);
    static platform::ui::HUDOverlayPtr showHUDAddedTo(const platform::ui::ViewPtr& view, bool animated);
    static bool hideHUDForView(const platform::ui::ViewPtr& view, bool animated);
    static std::uint64_t hideAllHUDsForView(const platform::ui::ViewPtr& view, bool animated);
};
