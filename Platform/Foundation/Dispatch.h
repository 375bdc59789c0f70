#pragma once
// Dispatch queues: the main queue (the main run loop), a background queue whose jobs count as
// outstanding work of the main loop, and a counting semaphore.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "Platform/Foundation/Clock.h"

namespace platform::dispatch {

using Task = std::function<void()>;

// Runs on the main loop after what is already posted. Safe from any thread.
void async_main(Task task);
// Runs on the main loop `delay` seconds from now (by the loop's clock). Safe from any thread.
void after(TimeInterval delay, Task task);
// Runs on a background thread; `then`, when given, runs on the main loop afterwards.
void async_background(Task task, Task then = nullptr);
// Tests may run background jobs inline on the main loop (as posted tasks) for determinism.
void setBackgroundInline(bool inlineJobs);

class Semaphore {
  public:
    explicit Semaphore(int count = 0) : count_(count) {}
    void signal();
    // Waits at most `timeout` seconds of real time (negative: for ever); false on time-out.
    bool wait(TimeInterval timeout = -1);

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    int count_;
};

}  // namespace platform::dispatch
