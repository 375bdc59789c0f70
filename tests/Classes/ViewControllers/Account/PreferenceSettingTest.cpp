// The preference switches through the driver: only the scan before connecting is stored, the
// other three answer being switched on and come back on whenever the list is rebuilt.
#include <gtest/gtest.h>

#include "Classes/Ble/MorvaneHelpers.h"
#include "Classes/ViewControllers/Account/PreferenceSettingCell.h"
#include "Classes/ViewControllers/Account/PreferenceSettingViewController.h"
#include "Platform/Foundation/Preferences.h"
#include "tests/Classes/Core/ScreenTestSupport.h"

namespace {

using namespace screen_test;

// Puts the settings screen on a navigation stack above a sample screen and compares three views of
// the same state: the switches in the four cells, the value under the scan key, and the answer of
// MorvaneUnlockHelper. A test calls open() first, because switches() reads the screen that open()
// stores. After a tap on the scan row it then settles the UI, since the rows are looked at only
// once they have been built again.
constexpr const char* kScanKey = "ScanBeforeConnectDevice";

class PreferenceSettingTest : public ScreenTest {
  protected:
    // A second call within one test replaces nav and screen, so the switches then come from a new
    // controller and not from what the earlier one remembered.
    void open() {
        nav = showInNavigation(ViewController::create<SampleScreen>());
        screen = ViewController::create<PreferenceSettingViewController>();
        nav->push(screen, false);
        ui.settle();
    }
    // Each row's switch state, top first.
    std::vector<bool> switches() {
        std::vector<bool> out;
        for (int row = 0; row < 4; ++row) {
            // The cast is unchecked and relies on section 0 holding cells of this class. A row
            // without a cell counts as off, so an expected true also proves that the cell exists.
            auto cell =
                std::static_pointer_cast<PreferenceSettingCell>(screen->tableView->cellForRow({0, row}));
            out.push_back(cell && cell->settingSwitch->isOn());
        }
        return out;
    }
    std::string preferencesFile() {
        // A key never written becomes a JSON null and so the text "null", while a stored false
        // would give "false". The two can't be confused.
        return platform::Preferences::standard().objectForKey(kScanKey).value_or(nullptr).dump();
    }

    std::shared_ptr<BaseNavigationController> nav;
    std::shared_ptr<PreferenceSettingViewController> screen;
};

TEST_F(PreferenceSettingTest, TheScanSwitchIsStoredThroughTheLockLink) {
    open();
    EXPECT_EQ(switches(), (std::vector<bool>{true, true, true, true})) << "on when never written";
    // Plain auto makes this a copy, so it still holds the old rows after the screen has filled
    // dataArray again.
    const auto rowsBefore = screen->dataArray;

    ASSERT_TRUE(ui.tap("settingSwitch3")) << ui.error();
    // Checked before ui.settle(): the store and the helper must already have the new value when
    // the tap returns, while the rebuilt rows are expected only after settling.
    EXPECT_EQ(platform::Preferences::standard().objectForKey(kScanKey), nlohmann::json(false));
    EXPECT_FALSE(MorvaneUnlockHelper::isScanBeforeConnect());
    ui.settle();
    EXPECT_NE(screen->dataArray[3], rowsBefore[3]) << "the rows are built again";
    EXPECT_EQ(switches(), (std::vector<bool>{true, true, true, false}));
    EXPECT_TRUE(ui.alertText().empty());
    EXPECT_TRUE(dumpHas("switch settingSwitch3 off"));

    ASSERT_TRUE(ui.goBack()) << ui.error();
    open();
    EXPECT_EQ(switches(), (std::vector<bool>{true, true, true, false})) << "a new screen reads the store";
    ASSERT_TRUE(ui.tap("settingSwitch3")) << ui.error();
    EXPECT_TRUE(MorvaneUnlockHelper::isScanBeforeConnect());
}

TEST_F(PreferenceSettingTest, TheOtherSwitchesStoreNothingAndComeBackOn) {
    open();
    // Three taps for each row: off in silence, on with the alert, then off again. The third also
    // proves that closing the alert leaves the switch on. Had it gone off by itself, this tap
    // would turn it on and the list of positions below would fail.
    for (const char* name : {"settingSwitch0", "settingSwitch1", "settingSwitch2"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(ui.tap(name)) << ui.error();
        EXPECT_TRUE(ui.alertText().empty()) << "switching off says nothing";
        ASSERT_TRUE(ui.tap(name)) << ui.error();
        EXPECT_EQ(ui.alertText(), alertDump({"温馨提示", PreferenceSettingViewController::kNotOpenMessage}));
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        ASSERT_TRUE(ui.tap(name)) << ui.error();
    }
    EXPECT_EQ(switches(), (std::vector<bool>{false, false, false, true})) << "each keeps the user's position";
    EXPECT_EQ(preferencesFile(), "null") << "nothing is stored";

    ASSERT_TRUE(ui.tap("settingSwitch3")) << ui.error();
    ui.settle();
    EXPECT_EQ(switches(), (std::vector<bool>{true, true, true, false}))
        << "a change of the last row rebuilds all";
}

TEST_F(PreferenceSettingTest, TheFooterUnderTheLastRowAndTheWayBack) {
    open();
    auto footer = screen->tableView->tableFooterView();
    ASSERT_TRUE(footer);
    auto label = std::dynamic_pointer_cast<Label>(footer->subviews().at(0));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), PreferenceSettingViewController::kFooterText);
    // Row 3 is the last of the four, so the footer has to start at or below its lower edge.
    EXPECT_GE(footer->frame().y(), screen->tableView->rectForRow({0, 3}).maxY());
    EXPECT_EQ(label->frame(), (Rect{20, 15, Screen::width() - 40, 50}));
    // Measured at the label's real width with a height of 1000, so that the limit doesn't cut the
    // result. More than 1.2 times the point size can't be a single line, and 50 is the height of
    // the label's frame.
    const double needed = label->sizeThatFits({label->frame().width(), 1000}).height;
    EXPECT_GT(needed, label->font.pointSize * 1.2) << "the text wraps";
    EXPECT_LE(needed, 50) << "within its label";
    EXPECT_TRUE(dumpHas(PreferenceSettingViewController::kFooterText));

    auto last = std::static_pointer_cast<PreferenceSettingCell>(screen->tableView->cellForRow({0, 3}));
    auto first = std::static_pointer_cast<PreferenceSettingCell>(screen->tableView->cellForRow({0, 0}));
    // The line under a row is checked at both ends of the list: drawn under the last row, hidden
    // under the first.
    EXPECT_FALSE(last->bottomSeparatorLine->isHidden());
    EXPECT_TRUE(first->bottomSeparatorLine->isHidden());
    EXPECT_EQ(first->headImg->image->name(), "setting_sound");

    ASSERT_TRUE(ui.tap("back")) << ui.error();
    ui.settle();
    // One controller is left, the sample screen that open() began with.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

}  // namespace
