// A lock's own Wi-Fi through HFSettingWIFIVCModel against the simulated lock on the virtual clock: the
// list with the connected network on top, the 15-second reply wait of the list queries, the network
// text of 0x6011, the link polls and their 12-second limit, the outcome told to the lock, and the
// endings (one dialog, one completion).
#include "tests/Classes/Ble/WifiModelFixture.h"

#include <fstream>
#include <sstream>

#include "Classes/Ble/BleCoreService.h"
#include "Classes/Ble/BleCoreServiceDeviceManager.h"
#include "Classes/Ble/HFSettingWIFIVCModel.h"
#include "Platform/UIKit/ViewController.h"
#include "Protocol/BleByteOrder.h"
#include "Utils/Loggers/DDLoggerHelper.h"

using namespace ble_test;
using namespace wifi_test;

namespace {

class LockWifiModelTest : public wifi_test::WifiModelTest<HFSettingWIFIVCModel, HFUserLockerModel> {
  protected:
    int deviceType() const override { return 16; }
    void setAddress(HFUserLockerModel& record, const std::string& address) const override {
        record.lock_no = address;
    }
};

}  // namespace

TEST(LockWifiMerge, TheConnectedNetworkGoesOnTop) {
    struct Case {
        const char* name;
        std::vector<WIFIItem> list, connected;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"in range: its first entry moves",
         {network("A"), network("B"), network("C"), network("B")},
         {network("B", true)},
         {"B*", "A", "C", "B"}},
        {"out of range: added", {network("A"), network("C")}, {network("B", true)}, {"B*", "A", "C"}},
        {"none", {network("A"), network("C")}, {}, {"A", "C"}},
        {"nothing in range", {}, {network("B", true)}, {"B*"}},
        {"exact names only", {network("b"), network("B ")}, {network("B", true)}, {"B*", "b", "B "}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(WIFISetupVCModel::mergeConnectedNetwork(c.list, c.connected)), c.expected) << c.name;
    // The scanned entry keeps its own fields; only its mark changes.
    auto merged =
        WIFISetupVCModel::mergeConnectedNetwork({network("A", false, "90")}, {network("A", true, "61")});
    EXPECT_EQ(merged[0].INDOCATOR, "90");

    // Names shown alike (bytes that are not UTF-8) are told apart by the device's bytes.
    const auto scanned = [](const char* bytes, bool connected = false) {
        auto item = network("Caf\xEF\xBF\xBD", connected);
        item.ssidBytes = bytes;
        return item;
    };
    auto byBytes = WIFISetupVCModel::mergeConnectedNetwork({scanned("Caf\xE9"), scanned("Caf\xE8")},
                                                           {scanned("Caf\xE8", true)});
    ASSERT_EQ(byBytes.size(), 2u);
    EXPECT_EQ(byBytes[0].nameBytes(), "Caf\xE8");
    EXPECT_TRUE(byBytes[0].isConnected);
    EXPECT_EQ(byBytes[1].nameBytes(), "Caf\xE9");
}

TEST_F(LockWifiModelTest, ListsTheNetworksWithTheConnectedOneOnTop) {
    auto listed = list();
    EXPECT_EQ(listed.calls, 1);
    ASSERT_TRUE(listed.list);
    EXPECT_EQ(names(*listed.list), (std::vector<std::string>{"Office*", "Home-5G"}));
    EXPECT_EQ(listed.dialog, "获取WIFI列表成功");
    EXPECT_TRUE(hudHidden());
    EXPECT_EQ(model->lockerModel, record);
    // The link stays up for the next operation.
    ASSERT_TRUE(service->connectedDevice());
    EXPECT_EQ(service->connectedDevice()->ipString, ipOf(lock));
}

// Either query may fail on its own; the list is made of what came, and its dialog says the read failed
// when the networks in range did not come, or nothing came at all.
TEST_F(LockWifiModelTest, FailedQueriesGiveWhatCame) {
    struct Case {
        const char* name;
        std::map<std::uint16_t, std::uint32_t> statusFor;
        std::vector<std::string> expected;
        const char* dialog;
    };
    const Case cases[] = {
        {"networks refused", {{kBleCmdQueryWifiSSID, 1}}, {"Office*"}, "获取WIFI列表失败，请稍后重试"},
        {"connected refused", {{kBleCmdQueryWifiSSIDNow, 2}}, {"Home-5G", "Office"}, "获取WIFI列表成功"},
        {"both refused",
         {{kBleCmdQueryWifiSSID, 1}, {kBleCmdQueryWifiSSIDNow, 2}},
         {},
         "获取WIFI列表失败，请稍后重试"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        faults().statusFor = c.statusFor;
        auto listed = list();
        EXPECT_EQ(listed.calls, 1);
        ASSERT_TRUE(listed.list);
        EXPECT_EQ(names(*listed.list), c.expected);
        EXPECT_EQ(listed.dialog, c.dialog);
    }
}

TEST_F(LockWifiModelTest, ListQueriesWaitFifteenSecondsThenTheDefaultComesBack) {
    // A lock that answers the scan after 14 s: past the link's default wait, inside the model's.
    faults().replyDelayFor = {{kBleCmdQueryWifiSSID, 14}};
    bool done = false;
    std::optional<std::vector<WIFIItem>> got;
    model->getConnectWIFIAndWIFIListFor(record, [&](platform::Result<std::vector<WIFIItem>> l) {
        done = true;
        if (l) got = std::move(*l);
    });
    runUntil([&] { return !lock->engine().receivedPackets(kBleCmdQueryWifiSSID).empty(); }, 60);
    EXPECT_EQ(replyWait(), 15);
    runUntil([&] { return done; }, 60);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->size(), 2u);
    EXPECT_EQ(replyWait(), kDefaultReplyWait);
    screens->pressAlert();

    // 16 s is too late: the scan gives nothing, the connected network still comes.
    faults().replyDelayFor = {{kBleCmdQueryWifiSSID, 16}};
    auto listed = list();
    ASSERT_TRUE(listed.list);
    EXPECT_EQ(names(*listed.list), (std::vector<std::string>{"Office*"}));
    EXPECT_EQ(replyWait(), kDefaultReplyWait);
}

TEST_F(LockWifiModelTest, ALockNotFoundOrNotConnectedEndsAsAFailure) {
    auto elsewhere = std::make_shared<HFUserLockerModel>();
    elsewhere->lock_no = "10.0.2.99";
    auto listed = list(elsewhere);
    EXPECT_EQ(listed.dialog, "未发现设备");
    EXPECT_EQ(listed.calls, 1);
    EXPECT_FALSE(listed.list);

    lock->withholdReadValue = true;
    listed = list();
    EXPECT_EQ(listed.dialog, "连接设备失败");
    EXPECT_EQ(listed.calls, 1);
    EXPECT_FALSE(listed.list);
    EXPECT_TRUE(hudHidden());
}

TEST_F(LockWifiModelTest, SetsTheNetworkOnceTheLinkIsUp) {
    expectASetOnceTheLinkIsUp();
}

TEST_F(LockWifiModelTest, TheNetworkTextIsUtf8WithItsByteCount) {
    expectTheNetworkTextSent("咖啡馆", "密码,1 2");  // 25 bytes for 15 characters
}

// A pair the line cannot carry is refused before anything is sent.
TEST_F(LockWifiModelTest, UncarriablePairsAreRefusedBeforeSending) {
    const std::pair<std::string, std::string> cases[] = {{"Home-5G", "home\r\n2026"},
                                                         {"Home\n5G", "home-2026"},
                                                         {"Home-5G", "bad\rpw"},
                                                         {"Home-5G", std::string(1100, 'x')}};
    for (const auto& [ssid, password] : cases) {
        auto result = set(ssid, password);
        EXPECT_EQ(result.dialog, "设置WIFI密码失败");
        ASSERT_EQ(result.calls.size(), 1u);
        EXPECT_FALSE(result.calls[0].first);
    }
    EXPECT_TRUE(received(kBleCmdSetWifiPwd).empty());
    EXPECT_TRUE(received(kBleCmdQueryWifiLinkStatus).empty());
    // The longest text that fits still goes.
    const std::string longest(kBleCmdMaxWifiDataLength - std::string("Home-5G,\r\n").size(), 'x');
    EXPECT_TRUE(WIFISetupVCModel::getWIFIInfoData("Home-5G", longest));
    EXPECT_FALSE(WIFISetupVCModel::getWIFIInfoData("Home-5G", longest + "x"));
}

TEST_F(LockWifiModelTest, APairTheLockRefusesEndsBeforeAnyPoll) {
    faults().statusFor = {{kBleCmdSetWifiPwd, 1}};
    auto result = set("Home-5G", "home-2026");
    EXPECT_EQ(result.dialog, "设置WIFI密码失败");
    ASSERT_EQ(result.calls.size(), 1u);
    EXPECT_FALSE(result.calls[0].first);
    EXPECT_TRUE(received(kBleCmdQueryWifiLinkStatus).empty());
    EXPECT_TRUE(received(kBleCmdSetWifiResult).empty());
}

// Link statuses 0 and 1 count as up; 2 keeps polling until the limit, and the lock is told 1.
TEST_F(LockWifiModelTest, LinkStatusesAndTheGiveUp) {
    struct Case {
        std::uint32_t linked;
        bool joinFails;
        const char* dialog;
        std::uint32_t told;
    };
    const Case cases[] = {
        {0, false, "设置WIFI成功", 0}, {1, false, "设置WIFI成功", 0}, {1, true, "WIFI连接失败", 1}};
    for (const auto& c : cases) {
        lockState().wifiLinkedStatus = c.linked;
        lockState().wifiJoinFails = c.joinFails;
        const auto pollsBefore = received(kBleCmdQueryWifiLinkStatus).size();
        auto result = set("Home-5G", "home-2026");
        EXPECT_EQ(result.dialog, c.dialog);
        ASSERT_EQ(result.calls.size(), 1u);
        EXPECT_EQ(result.calls[0].first, c.told == 0);
        auto outcome = received(kBleCmdSetWifiResult);
        ASSERT_FALSE(outcome.empty());
        EXPECT_EQ(ble_bytes::le32(outcome.back().data()), c.told);
        // Given up: polls at about 0, 3, 6 and 9 s, and none after 12 s.
        if (c.joinFails) {
            EXPECT_EQ(received(kBleCmdQueryWifiLinkStatus).size() - pollsBefore, 4u);
        }
    }
}

TEST_F(LockWifiModelTest, PollsComeThreeSecondsAfterEachReply) {
    lockState().wifiJoinFails = true;
    faults().replyDelayFor = {{kBleCmdQueryWifiLinkStatus, 1}};
    bool done = false;
    model->setWIFIFor(network("Home-5G"), record, "home-2026", [&](bool, ErrorPtr) { done = true; });
    // When each poll reached the lock, to 10 ms.
    std::vector<platform::Micros> sent;
    for (int step = 0; step < 6000 && !done; ++step) {
        runFor(0.01);
        if (received(kBleCmdQueryWifiLinkStatus).size() > sent.size()) sent.push_back(loop().now());
    }
    ASSERT_TRUE(done);
    // Polls at about 0, 4 and 8 s (a 1-second reply, then 3 s); one at about 12 s would start past
    // the limit.
    ASSERT_EQ(sent.size(), 3u);
    for (std::size_t i = 1; i < sent.size(); ++i) {
        const double gap = platform::toSeconds(sent[i] - sent[i - 1]);
        EXPECT_GE(gap, 4.0);
        EXPECT_LT(gap, 4.5);
    }
}

TEST_F(LockWifiModelTest, BluetoothLostWhilePollingEndsTheSetAtTheNextPoll) {
    expectBluetoothLostWhilePollingEndsTheSet(12, "通知门锁设置WIFI密码结果失败");
}

TEST_F(LockWifiModelTest, APollStartingAtExactlyTwelveSecondsStillAsks) {
    expectAPollAtExactlyTheLimit(12);
}

TEST_F(LockWifiModelTest, AnOutcomeTheLockDoesNotAcknowledge) {
    faults().statusFor = {{kBleCmdSetWifiResult, 1}};
    for (bool joinFails : {false, true}) {
        lockState().wifiJoinFails = joinFails;
        auto result = set("Home-5G", "home-2026");
        EXPECT_EQ(result.dialog, "通知门锁设置WIFI密码结果失败");
        ASSERT_EQ(result.calls.size(), 1u);
        EXPECT_FALSE(result.calls[0].first);
    }
    EXPECT_EQ(lockState().wifiSsid, "Office");
}

TEST_F(LockWifiModelTest, NoLockAnswersAtOnce) {
    const auto writes = radio->stats().writes;
    std::vector<bool> calls;
    model->setWIFIFor(network("Home-5G"), nullptr, "home-2026", [&](bool ok, ErrorPtr error) {
        calls.push_back(ok);
        EXPECT_FALSE(error);
    });
    ASSERT_EQ(calls, std::vector<bool>{false});
    runFor(5);
    EXPECT_EQ(screens->busyShown, 0);
    EXPECT_TRUE(screens->alerts.empty());
    EXPECT_EQ(radio->stats().writes, writes);
}

TEST_F(LockWifiModelTest, HiddenLoadAlertStillHidesTheHud) {
    model->hideLoadAlert = true;
    EXPECT_TRUE(list().list);
    EXPECT_EQ(screens->busyShown, 0);
    EXPECT_NE(std::find(screens->log.begin(), screens->log.end(), "hide-busy"), screens->log.end());
}

TEST_F(LockWifiModelTest, PasswordsNeverReachTheLog) {
    DDLoggerHelper::shareHelper()->initailzeLoggerHelper();
    ASSERT_TRUE(list().list);  // the lock reports "office-8888" with its network
    ASSERT_EQ(set("Home-5G", "home-2026").dialog, "设置WIFI成功");
    auto logger = DDLoggerHelper::shareHelper()->fileLogger();
    logger->waitForWrites();
    std::string all;
    for (const auto& file : logger->sortedLogFilePaths()) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        all += text.str();
    }
    EXPECT_NE(all.find("设置WIFI密码"), std::string::npos);
    EXPECT_EQ(all.find("home-2026"), std::string::npos);
    EXPECT_EQ(all.find("office-8888"), std::string::npos);
}

TEST_F(LockWifiModelTest, AModelReleasedWhilePollingStops) {
    expectAReleasedModelStops(30);
}
