// The tester's gateway screens through the driver against the lock service and simulated devices on
// the virtual clock: the scan test screen over the lock search (rows that only grow, the error's
// dialog and stop, no pop-ups, every tap stopping), a gateway's row opening the test Wi-Fi list that
// reads its record's `lock_no`, that list without a record, and the test search model's lists over
// two replies.
#include "tests/Classes/ViewControllers/Bind/BindTestSupport.h"

#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/ViewControllers/Gateway/HFAddGatewayAlertView.h"
#include "Classes/ViewControllers/Test/BLTCBleGatewaySearchVCModel.h"
#include "Classes/ViewControllers/Test/BLTCBleGatewayTestViewCtr.h"
#include "Classes/ViewControllers/Test/BLTCBleGatewayWIFIListViewCtr.h"
#include "Classes/ViewControllers/Test/TestScreens.h"
#include "Platform/Services/StatisticsClient.h"

using namespace bind_test;

namespace {

constexpr const char* kTestGatewayAddress = "10.9.3.1";
constexpr const char* kTestStatusPath = "lock/qry_status.do";

// Lets a test hand the screen a list as a status reply would, gateways included.
class GatewayTestScreenProbe : public BLTCBleGatewayTestViewCtr {
  public:
    using BLTCBleGatewayTestViewCtr::showDevices;
};

class GatewayTestScreensTest : public BindTest {
  protected:
    void SetUp() override {
        BindTest::SetUp();
        registerTestScreens();
    }
    template <class Screen = BLTCBleGatewayTestViewCtr>
    std::shared_ptr<Screen> openScan() {
        list = ViewController::create<HFLockerListViewCtr>();
        nav = HFBaseNavigationController::create(list);
        show(nav);
        auto screen = ViewController::create<Screen>();
        nav->push(screen, false);
        ui.settle();
        return screen;
    }
    bool searching(HFSearchAndAddLockerViewCtr& screen) {
        return screen.isProgressRunning() || screen.searchVCModel()->isSearching();
    }
    std::string actionText(const std::string& address) {
        const auto dump = ui.dump();
        const auto at = dump.find("\"" + address + "\"");
        if (at == std::string::npos) return "<none>";
        const auto end = dump.find('\n', at);
        return dump.substr(at, end - at);
    }
};

}  // namespace

TEST_F(GatewayTestScreensTest, TheRowsGrowOverTheRepliesWithoutRepeatsOrPopUps) {
    addLock(kFactory16, 16);
    addLock("10.9.3.9", 160);  // a gateway: the lock search leaves it out
    auto screen = openScan();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(ui.exists(HFSearchAndAddGatewayViewCtr::kGatewayTitle));
    ASSERT_TRUE(ui.waitUntil([&] { return rows(*screen).size() == 1; }, 10)) << ui.dump();
    const auto queries = count(kTestStatusPath);
    // A second lock heard later: the next reply lists both, the first stays once.
    addLock(kFixed20, 2);
    ASSERT_TRUE(ui.waitUntil([&] { return rows(*screen).size() == 2; }, 10)) << ui.dump();
    EXPECT_GT(count(kTestStatusPath), queries);
    runFor(3);
    EXPECT_EQ(rows(*screen), (std::vector<std::string>{kFactory16, kFixed20}));
    EXPECT_NE(actionText(kFactory16).find("添加"), std::string::npos) << actionText(kFactory16);
    EXPECT_NE(actionText(kFixed20).find("已安装"), std::string::npos) << actionText(kFixed20);
    // Installed or not, the rows keep palette colour 1.
    auto cell =
        std::static_pointer_cast<HFSearchLockerListCell>(screen->lockerListTableView->cellForRow({0, 1}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->actionLabel->textColor, HFColorsHelper::colorForType(1));

    // The full search ends without the fail pop-up, and no usage event was recorded.
    ASSERT_TRUE(ui.waitUntil([&] { return !screen->isProgressRunning(); }, 40));
    ui.settle();
    EXPECT_TRUE(ui.exists("搜索完成"));
    EXPECT_FALSE(screen->failAlert);
    EXPECT_TRUE(XTAlertControllerManager::shareManager()->alertViews().empty());
    const auto events = platform::StatisticsClient::shared().eventIds();
    EXPECT_EQ(std::count(events.begin(), events.end(), HFSearchAndAddGatewayViewCtr::kSearchEvent), 0);

    // A new search clears the rows first.
    hold(kTestStatusPath);
    ASSERT_TRUE(ui.tap("startOrStopSearchButton")) << ui.error();
    ui.settle();
    EXPECT_TRUE(rows(*screen).empty());
    ASSERT_TRUE(ui.tap("startOrStopSearchButton")) << ui.error();
    release(kTestStatusPath);
}

TEST_F(GatewayTestScreensTest, ASearchErrorShowsItsDomainThenStops) {
    addLock(kFactory16, 16);
    canned[kTestStatusPath] = {{"rlt_code", "KX0000"}};  // no "data": the -100 error
    auto screen = openScan();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(ui.waitUntil([&] { return count(kTestStatusPath) > 0; }, 10));
    runFor(0.3);
    EXPECT_TRUE(ui.alertText().empty()) << "0.5 s later";
    ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 2)) << ui.dump();
    EXPECT_NE(ui.alertText().find(HFSearchVCModel::kStatusErrorDomain), std::string::npos) << ui.alertText();
    EXPECT_FALSE(searching(*screen));
    EXPECT_TRUE(ui.exists("开始搜索"));
    ASSERT_TRUE(ui.pressAlert("确定"));
}

TEST_F(GatewayTestScreensTest, EveryRowTapStopsTheSearchAndOnlyAGatewayOpensTheTestWifiList) {
    addLock(kFactory16, 16);
    addLock(kFixed20, 2);
    auto screen = openScan();
    ASSERT_TRUE(ui.waitUntil([&] { return rows(*screen).size() == 2; }, 10)) << ui.dump();
    for (const char* address : {kFixed20, kFactory16}) {
        SCOPED_TRACE(address);
        if (!searching(*screen)) {
            ASSERT_TRUE(ui.tap("startOrStopSearchButton")) << ui.error();
            ASSERT_TRUE(ui.waitUntil([&] { return rows(*screen).size() == 2; }, 10)) << ui.dump();
        }
        ASSERT_TRUE(searching(*screen));
        ASSERT_TRUE(ui.pickRow(address)) << ui.error();
        ui.settle();
        EXPECT_FALSE(searching(*screen));
        EXPECT_EQ(nav->topViewController(), screen);
        EXPECT_FALSE(ui.exists("HFLockerRenameView"));
    }
}

// A gateway's row (which the lock search never lists) opens the test Wi-Fi list, which finds the
// gateway by the record's `lock_no`.
TEST_F(GatewayTestScreensTest, AGatewayRowOpensTheTestWifiListForItsAddress) {
    auto gateway = addLock(kTestGatewayAddress, 160);
    gateway->engine().state().visibleNetworks = {{"Home-5G", "aa:01", "WPA2", 82, "home-2026"}};
    gateway->engine().state().wifiSsid = "Home-5G";
    auto screen = openScan<GatewayTestScreenProbe>();
    ASSERT_TRUE(screen);
    // Heard by the screen's own scan.
    BleDevicePtr device;
    ui.waitUntil(
        [&] {
            for (const auto& d : BleService::sharedInstance()->devicesForScaned())
                if (d->ipString == kTestGatewayAddress) device = d;
            return device != nullptr;
        },
        10);
    ASSERT_TRUE(device);
    EXPECT_TRUE(rows(*screen).empty());
    screen->showDevices({device});
    ui.settle();
    EXPECT_NE(actionText(kTestGatewayAddress).find(BLTCBleGatewayTestViewCtr::kSetGatewayText),
              std::string::npos)
        << ui.dump();
    ASSERT_TRUE(ui.pickRow(kTestGatewayAddress)) << ui.error();
    ui.settle();
    EXPECT_FALSE(searching(*screen));
    auto wifi = std::dynamic_pointer_cast<BLTCBleGatewayWIFIListViewCtr>(nav->topViewController());
    ASSERT_TRUE(wifi) << topClass();
    ASSERT_TRUE(wifi->lockerModel);
    EXPECT_EQ(wifi->lockerModel->lock_no, kTestGatewayAddress);
    ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 60)) << ui.dump();
    EXPECT_NE(ui.alertText().find("获取WIFI列表成功"), std::string::npos) << ui.alertText();
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    ASSERT_EQ(wifi->dataArray.size(), 1u);
    EXPECT_EQ(wifi->dataArray[0].network.SSID, "Home-5G");
    EXPECT_TRUE(wifi->dataArray[0].network.isConnected);
    EXPECT_EQ(wifi->vcModel()->deviceAddress(), kTestGatewayAddress);
    EXPECT_TRUE(ui.exists("WiFi设置"));
}

TEST_F(GatewayTestScreensTest, TheTestWifiListWithoutARecordGoesBack) {
    openScan();
    nav->push(ScreenMakers::make("BLTCBleGatewayWIFIListViewCtr"), false);
    ui.settle();
    ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 10)) << ui.dump();
    EXPECT_NE(ui.alertText().find(HFWIFIListBaseViewCtr::kNoDevice), std::string::npos) << ui.alertText();
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    EXPECT_EQ(topClass(), "BLTCBleGatewayTestViewCtr");
}

// Two replies of one scan: "10" then "00" moves a device to the front and into the addable list;
// "00" then "10" keeps it there and hands it on again.
TEST_F(GatewayTestScreensTest, TheTestSearchModelKeepsTheAddableDevicesOfTheWholeScan) {
    auto device = [](const char* address, int type) {
        auto out = std::make_shared<BleDevice>();
        out->ipString = address;
        out->lockType = type;
        return out;
    };
    const auto a = device("10.9.4.1", 16), b = device("10.9.4.2", 160), c = device("10.9.4.3", 1);
    auto model = BLTCBleGatewaySearchVCModel::create();
    std::vector<HFSearchVCModel::Devices> handedOn;
    model->startBleScanAndFilteLockWithFinish(
        [&](platform::Result<HFSearchVCModel::Devices> devices) {
            EXPECT_FALSE(devices.error());
            if (devices) handedOn.push_back(*devices);
        });
    auto addresses = [](const HFSearchVCModel::Devices& devices) {
        std::vector<std::string> out;
        for (const auto& d : devices) out.push_back(d->ipString);
        return out;
    };
    auto reply = [&](std::vector<std::pair<const char*, const char*>> rows) {
        Json data = Json::array();
        for (const auto& [number, status] : rows) data.push_back({{"lock_no", number}, {"status", status}});
        canned[kTestStatusPath] = {{"rlt_code", "KX0000"}, {"data", data}};
        const auto before = handedOn.size();
        model->filteLockForAvilableLockWith({a, b, c});
        runUntil([&] { return handedOn.size() > before; }, 10);
    };
    reply({{"10.9.4.1", "10"}, {"10.9.4.2", "00"}, {"10.9.4.3", "20"}});
    EXPECT_EQ(lastForms[kTestStatusPath].at("lock_nos"), "10.9.4.1,10.9.4.2,10.9.4.3") << "every device";
    EXPECT_EQ(addresses(model->scanedDevices),
              (std::vector<std::string>{"10.9.4.2", "10.9.4.1", "10.9.4.3"}));
    ASSERT_EQ(handedOn.size(), 1u);
    EXPECT_EQ(addresses(handedOn[0]), (std::vector<std::string>{"10.9.4.2"}));

    reply({{"10.9.4.1", "00"}, {"10.9.4.2", "10"}, {"10.9.9.9", "00"}, {"10.9.4.3", "99"}});
    EXPECT_EQ(addresses(model->scanedDevices),
              (std::vector<std::string>{"10.9.4.3", "10.9.4.1", "10.9.4.2"}));
    ASSERT_EQ(handedOn.size(), 2u);
    EXPECT_EQ(addresses(handedOn[1]), (std::vector<std::string>{"10.9.4.2", "10.9.4.1", "10.9.4.3"}));
    model->stopBleScanAndFilteLock();
}
