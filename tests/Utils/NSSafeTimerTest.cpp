/*
 * Exercises a repeating timer that is made paused, is armed and paused through its fire date, and
 * does not keep its target alive. The fixture's target logs the run loop's time at each call, and
 * the tests compare those times with the moment of arming. Calls happen only while runFor drives
 * the loop, so arming and the start mark belong right next to each other.
 */
#include "Utils/NSSafeTimer.h"

#include <gtest/gtest.h>

#include "tests/support/LockAppTest.h"

using platform::kMicrosPerSecond;
using platform::Micros;

namespace {
struct Target {
    std::vector<Micros> calls;
    std::any lastInfo;
    void tick(const std::any& info) {
        calls.push_back(platform::RunLoop::main().now());
        lastInfo = info;
    }
};
}  // namespace

class NSSafeTimerTest : public testing_support::LockAppTest {
  protected:
    std::shared_ptr<Target> target = std::make_shared<Target>();
    Micros start = 0;
    std::shared_ptr<NSSafeTimer> make(double interval) {
        start = loop().now();
        return NSSafeTimer::scheduledSafeTimerWithTimeInterval(interval, target, &Target::tick,
                                                               std::string("info"), true);
    }
    // Whole seconds after start; the division drops any fraction, so a call at 2.9 s would show as
    // 2.
    std::vector<Micros> secondsSinceStart() const {
        std::vector<Micros> out;
        for (auto t : target->calls) out.push_back((t - start) / kMicrosPerSecond);
        return out;
    }
};

TEST_F(NSSafeTimerTest, ArmedWithDistantPastFirstCallsOneIntervalLater) {
    auto timer = make(2);
    // The count limit is on by default, and it is what delays the first call by one interval.
    EXPECT_TRUE(timer->enableCountLimit());
    runFor(10);
    EXPECT_TRUE(target->calls.empty());  // made paused
    // make() took its mark 10 seconds ago, so it is taken again at the moment of arming.
    start = loop().now();
    timer->setFireDate(NSSafeTimer::kDistantPast);
    EXPECT_EQ(timer->fireDate(), NSSafeTimer::kDistantPast);
    runFor(7);
    EXPECT_EQ(secondsSinceStart(), (std::vector<Micros>{2, 4, 6}));
    // The cast needs the exact type that make() stored, a std::string; a plain literal stored
    // there would make it throw.
    EXPECT_EQ(std::any_cast<std::string>(target->lastInfo), "info");

    // Paused, then armed again: one interval before the first call once more.
    timer->setFireDate(NSSafeTimer::kDistantFuture);
    runFor(5);
    // The earlier calls lie before the new start and would show as -10, -8 and -6.
    target->calls.clear();
    start = loop().now();
    timer->setFireDate(NSSafeTimer::kDistantPast);
    runFor(3);
    EXPECT_EQ(secondsSinceStart(), (std::vector<Micros>{2}));
}

TEST_F(NSSafeTimerTest, WithoutCountLimitFirstCallIsAtOnce) {
    auto timer = make(1);
    timer->setEnableCountLimit(false);
    timer->setFireDate(NSSafeTimer::kDistantPast);
    runFor(2.5);
    EXPECT_EQ(secondsSinceStart(), (std::vector<Micros>{0, 1, 2}));
}

TEST_F(NSSafeTimerTest, TargetGoneStopsTheTimerWithoutACall) {
    auto timer = make(1);
    timer->setFireDate(NSSafeTimer::kDistantPast);
    runFor(1.5);
    ASSERT_EQ(target->calls.size(), 1u);
    // Drops the only strong reference the test holds. If the timer held another, the target would
    // live on and the timer would not stop.
    target.reset();
    runFor(3);
    EXPECT_EQ(timer->timer(), nullptr);
}

TEST_F(NSSafeTimerTest, TargetWithoutTheOperationIsNeverCalledAndTheTimerRuns) {
    auto owner = std::make_shared<int>(0);
    auto timer = NSSafeTimer::scheduledSafeTimerWithTimeInterval(1, owner, nullptr, {}, true);
    timer->setFireDate(NSSafeTimer::kDistantPast);
    runFor(3);
    // Stops the test here if there is no timer, as the next line dereferences it.
    ASSERT_NE(timer->timer(), nullptr);
    EXPECT_TRUE(timer->timer()->isValid());
    EXPECT_TRUE(timer->isCouting());
}

TEST_F(NSSafeTimerTest, InvalidatedOrDroppedTimerNeverCalls) {
    auto timer = make(1);
    timer->setFireDate(NSSafeTimer::kDistantPast);
    timer->invalidate();
    runFor(3);
    auto dropped = make(1);
    dropped->setFireDate(NSSafeTimer::kDistantPast);
    // Releases the last handle the test has while the timer is armed. The target stays alive, so a
    // late call from either timer would show in the check below.
    dropped.reset();
    runFor(3);
    EXPECT_TRUE(target->calls.empty());
}
