#pragma once
// The Wi-Fi set-up models (a lock's own, a gateway's) against a simulated device on the virtual clock:
// the device sees "Home-5G" (password "home-2026") and "Office" ("office-8888") and is on "Office";
// helpers list and set through the model, wait for its dialog and press it, and read what the device
// received. A fixture names the device type and how its record carries the address.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/Ble/BleCoreService.h"
#include "Classes/Ble/BleCoreServiceDeviceManager.h"
#include "Classes/Ble/WIFISetupVCModel.h"
#include "Platform/UIKit/ViewController.h"
#include "Protocol/BleByteOrder.h"
#include "tests/Classes/Ble/SimLockFixture.h"

namespace wifi_test {

using ble_test::SimLock;

// The link's own reply wait in these tests.
inline constexpr double kDefaultReplyWait = 6;

inline WIFIItem network(const std::string& ssid, bool connected = false, const std::string& signal = "50") {
    WIFIItem item;
    item.SSID = ssid;
    item.INDOCATOR = signal;
    item.isConnected = connected;
    return item;
}

// The names in order, "*" after the connected ones.
inline std::vector<std::string> names(const std::vector<WIFIItem>& list) {
    std::vector<std::string> out;
    for (const auto& item : list) out.push_back(item.SSID + (item.isConnected ? "*" : ""));
    return out;
}

template <class Model, class Record>
class WifiModelTest : public ble_test::SimLockTest {
  protected:
    virtual int deviceType() const = 0;
    virtual void setAddress(Record& record, const std::string& address) const = 0;

    void SetUp() override {
        SimLockTest::SetUp();
        lock = addSimLock(deviceType());
        auto& state = lock->engine().state();
        state.visibleNetworks = {{"Home-5G", "aa:01", "WPA2", 80, "home-2026"},
                                 {"Office", "aa:02", "WPA2", 60, "office-8888"}};
        state.wifiSsid = "Office";
        state.wifiPassword = "office-8888";
        record = std::make_shared<Record>();
        setAddress(*record, ipOf(lock));
        screen = platform::ui::ViewController::create<platform::ui::ViewController>();
        model = Model::create();
        model->setCurrentViewController(screen);
    }

    locksim::LockState& lockState() { return lock->engine().state(); }
    locksim::LockFaults& faults() { return lock->engine().faults(); }

    struct Listed {
        int calls = 0;
        std::optional<std::vector<WIFIItem>> list;
        std::string dialog;
    };
    // Waits for the model's dialog, keeps its text and presses it.
    std::string pressDialog() {
        runUntil([&] { return !screens->alerts.empty(); }, 120);
        auto text = screens->lastAlertMessage();
        screens->pressAlert();
        runFor(1);
        return text;
    }
    // Lists through the model, waits for its dialog and presses it.
    Listed list(const std::shared_ptr<Record>& which) {
        Listed out;
        model->getConnectWIFIAndWIFIListFor(which, [&](platform::Result<std::vector<WIFIItem>> l) {
            ++out.calls;
            if (l) out.list = std::move(*l);
        });
        out.dialog = pressDialog();
        return out;
    }
    Listed list() { return list(record); }

    struct Set {
        std::vector<std::pair<bool, platform::ErrorPtr>> calls;
        std::string dialog;
    };
    Set set(const std::string& ssid, const std::string& password) {
        Set out;
        model->setWIFIFor(network(ssid), record, password,
                          [&](bool ok, platform::ErrorPtr error) { out.calls.emplace_back(ok, error); });
        out.dialog = pressDialog();
        return out;
    }

    // The parameters of the requests of one code the device received.
    std::vector<BleBytes> received(std::uint16_t code) {
        std::vector<BleBytes> out;
        for (const auto& packet : lock->engine().receivedPackets(code)) {
            auto request = ble_cmd_parse_request(packet.data(), packet.size());
            out.push_back(request->params);
        }
        return out;
    }
    // The screen's busy indicator was last asked to go (a screen shows at most one).
    bool hudHidden() const {
        for (auto it = screens->log.rbegin(); it != screens->log.rend(); ++it) {
            if (*it == "busy") return false;
            if (*it == "hide-busy") return true;
        }
        return false;
    }
    double replyWait() {
        return service->bleCoreService()->peripheralDeviceManager()->receiveDataTimeOutInterval();
    }

    // --- Checks both devices pass with their own limits.

    // A set whose link is up from 7 s: polls at about 0, 3, 6 and 9 s, the device told 0.
    void expectASetOnceTheLinkIsUp() {
        lockState().wifiLinkDelay = 7;
        auto result = set("Home-5G", "home-2026");
        EXPECT_EQ(result.dialog, "设置WIFI成功");
        ASSERT_EQ(result.calls.size(), 1u);
        EXPECT_TRUE(result.calls[0].first);
        EXPECT_FALSE(result.calls[0].second);
        EXPECT_EQ(received(kBleCmdQueryWifiLinkStatus).size(), 4u);
        auto outcome = received(kBleCmdSetWifiResult);
        ASSERT_EQ(outcome.size(), 1u);
        EXPECT_EQ(ble_bytes::le32(outcome[0].data()), 0u);
        EXPECT_EQ(lockState().wifiSsid, "Home-5G");
        EXPECT_EQ(lockState().wifiPassword, "home-2026");
        EXPECT_TRUE(hudHidden());
    }
    // A network the device sees set with the password: 0x6011 carries "name,password\r\n" in UTF-8
    // after its byte count.
    void expectTheNetworkTextSent(const std::string& ssid, const std::string& password) {
        lockState().visibleNetworks.push_back({ssid, "aa:03", "WPA2", 70, password});
        auto result = set(ssid, password);
        EXPECT_EQ(result.dialog, "设置WIFI成功");
        auto sent = received(kBleCmdSetWifiPwd);
        ASSERT_EQ(sent.size(), 1u);
        const std::string text = ssid + "," + password + "\r\n";
        ASSERT_EQ(sent[0].size(), 2 + text.size());
        EXPECT_EQ(ble_bytes::le16(sent[0].data()), text.size());
        EXPECT_EQ(std::string(sent[0].begin() + 2, sent[0].end()), text);
        EXPECT_EQ(lockState().wifiPassword, password);
    }
    // A poll starting exactly `limit` seconds after the start still asks; a microsecond later none is sent.
    void expectAPollAtExactlyTheLimit(double limit) {
        ASSERT_TRUE(list().list);  // the link stays up
        const auto polls = received(kBleCmdQueryWifiLinkStatus).size();
        const auto limitMicros = static_cast<platform::Micros>(limit * platform::kMicrosPerSecond);
        std::vector<std::pair<bool, platform::ErrorPtr>> results;
        auto step = [&](platform::Status done) { results.emplace_back(done.ok(), done.error()); };
        model->sendQueryWifiLinkStatusCmdStartTime(loop().now() - limitMicros - 1, step);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_FALSE(results[0].first);
        ASSERT_TRUE(results[0].second);
        EXPECT_EQ(results[0].second->domain, "WIFI连接失败");
        EXPECT_EQ(results[0].second->code, -1000);
        EXPECT_EQ(received(kBleCmdQueryWifiLinkStatus).size(), polls);

        lockState().pendingWifi = locksim::PendingWifi{"Office", "office-8888", loop().now()};
        model->sendQueryWifiLinkStatusCmdStartTime(loop().now() - limitMicros, step);
        runUntil([&] { return results.size() == 2; }, 30);
        ASSERT_EQ(results.size(), 2u);
        EXPECT_TRUE(results[1].first);
        EXPECT_EQ(received(kBleCmdQueryWifiLinkStatus).size(), polls + 1);
    }
    // Bluetooth lost while the link is polled (expectBluetoothLostWhilePolling): the set ends with
    // `notTold`, as the outcome cannot reach the device either.
    void expectBluetoothLostWhilePollingEndsTheSet(double limit, const std::string& notTold) {
        lockState().wifiJoinFails = true;
        expectBluetoothLostWhilePolling({
            .start =
                [this](std::function<void(bool)> ended) {
                    model->setWIFIFor(network("Home-5G"), record, "home-2026",
                                      [ended](bool ok, platform::ErrorPtr) { ended(ok); });
                },
            .polls = [this] { return received(kBleCmdQueryWifiLinkStatus).size(); },
            .pollInterval = WIFISetupVCModel::kPollInterval,
            .pollLimit = limit,
            .ending = notTold,
            .check =
                [this] {
                    EXPECT_TRUE(received(kBleCmdSetWifiResult).empty());
                    EXPECT_TRUE(hudHidden());
                },
        });
    }
    // The model released while it polls: no further poll, no outcome, no completion for `seconds`.
    void expectAReleasedModelStops(double seconds) {
        lockState().wifiJoinFails = true;
        bool called = false;
        model->setWIFIFor(network("Home-5G"), record, "home-2026",
                          [&](bool, platform::ErrorPtr) { called = true; });
        runUntil([&] { return !received(kBleCmdQueryWifiLinkStatus).empty(); }, 60);
        model.reset();
        const auto polls = received(kBleCmdQueryWifiLinkStatus).size();
        runFor(seconds);
        EXPECT_FALSE(called);
        EXPECT_EQ(received(kBleCmdQueryWifiLinkStatus).size(), polls);
        EXPECT_TRUE(received(kBleCmdSetWifiResult).empty());
    }

    std::shared_ptr<SimLock> lock;
    std::shared_ptr<Record> record;
    std::shared_ptr<platform::ui::ViewController> screen;
    std::shared_ptr<Model> model;
};

}  // namespace wifi_test
