#pragma once
// Clocks behind the main run loop. "Now" in the application always comes from the loop's clock.

#include <atomic>
#include <cstdint>
#include <memory>

namespace platform {

// Microseconds since 1970-01-01 UTC.
using Micros = std::int64_t;
// Seconds, as the phone's time intervals were.
using TimeInterval = double;

constexpr Micros kMicrosPerSecond = 1'000'000;
inline Micros toMicros(TimeInterval seconds) {
    return static_cast<Micros>(seconds * 1e6 + (seconds >= 0 ? 0.5 : -0.5));
}
inline TimeInterval toSeconds(Micros micros) {
    return static_cast<double>(micros) / 1e6;
}

class Clock {
  public:
    virtual ~Clock() = default;
    virtual Micros now() const = 0;
    virtual bool isVirtual() const = 0;
    // Virtual clocks jump forward; the real clock ignores this.
    virtual void advanceTo(Micros) {}
};

class RealClock final : public Clock {
  public:
    Micros now() const override;
    bool isVirtual() const override { return false; }
};

// Starts at a fixed moment and moves only when the run loop advances it. Readable from any thread
// (a background job may ask for "now"); only the loop's thread moves it.
class VirtualClock final : public Clock {
  public:
    // 2026-01-01 00:00:00 UTC unless told otherwise.
    static constexpr Micros kDefaultStart = 1767225600LL * kMicrosPerSecond;
    explicit VirtualClock(Micros start = kDefaultStart) : now_(start) {}
    Micros now() const override { return now_.load(std::memory_order_relaxed); }
    bool isVirtual() const override { return true; }
    void advanceTo(Micros t) override {
        if (t > now()) now_.store(t, std::memory_order_relaxed);
    }

  private:
    std::atomic<Micros> now_;
};

}  // namespace platform
