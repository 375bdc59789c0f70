// The older send-key screen through the driver, against the lock service emulator in process: the
// authorising mode's window (presets, the window check and its clipping, the permission panel, the
// confirmation, the grant and its refusal), the one-time password mode's SMS, and the modes that send
// nothing.

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Keys/SendKeyViewController.h"
#include "Platform/Services/AddressBook.h"
#include "Platform/Services/MessageComposer.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "tests/Classes/ViewControllers/Keys/OlderKeyScreensTestSupport.h"
#include "tests/support/LoggedText.h"
#include "tests/support/TypingCheck.h"

namespace {

using namespace platform::ui;
using older_keys_test::Json;
using older_keys_test::shanghaiMillis;
using platform::MessageComposeResult;
using platform::MessageComposeViewController;

// Request paths double as keys: hold(), release(), held, lastForms and setNextReply() all look
// requests up by these strings, so they must match exactly what the screen asks for.
constexpr const char* kSendKeyGrant = "lock/auth.do";
constexpr const char* kOneTime = "pwd/edit.do";
constexpr const char* kMobile = "13900139005";

using Texts = std::vector<std::string>;

// Drives the screen through taps and typed text, then checks three sides of the result: the alerts
// and controls, the forms the service received, and the row it stored. open() comes first in each
// test because every other helper here that touches the screen dereferences the pointer it sets.
// The ASSERT lines in these void helpers end only the helper itself, not the test that called it.
class SendKeyScreenTest : public older_keys_test::OlderKeyScreensTest {
  protected:
    void SetUp() override {
        OlderKeyScreensTest::SetUp();
        // Registration has to come before any open(), which pushes the screen by its class name.
        ScreenMakers::registerScreens<SendKeyViewController>();
    }
    void TearDown() override {
        // Drops the fixture's own reference first, so that it does not keep the controller alive
        // while the base class takes its surroundings down.
        screen.reset();
        OlderKeyScreensTest::TearDown();
    }
    // The type picks the mode: 1 authorises a key, 0 sends a one-time password, and 2 stands for
    // the modes that send nothing.
    void open(int type) {
        screen = push<SendKeyViewController>("SendKeyViewController", {{"sendkeyType", type}});
        ASSERT_TRUE(screen);
    }
    void fill(const std::string& mobile, const std::string& name) {
        ASSERT_TRUE(ui.type("iphoneField", mobile)) << ui.error();
        ASSERT_TRUE(ui.type("nameTextField", name)) << ui.error();
    }
    // The start date and time, the end date and time.
    Texts window() const {
        return {screen->stratButton->currentTitle(), screen->stratMinthButton->currentTitle(),
                screen->endButton->currentTitle(), screen->endMinthButton->currentTitle()};
    }
    // Writes the button titles directly, passing by the picker and the presets. This is enough to
    // choose a window because the check behind the send button works from these titles. It needs
    // four entries, in the order window() returns them.
    void setWindow(const Texts& titles) {
        screen->stratButton->setTitle(titles[0]);
        screen->stratMinthButton->setTitle(titles[1]);
        screen->endButton->setTitle(titles[2]);
        screen->endMinthButton->setTitle(titles[3]);
    }
    // Returns the titles of the selected buttons in a fixed order, from one day to unlimited.
    // Comparing the whole list therefore also proves that no second preset stayed selected; an
    // empty list means the window was set by hand.
    Texts selectedPresets() const {
        Texts out;
        for (const auto& b : {screen->oneDayButton, screen->hebdomadButtton, screen->oneMonthButton,
                              screen->oneYearButton, screen->unlimitedButton})
            if (b->isSelected()) out.push_back(b->currentTitle());
        return out;
    }
    // The send button, then "确定" on the confirmation.
    void sendConfirmed(const std::string& question) {
        ASSERT_TRUE(ui.tap("sendbutton")) << ui.error();
        // Compares the whole alert, so a changed title, a missing button or a different button
        // order fails here, before anything is confirmed.
        ASSERT_EQ(ui.alertText(), "<alert>\n  \"温馨提示\"\n  \"" + question + "\"\n  [取消]\n  [确定]\n");
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        // Lets the request and its answer run through, so callers can look at the result at once.
        // If the path is on hold, the request is still waiting for its answer when this returns.
        ui.settle();
    }
    // The holder's key as the service keeps it: window in seconds and "allow_auth"; none without one.
    std::optional<Json> keyOf(int userId) {
        // The return type is spelled out because the lambda returns both nullopt and a Json, from
        // which no single type could be deduced. The columns are copied into the Json while the
        // statement is still on its row. The lock is fixed at 3, the same lock_id the request
        // forms carry.
        return service.withDatabase([&](SQLite::Database& db) -> std::optional<Json> {
            SQLite::Statement q(
                db,
                "SELECT valid_from, valid_until, allow_auth, remark_user_name FROM lock_members"
                " WHERE lock_id = 3 AND user_id = ?");
            q.bind(1, userId);
            if (!q.executeStep()) return std::nullopt;
            return Json{{"from", q.getColumn(0).getInt64()},
                        {"until", q.getColumn(1).getInt64()},
                        {"allow_auth", q.getColumn(2).getString()},
                        {"remark", q.getColumn(3).getString()}};
        });
    }
    // Null both when nothing is presented and when the presented controller is of another kind, so
    // a false result means that no message is being composed.
    std::shared_ptr<MessageComposeViewController> composer() const {
        return std::dynamic_pointer_cast<MessageComposeViewController>(screen->presentedViewController());
    }

    // Set by open(). A test that opens the screen several times sees the latest one here.
    std::shared_ptr<SendKeyViewController> screen;
};

}  // namespace

TEST_F(SendKeyScreenTest, AFreshAuthorisingScreenOffersOneDayFromNow) {
    // Moves the clock to 42.5 seconds past 08:00 Shanghai time, so the checks below show that the
    // offered window drops the seconds instead of rounding up to 08:01.
    runFor(42.5);
    open(1);
    EXPECT_EQ(selectedPresets(), Texts{"一天"});
    EXPECT_EQ(window(), (Texts{"2026-01-01", "08:00", "2026-01-02", "08:00"}));
    // The full text is the date title, the time title and ":00" for the seconds, which the buttons
    // do not show.
    EXPECT_EQ(screen->strat(), "2026-01-01 08:00:00");
    EXPECT_EQ(screen->end(), "2026-01-02 08:00:00");
    // authorType follows the permission switch: 2 while it is off, 1 once it is on. The grant
    // sends these as "N" and "Y".
    EXPECT_EQ(screen->authorType, 2);
    // With the navigation bar hidden, the way back is the screen's own leftBarBtn, which is tapped
    // at the end of this test.
    EXPECT_TRUE(nav->isNavigationBarHidden());
    const auto dump = ui.dump();
    for (const char* text :
         {"\"授权门锁\"", "\"侧门\"", "\"房东暂未设置门锁地址\"", "field iphoneField (请输入被授权人手机)",
          "field nameTextField (请输入被授权人名称)", "[一天 (selected)]", "[不限]", "switch manageSwith off",
          "[授权]"})
        EXPECT_NE(dump.find(text), std::string::npos) << text << "\n" << dump;
    EXPECT_FALSE(screen->timeBgView->isHidden());
    EXPECT_TRUE(screen->selectTimeSwith->isHidden());
    EXPECT_TRUE(screen->selectTimeSwith->isOn());
    // The panel is laid out from the bottom edge of the time block with a gap of 10, and the send
    // button comes below the panel. Changing the height of one block moves those under it.
    EXPECT_EQ(screen->manageBackImg->frame().y(), screen->timeBgView->frame().maxY() + 10);
    EXPECT_GT(screen->sendbutton->frame().y(), screen->manageBackImg->frame().maxY());
    // The manager's role colours the lock row.
    ASSERT_TRUE(HFColorsHelper::userRoleColor());
    EXPECT_EQ(*HFColorsHelper::userRoleColor(), Color::rgb(75 / 255.0, 193 / 255.0, 23 / 255.0));
    // Back pops the screen.
    ASSERT_TRUE(ui.tap(screen->leftBarBtn)) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(SendKeyScreenTest, TheModesThatSendNoKey) {
    struct Case {
        int type;
        const char* title;
        const char* button;
    };
    for (const auto& c : {Case{0, "发送一次性密码", "确认"}, Case{2, "授权门锁", "授权"}}) {
        SCOPED_TRACE(c.type);
        open(c.type);
        const auto dump = ui.dump();
        EXPECT_NE(dump.find(std::string("\"") + c.title + "\""), std::string::npos) << dump;
        EXPECT_NE(dump.find(std::string("[") + c.button + "]"), std::string::npos) << dump;
        // The preset titles must be missing from the dump altogether, since the time block that
        // holds them is hidden in both modes.
        EXPECT_EQ(dump.find("一天"), std::string::npos) << dump;
        EXPECT_TRUE(screen->timeBgView->isHidden());
        EXPECT_TRUE(screen->manageBackImg->isHidden());
        // A one-time password has no window of its own, so there is no start or end to read in
        // this mode.
        if (c.type == 0) {
            EXPECT_FALSE(screen->strat());
            EXPECT_FALSE(screen->end());
        }
        if (c.type == 2) {
            // Any other mode asks nothing and sends nothing, whatever it holds.
            fill(kMobile, "孙七");
            ASSERT_TRUE(ui.tap("sendbutton")) << ui.error();
            ui.settle();
            EXPECT_EQ(ui.alertText(), "");
            EXPECT_TRUE(paths.empty());
        }
        // Returns to the root without animation so the next case opens on a fresh stack.
        nav->popToRoot(false);
    }
}

TEST_F(SendKeyScreenTest, APresetRefillsFromNowAndASelectedOneDoesNothing) {
    open(1);
    // The clock is now at 08:01:30. A preset that refills the window shows 08:01, while an
    // untouched window still shows 08:00, which tells the two apart.
    runFor(90);
    ASSERT_TRUE(ui.tap("一天")) << ui.error();  // already selected: the window stays
    EXPECT_EQ(window(), (Texts{"2026-01-01", "08:00", "2026-01-02", "08:00"}));
    ASSERT_TRUE(ui.tap("一周")) << ui.error();
    EXPECT_EQ(selectedPresets(), Texts{"一周"});
    EXPECT_EQ(window(), (Texts{"2026-01-01", "08:01", "2026-01-08", "08:01"}));
    ASSERT_TRUE(ui.tap("一月")) << ui.error();
    // A month is a calendar month, not a fixed number of days: 2026-01-01 gives 2026-02-01. The
    // year below works the same way and gives 2027-01-01.
    EXPECT_EQ(window()[2], "2026-02-01");
    ASSERT_TRUE(ui.tap("一年")) << ui.error();
    EXPECT_EQ(selectedPresets(), Texts{"一年"});
    EXPECT_EQ(window()[2], "2027-01-01");
    // Unlimited: the user's own end with its seconds cleared, else a thousand years on.
    SaveUserDataHelp::saveUserMessage(std::to_string(shanghaiMillis("2026-01-03 12:00") + 59'999),
                                      "lockerEndTime");
    // The stored end is 12:00:59.999, the last millisecond of that minute. The button shows 12:00,
    // so the seconds are cut off, not rounded up to 12:01.
    ASSERT_TRUE(ui.tap("不限")) << ui.error();
    EXPECT_EQ(window(), (Texts{"2026-01-01", "08:01", "2026-01-03", "12:00"}));
    SaveUserDataHelp::removeUser("lockerEndTime");
    // Selecting another preset first is needed: "不限" is still selected, and tapping a selected
    // preset would not refill the window.
    ASSERT_TRUE(ui.tap("一天")) << ui.error();
    ASSERT_TRUE(ui.tap("不限")) << ui.error();
    EXPECT_EQ(window(), (Texts{"2026-01-01", "08:01", "3026-01-01", "08:01"}));
}

TEST_F(SendKeyScreenTest, ThePickerWritesItsButtonAndClearsThePresets) {
    open(1);
    ASSERT_TRUE(ui.tap("endButton")) << ui.error();
    // The picker opens on the value its button already shows, here the end date, and further down
    // the start time 08:00.
    ASSERT_NE(ui.dump().find("date picker 2026-01-02"), std::string::npos) << ui.dump();
    ASSERT_TRUE(ui.choose("2026-01-02")) << ui.error();
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ui.wait(0.5);
    EXPECT_EQ(selectedPresets(), Texts{});
    ASSERT_TRUE(ui.tap("stratMinthButton")) << ui.error();
    ASSERT_NE(ui.dump().find("date picker 08:00"), std::string::npos) << ui.dump();
    ASSERT_TRUE(ui.choose("21:37")) << ui.error();
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ui.wait(0.5);
    // Only the time part changed. The start date was not picked and keeps its offered value.
    EXPECT_EQ(screen->strat(), "2026-01-01 21:37:00");
    // Starting to type closes the picker.
    ASSERT_TRUE(ui.tap("stratButton")) << ui.error();
    ASSERT_TRUE(screen->datePickerView->isShow());
    screen->iphoneField->becomeFirstResponder();
    ui.wait(0.5);
    EXPECT_FALSE(screen->datePickerView->isShow());
}

// Runs every window through one open screen. Each refusal shows a single message, but the
// correction is applied to both ends: with both ends outside, the alert names only the start, yet
// the end moves as well. A window that is too short, reversed or wholly past the own end stays as
// chosen.
TEST_F(SendKeyScreenTest, TheWindowCheckShowsTheFirstReasonAndClipsAfterEveryCheck) {
    // The manager's own window: 2026-01-01 08:00 to 2026-01-03 08:00.
    struct Case {
        const char* name;
        Texts chosen;
        const char* message;  // "" passes
        Texts after;
    };
    const std::vector<Case> cases = {
        {"59 minutes",
         {"2026-01-01", "09:00", "2026-01-01", "09:59"},
         "授权有效期最少需要一个小时，请重新设置！",
         {"2026-01-01", "09:00", "2026-01-01", "09:59"}},
        {"60 minutes",
         {"2026-01-01", "09:00", "2026-01-01", "10:00"},
         "",
         {"2026-01-01", "09:00", "2026-01-01", "10:00"}},
        {"start equal to end",
         {"2026-01-02", "09:00", "2026-01-02", "09:00"},
         "授权起始时间不能晚于授权结束时间！",
         {"2026-01-02", "09:00", "2026-01-02", "09:00"}},
        {"start before the own start",
         {"2026-01-01", "07:00", "2026-01-01", "12:00"},
         "授权起始时间不能早于2026-01-01 08:00:00，请重新设置！",
         {"2026-01-01", "08:00", "2026-01-01", "12:00"}},
        {"start after the own end",
         {"2026-01-04", "08:00", "2026-01-05", "08:00"},
         "授权起始时间不能晚于2026-01-03 08:00:00，请重新设置！",
         {"2026-01-04", "08:00", "2026-01-05", "08:00"}},
        {"end after the own end",
         {"2026-01-02", "08:00", "2026-01-04", "08:00"},
         "授权结束时间不能晚于2026-01-03 08:00:00，请重新设置！",
         {"2026-01-02", "08:00", "2026-01-03", "08:00"}},
        {"both ends outside",
         {"2025-12-31", "08:00", "2026-01-05", "08:00"},
         "授权起始时间不能早于2026-01-01 08:00:00，请重新设置！",
         {"2026-01-01", "08:00", "2026-01-03", "08:00"}},
    };
    open(1);
    fill(kMobile, "孙七");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Overwrites whatever the previous case left behind, including a corrected window, so the
        // cases do not depend on each other.
        setWindow(c.chosen);
        ASSERT_TRUE(ui.tap("sendbutton")) << ui.error();
        // An empty message marks a window that passes, for which the confirmation appears in place
        // of a refusal.
        if (*c.message) {
            EXPECT_EQ(ui.alertText(), alert(c.message));
            ASSERT_TRUE(ui.pressAlert("确定"));
        } else {
            EXPECT_EQ(
                ui.alertText(),
                "<alert>\n  \"温馨提示\"\n  \"确认给用户13900139005授权该门锁？\"\n  [取消]\n  [确定]\n");
            ASSERT_TRUE(ui.pressAlert("取消"));  // nothing is sent
        }
        EXPECT_EQ(window(), c.after);
    }
    // No case got as far as a request: the refused ones stop at the alert and the passing one is
    // cancelled.
    EXPECT_TRUE(paths.empty());
}

TEST_F(SendKeyScreenTest, ASecondTapSendsTheClippedWindowAndTheGrantTellsTheKeyList) {
    // Counting starts before the grant, so a notification posted too early would be noticed.
    auto told = countPosts(kSendKeySucessNotification);
    open(1);
    fill(kMobile, "孙七");
    // The end lies one day past the manager's own end. The first tap refuses it and moves it to
    // 2026-01-03 08:00, and the second tap then finds a valid window.
    setWindow({"2026-01-02", "08:00", "2026-01-04", "08:00"});
    ASSERT_TRUE(ui.tap("sendbutton")) << ui.error();
    ASSERT_TRUE(ui.pressAlert("确定"));
    // Holding the answer keeps the request in flight, so the progress display and the pending
    // request can be checked before release() lets the grant finish.
    hold(kSendKeyGrant);
    sendConfirmed("确认给用户13900139005授权该门锁？");
    ASSERT_EQ(held[kSendKeyGrant].size(), 1u);
    EXPECT_TRUE(screen->xtHud());
    EXPECT_EQ(screen->requestUrls().size(), 1u);
    // The whole form is compared, so an extra field fails as well as a missing or changed one. The
    // window is sent in milliseconds since 1970.
    const lockservice::Form expected = {
        {"access_token", SaveUserDataHelp::storedToken().value()},
        {"user_id", "8"},
        {"phone_sn", "SN"},
        {"mobile", kMobile},
        {"allow_auth", "N"},
        {"auth_time_start", std::to_string(shanghaiMillis("2026-01-02 08:00"))},
        {"auth_time_end", std::to_string(shanghaiMillis("2026-01-03 08:00"))},
        {"remark_user_name", "孙七"},
        {"op_type", "0"},
        {"lock_id", "3"}};
    EXPECT_EQ(lastForms[kSendKeyGrant], expected);
    release(kSendKeyGrant);
    ui.settle();
    EXPECT_FALSE(screen->xtHud());
    EXPECT_EQ(ui.alertText(), "<alert>\n  \"授权成功\"\n  [确定]\n");
    // Success alone does not post the notification. It goes out once the user has closed the
    // success alert, together with the return to the root.
    EXPECT_EQ(*told, 0);
    // The emulator knows the granted number as user 15.
    auto key = keyOf(15);
    ASSERT_TRUE(key);
    // The form carries milliseconds and the table keeps seconds, hence the division by 1000.
    EXPECT_EQ((*key)["from"], shanghaiMillis("2026-01-02 08:00") / 1000);
    EXPECT_EQ((*key)["until"], shanghaiMillis("2026-01-03 08:00") / 1000);
    EXPECT_EQ((*key)["remark"], "孙七");
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    EXPECT_EQ(*told, 1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// The phone's zone, the offered day at the clock's start (2026-01-01 00:00 UTC) as it shows there, and
// the end a grant carries after picking 2026-01-02 and 09:45 for it (inside the manager's own window).
struct KeyPickCase {
    const char* zone;
    Texts shown;
    std::int64_t endAt0945;  // milliseconds since 1970
};
// Makes a failing case print its zone. It must stay in the same namespace as KeyPickCase, or
// GoogleTest will not find it.
void PrintTo(const KeyPickCase& c, std::ostream* out) {
    *out << c.zone;
}

class SendKeyPickingTest : public SendKeyScreenTest, public testing::WithParamInterface<KeyPickCase> {};

TEST_P(SendKeyPickingTest, APickedEndIsGrantedAsThatTimeOfThePhonesZone) {
    const auto& c = GetParam();
    // The zone has to be set before open(), which fills the buttons with the local time of the
    // phone.
    phoneZone.emplace(c.zone);
    open(1);
    EXPECT_EQ(window(), c.shown);
    ASSERT_TRUE(ui.tap("endButton")) << ui.error();
    ASSERT_NE(ui.dump().find("date picker " + c.shown[2]), std::string::npos) << ui.dump();
    ASSERT_TRUE(ui.choose("2026-01-02")) << ui.error();
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ui.wait(0.5);
    ASSERT_TRUE(ui.tap("endMinthButton")) << ui.error();
    ASSERT_NE(ui.dump().find("date picker " + c.shown[3]), std::string::npos) << ui.dump();
    ASSERT_TRUE(ui.choose("09:45")) << ui.error();
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ui.wait(0.5);
    // The two picks change one end button each, and the start keeps what was offered.
    EXPECT_EQ(window(), (Texts{c.shown[0], c.shown[1], "2026-01-02", "09:45"}));
    fill(kMobile, "孙七");
    sendConfirmed("确认给用户13900139005授权该门锁？");
    // The same instant in every zone, 2026-01-01 00:00 UTC, although the buttons show it as 08:00
    // in Shanghai and as 19:00 of the day before in New York.
    EXPECT_EQ(lastForms[kSendKeyGrant].at("auth_time_start"), "1767225600000");
    // The picked time is read in the phone's zone. In New York 09:45 is 14:45 UTC, which is
    // 139,500 seconds after the start: 1767225600000 + 139500000 = 1767365100000.
    EXPECT_EQ(lastForms[kSendKeyGrant].at("auth_time_end"), std::to_string(c.endAt0945));
    EXPECT_EQ(ui.alertText(), "<alert>\n  \"授权成功\"\n  [确定]\n");
}

INSTANTIATE_TEST_SUITE_P(
    Zones, SendKeyPickingTest,
    testing::Values(
        KeyPickCase{"Asia/Shanghai", {"2026-01-01", "08:00", "2026-01-02", "08:00"}, 1767318300000},
        KeyPickCase{"UTC", {"2026-01-01", "00:00", "2026-01-02", "00:00"}, 1767347100000},
        KeyPickCase{"America/New_York", {"2025-12-31", "19:00", "2026-01-01", "19:00"}, 1767365100000},
        KeyPickCase{"Asia/Kolkata", {"2026-01-01", "05:30", "2026-01-02", "05:30"}, 1767327300000}),
    [](const testing::TestParamInfo<KeyPickCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in the name of a parameterised
        // test, so a zone with its slash cannot be used as it is.
        return testing_support::zoneTestName(info.param.zone);
    });

TEST_F(SendKeyScreenTest, AnOwnStartWithinAMinuteIsClippedToTheNextMinute) {
    // The own window starts at 08:00:30 in the future; the buttons show whole minutes.
    SaveUserDataHelp::saveUserMessage(std::to_string(shanghaiMillis("2026-01-01 10:00") + 30'000),
                                      "lockerStratTime");
    // The stored own start is 10:00:30, two hours after the clock's 08:00, so the 09:00 chosen
    // below is too early.
    open(1);
    fill(kMobile, "孙七");
    setWindow({"2026-01-01", "09:00", "2026-01-01", "12:00"});
    ASSERT_TRUE(ui.tap("sendbutton")) << ui.error();
    EXPECT_EQ(ui.alertText(), alert("授权起始时间不能早于2026-01-01 10:00:30，请重新设置！"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    // Cutting 10:00:30 down to 10:00 would leave the start 30 seconds too early, and the next tap
    // would be refused again. The start therefore goes up to 10:01, which still leaves more than
    // an hour before 12:00.
    EXPECT_EQ(window(), (Texts{"2026-01-01", "10:01", "2026-01-01", "12:00"}));
    // The clipped window passes.
    ASSERT_TRUE(ui.tap("sendbutton")) << ui.error();
    EXPECT_EQ(ui.alertText(),
              "<alert>\n  \"温馨提示\"\n  \"确认给用户13900139005授权该门锁？\"\n  [取消]\n  [确定]\n");
    ASSERT_TRUE(ui.pressAlert("取消"));
}

TEST_F(SendKeyScreenTest, WithoutAStoredOwnWindowTheCheckFailsAndNothingIsSent) {
    for (const char* missing : {"lockerStratTime", "lockerEndTime"}) {
        SCOPED_TRACE(missing);
        // The value is kept and put back at the end of the round, so each round lacks exactly one
        // bound.
        const auto kept = SaveUserDataHelp::readUserText(missing);
        SaveUserDataHelp::removeUser(missing);
        open(1);
        fill(kMobile, "孙七");
        ASSERT_TRUE(ui.tap("sendbutton")) << ui.error();
        EXPECT_EQ(ui.alertText(), alert("您的授权时间有误，无法执行授权操作！"));
        ASSERT_TRUE(ui.pressAlert("确定"));
        // With a bound missing there is nothing to clip to, and the offered window stays.
        EXPECT_EQ(window(), (Texts{"2026-01-01", "08:00", "2026-01-02", "08:00"}));
        SaveUserDataHelp::saveUserMessage(kept, missing);
        nav->popToRoot(false);
    }
    EXPECT_TRUE(paths.empty());
}

TEST_F(SendKeyScreenTest, ThePermissionPanelShowsOnlyForAUserWhoMayAuthorise) {
    open(1);
    fill(kMobile, "孙七");
    ASSERT_TRUE(ui.tap("manageSwith")) << ui.error();
    EXPECT_EQ(screen->authorType, 1);
    sendConfirmed("确认给用户13900139005授权该门锁？");
    EXPECT_EQ(lastForms[kSendKeyGrant]["allow_auth"], "Y");
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    // The stored row confirms that the permission reached the service and was kept, not merely
    // sent.
    EXPECT_EQ((*keyOf(15))["allow_auth"], "Y");

    // Without "allow_auth" "Y" the panel stays hidden and "N" goes.
    SaveUserDataHelp::saveUserMessage("N", "allow_auth");
    open(1);
    EXPECT_TRUE(screen->manageBackImg->isHidden());
    EXPECT_FALSE(ui.exists("manageSwith"));
    // This user already holds a key, so the service will not grant another. The check needs only
    // the form that was sent, whatever the answer.
    fill("13900000009", "李成员");
    sendConfirmed("确认给用户13900000009授权该门锁？");
    EXPECT_EQ(lastForms[kSendKeyGrant]["allow_auth"], "N");
}

// The checks stop at the first gap: the number comes before the name, and both fields are filled
// before the stored values are tried one at a time.
TEST_F(SendKeyScreenTest, MissingFieldsAndStoredValuesAreRefusedBeforeAnyRequest) {
    open(1);
    ASSERT_TRUE(ui.tap("sendbutton")) << ui.error();
    EXPECT_EQ(ui.alertText(), alert("请输入有效的手机号码"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    ASSERT_TRUE(ui.type("iphoneField", kMobile)) << ui.error();
    ASSERT_TRUE(ui.tap("sendbutton")) << ui.error();
    EXPECT_EQ(ui.alertText(), alert("请输入用户名称"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    // Blanks only name no one.
    ASSERT_TRUE(ui.type("nameTextField", " \u3000 ")) << ui.error();
    ASSERT_TRUE(ui.tap("sendbutton")) << ui.error();
    EXPECT_EQ(ui.alertText(), alert("请输入用户名称"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    ASSERT_TRUE(ui.clear("nameTextField")) << ui.error();
    ASSERT_TRUE(ui.type("nameTextField", "孙七")) << ui.error();
    for (const char* key : {"lock_id", "uniqueIdentification", "token", "userId"}) {
        SCOPED_TRACE(key);
        const auto kept = SaveUserDataHelp::readUserText(key);
        SaveUserDataHelp::removeUser(key);
        ASSERT_TRUE(ui.tap("sendbutton")) << ui.error();
        // A missing stored value gives the same message as a missing number, although the number
        // field is filled in.
        EXPECT_EQ(ui.alertText(), alert("请输入有效的手机号码"));
        ASSERT_TRUE(ui.pressAlert("确定"));
        SaveUserDataHelp::saveUserMessage(kept, key);
    }
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(screen->iphoneField->text(), kMobile);
    EXPECT_EQ(screen->nameTextField->text(), "孙七");
}

TEST_F(SendKeyScreenTest, ThePhoneFieldTakesElevenDigitsWhileAContactIsTakenAsItComes) {
    platform::AddressBook::shared().addPerson(
        {0, "王五", {{1, "手机", "+86 139-0013-9003-88"}}, std::nullopt});
    open(1);
    // Each row holds the field, the text typed and the text expected to remain. Characters that
    // are not digits are dropped one by one, so "13a9-0" leaves "1390". The name field has no such
    // limit here and keeps all 22 characters.
    testing_support::expectTypingKeeps(ui, {{"iphoneField", kMobile, kMobile},
                                            {"iphoneField", "139001390051", kMobile},  // the twelfth digit
                                            {"iphoneField", "13a9-0", "1390"},
                                            {"nameTextField", "一二三四五六七八九十一二三四五六七八九十一二",
                                             "一二三四五六七八九十一二三四五六七八九十一二"}});
    pickContact(screen, screen->addContactButton, "王五", "手机 +86 139-0013-9003-88");
    // The country code, spaces and hyphens are removed, but the eleven-digit limit for typing is
    // not applied: thirteen digits stay.
    EXPECT_EQ(screen->iphoneField->text(), "1390013900388");
    EXPECT_EQ(screen->nameTextField->text(), "王五");
    // Deleting from a number over the limit goes through.
    EXPECT_TRUE(screen->iphoneField->replace({12, 1}, ""));
}

TEST_F(SendKeyScreenTest, ARefusedGrantShowsTheServicesMessageAndKeepsTheFields) {
    auto told = countPosts(kSendKeySucessNotification);
    open(1);
    fill("13900000009", "李成员");  // holds a key already
    sendConfirmed("确认给用户13900000009授权该门锁？");
    EXPECT_EQ(ui.alertText(), alert("该用户已是门锁成员"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_FALSE(screen->xtHud());
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(screen->iphoneField->text(), "13900000009");
    EXPECT_EQ(screen->nameTextField->text(), "李成员");
    EXPECT_EQ(*told, 0);
    // The confirmation's "取消" sends nothing.
    const auto sent = paths.size();
    ASSERT_TRUE(ui.tap("sendbutton")) << ui.error();
    ASSERT_TRUE(ui.pressAlert("取消"));
    EXPECT_EQ(paths.size(), sent);
}

TEST_F(SendKeyScreenTest, TheOneTimeModeComposesTheSmsWithTheGroupedPassword) {
    auto told = countPosts(kSendKeySucessNotification);
    struct Case {
        const char* remark;  // nothing stored: the lock's address names it
        const char* lockName;
    };
    // The second case has no stored name, so the message has to fall back on the lock's address.
    for (const auto& c : {Case{"侧门", "侧门"}, Case{nullptr, "10.1.2.5"}}) {
        SCOPED_TRACE(c.lockName);
        if (c.remark)
            SaveUserDataHelp::saveUserMessage(c.remark, "remark_name");
        else
            SaveUserDataHelp::removeUser("remark_name");
        open(0);
        fill(kMobile, "孙七");
        hold(kOneTime);
        sendConfirmed("确认继续下发密码？");
        EXPECT_TRUE(screen->xtHud());
        // This form carries no window and no permission. It names the sender twice, as user_id and
        // as auth_user_id.
        const lockservice::Form expected = {{"access_token", SaveUserDataHelp::storedToken().value()},
                                            {"user_id", "8"},
                                            {"phone_sn", "SN"},
                                            {"lock_id", "3"},
                                            {"op_type", "0"},
                                            {"mobile", kMobile},
                                            {"pwd_user_name", "孙七"},
                                            {"auth_user_id", "8"}};
        EXPECT_EQ(lastForms[kOneTime], expected);
        release(kOneTime);
        ui.settle();
        EXPECT_FALSE(screen->xtHud());
        auto sms = composer();
        ASSERT_TRUE(sms) << ui.dump();
        // Read from the service's side, so the message is compared with the password that was
        // really issued. The length check below also keeps the substr calls within range.
        const auto password = newestPassword();
        ASSERT_EQ(password.size(), 10u);
        EXPECT_EQ(sms->recipients, Texts{kMobile});
        EXPECT_EQ(sms->composerTitle(), "岚启智能");
        // The ten characters are grouped 4-3-3 for reading, so 1234567890 would appear as
        // 1234-567-890.
        EXPECT_EQ(sms->body,
                  std::string(c.lockName) + "门锁的开锁密码是：" + password.substr(0, 4) + "-" +
                      password.substr(4, 3) + "-" + password.substr(7) +
                      "，此密码在2小时内有效，且只能使用一次，在门锁按键输入“密码+#”后，便可开门，欢迎下载“"
                      "岚启智能”手机APP。");
        // A sent message closes the screen; no notification is posted.
        sms->finish(MessageComposeResult::Sent);
        ui.settle();
        EXPECT_EQ(nav->viewControllers().size(), 1u);
    }
    EXPECT_EQ(*told, 0);
}

// A password issued without its text cannot be handed on: no message with nothing in its place.
TEST_F(SendKeyScreenTest, AnIssueAnsweredWithoutItsPasswordComposesNothing) {
    // Three ways to lack the password: no data at all, data without the field, and the field
    // present but empty.
    for (const auto& data : {lockservice::Json(nullptr), lockservice::Json{{"pwd_no", "9"}},
                             lockservice::Json{{"pwd_no", "9"}, {"pwd_text", ""}}}) {
        SCOPED_TRACE(data.dump());
        open(0);
        fill(kMobile, "孙七");
        // The scripted answer reports success, so only the check for the password itself can stop
        // the message.
        service.setNextReply(kOneTime, "KX0000", "成功", data);
        sendConfirmed("确认继续下发密码？");
        EXPECT_FALSE(composer());
        EXPECT_EQ(ui.alertText(), alert("网络请求出错了"));
        ASSERT_TRUE(ui.pressAlert("确定"));
        EXPECT_EQ(screen->iphoneField->text(), kMobile);
    }
}

TEST_F(SendKeyScreenTest, ARefusedOneTimePasswordKeepsTheFields) {
    // Signing in comes before open(), so the screen works for this user from the start.
    signIn("13900000009", "9");  // holds a key without the right to issue passwords
    open(0);
    fill(kMobile, "孙七");
    sendConfirmed("确认继续下发密码？");
    EXPECT_EQ(ui.alertText(), alert("无权操作该门锁"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_FALSE(composer());
    EXPECT_EQ(screen->iphoneField->text(), kMobile);
    EXPECT_EQ(screen->nameTextField->text(), "孙七");
    // The refusal also left nothing behind in the service: no password was created.
    EXPECT_EQ(newestPassword(), "");
}

TEST_F(SendKeyScreenTest, ThePasswordIsOnlyInTheMessageNeverInTheLog) {
    // The logger has to be running before the request is made, or there would be no logged text to
    // search.
    DDLoggerHelper::shareHelper()->initailzeLoggerHelper();
    open(0);
    fill(kMobile, "孙七");
    sendConfirmed("确认继续下发密码？");
    ASSERT_TRUE(composer()) << ui.dump();
    const auto password = newestPassword();
    // An empty password would be found in any text, so its length is settled before the searches
    // below.
    ASSERT_EQ(password.size(), 10u);
    const auto text = testing_support::loggedText();
    // Finding the number proves that the exchange did reach the log. Without this, an empty log
    // would pass the two checks that follow.
    EXPECT_NE(text.find(kMobile), std::string::npos);  // the request and its reply were logged
    EXPECT_EQ(text.find(password), std::string::npos) << text;
    // The message holds the password with hyphens, which a search for the plain digits would miss,
    // so its first group is searched for with the hyphen attached.
    EXPECT_EQ(text.find(password.substr(0, 4) + "-"), std::string::npos) << text;
}
