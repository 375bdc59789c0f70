/*
 * Sets the shadow of a raised view and runs the touch effect with two temporary sublayers, a fade
 * and a circle. touchBegan() adds them to the view's layer; touchEnded() starts their fade-out and
 * lets go of them, and they leave the layer when it completes.
 */
#include "Platform/UIKit/MaterialControls.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

void MaterialTouchEffect::setRaised(View& view, bool raised) {
    raised_ = raised;
    auto& layer = view.layer();
    layer->shadowColor = Color::black();
    layer->shadowOpacity = raised ? 0.5 : 0;
    layer->shadowOffset = raised ? Size{0, 2} : Size{0, 0};
    layer->shadowRadius = raised ? 2 : 0;
}

void MaterialTouchEffect::touchBegan(View& view, Point p) {
    // Sends off the layers of an earlier touch that has not ended, before their pointers are
    // overwritten.
    touchEnded();
    const Rect b = view.bounds();
    double diameter = tapCircleDiameter;
    if (diameter <= 0) {
        // Reaches the corner farthest from the touch: in a 100 by 40 view touched at (10, 10) the
        // distances are 90 and 30, so the diameter is about 190.
        double dx = std::max(p.x - b.minX(), b.maxX() - p.x), dy = std::max(p.y - b.minY(), b.maxY() - p.y);
        diameter = 2 * std::hypot(dx, dy);
    }
    fade_ = Layer::create();
    fade_->setFrame(b);
    fade_->setBackgroundColor(backgroundFadeColor);
    auto fadeIn = BasicAnimation::make("opacity", 0.0, 1.0, kFadeDuration);
    fade_->addAnimation(fadeIn, kFadeKey);
    view.layer()->addSublayer(fade_);

    circle_ = ShapeLayer::create();
    circle_->setFrame({p.x - diameter / 2, p.y - diameter / 2, diameter, diameter});
    circle_->path = Path::oval({0, 0, diameter, diameter});
    circle_->fillColor = tapCircleColor;
    auto grow = BasicAnimation::make("transform.scale", 0.0, 1.0, kGrowDuration);
    grow->timing = TimingFunction::EaseOut;
    circle_->addAnimation(grow, kTapCircleKey);
    view.layer()->addSublayer(circle_);
}

void MaterialTouchEffect::touchEnded() {
    for (auto layer : {std::shared_ptr<Layer>(circle_), fade_}) {
        if (!layer) continue;
        auto out = BasicAnimation::make("opacity", 1.0, 0.0, kFadeDuration);
        // Weak, since the layer owns the animation and the animation its completion; a strong
        // pointer would close a cycle.
        std::weak_ptr<Layer> weak = layer;
        out->completion = [weak](bool) {
            if (auto l = weak.lock()) l->removeFromSuperlayer();
        };
        layer->setOpacity(0);
        layer->addAnimation(out, kFadeKey);
    }
    circle_.reset();
    fade_.reset();
}

}  // namespace platform::ui
