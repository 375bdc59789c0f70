// "校准门锁时间" and its twins through the driver against the lock service and the front door's simulated
// lock (lock 5, type 16, 10.0.2.1) on the virtual clock: the running server clock (its first tick, a loop
// that stood still, failed fetches), the 300-second window, the outcomes with their dialogs and usage
// events, a lock already connected, the link closed when the screen goes, each layout's rows, and the
// Bluetooth check as the screen loads.
#include "Classes/Core/Screens/ScreenMakers.h"
#include "tests/Classes/ViewControllers/Home/HomeTestSupport.h"

#include <cmath>

#include "Classes/ViewControllers/LockSettings/HFBleCalibrationTimeViewController.h"
#include "Classes/Views/OlderEditorRows.h"
#include "Peers/LockService/ServerClockRoutes.h"
#include "Platform/Foundation/Date.h"
#include "tests/Classes/Ble/LostBluetooth.h"

using namespace home_test;

namespace {

using CalibrationScreen = HFBleCalibrationTimeViewController;

constexpr const char* kTimestamp = lockservice::kServerTimePath;

class ClockCalibrationScreenTest : public HomeTest {
  protected:
    void SetUp() override {
        HomeTest::SetUp();
        signIn("owner", "7");
        for (const auto& [key, value] : std::map<std::string, std::string>{
                 {"lock_id", "5"}, {"lock_no", "10.0.2.1"}, {"comu_status", "00"}, {"lock_kind", "2"}})
            SaveUserDataHelp::saveUserMessage(value, key);
        ScreenMakers::registerScreens<CalibrationScreen, HFCalibrationTimeViewController,
                                      LockTimeCalibrationViewCtr>();
    }
    std::shared_ptr<CalibrationScreen> open(const std::string& name = "HFBleCalibrationTimeViewController") {
        showListWithCurrentLock("5");
        // The lock's row of the list stores its own name and address.
        SaveUserDataHelp::saveUserMessage("前门", "remark_name");
        SaveUserDataHelp::saveUserMessage("10.0.2.1", "lock_no");
        auto screen = pushMade<CalibrationScreen>(*nav, ui, name);
        ui.settle();
        return screen;
    }
    // The service's clock `seconds` from the application's.
    void placeServiceClock(double seconds) {
        service.setReportedTimeOffset(static_cast<std::int64_t>(std::llround(seconds * 1000)));
    }
    static std::string formatted(double seconds) {
        return platform::date::format(platform::date::fromSeconds(seconds), CalibrationScreen::kTimeFormat);
    }
    std::string shownTime() { return text("showTimeLabel"); }
    double phoneNow() { return loop().nowSeconds(); }
    // Taps the calibrate button and waits for the dialog or alert it ends with; its text.
    std::string calibrate() {
        if (!ui.tap(CalibrationScreen::kButtonTitle)) return "<no button: " + ui.error() + ">";
        if (!ui.waitUntil([&] { return !ui.alertText().empty(); }, 120)) return "<nothing shown>";
        return ui.alertText();
    }
    std::vector<std::string> eventsSince(std::size_t first) {
        auto all = events();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(first, all.size())), all.end()};
    }
    std::size_t setTimeCommands() { return lock->engine().receivedPackets(kBleCmdSetTime).size(); }
};

}  // namespace

TEST_F(ClockCalibrationScreenTest, TheFirstTickShowsTheServerTimePlusOneAndAStillLoopLeavesTheClockRight) {
    hold(kTimestamp);
    auto screen = open();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(ScreenMakers::isStandIn("HFBleCalibrationTimeViewController"));
    EXPECT_EQ(shownTime(), "");  // empty until the first tick
    const auto fetchedMillis = platform::date::toMillis(loop().now());
    release(kTimestamp);
    runFor(0.5);
    const double fetched = static_cast<double>(fetchedMillis) / 1000;
    EXPECT_EQ(shownTime(), formatted(fetched + 1));
    runFor(10);
    EXPECT_EQ(shownTime(), formatted(fetched + 11));

    // The loop stands still for 30 s (the terminal waiting for a line): the late tick catches up.
    clock().advanceTo(loop().now() + 30 * platform::kMicrosPerSecond);
    runFor(0.01);
    EXPECT_EQ(shownTime(), formatted(fetched + 41));
    runFor(1);
    EXPECT_EQ(shownTime(), formatted(fetched + 42));
    EXPECT_TRUE(ui.alertText().empty());
}

TEST_F(ClockCalibrationScreenTest, AFailedFetchIsSilentAndASecondFailureOnTheButtonShowsTheAlert) {
    canned[kTimestamp] = {{"rlt_code", "CS0001"}, {"rlt_msg", "服务繁忙"}};
    auto screen = open();
    runFor(3);
    EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
    EXPECT_EQ(shownTime(), "");
    EXPECT_EQ(count(kTimestamp), 1);
    ASSERT_TRUE(ui.tap(CalibrationScreen::kButtonTitle)) << ui.error();
    ASSERT_TRUE(ui.waitFor(CalibrationScreen::kFetchFailed)) << ui.dump();
    EXPECT_EQ(ui.alertText(), std::string("<alert>\n  \"温馨提示\"\n  \"") + CalibrationScreen::kFetchFailed +
                                  "\"\n  [确定]\n");
    EXPECT_EQ(count(kTimestamp), 2);
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();

    // The button stays usable: a fetch that works goes on to the calibration.
    canned.erase(kTimestamp);
    lockInRange();
    EXPECT_NE(calibrate().find(LockTimeCalibrationVCModel::kSucceeded), std::string::npos) << ui.dump();
    EXPECT_EQ(count(kTimestamp), 3);
}

TEST_F(ClockCalibrationScreenTest, AServerTimePastTheYear9999IsAFailedFetchNotAClockOf1970) {
    canned[kTimestamp] = {{"rlt_code", "KX0000"}, {"data", {{"sys_time", "999999999999999999"}}}};
    lockInRange();
    open();
    runFor(1.5);
    EXPECT_EQ(shownTime(), "");
    ASSERT_TRUE(ui.tap(CalibrationScreen::kButtonTitle)) << ui.error();
    ASSERT_TRUE(ui.waitFor(CalibrationScreen::kFetchFailed)) << ui.dump();
    EXPECT_EQ(setTimeCommands(), 0u);
}

TEST_F(ClockCalibrationScreenTest, OnlyAPhoneLessThan300SecondsFromTheRunningServerClockCalibrates) {
    lockInRange();
    // The phone-to-server difference as the window test sees it: the running clock shows the server's
    // time + 1 s, so the service's clock is placed one second nearer.
    for (const double difference : {-300.0, -299.0, 0.0, 299.0, 300.0}) {
        SCOPED_TRACE(difference);
        placeServiceClock(difference - 1);
        // Answered at once when let go, so the first tick comes at the instant the time was read.
        hold(kTimestamp);
        open();
        release(kTimestamp);
        runFor(1);  // on the second tick
        const auto shown = shownTime();
        ASSERT_EQ(shown, formatted(phoneNow() + difference));
        const auto before = events().size();
        const auto answer = calibrate();
        if (std::fabs(difference) < CalibrationScreen::kWindowSeconds) {
            EXPECT_NE(answer.find(LockTimeCalibrationVCModel::kSucceeded), std::string::npos) << answer;
            EXPECT_EQ(eventsSince(before), (std::vector<std::string>{"030401", "030601"}));
        } else {
            EXPECT_EQ(answer, "<alert>\n  \"" + std::string(CalibrationScreen::kServerTimeTitle) + shown +
                                  "\"\n  \"" + CalibrationScreen::kClocksApart + "\"\n  [确定]\n");
            EXPECT_TRUE(eventsSince(before).empty());
        }
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        ui.settle();
    }
}

TEST_F(ClockCalibrationScreenTest, EachOutcomeShowsItsDialogAndRecordsItsEvents) {
    using Fault = std::function<void(locksim::SimulatedLock&)>;
    struct Case {
        const char* what;
        bool inRange;
        // Armed on a lock that is already connected (a type-16 link exchanges keys over the same
        // writes and replies), so that only the set-time command meets it.
        Fault onLink;
        const char* dialog;
        std::vector<std::string> events;
        bool lockClockSet;  // a lost or damaged reply may follow a command the lock took
    };
    const Case cases[] = {
        {"not found", false, nullptr, LockTimeCalibrationVCModel::kNotFound, {"030401", "030500"}, false},
        {"write never confirmed (107)",
         true,
         [](locksim::SimulatedLock& l) { l.faults.withholdNextWriteResponses = 1; },
         LockTimeCalibrationVCModel::kFailed,
         {"030401", "030503"},
         false},
        {"no reply (108)",
         true,
         [](locksim::SimulatedLock& l) { l.engine().faults().dropReplies = 1; },
         LockTimeCalibrationVCModel::kFailed,
         {"030401", "030504"},
         true},
        {"undecodable reply",
         true,
         [](locksim::SimulatedLock& l) { l.engine().faults().corruptReplies = 1; },
         LockTimeCalibrationVCModel::kFailed,
         {"030401", "030504"},
         true},
        {"refused",
         true,
         [](locksim::SimulatedLock& l) { l.engine().faults().statusFor[kBleCmdSetTime] = 1; },
         LockTimeCalibrationVCModel::kFailed,
         {"030401", "030504"},
         false},
        {"set", true, nullptr, LockTimeCalibrationVCModel::kSucceeded, {"030401", "030601"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.inRange && !lock) lockInRange();
        open();
        ASSERT_TRUE(ui.waitUntil([&] { return !shownTime().empty(); })) << ui.dump();
        if (c.onLink) {
            ASSERT_NE(calibrate().find(LockTimeCalibrationVCModel::kSucceeded), std::string::npos);
            ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
            ui.settle();
            c.onLink(*lock);
        }
        if (lock) lock->engine().state().clockOffset = -600;
        const auto before = events().size();
        EXPECT_EQ(calibrate(), std::string("<alert>\n  \"") + c.dialog + "\"\n  [确定]\n");
        EXPECT_EQ(eventsSince(before), c.events);
        if (lock) {
            EXPECT_EQ(lock->engine().state().clockOffset, c.lockClockSet ? 0 : -600);
        }
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        ui.settle();
        if (lock) lock->engine().faults() = {};
    }

    // A lock that cannot be connected.
    lock->faults.failNextConnects = 100;
    open();
    ASSERT_TRUE(ui.waitUntil([&] { return !shownTime().empty(); })) << ui.dump();
    runFor(3);  // the previous screen's link is closed
    const auto before = events().size();
    EXPECT_EQ(calibrate(),
              std::string("<alert>\n  \"") + LockTimeCalibrationVCModel::kNotConnected + "\"\n  [确定]\n");
    EXPECT_EQ(eventsSince(before), (std::vector<std::string>{"030401", "030501"}));
}

TEST_F(ClockCalibrationScreenTest, ALockStillConnectedIsCalibratedWithoutAScanAndTheLinkClosesWithTheScreen) {
    lockInRange();
    auto screen = open();
    ASSERT_TRUE(ui.waitUntil([&] { return !shownTime().empty(); })) << ui.dump();
    ASSERT_NE(calibrate().find(LockTimeCalibrationVCModel::kSucceeded), std::string::npos);
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    ASSERT_TRUE(lock->isConnected());  // the model keeps the link

    bool scanned = false;
    ASSERT_TRUE(ui.tap(CalibrationScreen::kButtonTitle)) << ui.error();
    ASSERT_TRUE(ui.waitUntil([&] {
        scanned = scanned || BleService::sharedInstance()->bleCoreService()->isScaning();
        return !ui.alertText().empty();
    })) << ui.dump();
    EXPECT_FALSE(scanned);
    EXPECT_EQ(setTimeCommands(), 2u);
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();

    screen.reset();
    nav->pop(true);
    ui.settle();
    runFor(3);
    EXPECT_FALSE(lock->isConnected());
}

TEST_F(ClockCalibrationScreenTest, EachLayoutPlacesItsRowsByTheStoredLockKindAndConnectionState) {
    struct Case {
        const char* screen;
        const char* comuStatus;
        const char* lockKind;
        std::vector<double> rowHeights;  // (0,0), (0,1) when there is one, (1,0)
        std::vector<double> headers, footers;
        bool noteShown;
        const char* title;
    };
    const Case cases[] = {
        {"HFBleCalibrationTimeViewController", "00", "2", {55, 0, 62}, {7, 7}, {0, 0}, false, "校准门锁时间"},
        {"HFBleCalibrationTimeViewController", "01", "1", {55, 52, 62}, {7, 7}, {7, 7}, true, "校准门锁时间"},
        {"HFCalibrationTimeViewController", "00", "1", {55, 0, 62}, {7, 7}, {7, 7}, false, "校准门锁时间"},
        {"HFCalibrationTimeViewController", "00", "2", {55, 52, 62}, {7, 7}, {7, 7}, true, "校准门锁时间"},
        {"HFCalibrationTimeViewController", "01", "1", {55, 52, 62}, {7, 7}, {7, 7}, true, "校准门锁时间"},
        {"LockTimeCalibrationViewCtr", "01", "1", {60, 60}, {10, 10}, {0, 10}, false, "校准时间"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.comuStatus + " " + c.lockKind);
        SaveUserDataHelp::saveUserMessage(c.comuStatus, "comu_status");
        SaveUserDataHelp::saveUserMessage(c.lockKind, "lock_kind");
        auto screen = open(c.screen);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->className(), c.screen);
        auto& table = *screen->calibrationTimeTableVIew;
        std::vector<double> heights, headers, footers;
        for (int section = 0; section < screen->numberOfSections(table); ++section) {
            for (int row = 0; row < screen->numberOfRows(table, section); ++row)
                heights.push_back(screen->heightForRow(table, {section, row}));
            headers.push_back(screen->heightForHeader(table, section));
            footers.push_back(screen->heightForFooter(table, section));
        }
        EXPECT_EQ(heights, c.rowHeights);
        EXPECT_EQ(headers, c.headers);
        EXPECT_EQ(footers, c.footers);
        EXPECT_EQ(ui.exists("noteLabel"), c.noteShown);
        EXPECT_TRUE(ui.exists(c.title));
        EXPECT_TRUE(ui.exists(CalibrationScreen::kButtonTitle));
        ASSERT_TRUE(ui.waitUntil([&] { return !shownTime().empty(); })) << ui.dump();
    }
    // The older layout's first row is the lock's.
    EXPECT_TRUE(ui.exists("前门"));
    EXPECT_TRUE(ui.exists(older_editor_rows::kNoAddress));
}

// The screen checks Bluetooth as it loads: each state the phone has reported that is not on is told,
// and the screen closes (its server time fetched all the same, unseen).
TEST_F(ClockCalibrationScreenTest, BluetoothReportedNotOnAtLoadIsToldAndClosesTheScreen) {
    auto radio = platform::bt::SimulatedRadio::shared();
    for (const auto& [name, state, alert] : ble_test::kLostBluetooth) {
        SCOPED_TRACE(name);
        radio->setAdapterState(state);
        runFor(0.01);
        open();
        ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 5)) << ui.dump();
        EXPECT_EQ(ui.alertText(), std::string("<alert>\n  \"提示\"\n  \"") + alert + "\"\n  [确定]\n");
        EXPECT_EQ(nav->topViewController(), list) << ui.dump();
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        runFor(3);
        EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
    }
}

// A central made a moment ago has not reported yet (at a relaunch, after a link let go): the check
// waits for its report, and a report of on tells nothing; the screen stays and calibrates.
TEST_F(ClockCalibrationScreenTest, AStateNotReportedYetThenOnTellsNothing) {
    lockInRange();
    auto radio = platform::bt::SimulatedRadio::shared();
    radio->timing.stateReport = BleService::kFirstStateWait / 2;
    auto core = BleService::sharedInstance()->bleCoreService();
    core->setCentralManager(nullptr);
    core->centralManager();
    auto screen = open();
    runFor(2 * BleService::kFirstStateWait);
    EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
    EXPECT_EQ(nav->topViewController(), screen) << ui.dump();
    ASSERT_TRUE(ui.waitUntil([&] { return !shownTime().empty(); })) << ui.dump();
    EXPECT_NE(calibrate().find(LockTimeCalibrationVCModel::kSucceeded), std::string::npos) << ui.dump();
}
