#pragma once
// A repeating timer that does not keep its target alive. It is made paused, armed with the distant past
// and paused with the distant future by moving its fire date, and calls its target on the main queue.
// With the count limit on (the default of the class operation) the first tick after every setFireDate
// is swallowed, so arming it at once gives the first call one interval later.
//
// The owner keeps the safe timer in a field; destroying it (or invalidate) stops the timer for good.

#include <any>
#include <functional>
#include <memory>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"

class NSSafeTimer : public std::enable_shared_from_this<NSSafeTimer> {
  public:
    // The operation called on the target with the timer's user information.
    using Selector = std::function<void(const std::shared_ptr<void>& target, const std::any& userInfo)>;

    static constexpr platform::Micros kDistantPast = platform::LoopTimer::kDistantPast;
    static constexpr platform::Micros kDistantFuture = platform::LoopTimer::kDistantFuture;

    // A new safe timer, scheduled and paused, with the count limit on.
    static std::shared_ptr<NSSafeTimer> scheduledSafeTimerWithTimeInterval(platform::TimeInterval interval,
                                                                           std::weak_ptr<void> target,
                                                                           Selector selector,
                                                                           std::any userInfo, bool repeats);
    // The same with a member function of the target, taking the user information or nothing.
    template <class T>
    static std::shared_ptr<NSSafeTimer> scheduledSafeTimerWithTimeInterval(
        platform::TimeInterval interval, const std::shared_ptr<T>& target,
        void (T::*selector)(const std::any&), std::any userInfo, bool repeats) {
        return scheduledSafeTimerWithTimeInterval(interval, std::weak_ptr<void>(target), member(selector),
                                                  std::move(userInfo), repeats);
    }
    template <class T>
    static std::shared_ptr<NSSafeTimer> scheduledSafeTimerWithTimeInterval(platform::TimeInterval interval,
                                                                           const std::shared_ptr<T>& target,
                                                                           void (T::*selector)(),
                                                                           std::any userInfo, bool repeats) {
        return scheduledSafeTimerWithTimeInterval(
            interval, std::weak_ptr<void>(target),
            [selector](const std::shared_ptr<void>& t, const std::any&) {
                (static_cast<T*>(t.get())->*selector)();
            },
            std::move(userInfo), repeats);
    }

    // A plain timer with the count limit off and no platform timer yet.
    static std::shared_ptr<NSSafeTimer> create() { return std::shared_ptr<NSSafeTimer>(new NSSafeTimer); }
    ~NSSafeTimer();

    // Stores target and selector, makes the platform timer on the main loop and pauses it.
    void scheduledTimerWithTimeInterval(platform::TimeInterval interval, std::weak_ptr<void> target,
                                        Selector selector, std::any userInfo, bool repeats);

    // Stores the date, resets the swallowed-tick flag and moves the platform timer.
    void setFireDate(platform::Micros date);
    platform::Micros fireDate() const { return fireDate_; }
    // Invalidates the platform timer for good.
    void invalidate();
    // The tick handler of the platform timer.
    void fire(const std::shared_ptr<platform::LoopTimer>& timer);

    bool enableCountLimit() const { return enableCountLimit_; }
    void setEnableCountLimit(bool on) { enableCountLimit_ = on; }
    bool isCouting() const { return isCouting_; }
    void setIsCouting(bool counting) { isCouting_ = counting; }
    std::shared_ptr<platform::LoopTimer> timer() const { return timer_; }
    std::shared_ptr<void> target() const { return target_.lock(); }
    void setTarget(std::weak_ptr<void> target) { target_ = std::move(target); }
    const Selector& selector() const { return selector_; }
    void setSelector(Selector selector) { selector_ = std::move(selector); }
    const std::any& userInfo() const { return userInfo_; }

  private:
    NSSafeTimer() = default;
    template <class T>
    static Selector member(void (T::*selector)(const std::any&)) {
        return [selector](const std::shared_ptr<void>& t, const std::any& info) {
            (static_cast<T*>(t.get())->*selector)(info);
        };
    }

    bool enableCountLimit_ = false;
    bool isCouting_ = false;
    std::shared_ptr<platform::LoopTimer> timer_;
    platform::Micros fireDate_ = kDistantFuture;
    std::weak_ptr<void> target_;
    Selector selector_;
    std::any userInfo_;
};
