/*
 * Covers a view with a transparent layer and runs one of three animations in an indicator on top
 * of it. Each show call ends in show(), which places the cover, sizes the indicator, then picks
 * ring, turning image or frame animation by the number of images. When the covered view changes
 * size, the cover's setFrame calls back into the HUD, which centres the indicator again. The
 * shared observing_ flag switches that callback off while the HUD moves the cover itself, after
 * hideHUD and once the HUD is gone.
 */
#include "Classes/Core/Screens/XTProgressHUD.h"

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

using namespace platform::ui;

namespace {

// The stroke cycle of 1.5 seconds is the sum of the two phases in startAnimationWithPathAnimation,
// 1.0 and 0.5; change them together.
constexpr double kImageCycle = 1.0, kImageTurn = 1.0, kRingTurn = 4.0, kStrokeCycle = 1.5;
constexpr double kTwoPi = static_cast<float>(2 * std::numbers::pi);

// The cover tells its HUD when the covered view's size has moved it (it resizes with that view).
class HUDCover : public View {
  public:
    std::function<void(Size)> onResize;
    void setFrame(const Rect& frame) override {
        View::setFrame(frame);
        if (onResize) onResize(frame.size);
    }
};

std::shared_ptr<BasicAnimation> easeInOut(const std::string& keyPath, double from, double to, double duration,
                                          double begin = 0) {
    auto a = BasicAnimation::make(keyPath, from, to, duration);
    a->timing = TimingFunction::EaseInEaseOut;
    a->beginTime = begin;
    return a;
}

}  // namespace

// Setting the tint also creates the ring layer, because setTintColor goes through
// circleShapeLayer.
void XTProgressHUDIndicatorView::didCreate() {
    setTintColor(Color::lightGray());
}

const std::shared_ptr<ShapeLayer>& XTProgressHUDIndicatorView::circleShapeLayer() {
    if (!ring_) {
        ring_ = ShapeLayer::create();
        ring_->strokeColor = tintColor();
        ring_->fillColor = Color::clear();
        ring_->lineWidth = 5;
        ring_->lineCap = LineCap::Round;
        ring_->lineJoin = LineJoin::Round;
        layer()->addSublayer(ring_);
    }
    return ring_;
}

const ImageViewPtr& XTProgressHUDIndicatorView::customAnimationImageView() {
    if (!imageView_) imageView_ = add<ImageView>({});
    imageView_->setFrame(bounds());
    return imageView_;
}

// The ring copies its colour when it is made, so a later tint has to be written to the layer as
// well.
void XTProgressHUDIndicatorView::setTintColor(const Color& color) {
    View::setTintColor(color);
    circleShapeLayer()->strokeColor = color;
}

// The ring's path is in points and does not scale with the layer, so each new frame needs the path
// built again.
void XTProgressHUDIndicatorView::setFrame(const Rect& frame) {
    View::setFrame(frame);
    if (imageView_) imageView_->setFrame(bounds());
    layer()->cornerRadius = 5;
    circleShapeLayer()->setFrame(bounds());
    loadShaperLayerPath();
}

void XTProgressHUDIndicatorView::loadShaperLayerPath() {
    // The radius is reduced by half the line width so that the stroke stays inside the bounds. At
    // 50 × 50 the line is ceil(50 / 15) = 4 wide and the radius 25 - 2 = 23, which puts the outer
    // edge at exactly 25.
    const double w = frame().width(), h = frame().height(), side = std::min(w, h);
    auto& ring = circleShapeLayer();
    ring->lineWidth = std::ceil(side / 15);
    ring->path = Path::arc({w / 2, h / 2}, side / 2 - ring->lineWidth / 2, 0, 2 * std::numbers::pi, false);
    // With both ends at 0 the ring draws nothing by itself; it becomes visible through the stroke
    // animation.
    ring->strokeStart = 0;
    ring->strokeEnd = 0;
}

void XTProgressHUDIndicatorView::startAnimation() {
    // stopAnimation hides the ring, so a reused indicator must show it again before it animates.
    circleShapeLayer()->setHidden(false);
    startAnimationWithPathAnimation(true);
}

void XTProgressHUDIndicatorView::startAnimationWithPathAnimation(bool withStroke) {
    auto& ring = circleShapeLayer();
    // Half a turn about the x axis flips the ring top to bottom, mirroring where its stroke starts
    // and which way it runs.
    ring->transform = Transform3D::rotation(std::numbers::pi, 1, 0, 0);
    auto turn = easeInOut("transform.rotation.z", 0, kTwoPi, kRingTurn);
    turn->repeatCount = Animation::kForever;
    ring->addAnimation(turn, kRingTurnKey);
    if (!withStroke) return;
    auto group = std::make_shared<AnimationGroup>();
    // In the first second the end runs from 0 to 1 while the start follows to 0.25, leaving a
    // three-quarter arc. In the next half second the end is held at 1 and the start catches up, so
    // the arc shrinks to nothing and the next cycle can begin at 0 without a jump.
    group->animations = {easeInOut("strokeStart", 0, 0.25, 1.0), easeInOut("strokeEnd", 0, 1, 1.0),
                         easeInOut("strokeStart", 0.25, 1, 0.5, 1.0), easeInOut("strokeEnd", 1, 1, 0.5, 1.0)};
    group->duration = kStrokeCycle;
    group->repeatCount = Animation::kForever;
    group->timing = TimingFunction::EaseInEaseOut;
    ring->addAnimation(group, kRingStrokeKey);
}

void XTProgressHUDIndicatorView::stopAnimation() {
    auto& ring = circleShapeLayer();
    ring->removeAllAnimations();
    if (imageView_) imageView_->stopAnimating();
    stopRotationAnimation();
    ring->setHidden(true);
}

void XTProgressHUDIndicatorView::startRotationAnimation() {
    // Does nothing until customAnimationImageView has been called, as that call creates the image
    // view.
    if (!imageView_) return;
    auto turn = BasicAnimation::make("transform.rotation.z", 0.0, kTwoPi, kImageTurn);
    turn->repeatCount = Animation::kForever;
    imageView_->layer()->addAnimation(turn, kRotationKey);
}

void XTProgressHUDIndicatorView::stopRotationAnimation() {
    // Clears each animation on the image view's layer, not just the one under kRotationKey.
    if (imageView_) imageView_->layer()->removeAllAnimations();
}

XTProgressHUD::XTProgressHUD() = default;

XTProgressHUD::~XTProgressHUD() {
    *observing_ = false;
}

const ViewPtr& XTProgressHUD::backgroundView() {
    if (!cover_) {
        auto cover = View::make<HUDCover>({});
        cover->setBackgroundColor(Color::clear());
        cover->role = "busy";
        // The callback holds the flag weakly because the covered view may keep the cover longer
        // than the HUD lives. Once the lock fails, self is not touched.
        std::weak_ptr<bool> observing = observing_;
        auto* self = this;
        // The HUD outlives its cover's use: hideHUD (which every holder calls) ends the observation,
        // and the destructor clears the flag the callback checks.
        cover->onResize = [observing, self](Size size) {
            auto flag = observing.lock();
            if (flag && *flag) self->baseViewBoundsChanged(size);
        };
        cover_ = cover;
    }
    return cover_;
}

const std::shared_ptr<XTProgressHUDIndicatorView>& XTProgressHUD::indicatorView() {
    if (!indicator_) {
        indicator_ = backgroundView()->add<XTProgressHUDIndicatorView>({});
        indicator_->setBackgroundColor(Color::clear());
        // indicatorTintColor is read only here, when the indicator is made, so it has to be set
        // before the first show; afterwards call setTintColor on the indicator.
        indicator_->setTintColor(indicatorTintColor);
    }
    return indicator_;
}

void XTProgressHUD::loadSubView() {
    backgroundView()->bringSubviewToFront(indicatorView());
}

void XTProgressHUD::showHUDOnView(const ViewPtr& view) {
    show(view, nullptr, nullptr);
}
void XTProgressHUD::showHUDOnView(const ViewPtr& view, const std::vector<ImagePtr>& images) {
    show(view, nullptr, &images);
}
void XTProgressHUD::showHUDOnView(const ViewPtr& view, const Rect& rect) {
    show(view, &rect, nullptr);
}
void XTProgressHUD::showHUDOnView(const ViewPtr& view, const Rect& rect,
                                  const std::vector<ImagePtr>& images) {
    show(view, &rect, &images);
}

void XTProgressHUD::show(const ViewPtr& view, const Rect* rect, const std::vector<ImagePtr>* images) {
    if (!view) return;
    baseView_ = view;
    auto& cover = backgroundView();
    *observing_ = false;
    // The flag is off at this point because on the first show the indicator does not exist yet,
    // and baseViewBoundsChanged would use it.
    cover->setFrame(view->bounds());
    cover->autoresizingMask = FlexibleWidth | FlexibleHeight;
    view->addSubview(cover);
    auto& indicator = indicatorView();
    if (rect) {
        indicator->setFrame(*rect);
        indicatorViewRect = *rect;
    } else {
        // The frame comes first because it sets the size and the ring's path; the centre then only
        // moves the indicator.
        indicator->setFrame({0, 0, XTProgressHUDIndicatorView::kSize, XTProgressHUDIndicatorView::kSize});
        indicator->setCenter(cover->bounds().center());
    }
    loadSubView();
    // A missing list and an empty one both mean the ring.
    if (!images || images->empty()) {
        indicator->startAnimation();
    } else if (images->size() == 1) {
        indicator->customAnimationImageView()->image = images->back();
        indicator->startRotationAnimation();
    } else {
        auto& imageView = indicator->customAnimationImageView();
        imageView->animationImages = *images;
        imageView->animationDuration = kImageCycle;
        // As in UIKit, 0 repeats the frames until they are stopped.
        imageView->animationRepeatCount = 0;
        imageView->startAnimating();
    }
    *observing_ = true;
}

void XTProgressHUD::baseViewBoundsChanged(Size size) {
    *observing_ = false;  // the cover's own frame change below must not come back here
    cover_->setFrame({0, 0, size.width, size.height});
    // An all-zero rectangle stands for "none given" and means the default size. Only the size of a
    // given rectangle survives the centring: with {10, 10, 30, 30} and a cover resized to 200 ×
    // 100, the centre becomes (100, 50) and the origin (85, 35).
    Rect r = indicatorViewRect == Rect{}
                 ? Rect{0, 0, XTProgressHUDIndicatorView::kSize, XTProgressHUDIndicatorView::kSize}
                 : indicatorViewRect;
    indicator_->setFrame(r);
    indicator_->setCenter(cover_->bounds().center());
    *observing_ = true;
}

void XTProgressHUD::hideHUD() {
    *observing_ = false;
    // The checks let this run without an earlier show, or twice. The cover and the indicator are
    // kept for the next show, while the reference to the covered view is released.
    if (indicator_) indicator_->stopAnimation();
    if (cover_) cover_->removeFromSuperview();
    baseView_.reset();
}
