/*
 * Draws a ring from two stroked shape layers, a full track circle and a value arc over it.
 * setProgress stores a target and starts the fill, whose ticks run updateValue: it moves the drawn
 * value toward the target, tells the delegate and rebuilds the arc's path. Creation, a new frame
 * and changed bounds all go through initializeProgressLayer, which has to come first because the
 * path methods use both layers unchecked.
 */
#include "Classes/Views/HFAddLockerProgressView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace platform::ui;

namespace {
constexpr double kPi = std::numbers::pi;
}  // namespace

void HFAddLockerProgressView::didCreate() {
    View::didCreate();
    initializeProgressLayer();
    // The view keeps this callback through its own observer, so it captures a weak pointer; the
    // destructor removes the observer.
    auto weak = weakAs<HFAddLockerProgressView>();
    boundsObserver_ = observeBounds([weak](const Rect&, const Rect&) {
        if (auto self = weak.lock()) self->initializeProgressLayer();
    });
}

HFAddLockerProgressView::~HFAddLockerProgressView() {
    removeBoundsObserver(boundsObserver_);
}

void HFAddLockerProgressView::setFrame(const Rect& frame) {
    View::setFrame(frame);
    // The first frame comes before the layers exist.
    if (trackLayer_) initializeProgressLayer();
}

void HFAddLockerProgressView::setTrackColor(Color color) {
    trackColor_ = color;
    if (trackLayer_) trackLayer_->strokeColor = color;
}

void HFAddLockerProgressView::setProgressColor(Color color) {
    progressColor_ = color;
    if (progressLayer_) progressLayer_->strokeColor = color;
}

void HFAddLockerProgressView::setProgress(double progress, bool animation) {
    progress_ = progress;
    fill_.pause();
    updateProgressValueForAnimation(animation);
}

void HFAddLockerProgressView::updateProgressValueForAnimation(bool animation) {
    if (animation) {
        fill_.resume();
        return;
    }
    progressLayer_->strokeEnd = progress_;
    fill_.pause();
}

void HFAddLockerProgressView::initializeProgressLayer() {
    // Takes the layer by reference: the first call creates and attaches it, later calls only
    // restyle it, so repeated set-ups never stack up layers. The track is shaped first and so lies
    // under the arc.
    auto shape = [&](std::shared_ptr<ShapeLayer>& layer, const std::optional<Color>& stroke, Color fallback,
                     double width) {
        if (!layer) {
            layer = ShapeLayer::create();
            this->layer()->addSublayer(layer);
        }
        layer->setFrame(bounds());
        layer->strokeColor = stroke.value_or(fallback);
        layer->fillColor = Color::clear();
        layer->lineJoin = LineJoin::Round;
        layer->lineCap = LineCap::Round;
        layer->lineWidth = width;
    };
    shape(trackLayer_, trackColor_, Color::lightGray(), kTrackLineWidth);
    shape(progressLayer_, progressColor_, Color::black(), kProgressLineWidth);
    drawProgressView();
    fill_.make(selfAs<HFAddLockerProgressView>(), &HFAddLockerProgressView::updateValue);
}

void HFAddLockerProgressView::drawProgressView() {
    resetTrackLayerPath();
    resetProgressLayerPathFor(0);
}

double HFAddLockerProgressView::radius() const {
    const auto size = frame().size;
    // Half the wider stroke is taken off so that the line stays inside the frame: 100 by 80 gives
    // 40 - 1.25 = 38.75. The track shares this radius, which keeps both circles on one line.
    return std::min(size.width, size.height) / 2 - kProgressLineWidth / 2;
}

void HFAddLockerProgressView::resetTrackLayerPath() {
    const auto size = frame().size;
    trackLayer_->path = Path::arc({size.width / 2, size.height / 2}, radius(), 0, 2 * kPi, true);
    trackLayer_->strokeStart = 0;
    trackLayer_->strokeEnd = 1;
}

void HFAddLockerProgressView::resetProgressLayerPathFor(double value) {
    if (value > progress_) return;
    const auto size = frame().size;
    const Point center{size.width / 2, size.height / 2};
    const double r = radius();
    // Angle 0 points right, so a quarter turn is subtracted to start at the top: 0.25 gives pi/2 -
    // pi/2 = 0, the three o'clock position.
    const double end = value * 2 * kPi - kPi / 2;
    Path path;
    // At 0 the arc would have no length, so its end moves on by kStubLength / r radians, which is
    // 2 points along the circle at any radius.
    path.addArc(center, r, -kPi / 2, value <= 0 ? end + kStubLength / r : end, true);
    path.addArc({center.x + r * std::cos(end), center.y + r * std::sin(end)}, kDotRadius, 0, 2 * kPi, false);
    progressLayer_->path = path;
}

void HFAddLockerProgressView::updateValue() {
    fill_.step(drawnValue_, progress_);
    if (auto listener = delegate.lock()) listener->progressViewCurrentProgress(*this, drawnValue_);
    resetProgressLayerPathFor(drawnValue_);
}
