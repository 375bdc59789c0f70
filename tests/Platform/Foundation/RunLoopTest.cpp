#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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
    auto realStart = std::chrono::steady_clock::now();
    EXPECT_TRUE(runUntil([&] { return fired; }, 7300));
    EXPECT_EQ(loop().now() - start, 7200 * kMicrosPerSecond);
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(1));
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
    loop().beginOutstanding();
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        loop().post([&] { replied = true; });
        loop().endOutstanding();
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
