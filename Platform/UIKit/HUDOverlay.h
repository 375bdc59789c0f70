#pragma once
// A HUD overlay attached to a view: a rounded box in the middle of the view with a spinner, a custom
// view or text only, an optional detail text, an optional dimmed background; shown and hidden with
// a fade, optionally hidden after a delay and removed from its view when hidden. It covers the
// whole view, so the view takes no touches while it is up. The dump shows it as "<hud>".

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/Controls.h"

namespace platform::ui {

class HUDOverlay : public View {
  public:
    enum class Mode { Indeterminate, CustomView, Text };
    static constexpr double kFadeDuration = 0.3;

    // An overlay covering the view's bounds, not yet added or shown.
    static std::shared_ptr<HUDOverlay> create(const ViewPtr& view);
    // A busy overlay (spinner) added to the view and shown.
    static std::shared_ptr<HUDOverlay> showHUDAddedTo(const ViewPtr& view, bool animated);
    // Hides (and removes) the topmost overlay of the view; false when it has none.
    static bool hideHUDForView(const ViewPtr& view, bool animated);
    // Hides (and removes) every overlay of the view; their number.
    static std::size_t hideAllHUDsForView(const ViewPtr& view, bool animated);
    // The topmost overlay of the view, or none.
    static std::shared_ptr<HUDOverlay> HUDForView(const ViewPtr& view);

    Mode mode = Mode::Indeterminate;
    std::optional<Color> color;  // the box; none: dark grey at 0.8
    ViewPtr customView;
    std::string labelText;
    std::string detailsLabelText;
    Font detailsLabelFont = Font::boldSystem(12);
    Color detailsLabelColor = Color::white();
    double margin = 20;
    bool dimBackground = false;
    bool removeFromSuperViewOnHide = false;

    void show(bool animated);
    void hide(bool animated);
    void hide(bool animated, double delay);
    bool isShowing() const { return showing_; }
    const ViewPtr& boxView() const { return box_; }

    std::string describe() const override { return "hud"; }
    ~HUDOverlay() override;

  protected:
    void didCreate() override;

  private:
    void build();
    void done();
    ViewPtr box_;
    bool showing_ = false;
    RunLoop::TimerId hideTimer_ = 0;
};
using HUDOverlayPtr = std::shared_ptr<HUDOverlay>;

}  // namespace platform::ui
