/*
 * Turns the touches a recogniser is handed into state changes and calls to its targets. The
 * handlers keep the newest touch in last_, measure movement in window coordinates and report
 * through setState(), which asks permission when a gesture begins and then runs the targets by
 * sendActions(). A failed recogniser stays failed until reset() makes it Possible again. A long
 * press begins from a timer on the main run loop, not from a touch.
 */
#include "Platform/UIKit/Gestures.h"

#include <cmath>

#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/Application.h"

namespace platform::ui {

namespace {
// Tap and pan share this, so they part at the same distance: a finger (6, 8) away has moved
// exactly 10 and is still a tap; farther fails the tap and lets a pan begin.
constexpr double kMoveSlop = 10;
double distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}
}  // namespace

Point GestureRecognizer::locationIn(const View* v) const {
    return last_.locationIn(v);
}

void GestureRecognizer::touchesCancelled(const Touches&) {
    if (state_ == State::Began || state_ == State::Changed)
        setState(State::Cancelled);
    else
        state_ = State::Failed;
}

void GestureRecognizer::reset() {
    // Tap counts are left alone, so a double tap can be counted across a reset between its
    // touches.
    state_ = State::Possible;
}

bool GestureRecognizer::setState(State s) {
    if (state_ == State::Failed) return false;
    // Permission is asked on leaving Possible; going from Began to Changed or Ended is not asked
    // again.
    bool beginning = state_ == State::Possible && (s == State::Began || s == State::Ended);
    if (beginning) {
        auto d = delegate.lock();
        auto v = view();
        bool allowed = enabled && v && (!d || d->gestureRecognizerShouldBegin(*this));
        if (allowed) {
            // The view hit by the touch may refuse (a control refuses a superview's tap).
            if (auto hit = last_.view.lock())
                for (auto h = hit; h && allowed; h = h->superview()) {
                    // Asked from the hit view up to the recogniser's own view, that one included;
                    // one refusal is enough.
                    allowed = h->gestureRecognizerShouldBegin(*this);
                    if (h == v) break;
                }
        }
        // Comes last, so the arbiter is not consulted about a gesture the delegate or a view has
        // refused.
        if (allowed && arbiter) allowed = arbiter(*this);
        if (!allowed) {
            state_ = State::Failed;
            return false;
        }
    }
    state_ = s;
    if (s == State::Began || s == State::Changed || s == State::Ended || s == State::Cancelled) sendActions();
    return true;
}

void GestureRecognizer::sendActions() {
    // A target may drop the last reference to this recogniser or change its target list; these two
    // copies keep the loop valid, and a target added meanwhile waits for the next call.
    auto keep = shared_from_this();
    auto targets = targets_;
    for (auto& t : targets) t(*this);
}

// --- Tap -------------------------------------------------------------------------------------

void TapGestureRecognizer::touchesBegan(const Touches& t) {
    last_ = t.front();
    start_ = last_.windowLocation;
    // A touch that goes on no run it saw starts its count afresh.
    if (last_.tapCount != seen_ + 1) counted_ = last_.tapCount - 1;
    seen_ = last_.tapCount;
}

void TapGestureRecognizer::touchesMoved(const Touches& t) {
    last_ = t.front();
    if (distance(start_, last_.windowLocation) > kMoveSlop) failRun();
}

void TapGestureRecognizer::touchesEnded(const Touches& t) {
    last_ = t.front();
    if (state() != State::Possible) return;
    if (distance(start_, last_.windowLocation) > kMoveSlop) return failRun();
    // Too few taps leave the state Possible instead of failing. With two required, taps 1 to 4 of
    // a run count 1, 2, 1, 2, so the second and fourth fire.
    if (seen_ - counted_ < numberOfTapsRequired) return;
    // Spent before permission is asked, so a refused tap is not counted again.
    counted_ = seen_;
    setState(State::Ended);
}

void TapGestureRecognizer::failRun() {
    // Writes off the taps so far: when the second tap of a pair slides away, the third counts as a
    // first.
    counted_ = seen_;
    fail();
}

void TapGestureRecognizer::sendActions() {
    if (!holdsItsWork) return GestureRecognizer::sendActions();
    // Its last tap's request or screen is still out: this tap is the same wish.
    if (work_.busy()) return;
    work_.run([&] { GestureRecognizer::sendActions(); });
}

// --- Long press ------------------------------------------------------------------------------

LongPressGestureRecognizer::~LongPressGestureRecognizer() {
    cancelTimer();
}

void LongPressGestureRecognizer::cancelTimer() {
    // Zero means no timer is pending. The loop is asked for only while registered, since the
    // destructor also comes through here.
    if (timer_ && Registry::has<RunLoop>()) RunLoop::main().cancel(timer_);
    timer_ = 0;
}

void LongPressGestureRecognizer::touchesBegan(const Touches& t) {
    last_ = t.front();
    start_ = last_.windowLocation;
    // Held weakly, so a pending timer does not keep the recogniser alive.
    std::weak_ptr<GestureRecognizer> weak = shared_from_this();
    timer_ = RunLoop::main().postAfter(minimumPressDuration, [weak] {
        if (auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock())) {
            self->timer_ = 0;
            if (self->state() == State::Possible) self->setState(State::Began);
        }
    });
}

void LongPressGestureRecognizer::touchesMoved(const Touches& t) {
    last_ = t.front();
    if (state() == State::Possible && distance(start_, last_.windowLocation) > allowableMovement) {
        cancelTimer();
        fail();
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const Touches& t) {
    last_ = t.front();
    // A timer left running after a short touch would, once reset() has made the state Possible,
    // begin a press with no finger down.
    cancelTimer();
    if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
    else
        fail();
}

void LongPressGestureRecognizer::touchesCancelled(const Touches& t) {
    cancelTimer();
    GestureRecognizer::touchesCancelled(t);
}

// --- Pan -------------------------------------------------------------------------------------

Point PanGestureRecognizer::translationIn(const View*) const {
    return {last_.windowLocation.x - start_.x + offset_.x, last_.windowLocation.y - start_.y + offset_.y};
}

void PanGestureRecognizer::setTranslation(Point t, const View*) {
    // Movement now counts from the current touch and is added to `t`: 5 points farther right read
    // as 5 after (0, 0) and as 105 after (100, 0).
    start_ = last_.windowLocation;
    offset_ = t;
}

Point PanGestureRecognizer::velocityIn(const View*) const {
    return velocity_;
}

void PanGestureRecognizer::touchesBegan(const Touches& t) {
    last_ = t.front();
    start_ = last_.windowLocation;
    offset_ = {};
    velocity_ = {};
    if (!mayStartAt(last_)) fail();
}

void PanGestureRecognizer::touchesMoved(const Touches& t) {
    Touch previous = last_;
    last_ = t.front();
    double dt = last_.timestamp - previous.timestamp;
    // Touches with equal timestamps keep the previous velocity, which avoids dividing by zero. A
    // move of 12 points in 0.016 seconds gives 750.
    if (dt > 0)
        velocity_ = {(last_.windowLocation.x - previous.windowLocation.x) / dt,
                     (last_.windowLocation.y - previous.windowLocation.y) / dt};
    if (state() == State::Possible) {
        // start_ stays where the finger came down, so the translation at Began already holds the
        // more than 10 points moved.
        if (distance(start_, last_.windowLocation) > kMoveSlop) setState(State::Began);
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const Touches& t) {
    last_ = t.front();
    if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
    else
        fail();
}

bool ScreenEdgePanGestureRecognizer::mayStartAt(const Touch& t) const {
    auto w = t.window.lock();
    Rect b = w ? w->bounds() : Screen::bounds();
    Point p = t.windowLocation;
    // One chosen edge within reach is enough: with Left and a window starting at 0, x = 20 may
    // start a pan and x = 21 may not.
    return ((edges & Left) && p.x - b.minX() <= kEdgeWidth) ||
           ((edges & Right) && b.maxX() - p.x <= kEdgeWidth) ||
           ((edges & Top) && p.y - b.minY() <= kEdgeWidth) ||
           ((edges & Bottom) && b.maxY() - p.y <= kEdgeWidth);
}

// --- Swipe -----------------------------------------------------------------------------------

void SwipeGestureRecognizer::touchesBegan(const Touches& t) {
    last_ = t.front();
    start_ = last_.windowLocation;
}

void SwipeGestureRecognizer::touchesEnded(const Touches& t) {
    last_ = t.front();
    double dx = last_.windowLocation.x - start_.x, dy = last_.windowLocation.y - start_.y;
    // The longer axis decides, and a tie goes to the horizontal. dx = 60, dy = -40 is a Right
    // swipe of 60 points; a finger that did not move reads as Left, but its distance of 0 fails
    // the minimum below.
    unsigned dir = std::abs(dx) >= std::abs(dy) ? (dx > 0 ? Right : Left) : (dy > 0 ? Down : Up);
    double dist = std::max(std::abs(dx), std::abs(dy));
    if ((direction & dir) && dist >= kMinimumDistance)
        setState(State::Ended);
    else
        fail();
}

}  // namespace platform::ui
