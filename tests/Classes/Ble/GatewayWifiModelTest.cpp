// A gateway's Wi-Fi through HFGatewaySettingVCModel against a simulated gateway (type 160) on the
// virtual clock: the merge of the two lists, the 30-second reply wait of the list queries, the set
// with its 60.0-second poll limit, the endings (one dialog, one completion) including a lost link,
// and the gateway's framing kept whatever lock is current.
#include "tests/Classes/Ble/WifiModelFixture.h"

#include "Classes/Ble/HFGatewaySettingVCModel.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Protocol/BleByteOrder.h"
#include "tests/Classes/Ble/LinkCutSweep.h"

using namespace ble_test;
using namespace wifi_test;

namespace {

// Fits the shared Wi-Fi model fixture to a gateway: it supplies the simulated device's type and
// the record field that carries its address, while the fixture provides the radio, the record, the
// model and helpers such as list(), set() and received().
class GatewayWifiModelTest : public WifiModelTest<HFGatewaySettingVCModel, HFUserGatewayListModel> {
  protected:
    int deviceType() const override { return 160; }
    void setAddress(HFUserGatewayListModel& record, const std::string& address) const override {
        record.node_no = address;
    }
    // The saved current lock outlives a test's model, so it is removed here; otherwise the lock
    // saved by AGatewayStaysType160WhateverLockIsCurrent would still be current in the next test.
    void TearDown() override {
        SaveUserDataHelp::removeLockerData();
        WifiModelTest::TearDown();
    }
    // When each request of the code reached the gateway, to 10 ms, until `done`.
    std::vector<platform::Micros> arrivals(std::uint16_t code, const bool& done, double limit) {
        // Each step records at most one arrival, so requests of this code received before the call
        // would be entered late, one per step, with wrong times. Call it before the first one
        // arrives. `done` is a reference, so a completion that runs inside runFor ends the loop at
        // the next step; a limit of 120 s allows 12000 steps.
        std::vector<platform::Micros> out;
        for (int step = 0; step < static_cast<int>(limit * 100) && !done; ++step) {
            runFor(0.01);
            if (received(code).size() > out.size()) out.push_back(loop().now());
        }
        return out;
    }
};

}  // namespace

// What the list holds after both queries, as the gateway answers them.
TEST_F(GatewayWifiModelTest, TheListMergesTheConnectedNetwork) {
    // `on` is the network the gateway is joined to, and `statusFor` maps a command code to the
    // status it is answered with. In `expected`, a trailing * marks the connected network.
    struct Case {
        const char* name;
        std::vector<locksim::WifiNetwork> visible;
        std::string on;
        std::map<std::uint16_t, std::uint32_t> statusFor;
        std::vector<std::string> expected;
        const char* dialog;
    };
    const locksim::WifiNetwork home{"Home-5G", "aa:01", "WPA2", 80, "home-2026"};
    const locksim::WifiNetwork office{"Office", "aa:02", "WPA2", 60, "office-8888"};
    const locksim::WifiNetwork office2{"Office", "aa:03", "WPA2", 30, "office-8888"};
    // The networks query alone decides the dialog. When it is refused the text is a failure, even
    // though the connected network may still be listed; when only the connected query is refused
    // the text is a success and the scanned order stays, with nothing marked.
    const Case cases[] = {
        {"connected in range", {home, office}, "Office", {}, {"Office*", "Home-5G"}, "获取WIFI列表成功"},
        {"connected out of range", {home}, "Office", {}, {"Office*", "Home-5G"}, "获取WIFI列表成功"},
        {"two equal names: the first moves",
         {home, office, office2},
         "Office",
         {},
         {"Office*", "Home-5G", "Office"},
         "获取WIFI列表成功"},
        {"networks query refused",
         {home, office},
         "Office",
         {{kBleCmdQueryWifiSSID, 1}},
         {"Office*"},
         "获取WIFI列表失败，请稍后重试"},
        {"connected query refused",
         {home, office},
         "Office",
         {{kBleCmdQueryWifiSSIDNow, 2}},
         {"Home-5G", "Office"},
         "获取WIFI列表成功"},
        {"both refused",
         {home, office},
         "Office",
         {{kBleCmdQueryWifiSSID, 1}, {kBleCmdQueryWifiSSIDNow, 2}},
         {},
         "获取WIFI列表失败，请稍后重试"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lockState().visibleNetworks = c.visible;
        lockState().wifiSsid = c.on;
        // Assigning the whole map drops the refusals of the case before.
        faults().statusFor = c.statusFor;
        auto listed = list();
        EXPECT_EQ(listed.calls, 1);
        // A refused query still yields a list: with both refused it is empty, not absent.
        ASSERT_TRUE(listed.list);
        EXPECT_EQ(names(*listed.list), c.expected);
        EXPECT_EQ(listed.dialog, c.dialog);
    }
    // The scanned entry keeps its signal; the connected one out of range carries the gateway's.
    faults().statusFor.clear();
    // The gateway is still on Office from the last case, so Office comes first and must show the
    // 60 of its scan entry.
    lockState().visibleNetworks = {home, office};
    auto listed = list();
    ASSERT_TRUE(listed.list);
    EXPECT_EQ(listed.list->front().INDOCATOR, "60");
    EXPECT_EQ(model->lockerModel, record);
}

// Both answers take 20 s, so the list completes only if the longer wait covers each of the two
// queries, not just the first.
TEST_F(GatewayWifiModelTest, ListQueriesWaitThirtySecondsThenTheDefaultComesBack) {
    // 20 s: past a lock's 15 s, inside a gateway's 30 s.
    faults().replyDelayFor = {{kBleCmdQueryWifiSSID, 20}, {kBleCmdQueryWifiSSIDNow, 20}};
    bool done = false;
    std::optional<std::vector<WIFIItem>> got;
    model->getConnectWIFIAndWIFIListFor(record, [&](platform::Result<std::vector<WIFIItem>> l) {
        done = true;
        if (l) got = std::move(*l);
    });
    // The wait is read while the query is unanswered, because it is back at the default once the
    // run has ended.
    runUntil([&] { return !received(kBleCmdQueryWifiSSID).empty(); }, 60);
    EXPECT_EQ(replyWait(), 30);
    runUntil([&] { return received(kBleCmdQueryWifiSSIDNow).size() == 1; }, 60);
    EXPECT_EQ(replyWait(), 30);
    runUntil([&] { return done; }, 60);
    ASSERT_TRUE(got);
    EXPECT_EQ(names(*got), (std::vector<std::string>{"Office*", "Home-5G"}));
    EXPECT_EQ(replyWait(), kDefaultReplyWait);
    EXPECT_EQ(pressDialog(), "获取WIFI列表成功");
}

TEST_F(GatewayWifiModelTest, TheNetworksInRangeOnly) {
    struct Case {
        const char* name;
        std::map<std::uint16_t, std::uint32_t> statusFor;
        std::vector<std::string> visible;
        bool listed;
        const char* dialog;
    };
    // "read" has to stay first: it relies on the networks the fixture sets up, and "none in range"
    // clears them for good. The refused case gets no list, so the cleared networks don't matter to
    // it.
    const Case cases[] = {
        {"read", {}, {"Home-5G", "Office"}, true, "获取WIFI列表成功"},
        {"none in range", {}, {}, true, "获取WIFI列表成功"},
        {"refused",
         {{kBleCmdQueryWifiSSID, 1}},
         {"Home-5G", "Office"},
         false,
         "获取WIFI列表失败，请稍后重试!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        faults().statusFor = c.statusFor;
        if (c.visible.empty()) lockState().visibleNetworks.clear();
        const auto connectedQueries = received(kBleCmdQueryWifiSSIDNow).size();
        int calls = 0;
        std::optional<std::vector<WIFIItem>> got;
        model->getWIFIListFor(record, [&](platform::Result<std::vector<WIFIItem>> l) {
            ++calls;
            if (l) got = std::move(*l);
        });
        EXPECT_EQ(pressDialog(), c.dialog);
        EXPECT_EQ(calls, 1);
        // An empty list is a success with a value; only a refusal leaves `got` unset.
        ASSERT_EQ(got.has_value(), c.listed);
        if (got) {
            EXPECT_EQ(names(*got), c.visible);  // nothing marked, nothing merged
        }
        // An unchanged count proves that this call never asks for the connected network.
        EXPECT_EQ(received(kBleCmdQueryWifiSSIDNow).size(), connectedQueries);
    }
    // Without a gateway: a quiet failure at once, nothing sent, nothing shown.
    const auto alerts = screens->alerts.size();
    // Stores false for a quiet failure. The check comes before the clock moves, so the completion
    // must run inside the call itself, exactly once.
    std::vector<bool> answered;
    model->getWIFIListFor(nullptr, [&](platform::Result<std::vector<WIFIItem>> l) {
        answered.push_back(!platform::quiet(l));
    });
    EXPECT_EQ(answered, std::vector<bool>{false});
    runFor(5);
    EXPECT_EQ(screens->alerts.size(), alerts);
}

TEST_F(GatewayWifiModelTest, SetsTheNetworkOnceTheLinkIsUp) {
    expectASetOnceTheLinkIsUp();
}

// A wrong password keeps the link down: polls every 3 s for 60 s, then the gateway is told 1.
TEST_F(GatewayWifiModelTest, AWrongPasswordPollsForSixtySecondsThenGivesUp) {
    bool done = false;
    std::vector<std::pair<bool, ErrorPtr>> calls;
    model->setWIFIFor(network("Home-5G"), record, "wrong", [&](bool ok, ErrorPtr error) {
        done = true;
        calls.emplace_back(ok, error);
    });
    // The clock for the 60 s starts when the password reaches the gateway, not when the set is
    // called, which leaves out the time spent connecting.
    runUntil([&] { return received(kBleCmdSetWifiPwd).size() == 1; }, 30);
    const auto start = loop().now();
    auto polls = arrivals(kBleCmdQueryWifiLinkStatus, done, 120);
    ASSERT_TRUE(done);
    // 60 s at one poll every 3 s gives about 20 polls; 19 leaves room for the time each exchange
    // takes.
    ASSERT_GE(polls.size(), 19u);
    // The last poll must fall within 57 to 60.1 s: one interval before the limit at the earliest,
    // and a tenth of a second past it for the radio and the 10 ms steps.
    EXPECT_LE(platform::toSeconds(polls.back() - start), 60.1);
    EXPECT_GE(platform::toSeconds(polls.back() - start), 57);
    EXPECT_GT(platform::toSeconds(loop().now() - start), 60);
    auto outcome = received(kBleCmdSetWifiResult);
    ASSERT_EQ(outcome.size(), 1u);
    // The outcome is a little-endian 32-bit number at the start of the payload.
    EXPECT_EQ(ble_bytes::le32(outcome[0].data()), 1u);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].first);
    EXPECT_EQ(pressDialog(), "WIFI连接失败");
    EXPECT_EQ(lockState().wifiSsid, "Office");
}

TEST_F(GatewayWifiModelTest, BluetoothLostWhilePollingEndsTheSetAtTheNextPoll) {
    // The expected text is the one for an outcome the gateway did not take, as in the "outcome
    // refused" case below, not the one for a failed Wi-Fi connection.
    expectBluetoothLostWhilePollingEndsTheSet(60, "通知网关设置WIFI密码结果失败");
}

TEST_F(GatewayWifiModelTest, APollStartingAtExactlySixtySecondsStillAsks) {
    // The wrong-password test allows polls up to 60.1 s, so it cannot tell whether the limit
    // itself is included; this one pins the boundary.
    expectAPollAtExactlyTheLimit(60.0);
}

// Refusals and a lost link: each set ends once, with one dialog and one completion.
TEST_F(GatewayWifiModelTest, EachFailedSetEndsOnce) {
    // `reports` counts the outcome commands that reach the gateway: none when the password is
    // refused, since the set ends there, and one when the outcome is refused, since it is not sent
    // again.
    struct Case {
        const char* name;
        std::map<std::uint16_t, std::uint32_t> statusFor;
        bool dropDuringPoll;
        const char* dialog;
        bool success;
        std::size_t reports;
    };
    const Case cases[] = {
        {"pair refused", {{kBleCmdSetWifiPwd, 1}}, false, "设置WIFI密码失败", false, 0},
        {"outcome refused", {{kBleCmdSetWifiResult, 1}}, false, "通知网关设置WIFI密码结果失败", false, 1},
        // The next poll connects again and finds the link up.
        {"link lost mid-poll", {}, true, "设置WIFI成功", true, 1},
    };
    // Longer than the 3 s between polls, so the set is still polling when the link is dropped.
    lockState().wifiLinkDelay = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        faults().statusFor = c.statusFor;
        // What the gateway received adds up over the cases, so each case compares with its own
        // starting count.
        const auto reports = received(kBleCmdSetWifiResult).size();
        const auto alerts = screens->alerts.size();
        std::vector<bool> calls;
        model->setWIFIFor(network("Home-5G"), record, "home-2026",
                          [&](bool ok, ErrorPtr) { calls.push_back(ok); });
        if (c.dropDuringPoll) {
            const auto polls = received(kBleCmdQueryWifiLinkStatus).size();
            runUntil([&] { return received(kBleCmdQueryWifiLinkStatus).size() > polls; }, 30);
            radio->dropLink(lock);
        }
        runUntil([&] { return !calls.empty(); }, 120);
        runFor(30);  // whatever would come after the end
        EXPECT_EQ(calls, std::vector<bool>{c.success});
        EXPECT_EQ(screens->alerts.size(), alerts + 1);
        EXPECT_EQ(pressDialog(), c.dialog);
        EXPECT_EQ(received(kBleCmdSetWifiResult).size() - reports, c.reports);
    }
}

TEST_F(GatewayWifiModelTest, ALinkLostDuringAReadEndsItOnce) {
    // The delay holds the answer back long enough for the link to be dropped while the query is
    // outstanding.
    faults().replyDelayFor = {{kBleCmdQueryWifiSSID, 5}};
    int calls = 0;
    std::optional<std::vector<WIFIItem>> got;
    model->getConnectWIFIAndWIFIListFor(record, [&](platform::Result<std::vector<WIFIItem>> l) {
        ++calls;
        if (l) got = std::move(*l);
    });
    runUntil([&] { return !received(kBleCmdQueryWifiSSID).empty(); }, 60);
    radio->dropLink(lock);
    // Runs past the 30 s reply wait, so a time-out that fired after the lost link would show up as
    // a second completion.
    runFor(60);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(got);
    ASSERT_EQ(screens->alerts.size(), 1u);
    EXPECT_EQ(pressDialog(), "连接设备失败");
    // A refused networks query still goes on to the connected one, but a lost link ends the run
    // before it.
    EXPECT_TRUE(received(kBleCmdQueryWifiSSIDNow).empty());
    EXPECT_TRUE(hudHidden());

    // The same on a link an earlier read left up.
    faults().replyDelayFor.clear();
    ASSERT_TRUE(list().list);
    // This time the second query is held back, so the link goes after the networks were already
    // read; even then no partial list is delivered.
    faults().replyDelayFor = {{kBleCmdQueryWifiSSIDNow, 5}};
    calls = 0;
    const auto queries = received(kBleCmdQueryWifiSSIDNow).size();
    model->getConnectWIFIAndWIFIListFor(record, [&](platform::Result<std::vector<WIFIItem>> l) {
        ++calls;
        if (l) got = std::move(*l);
    });
    runUntil([&] { return received(kBleCmdQueryWifiSSIDNow).size() > queries; }, 60);
    radio->dropLink(lock);
    runFor(60);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(got);
    EXPECT_EQ(pressDialog(), "连接设备失败");
    // Empty once one dialog was pressed, so there was only one.
    EXPECT_TRUE(screens->alerts.empty());
}

TEST_F(GatewayWifiModelTest, TheNetworkTextIsUtf8AndLineBreaksAreRefused) {
    // The name takes 12 bytes for 6 characters and the password 6 bytes for 2, so a length counted
    // in characters would cut the text short.
    expectTheNetworkTextSent("咖啡馆 5G", "密码");  // 21 bytes for 11 characters
    auto result = set("Home-5G", "home\r\n2026");
    EXPECT_EQ(result.dialog, "设置WIFI密码失败");
    // The one command is from the line before: a password with a line break is refused without
    // being sent.
    EXPECT_EQ(received(kBleCmdSetWifiPwd).size(), 1u);
}

// The gateway's frames stay type 160 while a kind-"2" lock (type 16, with a key exchange) is current.
TEST_F(GatewayWifiModelTest, AGatewayStaysType160WhateverLockIsCurrent) {
    auto current = std::make_shared<HFUserLockerModel>();
    current->lock_no = "10.0.2.77";
    current->lock_kind = "2";
    SaveUserDataHelp::sharedLockDataHelper()->saveCurrentLockerData(current);
    auto listed = list();
    ASSERT_TRUE(listed.list);
    EXPECT_EQ(names(*listed.list), (std::vector<std::string>{"Office*", "Home-5G"}));
    ASSERT_TRUE(model->currentLock());
    // The type must come from the gateway's own record; framing taken from the current lock would
    // be that of type 16, which needs a key exchange first.
    EXPECT_EQ(model->currentLock()->lockType, 160);
    EXPECT_EQ(set("Home-5G", "home-2026").dialog, "设置WIFI成功");
}

TEST_F(GatewayWifiModelTest, AModelReleasedWhilePollingStopsAndClosesTheLink) {
    expectAReleasedModelStops(90);
    EXPECT_FALSE(service->connectedDevice());
}

// The link cut at each link event of a list and of a set in turn: every run ends exactly once, with one
// completion and one dialog, whatever the link did.
TEST_F(GatewayWifiModelTest, ARunWhoseLinkIsCutAtAnyEventEndsOnce) {
    // The network comes up only after 4 s, so a set has to poll more than once, which gives the
    // sweep more link events to cut at.
    lockState().wifiLinkDelay = 4;
    for (bool setting : {false, true}) {
        SCOPED_TRACE(setting ? "set" : "list");
        // `calls` starts again with each run, while `succeeded` adds up over the whole sweep.
        int calls = 0, succeeded = 0;
        LinkCutSweep sweep;
        sweep.run = [&](int) {
            calls = 0;
            if (setting) {
                // An earlier run may have joined Home-5G; without this reset the next set would
                // start with its network already connected.
                lockState().wifiSsid = "Office";
                model->setWIFIFor(network("Home-5G"), record, "home-2026", [&](bool ok, ErrorPtr) {
                    ++calls;
                    succeeded += ok;
                });
            } else {
                model->getConnectWIFIAndWIFIListFor(record, [&](platform::Result<std::vector<WIFIItem>> l) {
                    ++calls;
                    succeeded += l.ok();
                });
            }
            // A failed ASSERT leaves only this lambda, so the sweep itself is not stopped by it.
            ASSERT_TRUE(runUntil([&] { return calls > 0; }, 300)) << "the run never ended";
        };
        sweep.settle = [&](int) {
            // Longer than the 60 s poll limit, so a poll or completion left over from a cut run is
            // still counted here.
            runFor(90);
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(screens->alerts.size(), 1u);
            EXPECT_TRUE(hudHidden());
            // Clears every dialog, so the next run's count of one starts from zero.
            while (screens->pressAlert()) {
            }
            // A new model for the next run: the old one lets the link go.
            model = HFGatewaySettingVCModel::create();
            model->setCurrentViewController(screen);
            runFor(2);
            // The next run has to begin unconnected, so that connecting is again among the events
            // that can be cut.
            EXPECT_FALSE(lock->isConnected());
        };
        const int runs = sweep.over(*lock);
        std::cerr << runs << " runs\n";
        // Guards against a sweep that ends early and would pass with hardly any cuts made.
        EXPECT_GT(runs, 10);
        // At least one run must succeed; otherwise a model that failed every time would pass the
        // checks above.
        EXPECT_GT(succeeded, 0);
    }
}
