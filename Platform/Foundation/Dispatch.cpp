#include "Platform/Foundation/Dispatch.h"

#include <atomic>
#include <thread>

#include "Platform/Foundation/RunLoop.h"

namespace platform::dispatch {

namespace {
std::atomic<bool> g_inline{false};
}

void async_main(Task task) {
    RunLoop::main().post(std::move(task));
}

void after(TimeInterval delay, Task task) {
    auto loop = RunLoop::mainShared();
    if (loop->isCurrent()) {
        loop->postAfter(delay, std::move(task));
        return;
    }
    // Timers belong to the loop's thread: hand the timer over, due when it would have been.
    const Micros when = loop->now() + toMicros(delay < 0 ? 0 : delay);
    loop->post([raw = loop.get(), when, task = std::move(task)]() mutable {
        raw->scheduleAt(when, std::move(task));
    });
}

void setBackgroundInline(bool inlineJobs) {
    g_inline = inlineJobs;
}

void async_background(Task task, Task then) {
    auto loop = RunLoop::mainShared();
    if (g_inline) {
        loop->post([task = std::move(task), then = std::move(then)] {
            task();
            if (then) then();
        });
        return;
    }
    // The job's work ends with the closure, after `then` is posted: the loop sees the result before
    // it may move its clock again. What the job posts is for the application's run that started it.
    std::thread([loop, owner = loop->applicationRun(), work = loop->beginWork(), task = std::move(task),
                 then = std::move(then)]() mutable {
        RunLoop::OnBehalf forStarter(owner);
        task();
        if (then) loop->post(std::move(then));
    }).detach();
}

void Semaphore::signal() {
    {
        std::lock_guard lock(mutex_);
        ++count_;
    }
    cv_.notify_one();
}

bool Semaphore::wait(TimeInterval timeout) {
    std::unique_lock lock(mutex_);
    if (timeout < 0) {
        cv_.wait(lock, [&] { return count_ > 0; });
    } else if (!cv_.wait_for(lock, std::chrono::microseconds(toMicros(timeout)),
                             [&] { return count_ > 0; })) {
        return false;
    }
    --count_;
    return true;
}

}  // namespace platform::dispatch
