/*
 * Wraps a platform timer so that its ticks reach a target held only weakly. Scheduling stores the
 * target and selector, replaces an earlier platform timer and leaves the new one waiting at the
 * distant future until setFireDate moves it. A tick goes through fire, which stops the timer once
 * the target is gone, may swallow the tick, and otherwise posts the call to the main queue.
 */
#include "Utils/NSSafeTimer.h"

std::shared_ptr<NSSafeTimer> NSSafeTimer::scheduledSafeTimerWithTimeInterval(platform::TimeInterval interval,
                                                                             std::weak_ptr<void> target,
                                                                             Selector selector,
                                                                             std::any userInfo,
                                                                             bool repeats) {
    auto timer = create();
    timer->scheduledTimerWithTimeInterval(interval, std::move(target), std::move(selector),
                                          std::move(userInfo), repeats);
    timer->enableCountLimit_ = true;
    return timer;
}

NSSafeTimer::~NSSafeTimer() {
    if (timer_) timer_->invalidate();
}

void NSSafeTimer::scheduledTimerWithTimeInterval(platform::TimeInterval interval, std::weak_ptr<void> target,
                                                 Selector selector, std::any userInfo, bool repeats) {
    target_ = std::move(target);
    selector_ = std::move(selector);
    userInfo_ = std::move(userInfo);
    if (timer_) timer_->invalidate();
    // This object owns timer_, so a shared capture in its callback would form a cycle and the
    // destructor would not run.
    std::weak_ptr<NSSafeTimer> weak = weak_from_this();
    timer_ = platform::LoopTimer::create(
        interval, repeats,
        [weak] {
            if (auto self = weak.lock()) {
                // The local copy keeps the platform timer alive while fire resets timer_.
                auto timer = self->timer_;
                self->fire(timer);
            }
        },
        /*paused=*/true);
    setFireDate(kDistantFuture);
}

void NSSafeTimer::setFireDate(platform::Micros date) {
    fireDate_ = date;
    isCouting_ = false;
    if (timer_) timer_->setFireDate(date);
}

void NSSafeTimer::invalidate() {
    if (timer_) timer_->invalidate();
}

void NSSafeTimer::fire(const std::shared_ptr<platform::LoopTimer>& timer) {
    if (target_.expired()) {
        if (timer) timer->invalidate();
        timer_.reset();
        return;
    }
    if (enableCountLimit_ && !isCouting_) {
        // The flag stays set until the next setFireDate, so later ticks go through.
        isCouting_ = true;
        return;
    }
    if (!selector_) return;
    // The call runs after the tick, on the main queue; the target is read again then.
    platform::RunLoop::main().post([self = shared_from_this()] {
        // The captured self keeps this object alive until the posted call ends, and the locked
        // target lives through the selector.
        if (auto target = self->target_.lock(); target && self->selector_)
            self->selector_(target, self->userInfo_);
    });
}
