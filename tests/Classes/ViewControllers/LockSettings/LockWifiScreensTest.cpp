// A lock's own Wi-Fi screens through the driver against simulated locks (type 16 with enciphered
// frames, and type 1) that see "Home-5G" and "Office" and are on "Office", on the virtual clock: the
// help handing its record on, the reads and their dialogs, the lock taken from the current record or
// the screen's own, the rows and marks, names of any UTF-8 and not UTF-8 listed and joined, sets from
// the password pop-up and their failures, leaving mid-set, one key exchange for a read and a set, and
// the home screen's "添加WIFI".
#include "Classes/Core/Screens/ScreenMakers.h"
#include "tests/Classes/ViewControllers/LockSettings/WifiListTestSupport.h"

#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/LockSettings/HFWIFISettingHelpViewCtr.h"
#include "Classes/ViewControllers/LockSettings/HFWiFiViewController.h"

// Named: the stand-in device list of the bind tests must not meet the real one of the folder's
// other tests.
namespace lock_wifi_screens_test {

using namespace wifi_list_test;

namespace {

constexpr const char* kWifiLock = "10.9.0.5";
constexpr const char* kPlainWifiLock = "10.9.0.6";

class LockWifiScreensTest : public WifiListTest {
  protected:
    void SetUp() override {
        WifiListTest::SetUp();
        ScreenMakers::registerScreens<HFWIFISettingHelpViewCtr>();
        ScreenMakers::registerScreens<HFWiFiViewController>();
        addWifiDevice(kWifiLock, 16);
    }
    void TearDown() override {
        SaveUserDataHelp::sharedLockDataHelper()->clearCurrentLockerData();
        WifiListTest::TearDown();
    }

    static std::shared_ptr<HFUserLockerModel> lockRecord(const std::string& address, const char* kind = "2") {
        auto record = std::make_shared<HFUserLockerModel>();
        record->lock_no = address;
        record->lock_kind = kind;
        record->Id = "8";
        return record;
    }
    static void makeCurrent(const std::shared_ptr<HFUserLockerModel>& record) {
        SaveUserDataHelp::sharedLockDataHelper()->saveCurrentLockerData(record);
    }
    static std::shared_ptr<HFUserLockerModel> current() {
        return std::dynamic_pointer_cast<HFUserLockerModel>(
            SaveUserDataHelp::sharedLockDataHelper()->getCurrentLockerData());
    }
    // The list over the device list, made by name; its read has started.
    std::shared_ptr<HFWiFiViewController> openWifiList(const Json& options = Json::object()) {
        return openOverList<HFWiFiViewController>("HFWiFiViewController", options);
    }
    // The current lock's list, read: "Office" connected on top.
    std::shared_ptr<HFWiFiViewController> openRead() {
        makeCurrent(lockRecord(kWifiLock));
        auto screen = openWifiList();
        EXPECT_TRUE(screen);
        expectDialog("获取WIFI列表成功");
        return screen;
    }
    bool linked() { return BleService::sharedInstance()->connectedDevice() != nullptr; }
};

}  // namespace

// The help's confirm button opens the list with the help's record, which becomes the current lock.
TEST_F(LockWifiScreensTest, TheHelpHandsItsRecordToTheList) {
    auto help = openOverList<HFWIFISettingHelpViewCtr>(
        "HFWIFISettingHelpViewCtr", {{"lockerModel", lockRecord(kWifiLock)->textValues()}});
    ASSERT_TRUE(help);
    EXPECT_TRUE(ui.exists(HFWIFISettingHelpViewCtr::kTitle));
    EXPECT_EQ(help->tableView->numberOfSections(), 3);
    ASSERT_TRUE(help->lockerModel);
    EXPECT_EQ(help->lockerModel->lock_no, kWifiLock);
    ASSERT_TRUE(ui.tap("ensureButton")) << ui.error();
    ui.settle();
    auto screen = std::dynamic_pointer_cast<HFWiFiViewController>(nav->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->lockerModel, help->lockerModel);
    expectDialog("获取WIFI列表成功");
    EXPECT_EQ(current(), help->lockerModel);
    EXPECT_EQ(rowNames(*screen), (std::vector<std::string>{"Office*", "Home-5G"}));

    // Back from the list, and from the help to the device list.
    ASSERT_TRUE(ui.goBack()) << ui.error();
    ui.settle();
    EXPECT_EQ(topClass(), "HFWIFISettingHelpViewCtr");
    ASSERT_TRUE(ui.goBack()) << ui.error();
    ui.settle();
    EXPECT_EQ(topClass(), "HFLockerListViewCtr");
}

// A current lock wins over the screen's record, which is then not stored.
TEST_F(LockWifiScreensTest, TheCurrentLockWinsOverTheScreensRecord) {
    auto record = lockRecord(kWifiLock);
    makeCurrent(record);
    auto screen = openWifiList({{"lockerModel", lockRecord("10.9.0.99")->textValues()}});
    expectDialog("获取WIFI列表成功");
    EXPECT_EQ(current(), record);
    EXPECT_EQ(screen->vcModel()->lockerModel, record);
}

TEST_F(LockWifiScreensTest, WithoutALockTheScreenGoesBack) {
    auto screen = openWifiList();
    ASSERT_TRUE(screen);
    expectDialog("数据异常");
    EXPECT_EQ(topClass(), "HFLockerListViewCtr");
    EXPECT_EQ(received(kBleCmdQueryWifiSSID), 0u);
    EXPECT_FALSE(current());
}

// A read at once on opening, then from the header's button and from a pull; the own busy indicator
// shows while the model's is held back.
TEST_F(LockWifiScreensTest, ReadsOnOpeningFromTheButtonAndFromAPull) {
    makeCurrent(lockRecord(kWifiLock));
    auto screen = openWifiList();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->vcModel()->hideLoadAlert);
    EXPECT_FALSE(screen->vcModel()->backForFinish);
    EXPECT_TRUE(screen->xtHud());
    expectDialog("获取WIFI列表成功");
    EXPECT_FALSE(screen->vcModel()->hideLoadAlert);
    EXPECT_FALSE(screen->xtHud());
    EXPECT_EQ(received(kBleCmdQueryWifiSSID), 1u);

    ASSERT_TRUE(ui.tap("restartSearchButton")) << ui.error();
    expectDialog("获取WIFI列表成功");
    EXPECT_EQ(received(kBleCmdQueryWifiSSID), 2u);
    ASSERT_TRUE(ui.pullToRefresh("wifiTableView")) << ui.error();
    expectDialog("获取WIFI列表成功");
    EXPECT_EQ(received(kBleCmdQueryWifiSSID), 3u);
    EXPECT_EQ(rowNames(*screen), (std::vector<std::string>{"Office*", "Home-5G"}));
}

// Each row: the name, the signal icon of its level and "已连接" on the connected one, first. (A level
// below 0 never comes from a lock: its list drops the entry.)
TEST_F(LockWifiScreensTest, RowsShowTheNameTheSignalAndTheConnectedMark) {
    device->engine().state().visibleNetworks[0].strength = 150;
    auto screen = openRead();
    ASSERT_EQ(screen->dataArray.size(), 2u);
    const std::pair<const char*, const char*> expected[] = {{"Office", "HF_add_lock_WIFI_signal_middle"},
                                                            {"Home-5G", "HF_add_lock_WIFI_signal_middle"}};
    for (int i = 0; i < 2; ++i) {
        const auto& row = *screen->dataArray[i].dictionary;
        EXPECT_EQ(cellText(row, "detailLabelText"), expected[i].first);
        EXPECT_EQ(cellText(row, "arrowImg"), expected[i].second);
        EXPECT_EQ(cellText(row, "headImg"), HFWIFIListBaseViewCtr::kRowHeadImage);
    }
    EXPECT_EQ(rowNames(*screen), (std::vector<std::string>{"Office*", "Home-5G"}));
    EXPECT_EQ(connectedMarks(), 1);
    EXPECT_TRUE(ui.exists("WiFi设置"));
    WIFIItem weak;
    weak.INDOCATOR = "-70";
    EXPECT_EQ(cellText(*HFWIFIListBaseViewCtr::rowFor(weak).dictionary, "arrowImg"),
              "HF_add_lock_WIFI_signal_weekest");
}

// The model's dialog after each kind of read; a read that brings nothing empties the table.
TEST_F(LockWifiScreensTest, EachReadEndsInTheModelsDialog) {
    auto screen = openRead();
    ASSERT_EQ(screen->wifiTableView->visibleCells().size(), 2u);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* dialog;
    };
    const Case cases[] = {
        {"nothing read",
         [&] {
             device->engine().faults().statusFor = {{kBleCmdQueryWifiSSID, 1}, {kBleCmdQueryWifiSSIDNow, 2}};
         },
         "获取WIFI列表失败，请稍后重试"},
        {"not found", [&] { makeCurrent(lockRecord("10.9.0.99")); }, "未发现设备"},
        {"not connected",
         [&] {
             makeCurrent(lockRecord(kWifiLock));
             radio->dropLink(device);
             device->withholdReadValue = true;
         },
         "连接设备失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        ASSERT_TRUE(ui.tap("restartSearchButton")) << ui.error();
        expectDialog(c.dialog);
        EXPECT_TRUE(ui.alertText().empty());
        EXPECT_TRUE(screen->dataArray.empty());
        EXPECT_TRUE(screen->wifiTableView->visibleCells().empty());
        EXPECT_FALSE(screen->xtHud());
    }
}

TEST_F(LockWifiScreensTest, AScanTheLockDidNotGiveIsAFailureWithItsCurrentNetworkListed) {
    auto screen = openRead();
    ASSERT_TRUE(screen);
    expectAnUnreadScanIsAFailure(*screen);
}

TEST_F(LockWifiScreensTest, NamesOfAnyUtf8ListAndJoinWithTheirOwnBytes) {
    auto screen = openRead();
    ASSERT_TRUE(screen);
    expectEveryNameListsAndJoins(*screen);
}

// A link lost during a read ends it once.
TEST_F(LockWifiScreensTest, ALinkLostDuringAReadEndsItOnce) {
    device->engine().faults().replyDelayFor = {{kBleCmdQueryWifiSSID, 5}};
    makeCurrent(lockRecord(kWifiLock));
    auto screen = openWifiList();
    ASSERT_TRUE(ui.waitUntil([&] { return received(kBleCmdQueryWifiSSID) > 0; }, 60));
    radio->dropLink(device);
    expectDialog("连接设备失败");
    runFor(60);
    EXPECT_TRUE(ui.alertText().empty());
    EXPECT_TRUE(screen->dataArray.empty());
    EXPECT_FALSE(screen->xtHud());
}

TEST_F(LockWifiScreensTest, TheConnectedRowAndCancelSendNothing) {
    auto screen = openRead();
    ASSERT_TRUE(ui.pickRow("Office")) << ui.error();
    ui.settle();
    EXPECT_FALSE(ui.exists("HFLockerSettingWIFIView"));

    expectCancelSendsNothing(*screen);
    EXPECT_TRUE(ui.alertText().empty());
}

// A good set shows the model's busy indicator, then marks the chosen network alone, on top.
TEST_F(LockWifiScreensTest, AGoodSetMovesTheNetworkToTheTopAsTheOnlyConnected) {
    auto screen = openRead();
    confirm("Home-5G", "home-2026");
    ui.settle();
    EXPECT_FALSE(ui.exists("HFLockerSettingWIFIView"));
    EXPECT_FALSE(screen->vcModel()->hideLoadAlert);
    EXPECT_TRUE(screen->xtHud());
    expectDialog("设置WIFI成功");
    EXPECT_EQ(rowNames(*screen), (std::vector<std::string>{"Home-5G*", "Office"}));
    EXPECT_EQ(connectedMarks(), 1);
    EXPECT_EQ(screen->wifiTableView->contentOffset().y, 0);
    EXPECT_EQ(sentNetworkText(), "Home-5G,home-2026\r\n");
    EXPECT_EQ(device->engine().state().wifiSsid, "Home-5G");
    EXPECT_FALSE(screen->xtHud());
}

// An empty password goes as it is; the link never comes up within 12 s: the marks are cleared but
// the table keeps showing them until its next reload.
TEST_F(LockWifiScreensTest, AnEmptyPasswordIsSentAndALinkThatStaysDownFails) {
    auto screen = openRead();
    confirm("Home-5G", "");
    const auto started = loop().now();
    expectDialog("WIFI连接失败", 60);
    EXPECT_GE(platform::toSeconds(loop().now() - started), 12);
    EXPECT_EQ(sentNetworkText(), "Home-5G,\r\n");
    EXPECT_EQ(received(kBleCmdQueryWifiLinkStatus), 4u);
    EXPECT_EQ(rowNames(*screen), (std::vector<std::string>{"Office", "Home-5G"}));
    EXPECT_EQ(connectedMarks(), 1);  // no reload
    EXPECT_EQ(device->engine().state().wifiSsid, "Office");
}

TEST_F(LockWifiScreensTest, ARefusedOutcomeReport) {
    auto screen = openRead();
    device->engine().faults().statusFor = {{kBleCmdSetWifiResult, 1}};
    confirm("Home-5G", "home-2026");
    expectDialog("通知门锁设置WIFI密码结果失败");
    EXPECT_EQ(received(kBleCmdSetWifiResult), 1u);
    EXPECT_EQ(rowNames(*screen), (std::vector<std::string>{"Office", "Home-5G"}));
}

// Leaving mid-set ends the operation and its busy indicator and keeps the link; the screen's end
// closes it.
TEST_F(LockWifiScreensTest, LeavingMidSetKeepsTheLinkAndTheScreensEndClosesIt) {
    device->engine().state().wifiJoinFails = true;
    std::weak_ptr<HFWiFiViewController> weak;
    {
        auto screen = openRead();
        weak = screen;
        confirm("Home-5G", "home-2026");
        ASSERT_TRUE(ui.waitUntil([&] { return received(kBleCmdQueryWifiLinkStatus) > 0; }, 30));
        ASSERT_TRUE(screen->xtHud());
        nav->push(ViewController::create<bind_test::HFLockerListViewCtr>(), false);
        ui.settle();
        EXPECT_FALSE(screen->xtHud());
    }
    runFor(60);
    EXPECT_TRUE(weak.lock());
    EXPECT_TRUE(linked());
    EXPECT_TRUE(ui.alertText().empty());

    nav->popToRoot(false);
    ui.settle();
    runFor(1);
    EXPECT_FALSE(weak.lock());
    EXPECT_FALSE(linked());
}

// The link stays up from the read to the set: a lock of type 16 exchanges keys once, one of type 1
// never.
TEST_F(LockWifiScreensTest, AReadAndASetShareOneLink) {
    addWifiDevice(kPlainWifiLock, 1);
    auto plain = device;
    const std::tuple<const char*, const char*, std::shared_ptr<locksim::SimulatedLock>, std::size_t> cases[] =
        {{kWifiLock, "2", inRange[0], 1}, {kPlainWifiLock, "1", plain, 0}};
    for (const auto& [address, kind, lock, exchanges] : cases) {
        SCOPED_TRACE(address);
        device = lock;
        makeCurrent(lockRecord(address, kind));
        const auto connections = radio->stats().connections;
        std::weak_ptr<HFWiFiViewController> weak;
        {
            auto screen = openWifiList();
            weak = screen;
            expectDialog("获取WIFI列表成功");
            confirm("Home-5G", "home-2026");
            expectDialog("设置WIFI成功");
            EXPECT_EQ(rowNames(*screen), (std::vector<std::string>{"Home-5G*", "Office"}));
            nav.reset();
            list.reset();
        }
        show(ViewController::create<bind_test::HFLockerListViewCtr>());
        ui.settle();
        runFor(1);
        EXPECT_FALSE(weak.lock());
        EXPECT_EQ(device->engine().exchangeCount(), exchanges);
        EXPECT_EQ(radio->stats().connections - connections, 1u);
        EXPECT_FALSE(linked());
    }
}

}  // namespace lock_wifi_screens_test
