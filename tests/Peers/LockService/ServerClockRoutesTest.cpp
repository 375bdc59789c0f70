// The service's clock: the run loop's time in milliseconds, fixed or moved by the test switches, for
// signed-in users only.
#include "Peers/LockService/ServerClockRoutes.h"

#include "Peers/LockService/RouteSupport.h"
#include "tests/Peers/LockService/RouteTestClock.h"
#include "tests/support/ServiceTestSupport.h"

using lockservice::Json;

namespace {

class ServerClockRoutesTest : public testing_support::RouteTest {
  protected:
    void SetUp() override {
        RouteTest::SetUp();
        // The account name "owner" is the one serverTime() calls as, so this seed has to come
        // before any request in a test.
        service.seed({{"users", testing_support::seedUsers({{"7", "owner"}})}});
    }
    Json serverTime() { return call("owner", lockservice::kServerTimePath, {}); }
};

}  // namespace

TEST_F(ServerClockRoutesTest, TheClockInMillisecondsFixedOrMoved) {
    // The quarter second matters: 1.25 s must show up as 1250 ms, which a clock cut to whole
    // seconds would miss.
    runFor(1.25);
    auto answer = serverTime();
    ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
    EXPECT_EQ(answer["data"]["sys_time"], route_test::kNow * 1000 + 1250);
    EXPECT_EQ(answer["data"]["sys_time"], lockservice::nowMillis());

    // The offset shifts only the reported time; nowMillis() stays put, so the answer is five
    // minutes behind it.
    service.setReportedTimeOffset(-300000);
    EXPECT_EQ(serverTime()["data"]["sys_time"], lockservice::nowMillis() - 300000);
    // A fixed time wins over the offset still in force and stands still while the loop runs on.
    service.setReportedTime(1700000000999);
    runFor(5);
    EXPECT_EQ(serverTime()["data"]["sys_time"], 1700000000999);
    // Both switches are undone, since clearing the fixed time alone would leave the answer 300000
    // ms behind.
    service.setReportedTime(std::nullopt);
    service.setReportedTimeOffset(0);
    EXPECT_EQ(serverTime()["data"]["sys_time"], lockservice::nowMillis());

    EXPECT_EQ(service.call(lockservice::kServerTimePath, {})["rlt_code"], "CM0001");
}
