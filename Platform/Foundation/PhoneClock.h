#pragma once
// The phone's own clock, which its owner may have set wrong: the run loop's clock moved by that
// setting. The application reads every date from it (a key's window, a stored command's age, the
// times it stores, shows, logs or sends, its time against the service's). Timers and the time a step
// takes keep to the loop's clock, so a 15-second time-out stays 15 seconds whatever the phone shows,
// and the peers (the lock service, the locks) keep clocks of their own.

#include <cstdint>

#include "Platform/Foundation/Clock.h"

namespace platform::phone_clock {

Micros now();
inline TimeInterval nowSeconds() {
    return toSeconds(now());
}
inline std::int64_t nowMillis() {
    return now() / 1000;
}

// How far the phone's clock runs ahead of the loop's (negative: behind); 0 until set.
void setOffset(Micros ahead);
Micros offset();

}  // namespace platform::phone_clock
