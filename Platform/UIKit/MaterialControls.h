#pragma once
// Material-style buttons and tappable views: raised (a shadow) or flat, and on each touch a tap
// circle of its colour grows from the touch point while the background fades to its fade colour;
// both go away when the touch ends.

#include <memory>
#include <optional>

#include "Platform/UIKit/Controls.h"

namespace platform::ui {

// The look and the tap animation that material buttons and views share.
class MaterialTouchEffect {
  public:
    static constexpr double kGrowDuration = 0.3, kFadeDuration = 0.25;
    static constexpr const char* kTapCircleKey = "tapCircle";
    static constexpr const char* kFadeKey = "backgroundFade";

    bool isRaised() const { return raised_; }
    // Raised: a soft shadow under the view; flat: none.
    void setRaised(View& view, bool raised);
    Color tapCircleColor = Color::white(0, 0.2);
    Color backgroundFadeColor = Color::white(1, 0.2);
    // The tap circle's diameter; 0 or less: large enough to cover the view from the touch point.
    double tapCircleDiameter = 0;

    void touchBegan(View& view, Point location);
    void touchEnded();
    // The circle and the fade layer while a touch is under way (for tests and drawing).
    const std::shared_ptr<ShapeLayer>& tapCircle() const { return circle_; }
    const std::shared_ptr<Layer>& fadeLayer() const { return fade_; }

  private:
    bool raised_ = true;
    std::shared_ptr<ShapeLayer> circle_;
    std::shared_ptr<Layer> fade_;
};

// A view class with the material tap animation; touches go on to the base class as usual.
// A disabled control shows no tap circle.
template <class Base>
class Material : public Base {
  public:
    static std::shared_ptr<Material> create(const Rect& frame = {}) { return View::make<Material>(frame); }
    MaterialTouchEffect material;
    bool isRaised() const { return material.isRaised(); }
    void setRaised(bool raised) { material.setRaised(*this, raised); }

    void touchesBegan(const Touches& t) override {
        bool enabled = true;
        if constexpr (requires(const Base& b) { b.isEnabled(); }) enabled = this->isEnabled();
        if (!t.empty() && enabled) material.touchBegan(*this, t.front().locationIn(this));
        Base::touchesBegan(t);
    }
    void touchesEnded(const Touches& t) override {
        material.touchEnded();
        Base::touchesEnded(t);
    }
    void touchesCancelled(const Touches& t) override {
        material.touchEnded();
        Base::touchesCancelled(t);
    }

  protected:
    void didCreate() override {
        Base::didCreate();
        setRaised(true);
    }
};

using MaterialButton = Material<Button>;
using MaterialButtonPtr = std::shared_ptr<MaterialButton>;
using MaterialTappableView = Material<View>;
using MaterialTappableViewPtr = std::shared_ptr<MaterialTappableView>;

}  // namespace platform::ui
