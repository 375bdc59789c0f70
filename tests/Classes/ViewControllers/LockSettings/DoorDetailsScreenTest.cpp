// The installer's door details through the driver: the two action sheets, a choice replacing the one
// before, a cancel changing nothing, the house number field, and nothing sent or stored.

#include <gtest/gtest.h>

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/LockSettings/TurnOverDoorDetailViewController.h"
#include "Platform/Foundation/Preferences.h"
#include "tests/support/ServiceScreenTest.h"

namespace {

using namespace platform::ui;

// Works the door details screen on a real navigation stack and compares its buttons, its stored
// choices and its text field after each action. Each test starts on a fresh screen pushed by SetUp
// over an empty root. The screen keeps its answers to itself, so the tests also check that no
// request went out, that the preferences did not change and that leaving the screen frees it.
class DoorDetailsScreenTest : public testing_support::ServiceScreenTest {
  protected:
    void SetUp() override {
        ServiceScreenTest::SetUp();
        ScreenMakers::registerScreens<TurnOverDoorDetailViewController>();
        // As the application's own stack, whose bar stays hidden.
        nav = HFBaseNavigationController::create(ViewController::create<HFBaseViewController>());
        show(nav);
        screen = std::dynamic_pointer_cast<TurnOverDoorDetailViewController>(
            ScreenMakers::make("TurnOverDoorDetailViewController"));
        // A fatal failure in SetUp makes googletest skip the test body, so the tests use `screen`
        // without checking it again.
        ASSERT_TRUE(screen);
        nav->push(screen, true);
        ui.settle();
    }
    void TearDown() override {
        // The fixture's references go first, so they keep no screen alive while the base class
        // tears down.
        screen.reset();
        nav.reset();
        ServiceScreenTest::TearDown();
    }
    // The whole text of a sheet, with cancel last. It is compared for equality, so an extra button
    // or another order fails too.
    static std::string sheet(const std::string& title, const std::string& first, const std::string& second) {
        return "<sheet>\n  \"" + title + "\"\n  [" + first + "]\n  [" + second + "]\n  [取消]\n";
    }

    std::shared_ptr<HFBaseNavigationController> nav;
    std::shared_ptr<TurnOverDoorDetailViewController> screen;
};

}  // namespace

TEST_F(DoorDetailsScreenTest, EachSheetSetsItsButtonAndCancelChangesNothing) {
    const auto dump = ui.dump();
    for (const char* text :
         {"\"移交门锁详情\"", "field iphoneFileld (房源编号)", "[选择内外开]", "[选择左右开]"})
        EXPECT_NE(dump.find(text), std::string::npos) << text << "\n" << dump;
    EXPECT_EQ(screen->headImg->image->name(), "default_manage_jurisdiction");
    EXPECT_EQ(screen->insideAndOutsideButton->layer()->borderWidth, 1);

    struct Case {
        const char* button;
        const char* title;
        const char* first;
        const char* second;
        // A member pointer lets one loop check outInStr for the first button and leftRigthStr for
        // the second.
        std::optional<std::string> TurnOverDoorDetailViewController::*choice;
    };
    const Case cases[] = {
        {"insideAndOutsideButton", "请选择内开还是外开", "内开", "外开",
         &TurnOverDoorDetailViewController::outInStr},
        {"leftAndRightButton", "请选择左开还是右开", "左开", "右开",
         &TurnOverDoorDetailViewController::leftRigthStr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        auto button = ui.find<Button>(c.button);
        ASSERT_TRUE(button);
        const auto before = button->currentTitle();
        ASSERT_TRUE(ui.tap(c.button)) << ui.error();
        EXPECT_EQ(ui.alertText(), sheet(c.title, c.first, c.second));
        ASSERT_TRUE(ui.pressAlert("取消")) << ui.error();
        EXPECT_EQ(button->currentTitle(), before);
        // Before the first choice the optional holds no value at all, which differs from an empty
        // text.
        EXPECT_FALSE((*screen).*c.choice);

        // The second choice, then the first: the last one shows.
        for (const char* choice : {c.second, c.first}) {
            ASSERT_TRUE(ui.tap(c.button)) << ui.error();
            ASSERT_TRUE(ui.pressAlert(choice)) << ui.error();
            EXPECT_EQ(button->currentTitle(), choice);
            EXPECT_EQ((*screen).*c.choice, choice);
        }
        // This cancel follows a choice, unlike the one above: it must keep "内开" or "左开" and not go
        // back to the button's first title.
        ASSERT_TRUE(ui.tap(c.button)) << ui.error();
        ASSERT_TRUE(ui.pressAlert("取消")) << ui.error();
        EXPECT_EQ(button->currentTitle(), c.first);
    }
}

TEST_F(DoorDetailsScreenTest, TheHouseNumberStaysOnTheScreenAndNothingIsSentOrStored) {
    // A copy of all preferences, so the comparison at the end notices any key added, changed or
    // removed.
    const auto storedBefore = platform::Preferences::standard().dictionaryRepresentation();
    ASSERT_TRUE(ui.type("iphoneFileld", "HC-0101")) << ui.error();
    EXPECT_TRUE(screen->iphoneFileld->isEditing());
    ASSERT_TRUE(ui.pressReturn()) << ui.error();
    EXPECT_FALSE(screen->iphoneFileld->isEditing());
    EXPECT_EQ(screen->iphoneFileld->text(), "HC-0101");
    ASSERT_TRUE(ui.tap("insideAndOutsideButton")) << ui.error();
    ASSERT_TRUE(ui.pressAlert("外开")) << ui.error();
    // Neither the typed number nor the choice on the sheet caused a request.
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(platform::Preferences::standard().dictionaryRepresentation(), storedBefore);

    // Back discards the screen and its answers.
    std::weak_ptr<TurnOverDoorDetailViewController> weak = screen;
    // The test's own reference has to go first. After the pop the stack holds none either, so a
    // pointer that still locks means something else, such as a callback, keeps the screen alive.
    screen.reset();
    ASSERT_TRUE(ui.tapAt({27, 42})) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_FALSE(weak.lock());
}
