#pragma once
// Gesture recognisers: tap (with a tap count), long press, swipe, pan and the screen-edge pan.
// The window hands every touch to the recognisers of the hit view and its superviews (deepest
// first) before the view; the first recogniser that begins wins, unless a delegate lets two
// recognise together. A recogniser that recognises cancels the view's touches.

#include <functional>
#include <memory>
#include <vector>

#include "Platform/Foundation/TapWork.h"
#include "Platform/UIKit/View.h"

namespace platform::ui {

class GestureRecognizer;

class GestureRecognizerDelegate {
  public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool shouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    virtual bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer& /*other*/) {
        return false;
    }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
  public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };
    using Action = std::function<void(GestureRecognizer&)>;

    virtual ~GestureRecognizer() = default;
    template <class T>
    static std::shared_ptr<T> make(Action action = {}) {
        auto g = std::make_shared<T>();
        if (action) g->addTarget(std::move(action));
        return g;
    }

    void addTarget(Action action) { targets_.push_back(std::move(action)); }
    // A member function of a target held weakly.
    template <class T, class C>
    void addTarget(const std::shared_ptr<T>& target, void (C::*method)(GestureRecognizer&)) {
        std::weak_ptr<T> weak = target;
        addTarget([weak, method](GestureRecognizer& g) {
            if (auto t = weak.lock()) (static_cast<C*>(t.get())->*method)(g);
        });
    }
    void removeAllTargets() { targets_.clear(); }

    State state() const { return state_; }
    ViewPtr view() const { return view_.lock(); }
    bool enabled = true;
    bool cancelsTouchesInView = true;
    std::weak_ptr<GestureRecognizerDelegate> delegate;
    // Where the gesture is (its latest touch), in a view's coordinates (null: the window's).
    Point locationIn(const View* view) const;

    // --- Driven by the window.
    virtual void touchesBegan(const Touches&) {}
    virtual void touchesMoved(const Touches&) {}
    virtual void touchesEnded(const Touches&) {}
    virtual void touchesCancelled(const Touches&);
    // Whether the recogniser has begun or recognised in the current sequence.
    bool isActive() const {
        return state_ == State::Began || state_ == State::Changed || state_ == State::Ended;
    }
    void reset();
    // Set by the window when another recogniser won the sequence.
    void fail() { state_ = State::Failed; }
    std::function<bool(GestureRecognizer&)> arbiter;  // set by the window: may this one begin now?

  protected:
    // Moves to a new state; beginning (Began, or Ended straight from Possible) asks the delegate,
    // the view and the window's arbiter first. Returns false when the recogniser failed instead.
    bool setState(State s);
    // Calls the targets with the recogniser's state.
    virtual void sendActions();
    Touch last_;

  private:
    friend class View;
    std::weak_ptr<View> view_;
    std::vector<Action> targets_;
    State state_ = State::Possible;
};
using GestureRecognizerPtr = std::shared_ptr<GestureRecognizer>;

// Counts the taps of a quick run from the one after the last it took, so that one of a single tap
// takes each tap of a double tap. Its targets run as its tap's work, as a button's actions do
// (`platform::tap_work`): while work started by its last tap is out (a request, a screen moving
// in), a tap is taken and does nothing.
class TapGestureRecognizer : public GestureRecognizer {
  public:
    int numberOfTapsRequired = 1;
    int numberOfTouchesRequired = 1;
    // Off for a tap that starts no work of its own and must act on every tap (one that ends editing).
    bool holdsItsWork = true;
    void touchesBegan(const Touches&) override;
    void touchesMoved(const Touches&) override;
    void touchesEnded(const Touches&) override;

  protected:
    void sendActions() override;

  private:
    void failRun();
    // Its run's taps already counted: those up to the last it took or failed on.
    int counted_ = 0;
    int seen_ = 0;  // the tap count of its last touch
    Point start_;
    platform::tap_work::Holder work_;
};

class LongPressGestureRecognizer : public GestureRecognizer {
  public:
    ~LongPressGestureRecognizer() override;
    double minimumPressDuration = 0.5;
    double allowableMovement = 10;
    void touchesBegan(const Touches&) override;
    void touchesMoved(const Touches&) override;
    void touchesEnded(const Touches&) override;
    void touchesCancelled(const Touches&) override;

  private:
    void cancelTimer();
    Point start_;
    std::uint64_t timer_ = 0;
};

class PanGestureRecognizer : public GestureRecognizer {
  public:
    // The movement since the pan began, in a view's coordinates.
    Point translationIn(const View* view) const;
    void setTranslation(Point t, const View* view);
    // Points per second of the last move.
    Point velocityIn(const View* view) const;
    void touchesBegan(const Touches&) override;
    void touchesMoved(const Touches&) override;
    void touchesEnded(const Touches&) override;

  protected:
    // Whether a pan may start from this point (the edge pan narrows it).
    virtual bool mayStartAt(const Touch&) const { return true; }
    Point start_, offset_, velocity_;
};

class ScreenEdgePanGestureRecognizer : public PanGestureRecognizer {
  public:
    enum Edge : unsigned { Top = 1, Left = 2, Bottom = 4, Right = 8 };
    unsigned edges = Left;
    static constexpr double kEdgeWidth = 20;

  protected:
    bool mayStartAt(const Touch& t) const override;
};

class SwipeGestureRecognizer : public GestureRecognizer {
  public:
    enum Direction : unsigned { Right = 1, Left = 2, Up = 4, Down = 8 };
    unsigned direction = Right;
    static constexpr double kMinimumDistance = 50;
    void touchesBegan(const Touches&) override;
    void touchesEnded(const Touches&) override;

  private:
    Point start_;
};

}  // namespace platform::ui
