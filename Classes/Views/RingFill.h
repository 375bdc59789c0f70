#pragma once
// The timed fill both progress rings share: a safe timer at 180 ticks a second (1/180 s as a
// single-precision number), made paused; each tick adds 1/360 (likewise) to the drawn value while it
// is below the target, and the tick after settles on the target and pauses, so the arc grows by half
// a circle a second and a lower target shows on the next tick. The timer does not keep its view alive.

#include <memory>

#include "Utils/NSSafeTimer.h"

class RingFill {
  public:
    static constexpr double kTickInterval = 0.0055555556900799274;
    static constexpr double kTickStep = 0.0027777778450399637;

    RingFill() = default;
    RingFill(const RingFill&) = delete;
    RingFill& operator=(const RingFill&) = delete;
    ~RingFill() {
        if (timer_) timer_->invalidate();
    }

    // Makes the timer once, calling the view's tick; paused either way.
    template <class T>
    void make(const std::shared_ptr<T>& view, void (T::*tick)()) {
        if (!timer_)
            timer_ = NSSafeTimer::scheduledSafeTimerWithTimeInterval(kTickInterval, view, tick, {}, true);
        pause();
    }
    void pause() {
        if (timer_) timer_->setFireDate(NSSafeTimer::kDistantFuture);
    }
    void resume() {
        if (timer_) timer_->setFireDate(NSSafeTimer::kDistantPast);
    }
    bool isTicking() const { return timer_ && timer_->fireDate() != NSSafeTimer::kDistantFuture; }

    // One tick of the drawn value towards the target.
    void step(double& drawn, double target) {
        if (drawn < target) {
            drawn += kTickStep;
        } else {
            drawn = target;
            pause();
        }
    }

  private:
    std::shared_ptr<NSSafeTimer> timer_;
};
