#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/RunLoop.h"
#include "tests/support/LockAppTest.h"

using namespace platform;
using testing_support::LockAppTest;

class RunLoopTest : public LockAppTest {};

TEST_F(RunLoopTest, TwoHourTimerRunsAtOnceOnTheVirtualClock) {
    const Micros start = loop().now();
    bool fired = false;
    loop().postAfter(7200, [&] { fired = true; });
    // A single pass: the idle loop jumps to the timer instead of sleeping until it is due.
    EXPECT_TRUE(loop().runOnce(true));
    EXPECT_TRUE(fired);
    EXPECT_EQ(loop().now() - start, 7200 * kMicrosPerSecond);
}

TEST_F(RunLoopTest, TasksRunInOrderAndTimersByTimeThenOrder) {
    std::vector<int> order;
    loop().postAfter(2, [&] { order.push_back(4); });
    loop().postAfter(1, [&] { order.push_back(2); });
    loop().postAfter(1, [&] { order.push_back(3); });
    loop().post([&] { order.push_back(1); });
    runFor(3);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(RunLoopTest, CancelledTimerNeverFires) {
    bool fired = false;
    auto id = loop().postAfter(1, [&] { fired = true; });
    EXPECT_TRUE(loop().cancel(id));
    EXPECT_FALSE(loop().cancel(id));
    runFor(5);
    EXPECT_FALSE(fired);
}

TEST_F(RunLoopTest, ClockDoesNotJumpWhileWorkIsOutstanding) {
    bool timedOut = false;
    bool replied = false;
    loop().postAfter(15, [&] { timedOut = true; });
    std::thread worker([&, work = loop().beginWork()] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        loop().post([&] { replied = true; });
    });
    const Micros start = loop().now();
    EXPECT_TRUE(runUntil([&] { return replied; }, 60));
    worker.join();
    EXPECT_FALSE(timedOut);
    EXPECT_LT(loop().now() - start, kMicrosPerSecond);
}

TEST_F(RunLoopTest, BackgroundJobReportsBackOnMain) {
    const auto mainThread = std::this_thread::get_id();
    std::thread::id jobThread, thenThread;
    bool done = false;
    dispatch::async_background([&] { jobThread = std::this_thread::get_id(); },
                               [&] {
                                   thenThread = std::this_thread::get_id();
                                   done = true;
                               });
    EXPECT_TRUE(runUntil([&] { return done; }, 10));
    EXPECT_NE(jobThread, mainThread);
    EXPECT_EQ(thenThread, mainThread);
    // The job's work ends with its thread, so the clock may jump again.
    EXPECT_TRUE(runUntil([&] { return loop().outstanding() == 0; }, 10));
}

TEST_F(RunLoopTest, WorkEndsWithTheLastTokenThatHoldsIt) {
    auto work = loop().beginWork();
    EXPECT_TRUE(work);
    EXPECT_EQ(loop().outstanding(), 1);
    {
        RunLoop::Work moved = std::move(work);
        EXPECT_FALSE(work);  // NOLINT(bugprone-use-after-move): a moved-from token holds nothing
        EXPECT_EQ(loop().outstanding(), 1);
        work = std::move(moved);
    }
    EXPECT_EQ(loop().outstanding(), 1);
    auto& same = work;
    work = std::move(same);
    EXPECT_EQ(loop().outstanding(), 1);
    // Overwriting a live token ends its work; the new one goes on.
    auto second = loop().beginWork();
    EXPECT_EQ(loop().outstanding(), 2);
    work = std::move(second);
    EXPECT_EQ(loop().outstanding(), 1);
    work = {};
    EXPECT_EQ(loop().outstanding(), 0);
    bool fired = false;
    loop().postAfter(3600, [&] { fired = true; });
    EXPECT_TRUE(runUntil([&] { return fired; }, 3601));

    // A token keeps its loop alive: a detached job may end its work after the loop's owner let go.
    auto other = RunLoop::create();
    std::weak_ptr<RunLoop> watched = other;
    auto onOther = other->beginWork();
    other.reset();
    EXPECT_FALSE(watched.expired());
    onOther = {};
    EXPECT_TRUE(watched.expired());
}

TEST_F(RunLoopTest, RunUntilGivesUpAtItsTimeout) {
    const Micros start = loop().now();
    EXPECT_FALSE(runUntil([] { return false; }, 15));
    EXPECT_EQ(loop().now() - start, 15 * kMicrosPerSecond);
}

TEST_F(RunLoopTest, RepeatingTimerArmedWithDistantPastFiresAtOnceThenEveryInterval) {
    std::vector<Micros> fires;
    const Micros start = loop().now();
    auto timer = LoopTimer::create(
        2, true, [&] { fires.push_back(loop().now() - start); }, /*paused=*/true);
    runFor(10);
    EXPECT_TRUE(fires.empty());
    timer->setFireDate(LoopTimer::kDistantPast);
    runFor(5);
    ASSERT_EQ(fires.size(), 3u);
    EXPECT_EQ(fires[0], 10 * kMicrosPerSecond);
    EXPECT_EQ(fires[1], 12 * kMicrosPerSecond);
    EXPECT_EQ(fires[2], 14 * kMicrosPerSecond);
    timer->setFireDate(LoopTimer::kDistantFuture);
    runFor(10);
    EXPECT_EQ(fires.size(), 3u);
    timer->invalidate();
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, OneShotTimerIsInvalidAfterFiring) {
    int count = 0;
    auto timer = LoopTimer::create(1, false, [&] { ++count; });
    runFor(3);
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, DroppedTimerNeverFires) {
    int count = 0;
    {
        auto timer = LoopTimer::create(1, true, [&] { ++count; });
    }
    runFor(3);
    EXPECT_EQ(count, 0);
}

TEST_F(RunLoopTest, LoopbackReplyOverASocketKeepsTheTimeOutFromFiringEarly) {
    // A request goes out on a socket; the peer (another thread) answers after a real delay. The transport
    // counts the request as outstanding until the reply is read, so the 15-second time-out must wait.
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    bool timedOut = false;
    std::string reply;
    auto timeout = loop().postAfter(15, [&] { timedOut = true; });
    auto work = loop().beginWork();
    loop().watch(pair[0], POLLIN, [&](int fd, short) {
        char buffer[64];
        auto n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) reply.assign(buffer, n);
        loop().unwatch(fd);
        loop().cancel(timeout);
        work = {};
    });
    std::thread peer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        ASSERT_EQ(::write(pair[1], "HH0000", 6), 6);
    });
    const Micros start = loop().now();
    EXPECT_TRUE(runUntil([&] { return !reply.empty(); }, 60));
    peer.join();
    EXPECT_EQ(reply, "HH0000");
    EXPECT_FALSE(timedOut);
    EXPECT_LT(loop().now() - start, kMicrosPerSecond);
    runFor(30);
    EXPECT_FALSE(timedOut);
    ::close(pair[0]);
    ::close(pair[1]);
}

// Two sockets are readable in the same pass; whichever callback runs first removes the other's source
// (or replaces it on the same fd). The event poll() already reported for the old source is stale: it is
// not delivered, and a replacing source hears only of events from the next pass on.
TEST_F(RunLoopTest, AnFdEventOfASourceRemovedEarlierInTheSamePassIsNotDelivered) {
    for (bool replace : {false, true}) {
        int pairs[2][2];
        for (auto& pair : pairs) ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        std::vector<int> delivered, replacement;
        for (int i : {0, 1}) {
            const int other = pairs[1 - i][0];
            loop().watch(pairs[i][0], POLLIN, [&, i, other](int fd, short) {
                char byte;
                EXPECT_EQ(::read(fd, &byte, 1), 1);
                delivered.push_back(i);
                if (!replace) {
                    loop().unwatch(other);
                    return;
                }
                loop().watch(other, POLLIN, [&](int fd, short) {
                    replacement.push_back(fd);
                    loop().unwatch(fd);
                });
            });
        }
        for (auto& pair : pairs) ASSERT_EQ(::write(pair[1], "x", 1), 1);
        loop().runOnce(false);
        ASSERT_EQ(delivered.size(), 1u) << replace;
        EXPECT_TRUE(replacement.empty()) << replace;
        // The event is still pending on the socket: the replacing source gets it on the next pass.
        loop().runOnce(false);
        EXPECT_EQ(replacement, replace ? std::vector<int>{pairs[1 - delivered[0]][0]} : std::vector<int>{})
            << replace;
        EXPECT_EQ(delivered.size(), 1u) << replace;
        for (auto& pair : pairs) {
            loop().unwatch(pair[0]);
            ::close(pair[0]);
            ::close(pair[1]);
        }
    }
}

TEST_F(RunLoopTest, DelayedWorkFromABackgroundThreadRunsOnTheLoopWhenDue) {
    bool ran = false;
    Micros at = 0;
    const Micros start = loop().now();
    std::thread([&] {
        dispatch::after(5, [&] {
            ran = true;
            at = loop().now();
        });
    }).join();
    EXPECT_TRUE(runUntil([&] { return ran; }, 60));
    EXPECT_EQ(at - start, 5 * kMicrosPerSecond);
}

TEST_F(RunLoopTest, AThrowingTaskLosesNoTaskAfterIt) {
    std::vector<int> order;
    loop().post([&] { order.push_back(1); });
    loop().post([] { throw std::runtime_error("bad task"); });
    loop().post([&] { order.push_back(3); });
    EXPECT_THROW(loop().runUntilIdle(), std::runtime_error);
    loop().runUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

TEST_F(RunLoopTest, FiringARepeatingTimerByHandKeepsItsSchedule) {
    std::vector<Micros> fires;
    const Micros start = loop().now();
    auto timer =
        LoopTimer::create(2, true, [&] { fires.push_back((loop().now() - start) / kMicrosPerSecond); });
    runFor(1);
    timer->fire();
    runFor(4);
    EXPECT_EQ(fires, (std::vector<Micros>{1, 2, 4}));
    EXPECT_TRUE(timer->isValid());
}

TEST_F(RunLoopTest, TimerMovedInsideItsOwnCallback) {
    int count = 0;
    std::shared_ptr<LoopTimer> timer;
    timer = LoopTimer::create(1, true, [&] {
        if (++count == 2) timer->setFireDate(LoopTimer::kDistantFuture);  // paused by its own tick
    });
    runFor(10);
    EXPECT_EQ(count, 2);
    timer->setFireDate(loop().now() + 3 * kMicrosPerSecond);
    runFor(3);
    EXPECT_EQ(count, 3);
}

TEST_F(RunLoopTest, StopFromAnotherThreadEndsRun) {
    // Real clock: run() blocks until another thread asks it to stop.
    // The stop comes only once the loop is running its first task, so no sleep decides the order.
    loop().setClock(std::make_shared<RealClock>());
    dispatch::Semaphore running;
    bool ranFirstTask = false;
    loop().post([&] {
        ranFirstTask = true;
        running.signal();
    });
    std::thread stopper([&] {
        running.wait(10);
        loop().stop();
    });
    loop().run();
    stopper.join();
    EXPECT_TRUE(ranFirstTask);
}

TEST_F(RunLoopTest, SemaphoreCountsSignals) {
    dispatch::Semaphore semaphore(1);
    EXPECT_TRUE(semaphore.wait(0));
    EXPECT_FALSE(semaphore.wait(0));
    std::thread signaller([&] { semaphore.signal(); });
    EXPECT_TRUE(semaphore.wait());
    signaller.join();
}

TEST_F(RunLoopTest, InlineBackgroundJobsRunAsPostedTasks) {
    dispatch::setBackgroundInline(true);
    std::vector<int> order;
    dispatch::async_background([&] { order.push_back(1); }, [&] { order.push_back(2); });
    loop().post([&] { order.push_back(3); });
    EXPECT_TRUE(order.empty());
    loop().runUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// An application that ends takes its work on the loop with it, whatever its kind (a posted task, a
// timer, a watched socket, a job's result that comes later, what its teardown posts), while the
// world's work runs on; the next run's work runs as usual.
TEST_F(RunLoopTest, AnEndedApplicationsWorkNeverRunsAndTheWorldsRunsOn) {
    std::vector<std::string> ran;
    const auto note = [&ran](std::string what) { return [&ran, what] { ran.push_back(what); }; };
    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
    int worldSockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, worldSockets), 0);

    loop().post(note("app task"));
    loop().postAfter(1, note("app timer"));
    loop().watch(sockets[0], POLLIN, [&](int, short) { ran.push_back("app socket"); });
    loop().post(RunLoop::kWorld, note("world task"));
    loop().postAfter(RunLoop::kWorld, 1, note("world timer"));
    loop().watch(RunLoop::kWorld, worldSockets[0], POLLIN, [&](int fd, short) {
        char byte;
        EXPECT_EQ(::read(fd, &byte, 1), 1);
        ran.push_back("world socket");
    });
    // A job of the application that reports after it has ended, from its thread and with its result.
    dispatch::Semaphore ended;
    std::atomic<bool> jobDone{false};
    dispatch::async_background(
        [&] {
            ended.wait();
            loop().post(note("job's post"));
            jobDone = true;
        },
        note("job's result"));

    loop().endApplicationRun();
    EXPECT_FALSE(loop().applicationRunning());
    loop().post(note("teardown's post"));
    loop().postAfter(0.5, note("teardown's timer"));
    ended.signal();
    ASSERT_TRUE(runUntil([&] { return jobDone && loop().outstanding() == 0; }, 10));
    ASSERT_EQ(::write(sockets[1], "x", 1), 1);
    ASSERT_EQ(::write(worldSockets[1], "x", 1), 1);
    runFor(2);
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, (std::vector<std::string>{"world socket", "world task", "world timer"}));

    ran.clear();
    const auto endedRun = loop().applicationRun();
    loop().beginApplicationRun();
    EXPECT_TRUE(loop().applicationRunning());
    EXPECT_NE(loop().applicationRun(), endedRun);
    loop().post(note("next run's task"));
    loop().postAfter(1, note("next run's timer"));
    loop().post(endedRun, note("for the ended run"));
    runFor(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"next run's task", "next run's timer"}));
    loop().unwatch(worldSockets[0]);
    for (int fd : {sockets[0], sockets[1], worldSockets[0], worldSockets[1]}) ::close(fd);
}

// A task that ends the application keeps the tasks posted with it from running.
TEST_F(RunLoopTest, TasksOfTheSamePassAfterTheEndDoNotRun) {
    std::vector<int> ran;
    loop().post([&] {
        ran.push_back(1);
        loop().endApplicationRun();
    });
    loop().post([&] { ran.push_back(2); });
    loop().post(RunLoop::kWorld, [&] { ran.push_back(3); });
    loop().runUntilIdle();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}
