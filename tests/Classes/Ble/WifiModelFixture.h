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
        model->getConnectWIFIAndWIFIListFor(which,
                                            [&](std::optional<std::vector<WIFIItem>> l, platform::ErrorPtr) {
                                                ++out.calls;
                                                out.list = std::move(l);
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

    std::shared_ptr<SimLock> lock;
    std::shared_ptr<Record> record;
    std::shared_ptr<platform::ui::ViewController> screen;
    std::shared_ptr<Model> model;
};

}  // namespace wifi_test
