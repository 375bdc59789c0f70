// The pre-connect service: find, connect and keep one lock connected, retrying every second.
#include "tests/Classes/Ble/BleLinkFixture.h"

#include "Classes/Ble/BlePreConnectService.h"

using namespace ble_test;

namespace {

class BlePreConnectTest : public BleLinkTest {
  protected:
    // The base set-up comes first: it installs the recording screens and lets the adapter report
    // its state before the shared pre-connect service is fetched.
    void SetUp() override {
        BleLinkTest::SetUp();
        pre = BlePreConnectService::sharedInstance();
    }
    std::shared_ptr<BlePreConnectService> pre;
};

}  // namespace

// The link is made through BleService before pre-connect starts, so the service has to take over
// that very device instead of searching for the address.
TEST_F(BlePreConnectTest, TakesAConnectedLockWithoutAScan) {
    auto lock = addLock();
    auto device = connectLock();
    ASSERT_TRUE(device);
    pre->startPerConnectFor("10.0.0.7");
    runFor(0.1);
    EXPECT_FALSE(service->bleCoreService()->isScaning());
    EXPECT_EQ(pre->currentDevice(), device);
    EXPECT_EQ(pre->currentConnectedDevice(), device);
    Calls calls;
    pre->connectForIpString("10.0.0.7", calls.deviceHandler());
    // No loop time passes between the request and this check: with the lock already connected, the
    // handler is called inside connectForIpString.
    ASSERT_EQ(calls.device.size(), 1u);
    EXPECT_EQ(calls.device[0].first, device);
    runFor(5);
    EXPECT_EQ(lock->connects, 1);  // no retries against the live link
}

TEST_F(BlePreConnectTest, KeepsSearchingUntilTheLockIsInRangeThenKeepsItConnected) {
    auto lock = addLock();
    lock->setDistance(100);
    Calls calls;
    pre->startPerConnectFor("10.0.0.7");
    pre->connectForIpString("10.0.0.7", calls.deviceHandler());
    ASSERT_TRUE(runUntil([&] { return !calls.device.empty(); }, 15));
    EXPECT_EQ(calls.lastCode(), 1);  // the scan timed out
    // The two waits bracket the one-second pause between searches: 0.5 s after the time-out no
    // scan runs yet, at 0.5 + 0.6 = 1.1 s the next one does.
    runFor(0.5);
    EXPECT_FALSE(service->bleCoreService()->isScaning());
    runFor(0.6);  // 1.0 s after the time-out: searching again
    EXPECT_TRUE(service->bleCoreService()->isScaning());
    // Long enough for the running search to time out and another to start; with the lock still out
    // of range, none of them may lead to a connection.
    runFor(20);
    EXPECT_EQ(lock->connects, 0);

    lock->setDistance(2);
    Calls later;
    // A second recorder keeps this answer apart from the time-out that the first one heard.
    pre->connectForIpString("10.0.0.7", later.deviceHandler());
    ASSERT_TRUE(runUntil([&] { return !later.device.empty(); }, 30));
    EXPECT_FALSE(later.device[0].second);
    EXPECT_EQ(later.device[0].first->ipString, "10.0.0.7");
    EXPECT_EQ(lock->connects, 1);

    // A dropped link is connected again a second later, without a new search.
    ASSERT_TRUE(runUntil([&] { return lock->isSubscribed("FFF1"); }, 2));
    // The drop comes only once the lock is subscribed on FFF1, so it hits a link whose set-up has
    // got that far and not one still being made.
    radio->dropLink(lock, bt::ErrorPeripheralDisconnected);
    // The loss has to be seen first; without this wait the next one could be met at once by the
    // old link.
    ASSERT_TRUE(runUntil([&] { return !pre->currentConnectedDevice(); }, 1));
    ASSERT_TRUE(runUntil([&] { return pre->currentConnectedDevice() != nullptr; }, 10));
    EXPECT_EQ(lock->connects, 2);
    EXPECT_FALSE(service->bleCoreService()->isScaning());
}

TEST_F(BlePreConnectTest, EndForAnotherAddressAnswersNothingAndStillLetsGo) {
    auto lock = addLock();
    pre->startPerConnectFor("10.0.0.7");
    ASSERT_TRUE(runUntil([&] { return pre->currentConnectedDevice() != nullptr; }, 15));
    std::vector<BlePreConnectService::EndResult> results;
    pre->endPerConnectFor("10.0.0.9", [&](platform::Result<BlePreConnectService::EndResult> r) {
        ASSERT_TRUE(r);
        results.push_back(*r);
    });
    // The answer comes within the call. An address other than the one being kept is no failure:
    // the result is good but holds neither a device nor an address.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(results[0]));
    EXPECT_FALSE(pre->currentDevice());
    EXPECT_TRUE(pre->preConnectDeviceIpString().empty());
    ASSERT_TRUE(runUntil([&] { return !lock->isConnected(); }, 2));
    // Five seconds cover several retry periods, so a connect count still at 1 shows that the end
    // also stopped the retries.
    runFor(5);
    EXPECT_EQ(lock->connects, 1);
}

TEST_F(BlePreConnectTest, EndForItsOwnAddressAnswersOnceTheLinkHasEnded) {
    auto lock = addLock();
    pre->startPerConnectFor("10.0.0.7");
    ASSERT_TRUE(runUntil([&] { return pre->currentConnectedDevice() != nullptr; }, 15));
    // Fetched before the end is asked for, to compare with the device that the answer names.
    auto device = pre->currentDevice();
    std::vector<BlePreConnectService::EndResult> results;
    pre->endPerConnectFor("10.0.0.7",
                          [&](platform::Result<BlePreConnectService::EndResult> r) { results.push_back(r.valueOr({})); });
    ASSERT_TRUE(runUntil([&] { return !results.empty(); }, 5));
    ASSERT_TRUE(std::holds_alternative<BleDevicePtr>(results[0]));
    EXPECT_EQ(std::get<BleDevicePtr>(results[0]), device);
    // Checked without running the loop any further: by the time the handler is called, the link is
    // already down.
    EXPECT_FALSE(lock->isConnected());

    // Nothing found yet: the remembered address comes back.
    pre->startPerConnectFor("10.0.0.9");
    results.clear();
    pre->endPerConnectFor("10.0.0.9",
                          [&](platform::Result<BlePreConnectService::EndResult> r) { results.push_back(r.valueOr({})); });
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<std::string>(results[0]));
    EXPECT_EQ(std::get<std::string>(results[0]), "10.0.0.9");
}

TEST_F(BlePreConnectTest, TwoFindsInARowByOneOwnerLeaveTheSecondWaiting) {
    addLock();
    std::vector<std::pair<BleDevicePtr, ErrorPtr>> first, second;
    pre->findLockByScanForIpString("10.0.0.7",
                                   [&](platform::Result<BleDevicePtr> d) { first.emplace_back(d.valueOr(nullptr), d.error()); });
    pre->findLockByScanForIpString("10.0.0.7",
                                   [&](platform::Result<BleDevicePtr> d) { second.emplace_back(d.valueOr(nullptr), d.error()); });
    ASSERT_TRUE(runUntil([&] { return !second.empty(); }, 15));
    // The first handler hears nothing at all, not even an error, because the same owner replaced
    // it. A caller that starts a second find must not wait for the first one's answer.
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(second[0].first);
    EXPECT_FALSE(second[0].second);
    EXPECT_FALSE(service->bleCoreService()->isScaning());
}
