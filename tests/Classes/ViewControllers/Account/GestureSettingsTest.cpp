// The gesture password settings through the driver, against the lock service emulator: the switch,
// the change, the forgotten pattern with the login password, the older screen, and where the pattern
// is (and is not) kept.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Platform/Foundation/Disk.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Preferences.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "tests/Classes/ViewControllers/Account/GestureTestSupport.h"
#include "tests/support/FileText.h"

namespace {

using testing_support::fileText;
using namespace gesture_test;

// Taps, answers alerts and draws patterns on the gesture settings screen, then checks each outcome
// in the alert text, the rows, the switch and GesturePasswordStore. SetUp puts a new settings
// screen over the opener for each test; switchOnWith and askForgotten then carry out the two flows
// that several tests begin with. Tests that write the store directly call settings->addData()
// afterwards, so that the rows and the switch match the store before the next tap. An ASSERT that
// fails inside a helper ends that helper alone, and the test body goes on.
class GestureSettingsTest : public GestureTest {
  protected:
    // The base SetUp has to come first: it installs the services, registers the screens and signs
    // in, and the settings screen is made and shown on top of that.
    void SetUp() override {
        GestureTest::SetUp();
        settings = ViewController::create<HFGestruePassWordViewController>();
        showOpener(settings);
    }
    // Lists the row titles in screen order; a row without the title key gives an empty string, so
    // it still counts in the size.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (auto& row : settings->dataArray) out.push_back(row.value("HFChangeUserNamelabel", ""));
        return out;
    }
    bool switchOn() { return settings->gestrueSwitch->isOn(); }
    // Sets the pattern through the switch, as a user would.
    void switchOnWith(const std::string& pattern) {
        ASSERT_TRUE(ui.tap("gestrueSwitch")) << ui.error();
        ASSERT_EQ(ui.alertText(), alert({"温馨提示", "是否需要设置手势密码"}, {"确定", "取消"}));
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        ASSERT_TRUE(ui.waitFor("请滑动设置新密码")) << ui.dump();
        // The first drawing enters the new pattern and the second confirms it; the success alert
        // is expected only after both.
        draw(pattern);
        draw(pattern);
        ASSERT_EQ(ui.alertText(), alert({"温馨提示", "密码设置成功"}, {"确定"}));
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        // Gives the lock screen time to go away, since callers go on to check that lockScreen() is
        // null or tap the settings rows under it.
        ui.wait(1);
    }
    // Opens the login password alert from its row and confirms it. An empty `typed` leaves the
    // field alone but still presses the confirm button, which is how the nothing-typed case is
    // reached. The result is left to the caller.
    void askForgotten(const std::string& typed) {
        ASSERT_TRUE(ui.tap("忘记手势密码")) << ui.error() << ui.dump();
        // Matches the alert only in part, from the prompt to the field's name, because the driver
        // prints the field's content and the buttons after that.
        ASSERT_NE(ui.alertText().find("\"请输入你的登陆密码！\"\n  field loginPasswordField"),
                  std::string::npos)
            << ui.alertText();
        if (!typed.empty()) {
            ASSERT_TRUE(ui.type("loginPasswordField", typed)) << ui.error();
        }
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        ui.wait(1);
    }

    std::shared_ptr<HFGestruePassWordViewController> settings;
};

TEST_F(GestureSettingsTest, TheSwitchSetsAndRemovesThePattern) {
    EXPECT_TRUE(dumpHas("\"手势密码\"")) << ui.dump();
    EXPECT_EQ(rows(), std::vector<std::string>{"手势密码"});
    EXPECT_FALSE(switchOn());
    switchOnWith("0125");
    // The change and forgotten rows exist only while a pattern is stored, so the list goes from
    // one row to three here and back to one after the removal.
    EXPECT_EQ(rows(), (std::vector<std::string>{"手势密码", "修改手势密码", "忘记手势密码"}));
    EXPECT_TRUE(switchOn());
    EXPECT_TRUE(dumpHas("switch gestrueSwitch on")) << ui.dump();
    EXPECT_FALSE(lockScreen());

    ASSERT_TRUE(ui.tap("gestrueSwitch")) << ui.error();
    EXPECT_EQ(ui.alertText(), alert({"温馨提示", "是否需要关闭手势"}, {"确定", "取消"}));
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ASSERT_TRUE(ui.waitFor("绘制手势密码")) << ui.dump();
    EXPECT_TRUE(dumpHas("\"手势解锁\""));
    // Removal asks for the current pattern once, as proof, and has no confirming second drawing.
    draw("0125");
    EXPECT_EQ(ui.alertText(), alert({"温馨提示", "关闭手势密码成功"}, {"确定"}));
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.wait(1);
    EXPECT_FALSE(lockScreen());
    EXPECT_FALSE(CLLockVC::hasPwd());
    EXPECT_EQ(rows(), std::vector<std::string>{"手势密码"});
    EXPECT_FALSE(switchOn());
}

// The disk refuses the change: it is told instead of its success, and the switch and the rows show
// what the phone keeps, which alone guards the application after a relaunch.
TEST_F(GestureSettingsTest, AChangeTheDiskDoesNotKeepIsToldAndNotShown) {
    struct Case {
        const char* name;
        platform::Disk::State disk;
        const char* before;  // the pattern set first ("" none)
        std::vector<std::string> drawn;
        const char* kept;  // "" none
    };
    // The number of drawings picks the route: three (old, new, new) go through the change row,
    // while two (new, new) or one (the current pattern) go through the switch.
    const Case cases[] = {
        {"SwitchedOnOnAFullDisk", platform::Disk::State::Full, "", {"0125", "0125"}, ""},
        {"ChangedToALongerPatternOnAFullDisk",
         platform::Disk::State::Full,
         "0125",
         {"0125", "03678", "03678"},
         "0125"},
        {"SwitchedOffOnAnUnwritableDisk", platform::Disk::State::Unwritable, "0125", {"0125"}, "0125"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Tests the first character, so "" means that no pattern is stored beforehand. This write
        // must happen while the disk is still Ok, or the starting pattern would not reach the
        // file.
        if (*c.before) GesturePasswordStore::setPassword(c.before);
        settings->addData();
        platform::Disk::shared().setState(c.disk);
        const bool change = c.drawn.size() == 3;
        ASSERT_TRUE(ui.tap(change ? "修改手势密码" : "gestrueSwitch")) << ui.error();
        if (!change) {
            ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        }
        ASSERT_TRUE(ui.waitUntil([&] { return lockScreen() != nullptr; }, 5)) << ui.dump();
        ui.settle();
        for (const auto& pattern : c.drawn) draw(pattern);
        // All three refusals end in the same alert, which stands where the success text would
        // otherwise be.
        EXPECT_EQ(ui.alertText(), alert({"温馨提示", CLLockVC::kNotStored}, {"确定"})) << ui.dump();
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        ui.wait(1);
        // The disk is made writable again before the checks and the clean-up, so that
        // removePassword() below can take effect for the next case.
        platform::Disk::shared().setState(platform::Disk::State::Ok);
        EXPECT_FALSE(lockScreen());
        const bool kept = *c.kept;
        EXPECT_EQ(switchOn(), kept);
        EXPECT_EQ(rows().size(), kept ? 3u : 1u);
        // A second store object opened on the same file shows what a relaunch would read, apart
        // from what the running store holds in memory.
        const platform::SecureStore onDisk(platform::Paths::privateDir() / "keychain.json");
        EXPECT_EQ(onDisk.get(GesturePasswordStore::kPasswordKey).value_or(""), c.kept);
        EXPECT_EQ(GesturePasswordStore::hasPassword(), kept);
        // With nothing kept this asks whether "" matches, and the answer must be false: an empty
        // drawing must not pass for a missing pattern.
        EXPECT_EQ(GesturePasswordStore::matches(c.kept), kept);
        GesturePasswordStore::removePassword();
    }
}

TEST_F(GestureSettingsTest, CancelLeavesTheStoredStateAndTheListShowsItAgain) {
    ASSERT_TRUE(ui.tap("gestrueSwitch")) << ui.error();
    ASSERT_TRUE(ui.pressAlert("取消")) << ui.error();
    EXPECT_FALSE(CLLockVC::hasPwd());
    EXPECT_TRUE(switchOn());  // where the finger left it, until the list is rebuilt
    // Covering the settings screen and coming back makes it show its list again, which returns the
    // switch to the stored state, off.
    root->push(ViewController::create(), false);
    root->pop(false);
    ui.settle();
    EXPECT_FALSE(switchOn());

    // The other direction: with a pattern stored, cancelling the switch-off must leave that
    // pattern in place.
    GesturePasswordStore::setPassword("0125");
    settings->addData();
    ASSERT_TRUE(ui.tap("gestrueSwitch")) << ui.error();
    ASSERT_TRUE(ui.pressAlert("取消")) << ui.error();
    EXPECT_TRUE(GesturePasswordStore::matches("0125"));
}

TEST_F(GestureSettingsTest, TheChangeRowReplacesThePattern) {
    switchOnWith("0125");
    ASSERT_TRUE(ui.tap("修改手势密码")) << ui.error();
    ASSERT_TRUE(ui.waitFor("请输入原手势密码")) << ui.dump();
    // One drawing proves the old pattern, then the new one is drawn twice; 0367 must match
    // afterwards.
    draw("0125");
    draw("0367");
    draw("0367");
    EXPECT_EQ(ui.alertText(), alert({"温馨提示", "密码修改成功"}, {"确定"}));
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.wait(1);
    EXPECT_FALSE(lockScreen());
    EXPECT_TRUE(GesturePasswordStore::matches("0367"));
    EXPECT_EQ(rows().size(), 3u);
}

TEST_F(GestureSettingsTest, AForgottenPatternIsReplacedAfterTheLoginPassword) {
    struct Case {
        const char* typed;
        bool unreachable;
        std::optional<std::string> tokeState;
        const char* refusal;  // none: the set screen opens
    };
    const Case cases[] = {
        {kPassword, false, "KX0000", nullptr},
        {"wrong-password", false, "U02031", "账号或密码错误"},
        {kPassword, true, std::nullopt, "网络请求失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed + std::string(c.unreachable ? " (no reply)" : ""));
        GesturePasswordStore::setPassword("0125");
        settings->addData();
        // Each case starts from KX0000, so the U02031 of the refused login and the missing value
        // after no reply must come from the check itself.
        SaveUserDataHelp::saveUserMessage("KX0000", "tokeState");
        paths.clear();
        // The login path is held before the alert is confirmed, so the request is waiting when
        // release() answers it with null, which stands for no reply.
        if (c.unreachable) hold(kLoginPath);
        askForgotten(c.typed);
        if (c.unreachable) release(kLoginPath, lockservice::Json(nullptr));
        ui.settle();
        // `paths` was cleared above, so this proves that the check sends exactly one request, the
        // login.
        ASSERT_EQ(paths, std::vector<std::string>{kLoginPath});
        auto& form = lastForms[kLoginPath];
        EXPECT_EQ(form["account"], kAccount);
        EXPECT_EQ(form["password"], c.typed);
        EXPECT_EQ(form["phone_sn"], "SN");
        EXPECT_EQ(form["source"], "24");
        EXPECT_EQ(SaveUserDataHelp::readUserText("tokeState"), c.tokeState);
        // The check's own token is not kept: the session in use goes on.
        EXPECT_TRUE(sessionValid());
        if (c.refusal) {
            EXPECT_EQ(ui.alertText(), alert({"温馨提示", c.refusal}, {"确定"}));
            ASSERT_TRUE(ui.pressAlert("确定"));
            // A refused check leaves the old pattern in force and opens no set screen.
            EXPECT_TRUE(GesturePasswordStore::matches("0125"));
            continue;
        }
        ASSERT_TRUE(ui.waitFor("请滑动设置新密码")) << ui.dump();
        EXPECT_TRUE(GesturePasswordStore::matches("0125"));  // until the new one is confirmed
        draw("0367");
        draw("0367");
        ASSERT_EQ(ui.alertText(), alert({"温馨提示", "密码设置成功"}, {"确定"}));
        ASSERT_TRUE(ui.pressAlert("确定"));
        ui.wait(1);
        EXPECT_TRUE(GesturePasswordStore::matches("0367"));
    }
}

TEST_F(GestureSettingsTest, TheForgottenCheckSendsNothingWithoutAPasswordOrANumber) {
    GesturePasswordStore::setPassword("0125");
    settings->addData();
    // Two ways to stop before the request: first no password typed, then a typed password with no
    // stored phone number. Neither sends anything or shows a further alert.
    askForgotten("");
    SaveUserDataHelp::removeUser("iphoneNumber");
    askForgotten(kPassword);
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(ui.alertText(), "");
}

TEST_F(GestureSettingsTest, TheGestureScreensForgetRequestOpensTheCheck) {
    platform::NotificationCenter::defaultCenter().post("forgetPassWord");
    ui.settle();
    EXPECT_EQ(ui.alertText(),
              "<alert>\n  \"请输入你的登陆密码！\"\n  field loginPasswordField ()\n  [取消]\n  [确定]\n");
    auto field = ui.find<TextField>("loginPasswordField");
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->secureTextEntry);
}

TEST_F(GestureSettingsTest, ThePatternStaysOutOfThePreferencesTheLogAndTheDumpAndOutlivesTheLogout) {
    const std::string pattern = "0156387";
    // Starts the file logger before any pattern is drawn, so that there is a log to search below.
    DDLoggerHelper::shareHelper()->initailzeLoggerHelper();
    switchOnWith(pattern);
    ASSERT_TRUE(GesturePasswordStore::matches(pattern));
    // A wrong login password typed into the forgotten check goes nowhere either.
    askForgotten("typed-secret-9");
    ui.pressAlert("确定");
    EXPECT_EQ(ui.dump().find(pattern), std::string::npos);
    // Log entries may still be on their way to the file; reading before they are written could
    // miss a leak.
    DDLoggerHelper::shareHelper()->fileLogger()->waitForWrites();
    bool sawLog = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home())) {
        if (!entry.is_regular_file()) continue;
        const auto text = fileText(entry.path());
        EXPECT_EQ(text.find("typed-secret-9"), std::string::npos) << entry.path();
        // The keychain file may hold the pattern, so it is left out of that search, but only after
        // the typed password has been looked for in it too.
        if (entry.path().filename() == "keychain.json") continue;
        sawLog = sawLog || (entry.path().string().find("Logs") != std::string::npos &&
                            text.find("\"account\"") != std::string::npos);
        EXPECT_EQ(text.find(pattern), std::string::npos) << entry.path();
    }
    // Guards against an empty search: at least one file under Logs must contain the "account"
    // text, or finding no pattern there would prove nothing.
    EXPECT_TRUE(sawLog);
    EXPECT_FALSE(platform::Preferences::standard().objectForKey("CoreLockPWDKey"));
    // The logout wipe leaves the device's pattern and ends its wrong count.
    GesturePasswordStore::addWrongAttempt();
    SaveUserDataHelp::removeAllMassage();
    EXPECT_TRUE(GesturePasswordStore::matches(pattern));
    EXPECT_EQ(GesturePasswordStore::wrongCount(), 0);
}

TEST_F(GestureSettingsTest, TheOlderScreenSwitchesAndChangesInSections) {
    auto older = ViewController::create<GestureViewController>();
    root->push(older, false);
    ui.settle();
    EXPECT_TRUE(dumpHas("\"手势\"")) << ui.dump();
    EXPECT_TRUE(ui.exists("  手势"));
    // The change section appears only once a pattern is set. The two leading spaces belong to the
    // titles and must be kept in the lookups.
    EXPECT_FALSE(ui.exists("  修改手势"));
    ASSERT_TRUE(ui.tap("gestrueSwitch")) << ui.error();
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    draw("0125");
    draw("0125");
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.wait(1);
    EXPECT_TRUE(older->gestrueSwitch->isOn());
    ASSERT_TRUE(ui.tap("  修改手势")) << ui.error();
    ASSERT_TRUE(ui.waitFor("请输入原手势密码")) << ui.dump();
    draw("0125");
    draw("0367");
    draw("0367");
    EXPECT_EQ(ui.alertText(), alert({"温馨提示", "密码修改成功"}, {"确定"}));
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.wait(1);
    EXPECT_TRUE(GesturePasswordStore::matches("0367"));
}

}  // namespace
