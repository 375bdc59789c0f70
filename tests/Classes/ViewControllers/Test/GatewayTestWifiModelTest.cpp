// The tester's gateway Wi-Fi model (BLTCBleGatewayTestVCModel) against a simulated gateway (type 160)
// on the virtual clock: the gateway found by a lock record's `lock_no`, the 12.0-second poll limit
// where the gateway model polls on to 60 s, and the 15-second list waits, after which a late reply
// of the network scan that reaches the connected-network query is not taken for its answer.
#include "tests/Classes/Ble/WifiModelFixture.h"

#include "Classes/Ble/HFGatewaySettingVCModel.h"
#include "Classes/ViewControllers/Test/BLTCBleGatewayTestVCModel.h"
#include "Protocol/BleByteOrder.h"

using namespace ble_test;
using namespace wifi_test;

namespace {

class GatewayTestWifiModelTest : public WifiModelTest<BLTCBleGatewayTestVCModel, HFUserLockerModel> {
  protected:
    int deviceType() const override { return 160; }
    void setAddress(HFUserLockerModel& record, const std::string& address) const override {
        record.lock_no = address;
    }
    // The seconds from the acknowledged pair to the last poll, and the outcome told, of a set whose
    // link never comes up.
    std::pair<double, std::uint32_t> failedSet() {
        lockState().wifiJoinFails = true;
        bool done = false;
        model->setWIFIFor(network("Home-5G"), record, "home-2026", [&](bool, ErrorPtr) { done = true; });
        runUntil([&] { return received(kBleCmdSetWifiPwd).size() == 1; }, 30);
        const auto start = loop().now();
        platform::Micros last = start;
        for (std::size_t polls = 0; !done && platform::toSeconds(loop().now() - start) < 120;) {
            runFor(0.01);
            if (received(kBleCmdQueryWifiLinkStatus).size() > polls) {
                polls = received(kBleCmdQueryWifiLinkStatus).size();
                last = loop().now();
            }
        }
        const auto outcome = received(kBleCmdSetWifiResult);
        return {platform::toSeconds(last - start),
                outcome.empty() ? 99 : ble_bytes::le32(outcome.back().data())};
    }
};

}  // namespace

TEST_F(GatewayTestWifiModelTest, TheGatewayOfALockRecordKeepsTheGatewaysTypeAndTexts) {
    const auto profile = model->profile();
    const auto gateway = HFGatewaySettingVCModel::gatewayProfile();
    EXPECT_EQ(profile.deviceLockType, 160);
    EXPECT_EQ(profile.listAction, gateway.listAction);
    EXPECT_EQ(profile.resultNotAcknowledged, gateway.resultNotAcknowledged);
    auto listed = list();
    ASSERT_TRUE(listed.list);
    EXPECT_EQ(names(*listed.list), (std::vector<std::string>{"Office*", "Home-5G"}));
    EXPECT_EQ(model->lockerModel, record);
    EXPECT_EQ(model->deviceAddress(), *record->lock_no);
    ASSERT_TRUE(model->currentLock());
    EXPECT_EQ(model->currentLock()->lockType, 160);

    // Without a record: a quiet failure or NO at once, nothing sent.
    std::vector<bool> answered;
    model->getWIFIListFor(nullptr, [&](platform::Result<std::vector<WIFIItem>> l) {
        answered.push_back(!platform::quiet(l));
    });
    model->setWIFIFor(network("Home-5G"), nullptr, "x", [&](bool ok, ErrorPtr) { answered.push_back(ok); });
    EXPECT_EQ(answered, (std::vector<bool>{false, false}));
    EXPECT_TRUE(received(kBleCmdSetWifiPwd).empty());
}

// A link that never comes up: the last poll starts within 12 s and the gateway is told 1, where the
// gateway model polls on to 60 s.
TEST_F(GatewayTestWifiModelTest, ASetGivesUpAfterTwelveSeconds) {
    const auto [lastPoll, told] = failedSet();
    EXPECT_LE(lastPoll, 12.1);
    EXPECT_GE(lastPoll, 9);
    EXPECT_EQ(told, 1u);
    EXPECT_EQ(pressDialog(), "WIFI连接失败");
    EXPECT_EQ(model->profile().linkPollLimit, 12.0);
    EXPECT_EQ(HFGatewaySettingVCModel::gatewayProfile().linkPollLimit, 60.0);
}

TEST_F(GatewayTestWifiModelTest, APollStartingAtExactlyTwelveSecondsStillAsks) {
    expectAPollAtExactlyTheLimit(12.0);
}

// A gateway that answers the scan after 20 s: the model stops waiting at 15 s and asks for the
// connected network; the scan's late reply reaches that query and is refused by its reply code.
TEST_F(GatewayTestWifiModelTest, AScanAnsweredAfterTwentySecondsGivesAnEmptyListAndNoFalseConnection) {
    faults().replyDelayFor = {{kBleCmdQueryWifiSSID, 20}, {kBleCmdQueryWifiSSIDNow, 10}};
    bool done = false;
    std::optional<std::vector<WIFIItem>> got;
    model->getConnectWIFIAndWIFIListFor(record, [&](platform::Result<std::vector<WIFIItem>> l) {
        done = true;
        if (l) got = std::move(*l);
    });
    runUntil([&] { return !received(kBleCmdQueryWifiSSID).empty(); }, 60);
    const auto scanSent = loop().now();
    EXPECT_EQ(replyWait(), 15);
    runUntil([&] { return !received(kBleCmdQueryWifiSSIDNow).empty(); }, 60);
    const auto waited = platform::toSeconds(loop().now() - scanSent);
    EXPECT_GE(waited, 15);
    EXPECT_LT(waited, 16);
    runUntil([&] { return done; }, 60);
    ASSERT_TRUE(done);
    // The scan gave nothing and the connected query got the scan's reply, which it refused.
    ASSERT_TRUE(got);
    EXPECT_EQ(names(*got), std::vector<std::string>{});
    EXPECT_EQ(pressDialog(), "获取WIFI列表失败，请稍后重试");
    EXPECT_EQ(replyWait(), kDefaultReplyWait);
    // The connected query's own reply, when it comes, changes nothing.
    runFor(30);
    EXPECT_TRUE(screens->alerts.empty());
}
