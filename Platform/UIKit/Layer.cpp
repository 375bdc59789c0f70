/*
 * Implements the layer tree, the bookkeeping of layer animations and the drawing of paths and
 * gradients. A layer that belongs to a view reads and writes frame, opacity, visibility and
 * background through that view, while a free layer uses its own fields. Animations change no
 * property here: they are stored under a key, and a finite one gets a timer on the main run loop.
 * A timer that fires, a replacement and the removal of a running animation all end in finish(),
 * which tells the delegate and then the completion.
 */
#include "Platform/UIKit/Layer.h"

#include <algorithm>
#include <cmath>

#include "Platform/Foundation/Registry.h"
#include "Platform/UIKit/View.h"

namespace platform::ui {

double Animation::activeDuration() const {
    if (isEndless()) return INFINITY;
    // A repeat count of 0 means one run. With duration 0, autoreverses and a count of 3 this gives
    // 0.25 * 2 * 3 = 1.5 seconds.
    double once = effectiveDuration() * (autoreverses ? 2 : 1);
    return repeatCount > 0 ? once * repeatCount : once;
}

std::shared_ptr<BasicAnimation> BasicAnimation::make(std::string keyPath, AnimationValue from,
                                                     AnimationValue to, double duration) {
    auto a = std::make_shared<BasicAnimation>();
    a->keyPath = std::move(keyPath);
    a->fromValue = std::move(from);
    a->toValue = std::move(to);
    a->duration = duration;
    return a;
}

Layer::~Layer() {
    // The timers hold the layer weakly, so cancelling just clears them from the loop; with no loop
    // registered there is nothing to cancel.
    if (!Registry::has<RunLoop>()) return;
    for (auto& [key, running] : animations_)
        if (running.timer) RunLoop::main().cancel(running.timer);
}

Rect Layer::frame() const {
    // The view is the one source of these values when there is one; frame_ and its like are then
    // neither read nor written.
    return view_ ? view_->frame() : frame_;
}
void Layer::setFrame(const Rect& r) {
    if (view_)
        view_->setFrame(r);
    else
        frame_ = r;
}
double Layer::opacity() const {
    return view_ ? view_->alpha() : opacity_;
}
void Layer::setOpacity(double v) {
    if (view_)
        view_->setAlpha(v);
    else
        opacity_ = v;
}
bool Layer::isHidden() const {
    return view_ ? view_->isHidden() : hidden_;
}
void Layer::setHidden(bool v) {
    if (view_)
        view_->setHidden(v);
    else
        hidden_ = v;
}
std::optional<Color> Layer::backgroundColor() const {
    return view_ ? view_->backgroundColor() : background_;
}
void Layer::setBackgroundColor(std::optional<Color> c) {
    if (view_)
        view_->setBackgroundColor(c);
    else
        background_ = std::move(c);
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) {
    insertSublayer(layer, sublayers_.size());
}

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index) {
    if (!layer || layer.get() == this) return;
    auto keep = layer;
    layer->removeFromSuperlayer();
    // The index counts after the removal above and is cut to the list's end. Adding a again to [a,
    // b, c] passes 3, the removal leaves [b, c], and a goes in at 2.
    sublayers_.insert(sublayers_.begin() + std::min(index, sublayers_.size()), layer);
    // Weak, because the superlayer already owns its sublayers and a strong link back would form a
    // cycle.
    layer->superlayer_ = weak_from_this();
}

void Layer::removeFromSuperlayer() {
    auto s = superlayer_.lock();
    if (!s) return;
    auto it =
        std::find_if(s->sublayers_.begin(), s->sublayers_.end(), [this](auto& l) { return l.get() == this; });
    if (it != s->sublayers_.end()) s->sublayers_.erase(it);
    superlayer_.reset();
}

void Layer::addAnimation(const AnimationPtr& animation, const std::string& givenKey) {
    if (!animation) return;
    std::string key = givenKey.empty() ? "animation-" + std::to_string(nextKey_++) : givenKey;
    // The earlier animation is stopped before the new one is stored, so its delegate and
    // completion hear false while the key is free.
    if (animations_.count(key)) finish(key, false);
    Running running{animation, 0};
    // An endless animation gets no timer and stays until it is removed or replaced.
    if (!animation->isEndless()) {
        std::weak_ptr<Layer> weak = weak_from_this();
        double delay = std::max(0.0, animation->beginTime) + animation->activeDuration();
        running.timer = RunLoop::main().postAfter(delay, [weak, key, animation] {
            auto self = weak.lock();
            if (!self) return;
            auto it = self->animations_.find(key);
            // The key may be free or in use by another animation by now, so the timer ends just
            // the animation it was set for.
            if (it == self->animations_.end() || it->second.animation != animation) return;
            // This timer is the one running, so finish() must not cancel it.
            it->second.timer = 0;
            self->finish(key, true);
        });
    }
    animations_[key] = running;
    animationOrder_.push_back(key);
    // Told last, so that the delegate can already find the animation under its key.
    if (animation->delegate) animation->delegate->animationDidStart(*animation);
}

AnimationPtr Layer::animationForKey(const std::string& key) const {
    auto it = animations_.find(key);
    return it == animations_.end() ? nullptr : it->second.animation;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    // The map sorts by key, while animationOrder_ keeps the order in which the animations were
    // added.
    for (auto& k : animationOrder_)
        if (animations_.count(k)) keys.push_back(k);
    return keys;
}

void Layer::removeAnimation(const std::string& key) {
    auto it = animations_.find(key);
    if (it == animations_.end()) return;
    // A timer, or endlessness, marks an animation still running. One without either was held after
    // its end, and its delegate and completion have been told already.
    if (it->second.timer || it->second.animation->isEndless()) {
        finish(key, false);
    } else {
        animations_.erase(it);  // already finished and held at its end
    }
    animationOrder_.erase(std::remove(animationOrder_.begin(), animationOrder_.end(), key),
                          animationOrder_.end());
}

void Layer::removeAllAnimations() {
    // Works on a copy of the keys, since removing changes the lists they come from.
    auto keys = animationKeys();
    for (auto& k : keys) removeAnimation(k);
}

// Ends the animation under `key`: removed unless it finished and holds its end value; then the
// delegate and the completion are told.
void Layer::finish(const std::string& key, bool finished) {
    auto it = animations_.find(key);
    if (it == animations_.end()) return;
    auto animation = it->second.animation;
    if (it->second.timer && Registry::has<RunLoop>()) RunLoop::main().cancel(it->second.timer);
    it->second.timer = 0;
    if (!finished || animation->removedOnCompletion) {
        animations_.erase(it);
        animationOrder_.erase(std::remove(animationOrder_.begin(), animationOrder_.end(), key),
                              animationOrder_.end());
    }
    // The callbacks may drop the last other reference to this layer, for example by taking it out
    // of its superlayer.
    auto keep = shared_from_this();
    if (animation->delegate) animation->delegate->animationDidStop(*animation, finished);
    if (animation->completion) {
        // Moved to a local, so the function stays alive while it runs even if it sets the
        // animation's completion anew.
        auto c = std::move(animation->completion);
        c(finished);
    }
}

void ShapeLayer::drawInContext(GraphicsContext& ctx) const {
    if (path.isEmpty() || isHidden()) return;
    ctx.save();
    ctx.setLineWidth(lineWidth);
    ctx.setLineCap(lineCap);
    ctx.setLineJoin(lineJoin);
    // Filled first, so that the stroke lies over the fill's edge.
    if (fillColor) {
        ctx.setFillColor(*fillColor);
        ctx.fillPath(path);
    }
    if (strokeColor && strokeEnd > strokeStart) {
        ctx.setStrokeColor(*strokeColor);
        ctx.strokePath(path);
    }
    ctx.restore();
}

void GradientLayer::drawInContext(GraphicsContext& ctx) const {
    if (colors.empty() || isHidden()) return;
    Rect f = frame();
    // Maps unit coordinates onto the frame: in a frame at (10, 20) sized 100 by 50, (0.5, 1)
    // becomes (60, 70).
    auto at = [&](Point unit) { return Point{f.x() + unit.x * f.width(), f.y() + unit.y * f.height()}; };
    ctx.drawLinearGradient(colors, locations, at(startPoint), at(endPoint));
}

}  // namespace platform::ui
