#pragma once
// The Wi-Fi lists (a lock's own, a gateway's) through the driver against a simulated device that sees
// "Home-5G" (password "home-2026") and "Office" and is on "Office", whose link comes up 5 s after it
// is given a network, on the virtual clock: helpers open a list over the device list, wait for and
// press the model's dialogs, read the rows and marks, and choose a network in the password pop-up.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/ViewControllers/LockSettings/HFLockerSettingWIFIView.h"
#include "Classes/ViewControllers/LockSettings/HFWIFIListBaseViewCtr.h"
#include "Protocol/BleCmdCodec.h"
#include "tests/Classes/ViewControllers/Bind/BindTestSupport.h"

namespace wifi_list_test {

using namespace bind_test;

class WifiListTest : public BindTest {
  protected:
    // The device of the list, in range, with the networks above.
    void addWifiDevice(const std::string& address, int type) {
        device = addLock(address, type);
        auto& state = device->engine().state();
        state.visibleNetworks = {{"Home-5G", "aa:01", "WPA2", 82, "home-2026"},
                                 {"Office", "aa:02", "WPA2", 64, "office-8888"}};
        state.wifiSsid = "Office";
        state.wifiPassword = "office-8888";
        state.wifiLinkDelay = 5;
    }

    // The device list with the screen made by name pushed over it; the top screen once it settled.
    template <class Screen>
    std::shared_ptr<Screen> openOverList(const std::string& className, const Json& options = Json::object()) {
        list = ViewController::create<bind_test::HFLockerListViewCtr>();
        nav = HFBaseNavigationController::create(list);
        show(nav);
        nav->push(ScreenMakers::make(className, options), false);
        ui.settle();
        return std::dynamic_pointer_cast<Screen>(nav->topViewController());
    }
    // Waits for the dialog, checks its text and presses "确定".
    void expectDialog(const std::string& message, double timeout = 120) {
        ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, timeout)) << ui.dump();
        EXPECT_NE(ui.alertText().find(message), std::string::npos) << ui.alertText();
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        ui.settle();
    }
    // The rows' names top down, "*" after the connected ones.
    static std::vector<std::string> rowNames(const HFWIFIListBaseViewCtr& screen) {
        std::vector<std::string> out;
        for (const auto& row : screen.dataArray)
            out.push_back(row.network.SSID + (row.network.isConnected ? "*" : ""));
        return out;
    }
    // The times "已连接" shows on screen.
    int connectedMarks() {
        const auto dump = ui.dump();
        int count = 0;
        for (auto at = dump.find(HFWIFIListBaseViewCtr::kConnectedText); at != std::string::npos;
             at = dump.find(HFWIFIListBaseViewCtr::kConnectedText, at + 1))
            ++count;
        return count;
    }
    std::size_t received(std::uint16_t code) { return device->engine().receivedPackets(code).size(); }
    // The text of the one 0x6011 the device received, after its byte count.
    std::string sentNetworkText() {
        EXPECT_EQ(received(kBleCmdSetWifiPwd), 1u);
        return lastNetworkText();
    }
    // The text of the last 0x6011 the device received, after its byte count.
    std::string lastNetworkText() {
        const auto sent = device->engine().receivedPackets(kBleCmdSetWifiPwd);
        if (sent.empty()) return {};
        auto request = ble_cmd_parse_request(sent.back().data(), sent.back().size());
        return std::string(request->params.begin() + 2, request->params.end());
    }
    // Taps the network's row and types the password into the pop-up.
    void choose(const std::string& ssid, const std::string& password) {
        ASSERT_TRUE(ui.pickRow(ssid)) << ui.error();
        ui.settle();
        ASSERT_TRUE(ui.exists("HFLockerSettingWIFIView")) << ui.dump();
        if (!password.empty()) {
            ASSERT_TRUE(ui.type("wifiPasswordTF", password)) << ui.error();
        }
    }
    // Chooses the network, types a password and cancels: the pop-up goes and nothing is sent.
    void expectCancelSendsNothing(const HFWIFIListBaseViewCtr& screen) {
        choose("Home-5G", "home-2026");
        ASSERT_TRUE(screen.alertController);
        ASSERT_TRUE(ui.tap("cancelButton")) << ui.error();
        ui.settle();
        EXPECT_FALSE(ui.exists("HFLockerSettingWIFIView"));
        EXPECT_FALSE(screen.alertController);
        runFor(5);
        EXPECT_EQ(received(kBleCmdSetWifiPwd), 0u);
    }
    // Chooses the network and confirms the pop-up.
    void confirm(const std::string& ssid, const std::string& password) {
        choose(ssid, password);
        ASSERT_TRUE(ui.tap("ensureButton")) << ui.error();
    }

    // A read whose networks in range the device did not give (the reply lost, garbled, of another
    // kind or refused) says it failed, though the current network came and is listed alone; the
    // header's button reads again. The list is open and read.
    void expectAnUnreadScanIsAFailure(const HFWIFIListBaseViewCtr& screen) {
        struct Case {
            const char* name;
            std::function<void(locksim::LockFaults&)> arrange;
        };
        const Case cases[] = {
            {"lost", [](locksim::LockFaults& f) { f.muteNext.insert(kBleCmdQueryWifiSSID); }},
            {"garbled",
             [](locksim::LockFaults& f) { f.garbleNext[kBleCmdQueryWifiSSID] = locksim::Garble::Broken; }},
            {"of another kind",
             [](locksim::LockFaults& f) { f.garbleNext[kBleCmdQueryWifiSSID] = locksim::Garble::WrongCode; }},
            {"refused", [](locksim::LockFaults& f) { f.statusFor[kBleCmdQueryWifiSSID] = 1; }},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            c.arrange(device->engine().faults());
            ASSERT_TRUE(ui.tap(HFWIFIListBaseViewCtr::kRestartTitle)) << ui.error();
            expectDialog("获取WIFI列表失败，请稍后重试");
            EXPECT_TRUE(ui.alertText().empty());
            EXPECT_EQ(rowNames(screen), std::vector<std::string>{"Office*"});
            device->engine().faults().statusFor.clear();
            ASSERT_TRUE(ui.tap(HFWIFIListBaseViewCtr::kRestartTitle)) << ui.error();
            expectDialog("获取WIFI列表成功");
            EXPECT_EQ(rowNames(screen), (std::vector<std::string>{"Office*", "Home-5G"}));
        }
    }

    // Names of one- to four-byte characters, of the longest length (32 bytes) and one that is not
    // UTF-8 (Latin-1 "é"): each lists as its text (U+FFFD for what is not UTF-8) and joins with its own
    // bytes. The list is open and read.
    void expectEveryNameListsAndJoins(const HFWIFIListBaseViewCtr& screen) {
        const std::string longest = "网络名称-Café-📶📶12345";
        ASSERT_EQ(longest.size(), 32u);
        const std::pair<std::string, std::string> names[] = {
            {"Cafe", "Cafe"},   {"Café", "Café"},   {"咖啡", "咖啡"},
            {"Cafe📶", "Cafe📶"}, {longest, longest}, {"Caf\xE9", "Caf\xEF\xBF\xBD"}};
        auto& state = device->engine().state();
        for (const auto& [bytes, shown] : names) {
            SCOPED_TRACE(shown);
            state.visibleNetworks = {{bytes, "aa:09", "WPA2", 90, "cafe-2026"},
                                     {"Home-5G", "aa:01", "WPA2", 82, "home-2026"},
                                     {"Office", "aa:02", "WPA2", 64, "office-8888"}};
            state.wifiSsid = "Office";
            ASSERT_TRUE(ui.tap(HFWIFIListBaseViewCtr::kRestartTitle)) << ui.error();
            expectDialog("获取WIFI列表成功");
            EXPECT_EQ(rowNames(screen), (std::vector<std::string>{"Office*", shown, "Home-5G"}));
            EXPECT_NE(ui.dump().find(shown), std::string::npos);
            confirm(shown, "cafe-2026");
            expectDialog("设置WIFI成功", 150);
            EXPECT_EQ(lastNetworkText(), bytes + ",cafe-2026\r\n");
            EXPECT_EQ(state.wifiSsid, bytes);
            EXPECT_EQ(rowNames(screen), (std::vector<std::string>{shown + "*", "Office", "Home-5G"}));
        }
    }

    std::shared_ptr<locksim::SimulatedLock> device;
};

}  // namespace wifi_list_test
