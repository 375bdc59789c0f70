// The gateway's Wi-Fi list and the password pop-up through the driver against a simulated gateway
// (type 160) that sees "Home-5G" and "Office" and is on "Office", on the virtual clock: the rows and
// marks, a set from the pop-up, names of any UTF-8 and not UTF-8 listed and joined, a tap on the
// connected row, an empty refresh, no record, the screen gone mid-set, the signal icons, and the
// pop-up's own buttons.
#include "tests/Classes/ViewControllers/LockSettings/WifiListTestSupport.h"

#include "Classes/Core/Models/GatewayRecords.h"
#include "Classes/ViewControllers/Gateway/GatewayScreens.h"
#include "Classes/ViewControllers/Gateway/HFGatewayWIFIListViewCtr.h"

using namespace wifi_list_test;

namespace {

constexpr const char* kWifiGateway = "10.9.0.2";

class GatewayWifiListTest : public WifiListTest {
  protected:
    void SetUp() override {
        WifiListTest::SetUp();
        registerGatewayScreens();
        addWifiDevice(kWifiGateway, 160);
    }

    // The device list with the gateway's Wi-Fi list over it, opened by name; waits for its first read.
    std::shared_ptr<HFGatewayWIFIListViewCtr> openWifiList(bool withRecord = true) {
        HFUserGatewayListModel record;
        record.node_no = kWifiGateway;
        Json options = Json::object();
        if (withRecord) options["nodeModel"] = record.textValues();
        return openOverList<HFGatewayWIFIListViewCtr>("HFGatewayWIFIListViewCtr", options);
    }
};

}  // namespace

TEST_F(GatewayWifiListTest, OpeningListsTheNetworksWithTheConnectedOneMarkedOnTop) {
    auto screen = openWifiList();
    ASSERT_TRUE(screen);
    expectDialog("获取WIFI列表成功");
    EXPECT_EQ(rowNames(*screen), (std::vector<std::string>{"Office*", "Home-5G"}));
    EXPECT_EQ(connectedMarks(), 1);
    EXPECT_TRUE(ui.exists("WiFi设置"));
    EXPECT_EQ(cellText(*screen->dataArray[1].dictionary, "arrowImg"), "HF_add_lock_WIFI_signal_strong");

    // The connected row opens no pop-up; nothing is sent.
    ASSERT_TRUE(ui.pickRow("Office")) << ui.error();
    ui.settle();
    EXPECT_FALSE(ui.exists("HFLockerSettingWIFIView"));
    EXPECT_EQ(received(kBleCmdSetWifiPwd), 0u);
}

TEST_F(GatewayWifiListTest, AGoodSetMarksTheChosenNetworkAloneOnTop) {
    auto screen = openWifiList();
    expectDialog("获取WIFI列表成功");
    choose("Home-5G", "home-2026");
    EXPECT_NE(ui.dump().find("Home-5G"), std::string::npos);
    ASSERT_TRUE(ui.tap("ensureButton")) << ui.error();
    ui.settle();
    EXPECT_FALSE(ui.exists("HFLockerSettingWIFIView"));
    expectDialog("设置WIFI成功");
    EXPECT_EQ(rowNames(*screen), (std::vector<std::string>{"Home-5G*", "Office"}));
    EXPECT_EQ(connectedMarks(), 1);
    EXPECT_EQ(screen->wifiTableView->contentOffset().y, 0);
    EXPECT_EQ(device->engine().state().wifiSsid, "Home-5G");
    EXPECT_GE(received(kBleCmdQueryWifiLinkStatus), 2u);  // the link came up after a few polls
}

TEST_F(GatewayWifiListTest, NamesOfAnyUtf8ListAndJoinWithTheirOwnBytes) {
    auto screen = openWifiList();
    ASSERT_TRUE(screen);
    expectDialog("获取WIFI列表成功");
    expectEveryNameListsAndJoins(*screen);
}

TEST_F(GatewayWifiListTest, CancelSendsNothingAndAnEmptyPasswordIsSentAsIs) {
    auto screen = openWifiList();
    expectDialog("获取WIFI列表成功");
    expectCancelSendsNothing(*screen);

    // An empty field: the gateway gets the name, a comma and CR LF; the link never comes up.
    confirm("Home-5G", "");
    expectDialog("WIFI连接失败", 150);
    EXPECT_EQ(sentNetworkText(), "Home-5G,\r\n");
    // A failure clears the marks without showing them until the next reload.
    EXPECT_EQ(rowNames(*screen), (std::vector<std::string>{"Office", "Home-5G"}));
    EXPECT_EQ(device->engine().state().wifiSsid, "Office");
}

// A refresh that brings no network leaves no row on screen.
TEST_F(GatewayWifiListTest, AnEmptyRefreshEmptiesTheTable) {
    auto screen = openWifiList();
    expectDialog("获取WIFI列表成功");
    ASSERT_EQ(screen->wifiTableView->visibleCells().size(), 2u);
    device->engine().faults().statusFor = {{kBleCmdQueryWifiSSID, 1}, {kBleCmdQueryWifiSSIDNow, 2}};
    ASSERT_TRUE(ui.tap("restartSearchButton")) << ui.error();
    expectDialog("获取WIFI列表失败，请稍后重试");
    EXPECT_TRUE(screen->dataArray.empty());
    EXPECT_TRUE(screen->wifiTableView->visibleCells().empty());
    EXPECT_FALSE(ui.pickRow("Home-5G"));
}

TEST_F(GatewayWifiListTest, AScanTheGatewayDidNotGiveIsAFailureWithItsCurrentNetworkListed) {
    auto screen = openWifiList();
    ASSERT_TRUE(screen);
    expectDialog("获取WIFI列表成功");
    expectAnUnreadScanIsAFailure(*screen);
}

TEST_F(GatewayWifiListTest, WithoutARecordTheScreenGoesBack) {
    auto screen = openWifiList(false);
    ASSERT_TRUE(screen);
    expectDialog("数据异常");
    EXPECT_EQ(topClass(), "HFLockerListViewCtr");  // the stand-in's class name is its base's
    EXPECT_EQ(received(kBleCmdQueryWifiSSID), 0u);
}

TEST_F(GatewayWifiListTest, TheScreenGoneMidSetStopsTheSequenceAndClosesTheLink) {
    device->engine().state().wifiJoinFails = true;
    std::weak_ptr<HFGatewayWIFIListViewCtr> weak;
    {
        auto screen = openWifiList();
        weak = screen;
        expectDialog("获取WIFI列表成功");
        confirm("Home-5G", "home-2026");
        ASSERT_TRUE(ui.waitUntil([&] { return received(kBleCmdQueryWifiLinkStatus) > 0; }, 30));
        nav->pop(false);
    }
    ui.settle();
    runFor(1);
    EXPECT_FALSE(weak.lock());
    const auto polls = received(kBleCmdQueryWifiLinkStatus);
    runFor(90);
    EXPECT_EQ(received(kBleCmdQueryWifiLinkStatus), polls);
    EXPECT_EQ(received(kBleCmdSetWifiResult), 0u);
    EXPECT_TRUE(ui.alertText().empty());
    EXPECT_FALSE(BleService::sharedInstance()->connectedDevice());
}

TEST(GatewayWifiSignalIcons, ByTheIndicatorsValue) {
    const std::pair<const char*, const char*> cases[] = {
        {"25", "weekest"},  {"26", "week"},    {"50", "week"},     {"51", "middle"},
        {"75", "middle"},   {"76", "strong"},  {"100", "strong"},  {"101", "middle"},
        {"-70", "weekest"}, {"150", "middle"}, {"abc", "weekest"}, {"", "weekest"}};
    for (const auto& [indicator, icon] : cases) {
        EXPECT_EQ(
            HFWIFIListBaseViewCtr::getINDOCATORImageName(HFWIFIListBaseViewCtr::indicatorValue(indicator)),
            std::string("HF_add_lock_WIFI_signal_") + icon)
            << indicator;
    }
}

TEST(WifiPasswordPopUp, ButtonsHandOverWhatWasTyped) {
    auto view = HFLockerSettingWIFIView::create();
    view->setWifiDefaultName("Café & 5G");
    EXPECT_EQ(view->messageLabel->text(), "Café & 5G");
    EXPECT_TRUE(view->wifiPasswordTF->secureTextEntry);
    EXPECT_EQ(view->wifiPasswordTF->placeholder, HFLockerSettingWIFIView::kPlaceholder);

    std::vector<std::pair<long, std::optional<std::string>>> calls;
    platform::ui::Control& any = *view->ensureButton;
    // Without a block both buttons do nothing.
    view->ensureButtonClicked(any);
    view->cancelButtonClicked(any);
    view->setActionButtonClickedBlock(HFLockerSettingWIFIView::ActionBlock(
        [&](long index, const std::optional<std::string>& text) { calls.emplace_back(index, text); }));
    view->ensureButtonClicked(any);
    const std::string typed = std::string(60, 'x') + " !,\"密";
    view->wifiPasswordTF->setText(typed);
    view->secureTextEntryButtonClicked(any);
    EXPECT_FALSE(view->wifiPasswordTF->secureTextEntry);
    view->secureTextEntryButtonClicked(any);
    EXPECT_TRUE(view->wifiPasswordTF->secureTextEntry);
    EXPECT_EQ(view->wifiPasswordTF->text(), typed);
    view->ensureButtonClicked(any);
    view->cancelButtonClicked(any);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], (std::pair<long, std::optional<std::string>>{1, std::string()}));
    EXPECT_EQ(calls[1], (std::pair<long, std::optional<std::string>>{1, typed}));
    EXPECT_EQ(calls[2], (std::pair<long, std::optional<std::string>>{0, std::nullopt}));

    // The pop-up family's form carries the text in its information.
    std::vector<std::string> texts;
    view->setActionButtonClickedBlock(XTAlertView::ActionBlock([&](long, const std::any& info) {
        texts.push_back(info.has_value() ? std::any_cast<std::string>(info) : "(none)");
    }));
    view->ensureButtonClicked(any);
    view->cancelButtonClicked(any);
    EXPECT_EQ(texts, (std::vector<std::string>{typed, "(none)"}));
}
