#pragma once
// The main run loop: tasks, timers and socket I/O, all on one thread, on a real or a virtual clock.
//
// With a virtual clock the loop jumps straight to the next due timer when it is idle. It is idle
// only when no task is ready and no outstanding work is registered (a transfer under way, a job on
// a background queue): while a loopback reply is on its way, virtual time stands still.
//
// Work on the loop has an owner: the application's run under way (the default), or the world around
// the application (the simulated radio and locks, the terminal that drives the program). When the
// application ends (a relaunch), whatever its run left on the loop is dropped unrun, as a process
// that quits takes its timers with it, while the world's work runs on.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "Platform/Foundation/Clock.h"

namespace platform {

class RunLoop : public std::enable_shared_from_this<RunLoop> {
  public:
    // The program's loop: the application's work on it ends with the application
    // (endApplicationRun), the loop does not.
    static constexpr bool kOutlivesApplication = true;
    using Task = std::function<void()>;
    using TimerId = std::uint64_t;
    using IoCallback = std::function<void(int fd, short revents)>;

    // The application's main loop (a single instance in the registry; tests get a fresh one).
    static RunLoop& main();
    static std::shared_ptr<RunLoop> mainShared();
    static std::shared_ptr<RunLoop> create();

    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    void setClock(std::shared_ptr<Clock> clock);
    Clock& clock() const { return *clock_; }
    bool isVirtual() const { return clock_->isVirtual(); }
    Micros now() const { return clock_->now(); }
    TimeInterval nowSeconds() const { return toSeconds(now()); }
    std::int64_t nowMillis() const { return now() / 1000; }

    // Whose work a task, timer or watched socket is: the world's, or a run of the application
    // (numbered from 1, one per launch).
    using Owner = std::uint64_t;
    static constexpr Owner kWorld = 0;
    // The default owner: the application's run under way when the work is posted (from a background
    // job's thread, the run that started the job: OnBehalf).
    static constexpr Owner kRunningApplication = UINT64_MAX;
    Owner applicationRun() const { return run_.load(); }
    // Whether an application runs: from the start, and from beginApplicationRun to endApplicationRun.
    bool applicationRunning() const { return running_.load(); }
    // The application's run ends: its tasks, timers and watched sockets are dropped unrun, and work
    // posted for it later (what its teardown posts, a background job's result) is dropped when it
    // comes.
    void endApplicationRun();
    // The next run begins, when none runs; work posted from here on is its own.
    void beginApplicationRun();
    // While it lives, work this thread posts with the default owner is `owner`'s: a background job
    // posts for the application's run that started it, even after that run has ended.
    class OnBehalf {
      public:
        explicit OnBehalf(Owner owner);
        ~OnBehalf();
        OnBehalf(const OnBehalf&) = delete;
        OnBehalf& operator=(const OnBehalf&) = delete;

      private:
        Owner previous_;
    };

    // Runs the task on the loop's thread, after the tasks posted before it. Safe from any thread.
    void post(Task task) { post(kRunningApplication, std::move(task)); }
    void post(Owner owner, Task task);

    // Whether the caller runs on the loop's thread (the thread that made the loop or last ran it).
    bool isCurrent() const { return std::this_thread::get_id() == thread_.load(); }

    // One-shot timers, on the loop's thread only (from elsewhere, post a task that schedules).
    // Ids are never reused; cancelling a fired id is harmless.
    TimerId postAfter(TimeInterval delay, Task task) {
        return postAfter(kRunningApplication, delay, std::move(task));
    }
    TimerId postAfter(Owner owner, TimeInterval delay, Task task);
    TimerId scheduleAt(Micros when, Task task) {
        return scheduleAt(kRunningApplication, when, std::move(task));
    }
    TimerId scheduleAt(Owner owner, Micros when, Task task);
    bool cancel(TimerId id);
    bool isScheduled(TimerId id) const { return timers_.count(id) != 0; }
    // The time of the next due timer, or -1.
    Micros nextTimerTime() const;

    // Sockets: the callback runs on the loop when poll() reports the events (POLLIN, POLLOUT). On the
    // loop's thread only. Watching an fd again replaces its callback and events.
    void watch(int fd, short events, IoCallback callback) {
        watch(kRunningApplication, fd, events, std::move(callback));
    }
    void watch(Owner owner, int fd, short events, IoCallback callback);
    void unwatch(int fd);

    // Work under way outside the loop's tasks and timers (a transfer, a background job): while a
    // token lives, the virtual clock does not jump. It ends when destroyed or overwritten, so no
    // path can forget to end it. Move-only; keeps its loop alive; made and ended on any thread.
    class [[nodiscard]] Work {
      public:
        Work() = default;
        Work(Work&& other) noexcept = default;
        Work& operator=(Work&& other) noexcept;
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;
        ~Work() { end(); }
        explicit operator bool() const { return loop_ != nullptr; }

      private:
        friend class RunLoop;
        explicit Work(std::shared_ptr<RunLoop> loop);
        void end();
        std::shared_ptr<RunLoop> loop_;
    };
    // The loop must be owned by a shared_ptr (create(), main()).
    Work beginWork();
    int outstanding() const { return outstanding_.load(); }

    // One pass: ready tasks, due timers, socket events. With mayWait the pass may wait (real
    // clock) or jump (virtual clock) to the next timer, but never past `limit` (-1: no limit).
    // Returns false when there was nothing to do and nothing to wait for.
    bool runOnce(bool mayWait = true, Micros limit = -1);

    // Runs until stop() (which is safe from any thread).
    void run();
    void stop();

    // Runs until the condition holds (checked after every pass) or `timeout` seconds of the
    // loop's clock have passed. Returns whether the condition held.
    bool runUntil(const std::function<bool()>& condition, TimeInterval timeout);
    // Runs everything due in the next `seconds`, then sets the clock to the end of that span.
    void runFor(TimeInterval seconds);
    // Runs ready tasks and timers due now, without moving a virtual clock.
    void runUntilIdle();

    // How many tasks, timers and socket callbacks have run so far: while it stands still, nothing the
    // loop runs has changed what the program holds or shows. On the loop's thread only.
    std::uint64_t workRun() const { return workRun_; }

  private:
    struct Timer {
        Micros when;
        std::uint64_t seq;
        Task task;
        Owner owner;
    };
    struct Posted {
        Task task;
        Owner owner;
    };
    struct Watched {
        short events;
        std::shared_ptr<IoCallback> callback;
        Owner owner;
    };
    // The owner a post names: the default resolved to the run it stands for.
    Owner ownerFor(Owner owner) const;
    // Whether work of that owner may still run: the world's, or the run under way.
    bool stillOwned(Owner owner) const {
        return owner == kWorld || (running_.load() && owner == run_.load());
    }
    bool runReadyTasks();
    bool fireDueTimers();
    bool hasPosted();
    bool pollIo(int timeoutMs);
    void wake();
    void enter() { thread_.store(std::this_thread::get_id()); }

    std::shared_ptr<Clock> clock_;
    std::mutex postMutex_;
    std::vector<Posted> posted_;
    std::map<TimerId, Timer> timers_;
    std::set<std::tuple<Micros, std::uint64_t, TimerId>> timerOrder_;
    TimerId nextTimerId_ = 1;
    std::uint64_t nextSeq_ = 1;
    std::unordered_map<int, Watched> watched_;
    std::atomic<int> outstanding_{0};
    std::uint64_t workRun_ = 0;
    std::atomic<Owner> run_{1};
    std::atomic<bool> running_{true};
    int wakeFd_ = -1;
    // Set while the loop may block in poll(): only then does a post need to wake it.
    std::atomic<bool> sleeping_{false};
    std::atomic<bool> stopped_{false};
    std::atomic<std::thread::id> thread_{std::this_thread::get_id()};
};

// A repeating or one-shot timer whose fire date can be moved (armed) or pushed to the distant
// future (paused), as the phone's timers were. Keeps its callback alive until invalidated.
class LoopTimer : public std::enable_shared_from_this<LoopTimer> {
  public:
    // The distant future / past, as fire dates.
    static constexpr Micros kDistantFuture = INT64_MAX / 4;
    static constexpr Micros kDistantPast = INT64_MIN / 4;

    // Made scheduled to fire `interval` seconds from now (paused when `paused`).
    static std::shared_ptr<LoopTimer> create(TimeInterval interval, bool repeats, std::function<void()> fire,
                                             bool paused = false);
    ~LoopTimer();

    void setFireDate(Micros when);
    Micros fireDate() const { return fireDate_; }
    TimeInterval interval() const { return interval_; }
    bool repeats() const { return repeats_; }
    bool isValid() const { return valid_; }
    void invalidate();
    // Fires now, as the phone's fire did: a one-shot timer is then invalid; a repeating one keeps its
    // schedule.
    void fire();

  private:
    LoopTimer(TimeInterval interval, bool repeats, std::function<void()> fire);
    void arm();
    // A scheduled firing: a repeating timer is re-armed one interval on before its callback runs.
    void tick();
    TimeInterval interval_;
    bool repeats_;
    std::function<void()> fire_;
    Micros fireDate_ = kDistantFuture;
    std::weak_ptr<RunLoop> loop_;
    RunLoop::TimerId scheduled_ = 0;
    bool valid_ = true;
};

}  // namespace platform
