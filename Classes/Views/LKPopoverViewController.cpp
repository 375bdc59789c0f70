/*
 * Shows a content controller's view in an arrowed panel over a host view and animates it in and
 * out. Presenting works out one panel frame and one arrow rate and hands them to the mask view,
 * whose geometry also gives the border line, so mask and border match.
 * initWithContentViewController builds the view tree that the later calls rely on. A tap outside
 * the panel or a direct dismissal ends in tellDismissed, which informs the delegate.
 */
#include "Classes/Views/LKPopoverViewController.h"

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {
double clampRate(double r) {
    return std::clamp(r, -1.0, 1.0);
}
}  // namespace

// --- LKArrowView

std::optional<LKArrowView::Shape> LKArrowView::shape() {
    // The clamped rate is written back to the public field, so a rate of 1.4 reads as 1
    // afterwards.
    popoverArrowMiddleRate = clampRate(popoverArrowMiddleRate);
    double w = bounds().width(), h = bounds().height(), r = popoverArrowMiddleRate;
    constexpr double a = kArrowHeight, s = kArrowHalfBase;
    // In each direction base1 is the left or upper base point and base2 the right or lower one;
    // bezierPath relies on this order to find the ends of the gap.
    switch (popoverArrowDirection) {
        case LKPopoverArrowDirectionUp: {
            // Maps the rate from -1..1 to 0..w: with w = 200, a rate of 0.5 gives 100 * 1.5 = 150.
            double x = w / 2 * (r + 1);
            return Shape{{0, a, w, h - a}, {x, 0}, {x - s, a}, {x + s, a}};
        }
        case LKPopoverArrowDirectionDown: {
            double x = w / 2 * (r + 1);
            return Shape{{0, 0, w, h - a}, {x, h}, {x - s, h - a}, {x + s, h - a}};
        }
        case LKPopoverArrowDirectionLeft: {
            double y = h / 2 * (r + 1);
            return Shape{{a, 0, w - a, h}, {0, y}, {a, y - s}, {a, y + s}};
        }
        case LKPopoverArrowDirectionRight: {
            double y = h / 2 * (r + 1);
            return Shape{{0, 0, w - a, h}, {w, y}, {w - a, y - s}, {w - a, y + s}};
        }
        // A value that is not exactly one of the four, such as 0 or a combination like 3, has no
        // shape: draw paints nothing and the outline stays empty.
        default:
            return std::nullopt;
    }
}

void LKArrowView::draw(GraphicsContext& ctx, const Rect&) {
    auto s = shape();
    if (!s) return;
    // A layer mask works by opacity, so the panel shows where this fill lands and is hidden
    // elsewhere.
    ctx.setFillColor(Color::white());
    Path p = Path::roundedRect(s->body, kCornerRadius);
    Path arrow;
    arrow.moveTo(s->apex);
    arrow.lineTo(s->base1);
    arrow.lineTo(s->base2);
    arrow.close();
    p.append(arrow);
    ctx.fillPath(p);
}

// Rebuilds the path from the current bounds, direction and rate, so these must be set first. The
// reference is to a member whose contents the next call replaces.
const Path& LKArrowView::bezierPath() {
    path_ = Path();
    auto s = shape();
    if (!s) return path_;
    // The outline runs from the arrow round the body back to the arrow, for every direction:
    // the arrow's two sides, then the body's edges clockwise from the end of the arrow's base.
    const Rect& b = s->body;
    constexpr double r = kCornerRadius;
    const double pi = M_PI;
    // Each piece starts with its own move, so the outline need not be one unbroken run: with a
    // bottom or left arrow the walk resumes at base1 although the arrow ended at base2.
    auto segment = [&](Point from, Point to) {
        path_.moveTo(from);
        path_.lineTo(to);
    };
    auto arc = [&](Point c, double start, double end) {
        // The start comes from the angle, so the arc begins where the edge before it ended: at the
        // top right, -π/2 gives the point 5 above the centre, on the top edge.
        Point from{c.x + r * std::cos(start), c.y + r * std::sin(start)};
        path_.moveTo(from);
        path_.addArc(c, r, start, end, true);
    };
    segment(s->base1, s->apex);
    segment(s->apex, s->base2);
    // Corners clockwise from the top right, each with the edge that leads to it.
    struct Corner {
        Point edgeStart, edgeEnd, center;
        double start, end;
    };
    // Entry i is the edge numbered i in `side` below, with the corner at its clockwise end, so the
    // two orders must stay in step.
    const Corner corners[4] = {
        {{b.minX() + r, b.minY()}, {b.maxX() - r, b.minY()}, {b.maxX() - r, b.minY() + r}, -pi / 2, 0},
        {{b.maxX(), b.minY() + r}, {b.maxX(), b.maxY() - r}, {b.maxX() - r, b.maxY() - r}, 0, pi / 2},
        {{b.maxX() - r, b.maxY()}, {b.minX() + r, b.maxY()}, {b.minX() + r, b.maxY() - r}, pi / 2, pi},
        {{b.minX(), b.maxY() - r}, {b.minX(), b.minY() + r}, {b.minX() + r, b.minY() + r}, pi, 3 * pi / 2},
    };
    // The side carrying the arrow: top 0, right 1, bottom 2, left 3.
    int side = popoverArrowDirection == LKPopoverArrowDirectionUp      ? 0
               : popoverArrowDirection == LKPopoverArrowDirectionRight ? 1
               : popoverArrowDirection == LKPopoverArrowDirectionDown  ? 2
                                                                       : 3;
    // Clockwise, the top and right sides run towards higher coordinates and resume after the arrow
    // at base2; the bottom and left sides run the other way and resume at base1.
    Point gapEnd = side == 0 || side == 1 ? s->base2 : s->base1;
    Point gapStart = side == 0 || side == 1 ? s->base1 : s->base2;
    for (int i = 0; i < 4; ++i) {
        // With the arrow at the bottom, side is 2 and the walk takes entries 2, 3, 0, 1; only the
        // first starts at the arrow.
        const Corner& c = corners[(side + i) % 4];
        segment(i == 0 ? gapEnd : c.edgeStart, c.edgeEnd);
        arc(c.center, c.start, c.end);
    }
    // The stretch of the arrow's own side that lies before the arrow, which the loop skipped.
    segment(corners[side].edgeStart, gapStart);
    path_.close();
    return path_;
}

// --- LKPopoverViewController

std::shared_ptr<LKPopoverViewController> LKPopoverViewController::initWithContentViewController(
    const ViewControllerPtr& content) {
    // The constructor is private, so std::make_shared could not call it.
    auto p = std::shared_ptr<LKPopoverViewController>(new LKPopoverViewController());
    p->view_ = View::create();
    p->view_->role = "popover";
    p->arrowView_ = p->view_->add<View>({});
    p->arrowView_->setBackgroundColor(Color::white(0.5, 1));
    p->arrowMaskView_ = View::make<LKArrowView>({});
    p->arrowMaskView_->setBackgroundColor(Color::clear());
    p->arrowMaskView_->setClipsToBounds(true);
    // The mask view never joins the view tree: the controller keeps it alive, and its frame has to
    // be set by hand along with the panel's.
    p->arrowView_->layer()->setMask(p->arrowMaskView_->layer());
    p->contentView_ = p->arrowView_->add<View>({});
    p->contentView_->setBackgroundColor(Color::clear());
    p->contentView_->setClipsToBounds(true);

    // A strong pointer in the block would close a cycle from controller to view to recognizer and
    // back, and the popover would never be freed.
    std::weak_ptr<LKPopoverViewController> weak = p;
    auto tap = GestureRecognizer::make<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto self = weak.lock()) self->dismissPopoverAnimated(true);
    });
    tap->delegate = std::static_pointer_cast<GestureRecognizerDelegate>(p);
    p->view_->addGestureRecognizer(tap);
    p->setContentViewController(content);
    return p;
}

void LKPopoverViewController::setContentViewController(const ViewControllerPtr& content, bool) {
    content_ = content;
    if (content_) contentView_->addSubview(content_->view());
}

void LKPopoverViewController::setBackgroundColor(const Color& color) {
    backgroundColor_ = color;
    // The panel's own colour shows in the arrow strip, which the content view does not cover.
    arrowView_->setBackgroundColor(color);
    contentView_->setBackgroundColor(color);
}

void LKPopoverViewController::setPopoverContentSize(Size size, bool animated) {
    contentSize_ = size;
    auto apply = [this, size] { contentView_->setFrame({contentView_->frame().origin, size}); };
    if (animated)
        View::animate(kAnimationDuration, apply);
    else
        apply();
}

void LKPopoverViewController::presentPopoverFromRect(const Rect& rect, const ViewPtr& inView,
                                                     unsigned long long direction, bool) {
    if (inView != baseView_.lock()) baseView_ = inView;
    direction_ = direction;
    resetSubViewPosizationAndFrameFromRect(rect, inView, direction);
    inView->addSubview(view_);
    addBoundAnimationForView(arrowView_, true);
}

void LKPopoverViewController::resetSubViewPosizationAndFrameFromRect(const Rect& rect, const ViewPtr& inView,
                                                                     unsigned long long direction) {
    constexpr double a = LKArrowView::kArrowHeight;
    view_->setBackgroundColor(Color::clear());
    // The clear view covers the whole host, so taps beside the panel land on the popover and can
    // close it.
    view_->setFrame(inView->bounds());

    double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    double left = x;
    // In a 320-point host a body at x = 250, 100 wide, moves to 320 - 100 - 10 = 210. The rate
    // becomes (250 - 210) / 50 = 0.8, which keeps the arrow at 210 + 90 = 300, the middle of the
    // wanted rect.
    if (x + w > view_->bounds().width()) left = view_->bounds().width() - w - kEdgeMargin;
    if (left < 0) left = kEdgeMargin;
    double rate = clampRate((x - left) / (w / 2));

    Rect panel{left, y, w, h + a};
    arrowView_->setFrame(panel);
    // The mask lies in the panel's own coordinates, hence bounds. Frame, direction and rate must
    // all be set before bezierPath reads them below.
    arrowMaskView_->setFrame(arrowView_->bounds());
    arrowMaskView_->popoverArrowDirection = direction;
    arrowMaskView_->popoverArrowMiddleRate = rate;
    arrowMaskView_->setNeedsDisplay();

    if (!shapeLineLayer_) {
        shapeLineLayer_ = ShapeLayer::create();
        shapeLineLayer_->setBackgroundColor(Color::clear());
    }
    shapeLineLayer_->setFrame(arrowView_->bounds());
    arrowView_->layer()->addSublayer(shapeLineLayer_);
    shapeLineLayer_->path = arrowMaskView_->bezierPath();
    shapeLineLayer_->strokeColor = shapeColor();
    shapeLineLayer_->fillColor = Color::clear();
    // The stroke is centred on the outline and the mask cuts off its outer half, so about one
    // point of it shows.
    shapeLineLayer_->lineWidth = 2;
    shapeLineLayer_->lineJoin = LineJoin::Round;

    double W = panel.width(), H = panel.height();
    switch (direction) {
        // The content takes the same body rectangle as the mask's shape, which keeps it out of the
        // arrow strip.
        case LKPopoverArrowDirectionUp:
            contentView_->setFrame({0, a, W, H - a});
            break;
        case LKPopoverArrowDirectionDown:
            contentView_->setFrame({0, 0, W, H - a});
            break;
        case LKPopoverArrowDirectionLeft:
            contentView_->setFrame({a, 0, W - a, H});
            break;
        case LKPopoverArrowDirectionRight:
            contentView_->setFrame({0, 0, W - a, H});
            break;
        default:
            contentView_->setFrame(panel);
            break;
    }
}

void LKPopoverViewController::addBoundAnimationForView(const ViewPtr& view, bool show) {
    auto part = [show](const char* keyPath, double shown, double hidden) {
        // Hiding swaps the two ends: opacity runs from 1 to 0 and scale from 1 to 0.8.
        auto anim = BasicAnimation::make(keyPath, show ? hidden : shown, show ? shown : hidden);
        anim->fillMode = FillMode::Forwards;
        anim->timing = TimingFunction::EaseOut;
        return anim;
    };
    auto group = std::make_shared<AnimationGroup>();
    group->animations = {part("opacity", 1, 0), part("transform.scale", 1, 0.8)};
    group->duration = kAnimationDuration;
    // Together with the forwards fill this holds the last frame; otherwise a hidden panel would
    // flash back before its removal.
    group->removedOnCompletion = false;
    group->fillMode = FillMode::Forwards;
    group->timing = TimingFunction::EaseInEaseOut;
    if (!show) {
        // The popover stays until its animation stops, so it never vanishes mid-slide.
        auto self = shared_from_this();
        // The delegate is told while the view is still in its host, the reverse of the order
        // without animation.
        group->completion = [self](bool) {
            self->tellDismissed();
            self->view_->removeFromSuperview();
        };
    }
    // The fixed key lets a new animation replace the one before, so hiding takes over from the
    // held end of showing.
    view->layer()->addAnimation(group, "animation");
}

void LKPopoverViewController::dismissPopoverAnimated(bool animated) {
    if (animated) {
        // This only starts the exit; the removal and the delegate call come from the group's
        // completion.
        addBoundAnimationForView(arrowView_, false);
        return;
    }
    view_->removeFromSuperview();
    tellDismissed();
}

void LKPopoverViewController::tellDismissed() {
    if (auto d = delegate.lock()) d->lkPopoverControllerDidDismissPopover(*this);
}

bool LKPopoverViewController::shouldReceiveTouch(GestureRecognizer&, const Touch& touch) {
    // Touches in the panel are refused here so that they do not close it. The test uses the full
    // rectangle, so the masked-out space beside the arrow counts as inside.
    return !arrowView_->frame().contains(touch.locationIn(view_.get()));
}
