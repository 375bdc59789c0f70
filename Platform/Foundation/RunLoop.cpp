/*
 * Runs posted tasks, timers and descriptor callbacks one at a time on the thread that drives the
 * loop. Other threads hand in work with post, which queues under a mutex and wakes a sleeping poll
 * through an eventfd; the timer and descriptor tables have no lock. A pass runs the posted tasks,
 * then the due timers, then polls, and a virtual clock jumps to the next timer where a real one
 * sleeps. Work carries an owner, and what belongs to an application run is dropped when that run
 * ends. LoopTimer adds repeating, movable timers on top.
 */
#include "Platform/Foundation/RunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <climits>

#include "Platform/Foundation/Registry.h"

namespace platform {

namespace {
// The owner a background job's thread posts for (OnBehalf); the default owner on other threads.
thread_local RunLoop::Owner onBehalfOf = RunLoop::kRunningApplication;
}  // namespace

// Microseconds since the Unix epoch on the system's wall clock, so the loop's times can serve as
// dates too.
Micros RealClock::now() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::shared_ptr<RunLoop> RunLoop::create() {
    return std::make_shared<RunLoop>();
}
std::shared_ptr<RunLoop> RunLoop::mainShared() {
    return Registry::shared<RunLoop>();
}
RunLoop& RunLoop::main() {
    return *mainShared();
}

RunLoop::RunLoop() : clock_(std::make_shared<RealClock>()) {
    // Non-blocking, so that the read loop in pollIo ends once the counter is drained.
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

RunLoop::~RunLoop() {
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void RunLoop::setClock(std::shared_ptr<Clock> clock) {
    clock_ = std::move(clock);
}

void RunLoop::wake() {
    std::uint64_t one = 1;
    // The result can be ignored: a write refused because the counter is full leaves it nonzero,
    // which wakes the poll all the same.
    [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
}

RunLoop::OnBehalf::OnBehalf(Owner owner) : previous_(onBehalfOf) {
    onBehalfOf = owner;
}

RunLoop::OnBehalf::~OnBehalf() {
    onBehalfOf = previous_;
}

RunLoop::Owner RunLoop::ownerFor(Owner owner) const {
    // An explicit owner wins, then the one OnBehalf set for this thread, then the current run.
    // With OnBehalf(3) in force, a job that posts during run 4 is tagged 3 and not taken for the
    // new run's.
    if (owner != kRunningApplication) return owner;
    return onBehalfOf != kRunningApplication ? onBehalfOf : run_.load();
}

void RunLoop::endApplicationRun() {
    const Owner ended = run_.load();
    {
        std::lock_guard lock(postMutex_);
        std::erase_if(posted_, [ended](const Posted& p) { return p.owner == ended; });
        // Cleared under the mutex that post holds while it checks the owner: a post from another
        // thread is either queued in time to be erased above, or comes after the flag has changed.
        running_ = false;
    }
    std::erase_if(timers_, [this, ended](const auto& entry) {
        const auto& [id, timer] = entry;
        if (timer.owner != ended) return false;
        // timerOrder_ mirrors timers_, and fireDueTimers expects each id in the order to have its
        // timer, so both lose the entry together.
        timerOrder_.erase({timer.when, timer.seq, id});
        return true;
    });
    std::erase_if(watched_, [ended](const auto& entry) { return entry.second.owner == ended; });
}

void RunLoop::beginApplicationRun() {
    std::lock_guard lock(postMutex_);
    if (running_.load()) return;
    // A fresh number keeps late work of an earlier run from passing for this one's.
    ++run_;
    running_ = true;
}

void RunLoop::post(Owner owner, Task task) {
    {
        std::lock_guard lock(postMutex_);
        owner = ownerFor(owner);
        // A result that comes for an application that has ended is dropped.
        if (!stillOwned(owner)) return;
        posted_.push_back({std::move(task), owner});
    }
    // The loop checks for posted tasks after announcing that it may sleep, so a post it cannot see
    // there finds it announced here.
    if (sleeping_.load()) wake();
}

bool RunLoop::hasPosted() {
    std::lock_guard lock(postMutex_);
    return !posted_.empty();
}

RunLoop::TimerId RunLoop::postAfter(Owner owner, TimeInterval delay, Task task) {
    return scheduleAt(owner, now() + toMicros(delay < 0 ? 0 : delay), std::move(task));
}

RunLoop::TimerId RunLoop::scheduleAt(Owner owner, Micros when, Task task) {
    // An id is handed out even when no timer is set; cancelling it just answers false.
    TimerId id = nextTimerId_++;
    owner = ownerFor(owner);
    if (!stillOwned(owner)) return id;  // an application that has ended sets no timer
    // Breaks ties: timers due at the same microsecond fire in the order they were set.
    std::uint64_t seq = nextSeq_++;
    timers_.emplace(id, Timer{when, seq, std::move(task), owner});
    timerOrder_.emplace(when, seq, id);
    return id;
}

bool RunLoop::cancel(TimerId id) {
    // A firing timer has already left both tables, so cancelling it from its own callback answers
    // false.
    auto it = timers_.find(id);
    if (it == timers_.end()) return false;
    timerOrder_.erase({it->second.when, it->second.seq, id});
    timers_.erase(it);
    return true;
}

Micros RunLoop::nextTimerTime() const {
    return timerOrder_.empty() ? -1 : std::get<0>(*timerOrder_.begin());
}

void RunLoop::watch(Owner owner, int fd, short events, IoCallback callback) {
    owner = ownerFor(owner);
    if (!stillOwned(owner)) return;
    // Watching a descriptor again replaces its entry. The callback is shared so that pollIo can
    // hold it while it runs and recognise a replacement by its address.
    watched_[fd] = {events, std::make_shared<IoCallback>(std::move(callback)), owner};
}

void RunLoop::unwatch(int fd) {
    watched_.erase(fd);
}

RunLoop::Work RunLoop::beginWork() {
    // Needs a loop owned by a shared_ptr, as create() makes it; the Work then keeps the loop alive
    // until it ends.
    return Work(shared_from_this());
}

RunLoop::Work::Work(std::shared_ptr<RunLoop> loop) : loop_(std::move(loop)) {
    ++loop_->outstanding_;
}

RunLoop::Work& RunLoop::Work::operator=(Work&& other) noexcept {
    if (this != &other) {
        // The work held until now ends first, or its count would never come down.
        end();
        loop_ = std::move(other.loop_);
    }
    return *this;
}

void RunLoop::Work::end() {
    // Empty once ended or moved from, so each work lowers the count once. The count drops before
    // the wake, so the woken loop sees it.
    if (!loop_) return;
    --loop_->outstanding_;
    loop_->wake();
    loop_.reset();
}

bool RunLoop::runReadyTasks() {
    std::vector<Posted> batch;
    {
        std::lock_guard lock(postMutex_);
        // The whole queue is taken at once: no lock is held while tasks run, and what they post
        // waits for the next pass.
        batch.swap(posted_);
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
        // A task before it in the batch may have ended the application.
        if (!stillOwned(batch[i].owner)) continue;
        try {
            ++workRun_;
            batch[i].task();
        } catch (...) {
            // A task must not throw; if one does, the tasks after it still run, in order.
            std::lock_guard lock(postMutex_);
            posted_.insert(posted_.begin(), std::make_move_iterator(batch.begin() + i + 1),
                           std::make_move_iterator(batch.end()));
            throw;
        }
    }
    return !batch.empty();
}

bool RunLoop::fireDueTimers() {
    bool any = false;
    // Only timers due at the start of the pass fire in it, so a timer re-armed for "now" by its own
    // callback cannot starve the loop.
    const Micros t = now();
    // The time alone would let through a timer re-armed for exactly t; its newer sequence number
    // stops it.
    const std::uint64_t seqLimit = nextSeq_;
    while (!timerOrder_.empty()) {
        auto [when, seq, id] = *timerOrder_.begin();
        if (when > t || seq >= seqLimit) break;
        timerOrder_.erase(timerOrder_.begin());
        // Taken out of the table before it runs, so the callback may cancel or set timers without
        // destroying the task being run.
        auto node = timers_.extract(id);
        any = true;
        ++workRun_;
        node.mapped().task();
    }
    return any;
}

bool RunLoop::pollIo(int timeoutMs) {
    struct Source {
        int fd;
        std::shared_ptr<IoCallback> callback;
    };
    std::vector<pollfd> fds;
    std::vector<Source> sources;
    fds.reserve(watched_.size() + 1);
    sources.reserve(watched_.size());
    // The wake descriptor takes slot 0, so fds[i] belongs to sources[i - 1] below.
    fds.push_back({wakeFd_, POLLIN, 0});
    for (auto& [fd, entry] : watched_) {
        fds.push_back({fd, entry.events, 0});
        sources.push_back({fd, entry.callback});
    }
    if (timeoutMs != 0) {
        // Were the queue checked before this is set, a post between the two steps would go unseen
        // and the poll would sleep on.
        sleeping_.store(true);
        if (hasPosted()) timeoutMs = 0;
    }
    int n = ::poll(fds.data(), fds.size(), timeoutMs);
    sleeping_.store(false);
    if (n <= 0) return false;
    bool any = false;
    if (fds[0].revents) {
        std::uint64_t value;
        while (::read(wakeFd_, &value, sizeof value) > 0) {
        }
    }
    for (size_t i = 1; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        // Skip a source unwatched by an earlier callback, or replaced by a new one on a reused fd.
        auto it = watched_.find(fds[i].fd);
        // The pointer held here keeps the old callback's address from being reused, so equal
        // pointers mean the same registration.
        const auto& source = sources[i - 1];
        if (it == watched_.end() || it->second.callback != source.callback) continue;
        any = true;
        ++workRun_;
        (*source.callback)(fds[i].fd, fds[i].revents);
    }
    return any;
}

// `limit` is an absolute time, negative for none. The answer is false only under a virtual clock
// with nothing to move towards: no outstanding work, no ready source, no timer and no limit.
bool RunLoop::runOnce(bool mayWait, Micros limit) {
    enter();
    bool did = runReadyTasks();
    did = fireDueTimers() || did;
    if (did || !mayWait || hasPosted()) {
        // A glance without waiting, so that a steady run of tasks or timers cannot keep the
        // sockets from being served.
        if (!watched_.empty()) pollIo(0);
        return true;
    }

    const Micros next = nextTimerTime();
    if (clock_->isVirtual()) {
        if (outstanding_ > 0) {
            // Something is on its way from outside the loop: wait for it in real time.
            pollIo(20);
            return true;
        }
        // Work ends after its result is posted, so a result is visible here once the count is 0.
        if (hasPosted()) return true;
        if (!watched_.empty() && pollIo(0)) return true;
        Micros target = next;
        // With a timer at 900 and a limit of 500 the clock stops at 500 and the timer does not
        // fire; with a timer at 300 it goes to 300 and fires it.
        if (limit >= 0 && (target < 0 || target > limit)) target = limit;
        if (target < 0) return false;
        clock_->advanceTo(target);
        fireDueTimers();
        return true;
    }

    int timeoutMs = -1;  // nothing due: wait for a socket or a post from another thread
    Micros until = next;
    if (limit >= 0 && (until < 0 || until > limit)) until = limit;
    if (until >= 0) {
        Micros wait = until - now();
        // Rounded up to whole milliseconds: 1500 microseconds wait 2 ms, as waking after 1 ms
        // would find the timer not yet due.
        timeoutMs = wait <= 0 ? 0 : static_cast<int>(std::min<Micros>((wait + 999) / 1000, INT_MAX));
    }
    pollIo(timeoutMs);
    runReadyTasks();
    fireDueTimers();
    return true;
}

void RunLoop::run() {
    stopped_ = false;
    while (!stopped_) runOnce(true);
}

void RunLoop::stop() {
    stopped_ = true;
    // Ends a poll that is already asleep; the flag alone would be noticed only after it returned.
    wake();
}

// Drives the loop itself and answers what the condition last said. The timeout is in the loop's
// time, so under a virtual clock a long one need not take as long in reality.
bool RunLoop::runUntil(const std::function<bool()>& condition, TimeInterval timeout) {
    const Micros deadline = now() + toMicros(timeout);
    while (true) {
        if (condition()) return true;
        if (now() >= deadline) return condition();
        if (!runOnce(true, deadline) && clock_->isVirtual()) {
            clock_->advanceTo(deadline);
        }
    }
}

void RunLoop::runFor(TimeInterval seconds) {
    const Micros deadline = now() + toMicros(seconds);
    while (now() < deadline) {
        if (!runOnce(true, deadline) && clock_->isVirtual()) clock_->advanceTo(deadline);
    }
    // Work that became ready in the last pass still runs, including timers due exactly at the
    // deadline.
    runUntilIdle();
}

void RunLoop::runUntilIdle() {
    // runOnce(false) answers true on each path, so the break ends this loop: nothing posted, and
    // no timer due by now.
    while (runOnce(false)) {
        const Micros next = nextTimerTime();
        if (!hasPosted() && (next < 0 || next > now())) break;
    }
}

// ---- LoopTimer

LoopTimer::LoopTimer(TimeInterval interval, bool repeats, std::function<void()> fire)
    : interval_(interval), repeats_(repeats), fire_(std::move(fire)), loop_(RunLoop::mainShared()) {}

std::shared_ptr<LoopTimer> LoopTimer::create(TimeInterval interval, bool repeats, std::function<void()> fire,
                                             bool paused) {
    std::shared_ptr<LoopTimer> timer(new LoopTimer(interval, repeats, std::move(fire)));
    auto loop = timer->loop_.lock();
    // Armed here and not in the constructor, because arm() needs weak_from_this, which works only
    // once a shared_ptr owns the timer.
    timer->setFireDate(paused ? kDistantFuture : loop->now() + toMicros(interval));
    return timer;
}

LoopTimer::~LoopTimer() {
    if (auto loop = loop_.lock(); loop && scheduled_) loop->cancel(scheduled_);
}

void LoopTimer::setFireDate(Micros when) {
    if (!valid_) return;
    fireDate_ = when;
    arm();
}

void LoopTimer::arm() {
    auto loop = loop_.lock();
    if (!loop) return;
    if (scheduled_) loop->cancel(scheduled_);
    scheduled_ = 0;
    // The distant future means paused: the timer stays valid with nothing in the loop, and a later
    // setFireDate starts it again.
    if (!valid_ || fireDate_ >= kDistantFuture) return;
    // Weak, so a pending firing does not keep the timer alive; dropping the last reference cancels
    // it.
    std::weak_ptr<LoopTimer> weak = weak_from_this();
    scheduled_ = loop->scheduleAt(fireDate_, [weak] {
        if (auto self = weak.lock()) {
            self->scheduled_ = 0;
            self->tick();
        }
    });
}

void LoopTimer::invalidate() {
    if (!valid_) return;
    // Final: setFireDate, tick and fire do nothing on an invalid timer. Clearing fire_ below also
    // releases what the callback captured.
    valid_ = false;
    if (auto loop = loop_.lock(); loop && scheduled_) loop->cancel(scheduled_);
    scheduled_ = 0;
    fire_ = nullptr;
}

void LoopTimer::tick() {
    if (!valid_) return;
    if (!repeats_) {
        fire();
        return;
    }
    auto loop = loop_.lock();
    const Micros now = loop ? loop->now() : 0;
    // An interval of zero or less becomes 100 microseconds, so the date moves on. With a 1 s
    // interval due at 10.0, running at 10.3 gives 11.0 next; running at 12.5 gives 13.5, and the
    // missed firings are skipped.
    const Micros step = toMicros(interval_ > 0 ? interval_ : 0.0001);
    // The next firing keeps the phase unless the timer fell behind (or was armed in the past).
    fireDate_ = (fireDate_ + step > now) ? fireDate_ + step : now + step;
    // Armed before the callback runs, so the callback has the last word if it invalidates the
    // timer or moves its date.
    arm();
    fire();
}

void LoopTimer::fire() {
    if (!valid_) return;
    // The callback may drop the last outside reference to this timer.
    auto keep = shared_from_this();
    auto callback = fire_;  // the callback may invalidate or re-arm the timer
    if (!repeats_) {
        // A one-shot timer is spent before its callback runs, so moving its date from inside the
        // callback has no effect.
        valid_ = false;
        fireDate_ = kDistantFuture;
        if (scheduled_) {
            if (auto loop = loop_.lock()) loop->cancel(scheduled_);
            scheduled_ = 0;
        }
        fire_ = nullptr;
    }
    if (callback) callback();
}

}  // namespace platform
