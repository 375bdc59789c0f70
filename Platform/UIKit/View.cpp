/*
 * Implements the view tree: geometry, parent and child links, layout, hit testing, first responder
 * and block animations. A view's place is held as bounds, centre and transform; the frame is
 * computed from them, and coordinate conversion climbs or descends the tree through the same three
 * values. Setters store the end value at once and, inside an animation block, also record a layer
 * animation that the block counts before it runs its completion. Hierarchy changes update the
 * links first and then notify, the window change last. The animation stack and the two flags are
 * plain globals, so this code belongs on one thread, and views must be owned by a shared_ptr.
 */
#include "Platform/UIKit/View.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TapWork.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Gestures.h"
#include "Platform/UIKit/ViewController.h"

namespace platform::ui {

namespace {

// The animation block being run, if any: its timing and the completion it waits for.
struct BlockAnimation {
    double duration = 0, delay = 0;
    unsigned options = 0;
    // Layer animations still running, plus one hold that animate() keeps while the changes run.
    // The completion is due when this reaches 0.
    int pending = 0;
    // Stays true only while each part reports success; one removed animation makes the whole block
    // report false.
    bool finished = true;
    bool started = false;
    std::function<void(bool)> completion;
    void done(bool ok) {
        finished = finished && ok;
        if (--pending == 0 && completion) {
            // Moved to a local first, so the block has already let go of the callback and its
            // captures when it runs.
            auto c = std::move(completion);
            c(finished);
        }
    }
};
// Blocks can nest; setters record into the innermost one, at the back.
std::vector<std::shared_ptr<BlockAnimation>> gAnimationStack;
// A depth rather than a flag, so that leaving an inner performWithoutAnimation() does not switch
// recording back on for the outer one.
int gWithoutAnimation = 0;

// Set while the first responder passes from one text input to another: the keyboard stays up.
bool gSwitchingInput = false;

TimingFunction timingOf(unsigned options) {
    // The curve is a two-bit number in bits 16 and 17, not separate flags. AnimationRepeat |
    // AnimationCurveEaseOut is 0x20008; the mask leaves 0x20000, which is ease-out. Ease-in-out is
    // 0 and so falls to the default.
    switch (options & (3u << 16)) {
        case AnimationCurveEaseIn:
            return TimingFunction::EaseIn;
        case AnimationCurveEaseOut:
            return TimingFunction::EaseOut;
        case AnimationCurveLinear:
            return TimingFunction::Linear;
        default:
            return TimingFunction::EaseInEaseOut;
    }
}

}  // namespace

// --- Touch -----------------------------------------------------------------------------------

Point Touch::locationIn(const View* v) const {
    // A null source tells convertPointFrom() that the point is already in root coordinates.
    return v ? v->convertPointFrom(windowLocation, nullptr) : windowLocation;
}
Point Touch::previousLocationIn(const View* v) const {
    return v ? v->convertPointFrom(previousWindowLocation, nullptr) : previousWindowLocation;
}

// --- Responder -------------------------------------------------------------------------------

bool Responder::isFirstResponder() const {
    auto* app = Application::existing();
    return app && app->firstResponder() == this;
}

// The current responder must give up its place first; if it refuses, nothing changes and this
// returns false.
bool Responder::becomeFirstResponder() {
    if (!canBecomeFirstResponder()) return false;
    auto& app = Application::shared();
    if (app.firstResponder() == this) return true;
    if (auto* current = app.firstResponder()) {
        // Read by resignFirstResponder() during the call below, which then leaves the keyboard up.
        // It must be cleared again even when the resignation is refused.
        gSwitchingInput = dynamic_cast<TextInput*>(this) && dynamic_cast<TextInput*>(current);
        bool resigned = current->resignFirstResponder();
        gSwitchingInput = false;
        if (!resigned) return false;
    }
    app.setFirstResponder(this);
    if (dynamic_cast<TextInput*>(this)) Keyboard::show();
    return true;
}

bool Responder::resignFirstResponder() {
    auto* app = Application::existing();
    // Resigning without being first responder counts as success.
    if (!app || app->firstResponder() != this) return true;
    app->setFirstResponder(nullptr);
    if (dynamic_cast<TextInput*>(this) && !gSwitchingInput) Keyboard::hide();
    return true;
}

// --- View ------------------------------------------------------------------------------------

View::View() : layer_(Layer::create()) {
    layer_->view_ = this;
}

View::~View() {
    // The layer is shared and may outlive the view, so its raw back pointer is cleared and it is
    // left with the view's last frame.
    layer_->view_ = nullptr;
    layer_->frame_ = frame();
    // The application must not keep pointing at a destroyed responder.
    if (auto* app = Application::existing())
        if (app->firstResponder() == this) app->setFirstResponder(nullptr);
    for (auto& sub : subviews_) sub->superview_.reset();
    for (auto& g : gestures_) g->view_.reset();
}

// The bounds' size is laid around the origin, transformed, then moved to the centre; the bounds'
// origin plays no part. With size 100x40 and centre (60, 30) the frame is (10, 10, 100, 40);
// scaled by 2 it is (-40, -10, 200, 80).
Rect View::frame() const {
    Rect local{-bounds_.width() / 2, -bounds_.height() / 2, bounds_.width(), bounds_.height()};
    return (transform_.isIdentity() ? local : transform_.apply(local)).offsetBy(center_.x, center_.y);
}

void View::setFrame(const Rect& f) {
    Rect old = frame();
    if (!transform_.isIdentity()) {
        // With a transform the frame is not defined; keep the size and move the centre.
        setCenter(f.center());
        return;
    }
    if (!gAnimationStack.empty() && !gWithoutAnimation) {
        animateChange("position", old.center(), f.center());
        animateChange("bounds", Rect{{}, old.size}, Rect{{}, f.size});
    }
    Rect oldBounds = bounds_;
    center_ = f.center();
    // Only the size is written, so a scrolled bounds origin survives a new frame.
    bounds_.size = f.size;
    // A pure move needs no layout or redraw, and the bounds observers are not told.
    if (!(oldBounds.size == f.size)) boundsChanged(oldBounds);
}

void View::setBounds(const Rect& b) {
    if (!gAnimationStack.empty() && !gWithoutAnimation) animateChange("bounds", bounds_, b);
    Rect old = bounds_;
    bounds_ = b;
    if (!(old == b)) boundsChanged(old);
}

// A new size moves the subviews and asks for layout and drawing; a new origin alone only reaches
// the observers.
void View::boundsChanged(const Rect& old) {
    if (!(old.size == bounds_.size)) {
        resizeSubviews(old.size);
        setNeedsLayout();
        setNeedsDisplay();
    }
    if (boundsObservers_.empty()) return;
    // An observer may release this view or edit the observer list, so the view is held and a copy
    // is walked. One removed during the round is still called from that copy.
    auto keep = shared_from_this();
    auto observers = boundsObservers_;
    for (auto& [id, observer] : observers) observer(old, bounds_);
}

int View::observeBounds(std::function<void(const Rect&, const Rect&)> observer) {
    int id = nextObserver_++;
    boundsObservers_.emplace_back(id, std::move(observer));
    return id;
}

void View::removeBoundsObserver(int id) {
    std::erase_if(boundsObservers_, [id](auto& o) { return o.first == id; });
}

void View::setCenter(Point c) {
    if (!gAnimationStack.empty() && !gWithoutAnimation) animateChange("position", center_, c);
    center_ = c;
}

void View::setTransform(const AffineTransform& t) {
    if (!gAnimationStack.empty() && !gWithoutAnimation)
        animateChange("transform", Transform3D::fromAffine(transform_), Transform3D::fromAffine(t));
    transform_ = t;
}

void View::setAlpha(double a) {
    // Clamped before recording, so the animation ends on the value that is stored.
    a = std::clamp(a, 0.0, 1.0);
    if (!gAnimationStack.empty() && !gWithoutAnimation) animateChange("opacity", alpha_, a);
    alpha_ = a;
}

void View::setHidden(bool h) {
    if (hidden_ == h) return;
    hidden_ = h;
    // Otherwise a text field inside a hidden view would keep the first responder.
    if (h) endEditing(true);
}

void View::setBackgroundColor(std::optional<Color> c) {
    // Needs a colour at both ends; a change from or to no colour takes effect without an
    // animation.
    if (!gAnimationStack.empty() && !gWithoutAnimation && c && background_)
        animateChange("backgroundColor", *background_, *c);
    background_ = std::move(c);
}

std::optional<Color> View::tintColor() const {
    for (auto* v = this; v; v = v->superview_.lock().get())
        if (v->tint_) return v->tint_;
    // With no tint set on the way up the default applies, so the result always holds a colour.
    return Color::systemBlue();
}

ViewPtr View::viewWithTag(int t) {
    ViewPtr found;
    // The visitor returns false once a view is found, which ends the walk. Views start with tag 0,
    // so searching for 0 finds the first view left untagged.
    forEachView(shared_from_this(), [&](const ViewPtr& v) {
        if (v->tag == t) found = v;
        return !found;
    });
    return found;
}

// Climbs to the root and checks whether that is a Window; a window therefore returns itself, and a
// detached tree returns null.
std::shared_ptr<Window> View::window() const {
    const View* v = this;
    while (auto s = v->superview_.lock()) v = s.get();
    if (auto* w = dynamic_cast<const Window*>(v))
        return std::static_pointer_cast<Window>(const_cast<Window*>(w)->shared_from_this());
    return nullptr;
}

void View::setSuperview(const std::shared_ptr<View>& s) {
    superview_ = s;
}

void View::addSubview(const ViewPtr& view) {
    insertSubview(view, subviews_.size());
}

void View::addSubviews(std::initializer_list<ViewPtr> views) {
    for (const auto& view : views) addSubview(view);
}

void View::insertSubview(const ViewPtr& view, std::size_t index) {
    if (!view || view.get() == this) return;
    auto self = shared_from_this();
    // Already a child: only the order changes, and no notifications are sent.
    if (view->superview().get() == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        std::size_t at = it - subviews_.begin();
        subviews_.erase(it);
        // The index counts positions before the erase. Moving A to 2 in [A, B, C] leaves [B, C],
        // and index 1 then gives [B, A, C], with A still just before C.
        if (index > at) --index;
        subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
        return;
    }
    // Read before detaching, since the answer changes once the link does.
    auto oldWindow = view->window();
    if (auto old = view->superview()) {
        // The old parent is told while the view is still in its list.
        old->willRemoveSubview(view);
        old->subviews_.erase(std::find(old->subviews_.begin(), old->subviews_.end(), view));
    }
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
    view->superview_ = self;
    view->setNeedsLayout();
    view->didMoveToSuperview();
    // A move between two parents in the same window is not a window change.
    if (oldWindow != window()) view->notifyWindowChange();
}

void View::insertSubviewBelow(const ViewPtr& view, const ViewPtr& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    insertSubview(view, it == subviews_.end() ? 0 : it - subviews_.begin());
}

void View::insertSubviewAbove(const ViewPtr& view, const ViewPtr& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    insertSubview(view, it == subviews_.end() ? subviews_.size() : it - subviews_.begin() + 1);
}

void View::removeFromSuperview() {
    auto s = superview();
    if (!s) return;
    auto self = shared_from_this();  // keeps this alive through the notifications
    // Must be read before the links are cut; afterwards this view can no longer reach the window.
    bool hadWindow = s->window() != nullptr;
    s->willRemoveSubview(self);
    s->subviews_.erase(std::find(s->subviews_.begin(), s->subviews_.end(), self));
    superview_.reset();
    // Works after the unlinking because it only searches upwards from the first responder to this
    // view.
    endEditing(true);
    didMoveToSuperview();
    if (hadWindow) notifyWindowChange();
}

void View::removeAllSubviews() {
    // Each removal edits subviews_, so a copy is walked.
    auto copy = subviews_;
    for (auto& v : copy) v->removeFromSuperview();
}

// Parents hear of the change before their children; the copy lets the hook add or remove subviews.
void View::notifyWindowChange() {
    didMoveToWindow();
    auto copy = subviews_;
    for (auto& v : copy) v->notifyWindowChange();
}

void View::bringSubviewToFront(const ViewPtr& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.push_back(view);
}

void View::sendSubviewToBack(const ViewPtr& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), view);
}

bool View::isDescendantOf(const View* view) const {
    for (const View* v = this; v; v = v->superview_.lock().get())
        if (v == view) return true;
    return false;
}

void View::setNeedsLayout() {
    needsLayout_ = true;
    if (auto* app = Application::existing()) app->setNeedsLayout();
}

void View::layoutIfNeeded() {
    auto self = shared_from_this();
    if (needsLayout()) {
        // Cleared before the callbacks, so a setNeedsLayout() made during layout stays set for the
        // next pass.
        needsLayout_ = false;
        if (controller_) controller_->viewWillLayoutSubviews();
        layoutSubviews();
        if (controller_) controller_->viewDidLayoutSubviews();
    }
    // Subviews are visited even when this view needed nothing, as one deeper down may.
    auto copy = subviews_;
    for (auto& v : copy) v->layoutIfNeeded();
}

void View::resizeSubviews(Size old) {
    if (!autoresizesSubviews) return;
    double dw = bounds_.width() - old.width, dh = bounds_.height() - old.height;
    for (auto& v : subviews_) {
        unsigned m = v->autoresizingMask;
        if (m == AutoresizingNone) continue;
        Rect f = v->frame();
        auto share = [](double delta, bool a, bool b, bool c, double wa, double wb, double wc, double& da,
                        double& db) {
            // Distributes the change over the flexible parts in proportion to their sizes.
            double total = (a ? wa : 0) + (b ? wb : 0) + (c ? wc : 0);
            // Used when the flexible parts have no size to share by; the change is then split
            // evenly instead of dividing by zero.
            int count = a + b + c;
            auto part = [&](bool on, double w) {
                return !on ? 0.0 : total > 0 ? delta * w / total : delta / count;
            };
            da = part(a, wa);
            db = part(b, wb);
        };
        double dx = 0, dwidth = 0, dy = 0, dheight = 0;
        // Width 100 growing to 145 with x 10, width 60 and right margin 30, width and right margin
        // flexible: the width gains 45 * 60 / 90 = 30 and x stays. The right margin takes the
        // other 15 without being computed.
        share(dw, m & FlexibleLeftMargin, m & FlexibleWidth, m & FlexibleRightMargin, f.x(), f.width(),
              old.width - f.maxX(), dx, dwidth);
        share(dh, m & FlexibleTopMargin, m & FlexibleHeight, m & FlexibleBottomMargin, f.y(), f.height(),
              old.height - f.maxY(), dy, dheight);
        // Going through setFrame() passes the resize down to deeper subviews and joins a running
        // animation block.
        v->setFrame({f.x() + dx, f.y() + dy, f.width() + dwidth, f.height() + dheight});
    }
}

void View::sizeToFit() {
    // The huge size stands for no limit. The default sizeThatFits() returns the current size.
    Size s = sizeThatFits({1e9, 1e9});
    Rect f = frame();
    setFrame({f.origin, s});
}

Point View::toSuperview(Point p) const {
    // Made relative to the middle of the bounds, because the transform turns and scales about the
    // centre. With bounds (0, 50, 100, 100), centre (50, 50) and no transform, (10, 60) becomes
    // (-40, -40) and then (10, 10).
    Point q{p.x - bounds_.x() - bounds_.width() / 2, p.y - bounds_.y() - bounds_.height() / 2};
    q = transform_.apply(q);
    return {q.x + center_.x, q.y + center_.y};
}

// Undoes toSuperview() in the opposite order: centre, transform, then bounds.
Point View::fromSuperview(Point p) const {
    Point q = transform_.inverted().apply(Point{p.x - center_.x, p.y - center_.y});
    return {q.x + bounds_.width() / 2 + bounds_.x(), q.y + bounds_.height() / 2 + bounds_.y()};
}

// Stops in the root's own coordinates; the root's centre and transform are not applied.
Point View::toRoot(Point p) const {
    for (const View* v = this;;) {
        auto s = v->superview_.lock();
        if (!s) return p;
        p = v->toSuperview(p);
        v = s.get();
    }
}

Point View::fromRoot(Point p) const {
    // Recursion brings the point down from the root, one parent at a time, ending with this view.
    if (auto s = superview_.lock()) return fromSuperview(s->fromRoot(p));
    return p;
}

// Goes by way of the root, so both views must be in the same tree for the result to mean anything.
Point View::convertPointTo(Point p, const View* to) const {
    Point root = toRoot(p);
    return to ? to->fromRoot(root) : root;
}

Point View::convertPointFrom(Point p, const View* from) const {
    return fromRoot(from ? from->toRoot(p) : p);
}

Rect View::convertRectTo(const Rect& r, const View* to) const {
    Point a = convertPointTo(r.origin, to), b = convertPointTo({r.maxX(), r.maxY()}, to);
    // A flip can swap the two corners; min and abs keep the origin at the top left and the size
    // from going negative.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

Rect View::convertRectFrom(const Rect& r, const View* from) const {
    Point a = convertPointFrom(r.origin, from), b = convertPointFrom({r.maxX(), r.maxY()}, from);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

ViewPtr View::hitTest(Point p) {
    // Tested before the subviews, so a child sticking out of its parent takes no touch there
    // unless pointInside() is overridden.
    if (!acceptsTouches() || !pointInside(p)) return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        auto& v = *it;
        if (auto hit = v->hitTest(v->fromSuperview(p))) return hit;
    }
    return shared_from_this();
}

bool View::endEditing(bool force) {
    auto* app = Application::existing();
    if (!app) return true;
    auto* view = dynamic_cast<View*>(app->firstResponder());
    if (!view || !view->isDescendantOf(this)) return true;
    // A responder that refuses to resign is dropped only when forced; the return value is true
    // either way.
    if (!view->resignFirstResponder() && force) app->setFirstResponder(nullptr);
    return true;
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    if (!g) return;
    // A recogniser belongs to one view at a time. Adding it again to the same view moves it to the
    // end rather than listing it twice.
    if (auto old = g->view()) old->removeGestureRecognizer(g);
    gestures_.push_back(g);
    g->view_ = weak_from_this();
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    auto it = std::find(gestures_.begin(), gestures_.end(), g);
    if (it == gestures_.end()) return;
    g->view_.reset();
    gestures_.erase(it);
}

const DisplayList& View::displayList() {
    // Recorded once and kept until setNeedsDisplay() drops it; a change to a sublayer alone does
    // not clear it here.
    if (!displayList_) {
        GraphicsContext ctx;
        draw(ctx, bounds_);
        // Each sublayer is drawn before its own sublayers, which so end up on top.
        std::function<void(const Layer&)> drawLayer = [&](const Layer& l) {
            for (auto& sub : l.sublayers()) {
                sub->drawInContext(ctx);
                drawLayer(*sub);
            }
        };
        drawLayer(*layer_);
        displayList_ = ctx.items();
    }
    return *displayList_;
}

Responder* View::nextResponder() const {
    // A controller comes between its view and the superview in the chain.
    if (controller_) return controller_;
    return superview_.lock().get();
}

std::string View::describe() const {
    return name.empty() ? className(typeid(*this)) : name;
}

std::string className(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string full = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates with malloc, so free() is the match; null is fine after a failure.
    std::free(demangled);
    auto colon = full.rfind("::");
    // Keeps what follows the last "::", so platform::ui::Label gives Label.
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

// --- Animations ------------------------------------------------------------------------------

void View::animateChange(const std::string& keyPath, AnimationValue from, AnimationValue to) {
    // Callers check that the stack is not empty. The completion below shares the block and keeps
    // it alive after animate() returns.
    auto block = gAnimationStack.back();
    auto anim = BasicAnimation::make(keyPath, std::move(from), std::move(to), block->duration);
    anim->beginTime = block->delay;
    anim->timing = timingOf(block->options);
    if (block->options & AnimationRepeat) anim->repeatCount = Animation::kForever;
    anim->autoreverses = block->options & AnimationAutoreverse;
    ++block->pending;
    anim->completion = [block](bool finished) { block->done(finished); };
    layer_->addAnimation(anim, keyPath);
}

void View::animate(double duration, const std::function<void()>& changes,
                   std::function<void(bool)> completion, double delay, unsigned options) {
    auto block = std::make_shared<BlockAnimation>();
    block->duration = duration > 0 ? duration : 0;
    block->delay = delay > 0 ? delay : 0;
    block->options = options;
    // An animation a tap started is its work until it ends; one that repeats never ends.
    block->completion = options & AnimationRepeat ? std::move(completion) : tap_work::carry(std::move(completion));
    // Keeps the count above 0 while the changes run. Two recorded properties make it 3, the
    // release below 2, and the two endings bring it to 0.
    block->pending = 1;  // the block itself, released below
    // Without a duration the block is not pushed, so setters take effect plainly, or join an
    // enclosing block if there is one.
    if (duration > 0) gAnimationStack.push_back(block);
    if (changes) changes();
    if (duration > 0) gAnimationStack.pop_back();
    // Nothing animated (or no duration): the completion still comes later, on the loop.
    if (block->pending == 1) {
        RunLoop::main().postAfter(block->delay, [block] { block->done(true); });
    } else {
        // Drops the block's own hold; the last layer animation to end then runs the completion.
        block->done(true);
    }
}

// Damping and velocity are ignored; the motion follows the curve in the options.
void View::animateSpring(double duration, double delay, double, double, unsigned options,
                         const std::function<void()>& changes, std::function<void(bool)> completion) {
    animate(duration, changes, std::move(completion), delay, options);
}

void View::performWithoutAnimation(const std::function<void()>& changes) {
    ++gWithoutAnimation;
    changes();
    --gWithoutAnimation;
}

// A false from the visitor ends the whole walk, not just that branch. Subviews are copied after
// the visit, so the visitor may change them.
void forEachView(const ViewPtr& root, const std::function<bool(const ViewPtr&)>& visit) {
    if (!root) return;
    std::function<bool(const ViewPtr&)> walk = [&](const ViewPtr& v) {
        if (!visit(v)) return false;
        auto copy = v->subviews();
        for (auto& s : copy)
            if (!walk(s)) return false;
        return true;
    };
    walk(root);
}

}  // namespace platform::ui
