/*
 * Exercises the application object and what hangs on it: life cycle events, URLs, windows,
 * settings-based screen and version values, and the older alerts and action sheets. The tests
 * drive the shared instances directly, or press alert buttons through the ui driver, and compare
 * recorded calls in order. Because these instances are shared, what a test sets on them stays
 * until they are reset, as Registry::reset does in one test here.
 */
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Registry.h"
#include "tests/Platform/UIKit/UIKitTest.h"

using namespace uikit_test;

class ApplicationTest : public UIKitTest {};

namespace {
class Events : public ApplicationDelegate {
  public:
    std::vector<std::string> log;
    // The comma operator logs first and then yields true as the return value.
    bool didFinishLaunching(const nlohmann::json&) override { return log.push_back("launch"), true; }
    void willResignActive() override { log.push_back("resign"); }
    void didEnterBackground() override { log.push_back("background"); }
    void willEnterForeground() override { log.push_back("foreground"); }
    void didBecomeActive() override { log.push_back("active"); }
    void willTerminate() override { log.push_back("terminate"); }
};
}  // namespace

TEST_F(ApplicationTest, LifeCycleEventsInOrder) {
    auto& app = Application::shared();
    auto events = std::make_shared<Events>();
    app.setDelegate(events);
    int activeNotes = 0;
    auto owner = std::make_shared<int>();
    platform::NotificationCenter::defaultCenter().addObserver(
        owner, Application::kDidBecomeActiveNotification, [&](auto&) { ++activeNotes; });
    app.launch();
    app.enterBackground();
    app.enterForeground();
    app.terminate();
    // Four calls give seven events: launch and enterForeground each end in "active", and
    // enterBackground resigns before it reports the background. Terminating from the active state
    // adds just "terminate".
    EXPECT_EQ(events->log, (std::vector<std::string>{"launch", "active", "resign", "background", "foreground",
                                                     "active", "terminate"}));
    // One note from the launch and one from the return to the foreground, matching the two
    // "active" entries in the log.
    EXPECT_EQ(activeNotes, 2);
}

TEST_F(ApplicationTest, UrlsAreRecordedNeverOpened) {
    auto& app = Application::shared();
    EXPECT_TRUE(app.openURL("tel://10086"));
    EXPECT_FALSE(app.openURL("weixin://"));
    EXPECT_FALSE(app.canOpenURL("weixin://"));
    // Refused URLs are recorded as well, in call order. canOpenURL leaves no entry, so three calls
    // make two.
    EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"tel://10086", "weixin://"}));
    app.applicationIconBadgeNumber = 3;
    app.cancelAllLocalNotifications();
    EXPECT_EQ(app.cancelledLocalNotifications(), 1);
}

TEST_F(ApplicationTest, TheKeyWindowReturnsWhenAPopUpGoes) {
    show(ViewController::create());
    auto popup = Window::create();
    popup->setWindowLevel(kWindowLevelAlert);
    popup->makeKeyAndVisible();
    EXPECT_EQ(Application::shared().keyWindow(), popup);
    EXPECT_EQ(Application::shared().windows(), (std::vector<WindowPtr>{window, popup}));
    popup->resignKeyWindow();
    EXPECT_EQ(Application::shared().keyWindow(), window);
    // This drops the test's own reference. The list shrinking afterwards shows that the
    // application does not keep a window alive just by listing it.
    popup.reset();
    EXPECT_EQ(Application::shared().windows(), std::vector<WindowPtr>{window});
}

TEST_F(ApplicationTest, ScreenAndSystemVersionAreSettings) {
    EXPECT_EQ(Screen::bounds(), (Rect{0, 0, 320, 568}));
    EXPECT_EQ(Device::systemVersion(), "8.0");
    platform::Settings::shared().set("systemVersion", "8.1.2");
    // The number takes the major and minor parts, so "8.1.2" reads as 8.1. The value set a line
    // earlier is seen at once.
    EXPECT_DOUBLE_EQ(Device::systemVersionNumber(), 8.1);
    platform::Settings::shared().set("screenWidth", "375");
    EXPECT_EQ(Screen::width(), 375);
}

TEST_F(ApplicationTest, OlderAlertViewsAnswerWithButtonIndexes) {
    platform::Settings::shared().set("systemVersion", "7.1");
    show(ViewController::create());
    struct Listener : LegacyAlert::Delegate {
        std::vector<std::string> log;
        void clickedButtonAtIndex(LegacyAlert&, int i) override {
            log.push_back("clicked " + std::to_string(i));
        }
        void didDismissWithButtonIndex(LegacyAlert&, int i) override {
            log.push_back("dismissed " + std::to_string(i));
        }
    };
    auto listener = std::make_shared<Listener>();
    // Declared outside the block below because onDismiss writes to it by reference after that
    // block has ended.
    int done = -1;
    {
        auto alert = AlertView::create("提示", "您的操作过于频繁请稍后再试", listener, "取消", {"确定"});
        alert->onDismiss = [&](int i) { done = i; };
        alert->show();
    }  // the alert keeps itself while shown
    EXPECT_EQ(ui.alertText(), "<alert>\n  \"提示\"\n  \"您的操作过于频繁请稍后再试\"\n  [取消]\n  [确定]\n");
    ASSERT_TRUE(ui.pressAlert("取消")) << ui.error();
    // Cancel has index 0 here and the other button follows as 1. The click is reported before the
    // dismissal, and onDismiss gets the same index.
    EXPECT_EQ(listener->log, (std::vector<std::string>{"clicked 0", "dismissed 0"}));
    EXPECT_EQ(done, 0);
    EXPECT_EQ(ui.alertText(), "");
}

// The program ends (or a test) with an alert up: it goes with the single instances, window and all.
TEST_F(ApplicationTest, AnAlertStillUpGoesWithTheSingleInstances) {
    show(ViewController::create());
    // Weak references, so that the test itself keeps nothing alive. Once the block below has
    // ended, whatever still holds the alert and the sheet is on the application's side.
    std::weak_ptr<LegacyAlert> alert, sheet;
    std::weak_ptr<Window> alertWindow;
    {
        auto shown = AlertView::create("岚启推送", "hi", {}, "确定");
        shown->show();
        auto shownSheet = ActionSheet::create("选择", {}, "取消", "", {"拍照"});
        shownSheet->showInView(window);
        alert = shown;
        sheet = shownSheet;
        alertWindow = shown->window();
    }
    EXPECT_FALSE(alert.expired());
    EXPECT_NE(ui.alertText(), "");
    // Resetting the registry lets go of the single instances, and with them the alert, the sheet
    // and the alert's window, though nobody pressed a button.
    platform::Registry::reset();
    EXPECT_TRUE(alert.expired());
    EXPECT_TRUE(sheet.expired());
    EXPECT_TRUE(alertWindow.expired());
}

TEST_F(ApplicationTest, ActionSheetsPutTheCancelButtonLast) {
    show(ViewController::create());
    // Indexes follow the order destructive, others, cancel: 删除 is 0, 拍照 1, 相册 2 and 取消 3. An alert
    // view differs in that its cancel button comes first.
    auto sheet = ActionSheet::create("选择", {}, "取消", "删除", {"拍照", "相册"});
    EXPECT_EQ(sheet->destructiveButtonIndex, 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex, 1);
    EXPECT_EQ(sheet->cancelButtonIndex, 3);
    int chosen = -1;
    sheet->onDismiss = [&](int i) { chosen = i; };
    sheet->showInView(window);
    ASSERT_TRUE(ui.pressAlert("相册")) << ui.error();
    EXPECT_EQ(chosen, 2);
}
