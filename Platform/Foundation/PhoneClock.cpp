#include "Platform/Foundation/PhoneClock.h"

#include <atomic>

#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"

namespace platform::phone_clock {

namespace {

// Read from any thread (a background job may date what it makes). The phone's: it outlives the
// application.
struct PhoneClockSetting {
    static constexpr bool kOutlivesApplication = true;
    std::atomic<Micros> offset{0};
};

PhoneClockSetting& setting() {
    return *Registry::shared<PhoneClockSetting>();
}

}  // namespace

Micros now() {
    return RunLoop::main().now() + offset();
}

void setOffset(Micros ahead) {
    setting().offset.store(ahead, std::memory_order_relaxed);
}

Micros offset() {
    return setting().offset.load(std::memory_order_relaxed);
}

}  // namespace platform::phone_clock
