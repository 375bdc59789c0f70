// The function password screen and the two custom unlock password screens through the driver, against
// the lock service emulator and a simulated lock on the virtual clock: the identity check before
// anything, each screen's check order, the password now set behind "查看", and the command handed to
// the lock's model, whose dialogs show on the screen.
#include "Classes/Core/Screens/ScreenMakers.h"
#include "tests/Classes/ViewControllers/Home/HomeTestSupport.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>

#include "Classes/Core/Security/TouchIDManager.h"
#include "Classes/ViewControllers/Passwords/HFOPenDoorPassWordViewController.h"
#include "Classes/ViewControllers/Passwords/SetCustomizePWViewCtr.h"
#include "Classes/ViewControllers/Passwords/SetLockerPWViewCtr.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Platform/Services/FingerprintReader.h"

using namespace home_test;

namespace {

namespace sc = server_commands;

// Used both to make a screen and to choose the names of its controls, so the tests can loop over
// the screens by name.
constexpr const char* kFunctionScreen = "SetLockerPWViewCtr";
constexpr const char* kOpenDoorScreen = "HFOPenDoorPassWordViewController";
constexpr const char* kOlderScreen = "SetCustomizePWViewCtr";

// Two entries and what "确认" answers to them.
struct EntryCase {
    const char* fresh;
    const char* again;
    std::string alert;
};

// The function and older custom screens share a form base class, while the newer custom screen has
// its own fields and control names. The helpers here hide that difference, so one table of cases
// can run on either kind.
class KeypadPasswordScreensTest : public HomeTest {
  protected:
    // Signs in as the owner by default. A test about another account signs in again before it
    // opens a screen.
    void SetUp() override {
        HomeTest::SetUp();
        signIn("owner", "7");
        ScreenMakers::registerScreens<SetLockerPWViewCtr>();
        ScreenMakers::registerScreens<HFOPenDoorPassWordViewController>();
        ScreenMakers::registerScreens<SetCustomizePWViewCtr>();
    }
    // The screen opened by name over the device list, lock 5 current.
    std::shared_ptr<ViewController> open(const std::string& name) {
        if (!nav) showListWithCurrentLock("5");
        SaveUserDataHelp::saveUserMessage(Json("5"), "lock_id");
        SaveUserDataHelp::saveUserMessage(Json("10.0.2.1"), "lock_no");
        SaveUserDataHelp::saveUserMessage(Json("前门"), "remark_name");
        auto screen = ScreenMakers::make(name);
        if (screen) nav->push(screen, true);
        ui.settle();
        runFor(1);
        return screen;
    }
    // A password of the kind on lock 5, as the service keeps a set one.
    void storePassword(int kind, const std::string& digits) {
        service.withDatabase([&](SQLite::Database& db) {
            SQLite::Statement insert(
                db,
                "INSERT INTO passwords (lock_id, user_id, kind, pwd_no, state, created_at,"
                " pwd_text) VALUES (5, 7, ?, ?, 'set', 0, ?)");
            insert.bind(1, kind);
            // The function password is kept under number 0 and a custom one under 1, the same
            // slots that the tests pass to lockPassword().
            insert.bind(2, kind == sc::kFunctionPassword ? 0 : 1);
            insert.bind(3, digits);
            insert.exec();
        });
    }
    std::string alert() { return ui.alertText(); }
    // Fills the two entries, taps the confirm button and waits for the alert that follows; its text.
    std::string confirmWith(const TextFieldPtr& fresh, const TextFieldPtr& again, const EntryCase& c,
                            const std::string& button) {
        fresh->setText(c.fresh);
        again->setText(c.again);
        if (!ui.tap(button)) return "<no tap: " + ui.error() + ">";
        ui.waitUntil([&] { return !alert().empty(); }, 60);
        // Copied before the alert is closed, since there is nothing left to read afterwards.
        const auto text = alert();
        ui.pressAlert("确定");
        ui.settle();
        return text;
    }
    // The form's entries on a screen of either kind.
    static std::pair<TextFieldPtr, TextFieldPtr> entriesOf(const std::shared_ptr<ViewController>& screen) {
        if (auto form = std::dynamic_pointer_cast<CurrentPasswordFormViewCtr>(screen))
            return {form->setNewPasswordTF, form->ensureNewPasswordTF};
        auto newer = std::dynamic_pointer_cast<HFOPenDoorPassWordViewController>(screen);
        return {newer->setNewPasswordTF, newer->ensureNewPasswordTF};
    }
    // Compares the text of the names, so it works for a name from any source and not just for the
    // constants above.
    static std::string confirmButton(const std::string& name) {
        return name == kOpenDoorScreen ? "entrueButton" : "setPWButton";
    }
    // Runs the cases on the screen opened anew for each; the alerts are compared.
    void expectAnswers(const std::string& name, const std::vector<EntryCase>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(name + ": \"" + c.fresh + "\" / \"" + c.again + "\"");
            auto screen = open(name);
            ASSERT_TRUE(screen);
            const auto [fresh, again] = entriesOf(screen);
            EXPECT_EQ(confirmWith(fresh, again, c, confirmButton(name)).find(c.alert) != std::string::npos,
                      true)
                << alert() << ui.dump();
            nav->popToRoot(false);
            ui.settle();
        }
    }
    // The lock's password of a kind, or "".
    std::string lockPassword(std::uint8_t kind, std::uint8_t slot) {
        const auto& passwords = lock->engine().state().passwords;
        auto it = passwords.find({kind, slot});
        return it == passwords.end() ? "" : it->second.digits;
    }
};

// One digit above the longest entry the screens accept; kSixteen is the longest. At the lower end
// five digits fail and six pass.
const char* const kSeventeen = "12345678901234567";
const char* const kSixteen = "1234567890123456";

}  // namespace

TEST_F(KeypadPasswordScreensTest, TheFunctionScreenChecksEmptyEntriesFirstThenThePatternThenEquality) {
    // The entry "12345" with an empty repetition shows the order: it is too short, yet the missing
    // repetition is what gets reported. Only with both filled does the same "12345" fail the
    // pattern.
    expectAnswers(kFunctionScreen, {
                                       {"", "", "新功能密码不能为空"},
                                       {"", "123456", "新功能密码不能为空"},
                                       {"12345", "", "确认新功能密码不能为空"},
                                       {"12345", "12345", "新功能密码不符合要求"},
                                       {kSeventeen, kSeventeen, "新功能密码不符合要求"},
                                       {"12345a", "12345a", "新功能密码不符合要求"},
                                       {"123 456", "123 456", "新功能密码不符合要求"},
                                       {"123456", "654321", "新功能密码和确认新功能密码不一致"},
                                       // Sixteen digits pass the screen; the service refuses them.
                                       {kSixteen, kSixteen, SetLockerPWViewCtr::kNoCommand},
                                   });
}

TEST_F(KeypadPasswordScreensTest, BothCustomScreensCheckThePatternBeforeTheRepetition) {
    // Here "12345" with an empty repetition reports the pattern, the reverse of the function
    // screen. The last case shows that the repetition is only compared: "12a" breaks the pattern
    // too, but the message is about the two not matching.
    const std::vector<EntryCase> common = {
        {"", "123456", "新密码不能为空"},
        {"12345", "", "新密码不符合要求"},
        {kSeventeen, kSeventeen, "新密码不符合要求"},
        {"12345a", "12345a", "新密码不符合要求"},
        {"123 456", "123 456", "新密码不符合要求"},
        {"123456", "", "确认密码不能为空"},
        {"123456", "654321", "新密码和确认密码不一致"},
        {"123456", "12a", "新密码和确认密码不一致"},
    };
    // The shared cases are copied, because the two screens differ only in how they report the
    // refusal of sixteen digits.
    auto newer = common;
    // The service's refusal of sixteen digits: its own text on the newer screen, a fixed one on the older.
    newer.push_back({kSixteen, kSixteen, "门锁仅支持4到12位密码"});
    expectAnswers(kOpenDoorScreen, newer);
    auto older = common;
    older.push_back({kSixteen, kSixteen, SetCustomizePWViewCtr::kNoCommand});
    expectAnswers(kOlderScreen, older);
}

TEST_F(KeypadPasswordScreensTest, EveryScreenAsksTheIdentityCheckBeforeItsChecks) {
    auto& reader = platform::FingerprintReader::shared();
    // Turns the identity check on; tests that do not do this reach the screens' own checks without
    // the reader.
    TouchIDManager::sharedInstance().setSecurityVerifyStatusOpen(true);
    const std::pair<const char*, const char*> screens[] = {{kFunctionScreen, "新功能密码不能为空"},
                                                           {kOpenDoorScreen, "新密码不能为空"},
                                                           {kOlderScreen, "新密码不能为空"}};
    for (const auto& [name, firstCheck] : screens) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(open(name));
        ASSERT_TRUE(ui.tap(confirmButton(name))) << ui.error();
        // The entries are still empty, so a screen that checked them first would show its alert
        // instead of starting the reader.
        ASSERT_TRUE(reader.isEvaluating());
        // A failed finger neither shows an alert nor lets the tap through; the reader goes on
        // asking, and the same tap continues once a finger passes.
        reader.answer(platform::FingerprintReader::Answer::Fail);
        runFor(2);
        EXPECT_EQ(alert(), "");
        ASSERT_TRUE(reader.isEvaluating());
        reader.answer(platform::FingerprintReader::Answer::Pass);
        ASSERT_TRUE(ui.waitUntil([&] { return !alert().empty(); })) << ui.dump();
        EXPECT_NE(alert().find(firstCheck), std::string::npos) << alert();
        ASSERT_TRUE(ui.pressAlert("确定"));
        nav->popToRoot(false);
        ui.settle();
    }
}

TEST_F(KeypadPasswordScreensTest, ShowingNeedsTheCheckHidingDoesNotAndThePasswordIsFetchedOnce) {
    // Stored before the screen opens, so the fetch on appearing brings it.
    storePassword(sc::kFunctionPassword, "13572468");
    auto screen = std::dynamic_pointer_cast<SetLockerPWViewCtr>(open(kFunctionScreen));
    ASSERT_TRUE(screen);
    EXPECT_EQ(count("pwd/view.do"), 1);  // the silent fetch on appearing
    EXPECT_EQ(lastForms["pwd/view.do"]["op_type"], "0");
    // Fetched, but held back until the check passes.
    EXPECT_EQ(screen->oldPasswordTF->text(), "000000");
    EXPECT_TRUE(screen->oldPasswordTF->secureTextEntry);

    auto& reader = platform::FingerprintReader::shared();
    // Switched on only now: the fetch on appearing has already happened and needed no identity
    // check.
    TouchIDManager::sharedInstance().setSecurityVerifyStatusOpen(true);
    ASSERT_TRUE(ui.tap("查看")) << ui.error();
    ASSERT_TRUE(reader.isEvaluating());
    reader.answer(platform::FingerprintReader::Answer::Fail);
    runFor(1);
    EXPECT_TRUE(screen->oldPasswordTF->secureTextEntry);
    // The reader asks again; a passing finger shows it.
    ASSERT_TRUE(reader.isEvaluating());
    reader.answer(platform::FingerprintReader::Answer::Pass);
    ASSERT_TRUE(ui.waitFor("隐藏")) << ui.dump();
    EXPECT_EQ(screen->oldPasswordTF->text(), "13572468");
    EXPECT_FALSE(screen->oldPasswordTF->secureTextEntry);

    ASSERT_TRUE(ui.tap("隐藏")) << ui.error();
    ui.settle();
    // Hiding goes through at once even with the check switched on.
    EXPECT_FALSE(reader.isEvaluating());
    EXPECT_EQ(screen->oldPasswordTF->text(), "000000");
    EXPECT_TRUE(screen->oldPasswordTF->secureTextEntry);
    ASSERT_TRUE(ui.tap("查看")) << ui.error();
    // A check passed earlier does not count for a later showing; the reader is asked again.
    EXPECT_TRUE(reader.isEvaluating());
    reader.answer(platform::FingerprintReader::Answer::Pass);
    ASSERT_TRUE(ui.waitFor("隐藏")) << ui.dump();
    // Still the one request from the start: both showings used the password the screen already
    // held.
    EXPECT_EQ(count("pwd/view.do"), 1);
}

TEST_F(KeypadPasswordScreensTest, WithoutAPasswordShowingSaysSoAndAPressDuringTheFetchIsIgnored) {
    const std::pair<const char*, const char*> screens[] = {{kFunctionScreen, SetLockerPWViewCtr::kNotSet},
                                                           {kOlderScreen, SetCustomizePWViewCtr::kNotSet}};
    for (const auto& [name, notSet] : screens) {
        SCOPED_TRACE(name);
        // Starts the request count afresh, since the second screen expects the same number as the
        // first.
        paths.clear();
        auto screen = std::dynamic_pointer_cast<CurrentPasswordFormViewCtr>(open(name));
        ASSERT_TRUE(screen);
        EXPECT_EQ(alert(), "");  // nothing set is no failure
        // Held only after the screen has opened, so its first fetch completes and it is the tapped
        // one that stays unanswered.
        hold("pwd/view.do");
        ASSERT_TRUE(ui.tap("查看")) << ui.error();
        // The busy indicator covers the button; a press that comes through all the same does nothing.
        screen->showOldPWButtonClicked(*screen->showOldPWButton);
        runFor(1);
        // One request from appearing and one from the tap. The first found no password to keep, so
        // the tap has to ask again; the press during the wait adds none.
        EXPECT_EQ(count("pwd/view.do"), 2);
        release("pwd/view.do");
        ASSERT_TRUE(ui.waitUntil([&] { return !alert().empty(); })) << ui.dump();
        EXPECT_NE(alert().find(notSet), std::string::npos) << alert();
        ASSERT_TRUE(ui.pressAlert("确定"));
        EXPECT_EQ(screen->oldPasswordTF->text(), "000000");
        EXPECT_TRUE(screen->oldPasswordTF->secureTextEntry);
        EXPECT_EQ(screen->showOldPWButton->currentTitle(), "查看");
        // The flag that makes presses be ignored must be down again after the answer, or the
        // button would stay dead.
        EXPECT_FALSE(screen->isRequestOldPW);
        nav->popToRoot(false);
        ui.settle();
    }
}

TEST_F(KeypadPasswordScreensTest, AFailedSilentFetchShowsItsDialog) {
    // A member who only holds a key may not read the function password.
    signIn("member", "8");
    ASSERT_TRUE(open(kFunctionScreen));
    ASSERT_TRUE(ui.waitUntil([&] { return !alert().empty(); })) << ui.dump();
    EXPECT_NE(alert().find("无权操作该门锁"), std::string::npos) << alert();
}

TEST_F(KeypadPasswordScreensTest, BluetoothOffClosesTheFunctionAndOlderScreensAfterLoading) {
    auto radio = platform::bt::SimulatedRadio::shared();
    // Switched off before the screens open, with a moment for the report to arrive, so they find
    // Bluetooth off from the start.
    radio->setAdapterState(platform::bt::ManagerState::PoweredOff);
    runFor(0.01);
    for (const char* name : {kFunctionScreen, kOlderScreen}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(open(name));
        runFor(2);
        EXPECT_EQ(nav->topViewController(), list) << ui.dump();
        // An alert may accompany the closing but is not required; if there is one, it is closed so
        // that it does not cover the next screen.
        if (!alert().empty()) ui.pressAlert("确定");
        ui.settle();
    }
    // The radio is shared, so its adapter is switched back on for whatever uses it next.
    radio->setAdapterState(platform::bt::ManagerState::PoweredOn);
}

TEST_F(KeypadPasswordScreensTest, TheKeyboardMovesTheTableOnlyWhenItCoversTheConfirmButton) {
    for (const char* name : {kFunctionScreen, kOpenDoorScreen, kOlderScreen}) {
        for (const bool covered : {false, true}) {
            SCOPED_TRACE(std::string(name) + (covered ? " covered" : " clear"));
            auto screen = open(name);
            ASSERT_TRUE(screen);
            // Converting one side to a string makes this compare the text; two plain pointers
            // would compare addresses.
            auto table = ui.find<TableView>(name == std::string(kOpenDoorScreen) ? "openDoorPasswordTableVIew"
                                                                                 : "tableView");
            ASSERT_TRUE(table);
            auto button = ui.find(confirmButton(name));
            ASSERT_TRUE(button);
            // The table placed so that the keyboard's top lies just above or well below the button.
            const double keyboardTop = Screen::height() - Keyboard::kHeight;
            auto frame = table->frame();
            // Moves the table so that the button's bottom edge ends 30 points below the keyboard's
            // top when covered, or 30 above it when clear. With the top at 400 and the button
            // ending at 500, the covered shift is -100 + 30 = -70, which puts the edge at 430.
            frame.origin.y += keyboardTop - button->frameInWindow().maxY() + (covered ? 30 : -30);
            table->setFrame(frame);
            const auto [fresh, again] = entriesOf(screen);
            // Typing gives the field the focus and raises the keyboard, which setting its text
            // would not do.
            ASSERT_TRUE(ui.type(fresh->name, "1")) << ui.error();
            ui.settle();
            // The table scrolls by exactly the hidden part, 30 points, and not at all when the
            // button is clear of the keyboard.
            EXPECT_EQ(table->contentOffset().y, covered ? 30 : 0) << ui.dump();
            screen->view()->endEditing(true);
            ui.settle();
            EXPECT_EQ(table->contentOffset().y, 0);
            nav->popToRoot(false);
            ui.settle();
        }
    }
}

// The old password is in the service's database only, so finding the new digits on the lock proves
// that the command reached it.
TEST_F(KeypadPasswordScreensTest, TheFunctionPasswordGoesToTheLockThroughTheServiceCommand) {
    lockInRange();
    storePassword(sc::kFunctionPassword, "13572468");
    auto screen = open(kFunctionScreen);
    ASSERT_TRUE(screen);
    const auto [fresh, again] = entriesOf(screen);
    EXPECT_NE(confirmWith(fresh, again, {"24681357", "24681357", ""}, "setPWButton").find("设置功能密码成功"),
              std::string::npos)
        << ui.dump();
    EXPECT_EQ(lockPassword(sc::kFunctionPassword, 0), "24681357");
    // A change of the function password is sent as op_type 3; the custom screens send 2 for
    // theirs.
    EXPECT_EQ(lastForms["pwd/edit.do"]["op_type"], "3");
    EXPECT_EQ(lastForms["pwd/edit.do"]["lock_id"], "5");
}

TEST_F(KeypadPasswordScreensTest, BothCustomScreensHandTheStoredLockAndPasswordToTheModel) {
    // When refused is true the service still issues its command and the lock answers it with a
    // failure.
    struct Case {
        const char* name;
        bool refused;
        const char* dialog;
    };
    const Case cases[] = {{kOpenDoorScreen, false, "设置开锁密码成功"},
                          {kOpenDoorScreen, true, "设置开锁密码失败"},
                          {kOlderScreen, false, "设置开锁密码成功"},
                          {kOlderScreen, true, "设置开锁密码失败"}};
    lockInRange();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.refused ? " refused" : ""));
        if (c.refused)
            lock->engine().faults().statusFor[kBleCmdSetFuncPW] = kBleStatusFailed;
        else
            lock->engine().faults().statusFor.clear();
        // Gives 24681351 up to 24681354, a new password for each case. After a refusal the lock
        // still holds the digits of the case before, and repeating them would look like a success.
        const std::string digits = "24681" + std::to_string(350 + ++n);
        auto screen = open(c.name);
        ASSERT_TRUE(screen);
        const auto [fresh, again] = entriesOf(screen);
        fresh->setText(digits);
        again->setText(digits);
        ASSERT_TRUE(ui.tap(confirmButton(c.name))) << ui.error();
        // Waits for this particular text and not for just any alert, so another dialog shown on
        // the way does not end the wait.
        ASSERT_TRUE(ui.waitUntil([&] { return alert().find(c.dialog) != std::string::npos; }, 60))
            << alert() << ui.dump();
        EXPECT_EQ(lastForms["pwd/edit.do"]["op_type"], "2");
        EXPECT_EQ(lastForms["pwd/edit.do"]["lock_id"], "5");
        EXPECT_EQ(lastForms["pwd/edit.do"]["pwd_text"], digits);
        // One check for both outcomes: the lock holds the new digits exactly when it did not
        // refuse them.
        EXPECT_EQ(lockPassword(sc::kCustomPassword, 1) == digits, !c.refused);
        ASSERT_TRUE(ui.pressAlert("确定"));
        ui.settle();
        // The screen stays with its entries.
        EXPECT_EQ(nav->topViewController(), screen);
        EXPECT_EQ(fresh->text(), digits);
        nav->popToRoot(false);
        ui.settle();
        runFor(3);
    }
}

TEST_F(KeypadPasswordScreensTest, TheOlderScreenKeepsShowingThePasswordFetchedBeforeAChange) {
    lockInRange();
    storePassword(sc::kCustomPassword, "11112222");
    auto screen = std::dynamic_pointer_cast<SetCustomizePWViewCtr>(open(kOlderScreen));
    ASSERT_TRUE(screen);
    // The identity check is not switched on in this test, so the password shows without the
    // reader.
    ASSERT_TRUE(ui.tap("查看")) << ui.error();
    ASSERT_TRUE(ui.waitFor("隐藏")) << ui.dump();
    EXPECT_EQ(screen->oldPasswordTF->text(), "11112222");
    EXPECT_EQ(lastForms["pwd/view.do"]["op_type"], "1");
    // Hidden before the change, so that the later tap on "查看" is a new showing and not a leftover
    // of this one.
    ASSERT_TRUE(ui.tap("隐藏")) << ui.error();
    EXPECT_NE(confirmWith(screen->setNewPasswordTF, screen->ensureNewPasswordTF, {"33334444", "33334444", ""},
                          "setPWButton")
                  .find("设置开锁密码成功"),
              std::string::npos);
    ASSERT_TRUE(ui.tap("查看")) << ui.error();
    ASSERT_TRUE(ui.waitFor("隐藏")) << ui.dump();
    // The screen shows what it fetched on appearing, while the lock already holds 33334444. This
    // test will fail if the screen starts fetching again after a change.
    EXPECT_EQ(screen->oldPasswordTF->text(), "11112222");
    EXPECT_EQ(lockPassword(sc::kCustomPassword, 1), "33334444");
}

TEST_F(KeypadPasswordScreensTest, TheHeadRowShowsTheLockOrTheMissingAddressText) {
    // Lock 5 current first, so that the address stored below is its own.
    showListWithCurrentLock("5");
    for (const char* address : {"中关村大街1号", ""}) {
        SCOPED_TRACE(address);
        // open() stores the lock's id, number and name again but not the address, so this value is
        // what the screen finds.
        SaveUserDataHelp::saveUserMessage(Json(address), "detailAddress");
        ASSERT_TRUE(open(kOlderScreen));
        const auto dump = ui.dump();
        EXPECT_NE(dump.find("\"前门\""), std::string::npos) << dump;
        // The first character of an empty string is the terminator, which counts as false, so the
        // empty case looks for the fixed text about a missing address.
        EXPECT_NE(dump.find(*address ? address : CurrentPasswordFormViewCtr::kNoAddress), std::string::npos)
            << dump;
        nav->popToRoot(false);
        ui.settle();
    }
}

TEST_F(KeypadPasswordScreensTest, ACommandAnswerWithoutACommandShowsEachCustomScreensText) {
    // A success without "data" (whose judged "成功" is no failure to show), and no dictionary at all.
    const Json answers[] = {{{"rlt_code", "KX0000"}, {"rlt_msg", "成功"}}, Json::array()};
    const std::pair<const char*, const char*> screens[] = {{kOpenDoorScreen, "请检测网络连接状态"},
                                                           {kOlderScreen, SetCustomizePWViewCtr::kNoCommand}};
    for (const auto& answer : answers) {
        // Replaces the service's reply for both screens, and the next round overwrites it.
        canned["pwd/edit.do"] = answer;
        for (const auto& [name, text] : screens) {
            SCOPED_TRACE(std::string(name) + " " + answer.dump());
            auto screen = open(name);
            ASSERT_TRUE(screen);
            const auto [fresh, again] = entriesOf(screen);
            // The entries pass the screens' own checks, so the request is really sent and the
            // alert can only be about its answer.
            const auto shown = confirmWith(fresh, again, {"24681357", "24681357", ""}, confirmButton(name));
            EXPECT_NE(shown.find(text), std::string::npos) << shown;
            // The busy indicator must go away on this path too, or the screen would stay covered
            // after the alert.
            EXPECT_EQ(ui.dump().find("<busy>"), std::string::npos);
            nav->popToRoot(false);
            ui.settle();
        }
    }
}
