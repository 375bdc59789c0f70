// The older progress screen's search: the progress the locks seen give, nothing at the five-second
// mark without a lock, the scan time-out and its restart, the status reply's order and a failed
// status request, the name pop-up's cancel, the ways out, and one list pop-up at a time after a
// connection error.
#include <cmath>

#include "Classes/Core/Screens/AppScreenServices.h"
#include "tests/Classes/ViewControllers/Bind/OlderBindTestSupport.h"

using namespace older_bind_test;

namespace {

class OlderBindSearchTest : public OlderBindTest {
  protected:
    // List pop-ups on screen now.
    static int listPopUpsUp() {
        int up = 0;
        for (const auto& w : Application::shared().windows()) {
            auto popUp = std::dynamic_pointer_cast<XTAlertController>(w->rootViewController());
            if (popUp && popUp->isShowing() &&
                std::dynamic_pointer_cast<ScanedDeviceListView>(popUp->contentAlertView()))
                ++up;
        }
        return up;
    }
    static void expectValues(const std::vector<double>& actual, const std::vector<double>& expected) {
        ASSERT_EQ(actual.size(), expected.size()) << testing::PrintToString(actual);
        for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << i;
    }
};

}  // namespace

TEST_F(OlderBindSearchTest, LocksSeenRaiseTheProgressAndTheStatusReplyOrdersTheList) {
    addLock(kFactory16, 16);
    addLock(kFactory1, 1);
    addLock(kFixed20, 16);
    // Addable rows in reply order, an installed one between them, an address not asked for, a row
    // without a status and a status text the screen does not know (the lock stays addable).
    canned["blm/lock/qry_status.do"] = {{"rlt_code", "KX0000"},
                                        {"rlt_msg", "成功"},
                                        {"data",
                                         {{{"lock_no", kFactory16}, {"status", "00"}},
                                          {{"lock_no", kFixed20}, {"status", "20"}},
                                          {{"lock_no", "10.9.9.9"}, {"status", "00"}},
                                          {{"lock_no", kFactory1}},
                                          {{"lock_no", kFactory1}, {"status", "55"}}}}};
    openProgress();
    const auto start = screen->values.size();
    runFor(4.9);
    // Each update adds 0.02 per lock seen so far, up to 0.3; a further update adds nothing.
    expectValues(valuesFrom(start), {0.12, 0.16, 0.22, 0.28, 0.3});
    EXPECT_EQ(count("blm/lock/qry_status.do"), 0);
    EXPECT_EQ(screen->progressMessageLabel->text(), "正在搜索门锁");

    const auto beforeList = screen->values.size();
    waitForList(1);
    EXPECT_EQ(count("blm/lock/qry_status.do"), 1);
    auto asked = lastForms["blm/lock/qry_status.do"].at("lock_nos");
    for (const char* address : {kFactory16, kFactory1, kFixed20})
        EXPECT_NE(asked.find(address), std::string::npos) << asked;
    EXPECT_EQ(std::count(asked.begin(), asked.end(), ','), 2);
    // Addable locks in reverse reply order, installed ones after.
    EXPECT_EQ(listed(), (std::vector<std::string>{kFactory1, kFactory16, kFixed20}));
    expectValues(valuesFrom(beforeList), {0, 0.4});
    EXPECT_EQ(listPopUpsUp(), 1);
    // The ring drops to 0 and fills to 0.4 in 0.8 s, the label following every drawn value.
    runFor(1);
    EXPECT_EQ(screen->progressValueLabel->text(), "40%");
    ASSERT_EQ(screen->progressValueLabel->attributedText().size(), 2u);
    EXPECT_EQ(screen->progressValueLabel->attributedText()[0].attributes.font->pointSize, 35);
    // No new search while the list is up.
    runFor(30);
    EXPECT_EQ(count("blm/lock/qry_status.do"), 1);
}

TEST_F(OlderBindSearchTest, WithoutALockTheScanTimesOutAndItsDialogRestartsTheSearch) {
    openProgress();
    runFor(5.5);
    expectValues(screen->values, {0, 0, 0.1});
    EXPECT_EQ(count("blm/lock/qry_status.do"), 0);
    EXPECT_EQ(ui.alertText(), "");
    ASSERT_TRUE(runUntil([&] { return !ui.alertText().empty(); }, 10));
    EXPECT_EQ(ui.alertText(), dialog("扫描设备超时"));
    const auto before = screen->values.size();
    runFor(5);
    EXPECT_EQ(screen->values.size(), before) << "nothing until the dialog is dismissed";
    ASSERT_TRUE(ui.pressAlert("确定"));
    runFor(0.9);
    expectValues(valuesFrom(before), {0});
    runFor(0.2);
    expectValues(valuesFrom(before), {0, 0, 0.1});
    // A lock that comes now is listed by the new search.
    addLock(kFactory16, 16);
    EXPECT_EQ(waitForList(), std::vector<std::string>{kFactory16});
}

TEST_F(OlderBindSearchTest, AFailedStatusRequestShowsTheLastListOrNoLock) {
    addLock(kFactory16, 16);
    openProgress();
    hold("blm/lock/qry_status.do");
    ASSERT_TRUE(runUntil([&] { return !held["blm/lock/qry_status.do"].empty(); }, 10));
    release("blm/lock/qry_status.do", lockservice::Json(nullptr));
    ASSERT_TRUE(runUntil([&] { return !ui.alertText().empty(); }, 5));
    EXPECT_EQ(ui.alertText(), dialog("未找到待安装的门锁"));
    EXPECT_FALSE(listShown());
    ASSERT_TRUE(ui.pressAlert("确定"));

    // The restarted search gets an answer: the lock is listed.
    EXPECT_EQ(waitForList(10), std::vector<std::string>{kFactory16});
    ASSERT_TRUE(ui.tap("重新搜索")) << ui.error();
    hold("blm/lock/qry_status.do");
    ASSERT_TRUE(runUntil([&] { return !held["blm/lock/qry_status.do"].empty(); }, 10));
    EXPECT_FALSE(listShown());
    release("blm/lock/qry_status.do", lockservice::Json(nullptr));
    // The request failed: the last usable list again.
    EXPECT_EQ(waitForList(5), std::vector<std::string>{kFactory16});
    EXPECT_EQ(ui.alertText(), "");
    EXPECT_DOUBLE_EQ(screen->progressValue(), 0.4);
}

TEST_F(OlderBindSearchTest, ACancelledStatusRequestShowsNoList) {
    addLock(kFactory16, 16);
    openProgress();
    hold("blm/lock/qry_status.do");
    ASSERT_TRUE(runUntil([&] { return !held["blm/lock/qry_status.do"].empty(); }, 10));
    LKNetworkManagerHelper::shareHelper()->cancelRequestForBaseUrl(serviceURL("%@blm/lock/qry_status.do"));
    runFor(2);
    EXPECT_FALSE(listShown());
    EXPECT_EQ(ui.alertText(), "");
}

TEST_F(OlderBindSearchTest, CancellingTheNameBringsTheSameListBack) {
    addLock(kFactory16, 16);
    addLock(kFixed30, 16);
    openProgress();
    const auto list = waitForList();
    EXPECT_EQ(list, (std::vector<std::string>{kFactory16, kFixed30}));
    // The installed lock's row does nothing.
    ui.pickRow(kFixed30);
    ui.settle();
    EXPECT_FALSE(screen->renameDeviceView);
    EXPECT_TRUE(listShown());

    ASSERT_TRUE(ui.pickRow(kFactory16)) << ui.error();
    ASSERT_TRUE(runUntil([&] { return screen->renameDeviceView != nullptr; }, 2));
    ui.settle();
    EXPECT_FALSE(screen->alertController);
    ASSERT_TRUE(screen->renameDeviceView);
    EXPECT_EQ(screen->renameDeviceView->renameTF()->text(), kFactory16);
    EXPECT_EQ(screen->renameDeviceView->renameTF()->placeholder, kFactory16);
    EXPECT_TRUE(runUntil([&] { return screen->renameDeviceView->renameTF()->isFirstResponder(); }, 2));
    const auto before = screen->values.size();
    ASSERT_TRUE(ui.tap("取消")) << ui.error();
    ASSERT_TRUE(runUntil([&] { return listShown(); }, 2));
    ui.settle();
    EXPECT_FALSE(screen->renameDeviceView);
    EXPECT_TRUE(listShown());
    EXPECT_EQ(listed(), list);
    expectValues(valuesFrom(before), {0, 0.4});
    EXPECT_FALSE(screen->currentSelectedDeviceForAdded);
}

TEST_F(OlderBindSearchTest, TheWaysOut) {
    addLock(kFactory16, 16);
    // The list's cancel leaves the flow for the older home list.
    openProgress();
    waitForList();
    ASSERT_TRUE(ui.tap("取消")) << ui.error();
    runUntil([&] { return topClass() == "MainViewController"; }, 2);
    ui.settle();
    EXPECT_EQ(topClass(), "MainViewController");
    EXPECT_EQ(listPopUpsUp(), 0);

    // The screen's own back button asks first.
    openProgress();
    runFor(1);
    ASSERT_TRUE(ui.tap("back")) << ui.error();
    EXPECT_NE(ui.alertText().find("是否退出绑定"), std::string::npos) << ui.alertText();
    ASSERT_TRUE(ui.pressAlert("否"));
    ui.settle();
    EXPECT_EQ(topClass(), "AddLockerProgressVC");
    ASSERT_TRUE(ui.tap("back")) << ui.error();
    ASSERT_TRUE(ui.pressAlert("是"));
    ui.settle();
    EXPECT_EQ(topClass(), "MainViewController");
    runFor(10);
    EXPECT_EQ(ui.alertText(), "") << "the scan stopped with the screen";

    // Bluetooth off: the screen tells why and goes.
    radio->setAdapterState(bt::ManagerState::PoweredOff);
    runFor(0.1);
    openProgress();
    EXPECT_NE(ui.alertText().find("请到\"设置->蓝牙\"中打开蓝牙"), std::string::npos) << ui.alertText();
    ui.pressAlert("确定");
    ui.settle();
    EXPECT_EQ(topClass(), "MainViewController");
    radio->setAdapterState(bt::ManagerState::PoweredOn);
}

TEST_F(OlderBindSearchTest, AfterAConnectionErrorOneListPopUpAtATime) {
    auto lock = addLock(kFactory16, 16);
    lock->faults.failNextConnects = 100;
    // Dismissed at once, or left up while the restarted search lists the lock over it.
    for (const bool dismissed : {true, false}) {
        SCOPED_TRACE(dismissed);
        openProgress();
        waitForList();
        pickAndName(kFactory16, "库房");
        ASSERT_TRUE(runUntil([&] { return !ui.alertText().empty(); }, 30));
        EXPECT_EQ(ui.alertText(), dialog("设备连接失败"));
        EXPECT_FALSE(screen->currentSelectedDeviceForAdded);
        if (dismissed) {
            ASSERT_TRUE(ui.pressAlert("确定"));
        }
        for (double t = 0; t < 12; t += 0.1) {
            runFor(0.1);
            ASSERT_LE(listPopUpsUp(), 1) << t;
        }
        EXPECT_EQ(listPopUpsUp(), 1);
        EXPECT_EQ(listed(), std::vector<std::string>{kFactory16});
        EXPECT_EQ(screen->presentedViewController() != nullptr, !dismissed);
        EXPECT_EQ(count("blm/lock/install.do"), 0);
    }
    // A run begun from the list over the dialog goes on when the dialog is dismissed later.
    lock->faults.failNextConnects = 0;
    hold("blm/lock/install.do");
    pickAndName(kFactory16, "库房");
    ASSERT_TRUE(runUntil([&] { return !held["blm/lock/install.do"].empty(); }, 30));
    ASSERT_TRUE(runUntil([&] { return !ui.alertText().empty(); }, 2));
    ASSERT_TRUE(ui.pressAlert("确定"));
    runFor(1);
    EXPECT_EQ(listPopUpsUp(), 0);
    ASSERT_TRUE(screen->currentSelectedDeviceForAdded);
    release("blm/lock/install.do");
    EXPECT_EQ(waitForResult(), "AddLockerSuccVC");
}

TEST_F(OlderBindSearchTest, BluetoothGoneAsALockIsPickedEndsTheSearchOnce) {
    addLock(kFactory16, 16);
    openProgress();
    waitForList();
    radio->setAdapterState(bt::ManagerState::PoweredOff);
    pickAndName(kFactory16, "库房");
    // The user answers every alert as it comes.
    std::vector<std::string> alerts;
    for (double t = 0; t < 60; t += 0.25) {
        runFor(0.25);
        if (auto text = ui.alertText(); !text.empty()) {
            alerts.push_back(text);
            ui.pressAlert("确定");
        }
    }
    // The connection's failure, then the new search's, each after the adapter's alert; then the
    // screen goes.
    ASSERT_EQ(alerts.size(), 4u) << testing::PrintToString(alerts);
    EXPECT_EQ(alerts[1], dialog("设备连接失败"));
    EXPECT_EQ(alerts[3], dialog("手机蓝牙已关闭"));
    EXPECT_NE(topClass(), "AddLockerProgressVC");
    radio->setAdapterState(bt::ManagerState::PoweredOn);
}
