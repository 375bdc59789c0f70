/*
 * Draws a ring from a grey track and a turning gradient that is visible only where the progress
 * arc masks it. A target enters through setProgress, which moves to the main thread and then
 * resumes the ticks of fill_, lets the arc layer animate by itself, or jumps straight to the
 * value. Each tick runs updateValue, which brings drawnValue_ towards progress_ and hands it to
 * the arc, the delegate and the rotation. All of this needs the layers, so didCreate builds them
 * first.
 */
#include "Classes/Views/AddLockerProgressView.h"

#include <algorithm>
#include <numbers>

using namespace platform::ui;

void AddLockerProgressView::didCreate() {
    View::didCreate();
    initializeProgressLayer();
}

void AddLockerProgressView::setFrame(const Rect& frame) {
    View::setFrame(frame);
    // The first frame comes before the layers exist.
    if (!trackLayer_) return;
    trackLayer_->setFrame(bounds());
    progressLayer_->setFrame(bounds());
    // The container is resized before the gradient, which takes its frame from the container's
    // bounds.
    gradientContainer_->setFrame(bounds());
    trackGradientLayer_->setFrame(gradientContainer_->bounds());
}

void AddLockerProgressView::setColors(const std::vector<Color>& colors) {
    colors_ = colors.size() == 1 ? std::vector<Color>{colors[0], colors[0]} : colors;
    initializeProgressLayer();
}

void AddLockerProgressView::initializeProgressLayer() {
    auto shape = [&](std::shared_ptr<ShapeLayer>& layer, Color stroke) {
        if (!layer) layer = ShapeLayer::create();
        layer->setFrame(bounds());
        layer->strokeColor = stroke;
        layer->fillColor = Color::clear();
        layer->lineJoin = LineJoin::Round;
        layer->lineCap = LineCap::Round;
        layer->lineWidth = kLineWidth;
    };
    // Read before shape() fills trackLayer_, so the track is added as a sublayer just once,
    // however often the layers are set up. It goes in ahead of the gradient and so lies beneath
    // it.
    const bool first = !trackLayer_;
    shape(trackLayer_, Color::lightGray());
    if (first) layer()->addSublayer(trackLayer_);
    // A mask uses only alpha: the opaque stroke lets the gradient through, and the clear fill
    // hides it inside the ring.
    shape(progressLayer_, Color::black());

    if (!gradientContainer_) {
        gradientContainer_ = Layer::create();
        trackGradientLayer_ = GradientLayer::create();
        gradientContainer_->addSublayer(trackGradientLayer_);
        layer()->addSublayer(gradientContainer_);
    }
    gradientContainer_->setFrame(bounds());
    trackGradientLayer_->setFrame(gradientContainer_->bounds());
    trackGradientLayer_->colors = gradientColors();
    trackGradientLayer_->locations = gradientLocations();
    trackGradientLayer_->startPoint = {0, 0};
    trackGradientLayer_->endPoint = {1, 1};
    gradientContainer_->setMask(progressLayer_);
    trackGradientLayer_->addAnimation(rotationAnimation(), kRotationKey);

    drawProgressView();
    fill_.make(selfAs<AddLockerProgressView>(), &AddLockerProgressView::updateValue);
}

std::vector<Color> AddLockerProgressView::gradientColors() const {
    if (!colors_.empty()) return colors_;
    return {Color::rgb(1, 0, 0), Color::rgb(0, 1, 0), Color::rgb(0, 0, 1)};
}

std::vector<double> AddLockerProgressView::gradientLocations() const {
    if (colors_.empty()) return {0, 0.5, 1};
    // With one colour the division below would be 0 / 0. Four colours give 0, 1/3, 2/3 and 1.
    if (colors_.size() == 1) return {0};
    std::vector<double> locations;
    for (std::size_t i = 0; i < colors_.size(); ++i)
        locations.push_back(static_cast<double>(i) / static_cast<double>(colors_.size() - 1));
    return locations;
}

// An angle of 2π looks the same as 0, so the endless repeat shows no jump between turns.
std::shared_ptr<BasicAnimation> AddLockerProgressView::rotationAnimation() {
    auto rotation = BasicAnimation::make("transform.rotation.z", 0.0,
                                         static_cast<double>(static_cast<float>(2 * std::numbers::pi)),
                                         kRotationDuration);
    rotation->repeatCount = Animation::kForever;
    return rotation;
}

void AddLockerProgressView::drawProgressView() {
    resetTrackLayerPath();
    resetProgressLayerPathFor(0);
}

// A stroke is centred on its path, so half its width is taken off to keep it inside the frame: 100
// × 80 with a width of 2 gives 40 − 1 = 39.
double AddLockerProgressView::radius() const {
    const auto size = frame().size;
    return std::min(size.width, size.height) / 2 - progressLayer_->lineWidth / 2;
}

void AddLockerProgressView::resetTrackLayerPath() {
    const auto size = frame().size;
    trackLayer_->path = Path::arc({size.width / 2, size.height / 2}, radius(), 0, 2 * std::numbers::pi, true);
    trackLayer_->strokeStart = 0;
    trackLayer_->strokeEnd = 1;
}

// The path is the whole circle and strokeEnd cuts it: 0.25 ends the arc at the right-hand side.
// Later progress moves strokeEnd and needs no new path.
void AddLockerProgressView::resetProgressLayerPathFor(double value) {
    const auto size = frame().size;
    progressLayer_->path = Path::arc({size.width / 2, size.height / 2}, radius(), -std::numbers::pi / 2,
                                     3 * std::numbers::pi / 2, true);
    progressLayer_->strokeStart = 0;
    progressLayer_->strokeEnd = value;
}

void AddLockerProgressView::setProgress(double progress, bool animation) {
    // Stored before the hop to the main loop and read there when the task runs, so of several
    // quick calls the last target wins.
    progress_ = progress;
    auto& main = platform::RunLoop::main();
    if (main.isCurrent()) return updateProgressValueForAnimation(animation);
    auto weak = weakAs<AddLockerProgressView>();
    main.post([weak, animation] {
        if (auto self = weak.lock()) self->updateProgressValueForAnimation(animation);
    });
}

void AddLockerProgressView::updateProgressValueForAnimation(bool animation) {
    if (animation) {
        // A delegate needs the ticks to hear each drawn value; without one the layer's own
        // animation is enough.
        if (delegate.lock()) {
            fill_.resume();
        } else {
            setProgressLayerProgressValuePathAnimation();
        }
        return;
    }
    progressLayer_->strokeEnd = progress_;
    // A tick still running would draw drawnValue_ over the value just set.
    fill_.pause();
    turnGradientFor(progress_);
}

void AddLockerProgressView::setProgressLayerProgressValuePathAnimation() {
    // A change of strokeEnd is animated implicitly by the layer; a speed of 0.6 stretches that to
    // about 1.67 times its usual duration.
    progressLayer_->speed = kArcSpeed;
    progressLayer_->strokeEnd = progress_;
}

void AddLockerProgressView::updateValue() {
    // At 1/360 per tick and 180 ticks a second, going from 0 to 0.5 takes 180 ticks, or one
    // second.
    fill_.step(drawnValue_, progress_);
    progressLayer_->strokeEnd = drawnValue_;
    if (auto listener = delegate.lock()) listener->progressViewCurrentProgress(*this, drawnValue_);
    turnGradientFor(drawnValue_);
}

void AddLockerProgressView::turnGradientFor(double value) {
    if (value >= 1) {
        trackGradientLayer_->removeAllAnimations();
    } else {
        trackGradientLayer_->addAnimation(rotationAnimation(), kRotationKey);
    }
}
