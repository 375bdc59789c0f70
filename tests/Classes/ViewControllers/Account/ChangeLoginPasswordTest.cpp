// Both login password change screens through the driver, against the lock service emulator in
// process: the form checks, the check mark, the typing limits, and a change that ends the session.
#include <gtest/gtest.h>

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Account/ChangePassWordViewController.h"
#include "Classes/ViewControllers/Account/HFChangeLogInPassWordViewController.h"
#include "Classes/ViewControllers/Account/LogInViewController.h"
#include "Platform/Services/StatisticsClient.h"
#include "tests/support/ServiceScreenTest.h"
#include "tests/support/TypingCheck.h"

namespace {

using namespace platform::ui;

constexpr const char* kChangeAccount = "13800138000";
constexpr const char* kChangeOldPassword = "lock2026";
constexpr const char* kChangePath = "common/user/edit_pwd.do";

// Both screens' fixtures build on this one. SetUp leaves the emulator with a single user and this
// side signed in as that user; open() puts the login screen and the tested form on the stack;
// expectSessionEndedFor() then checks both sides, the stored values here and the password the
// service accepts. Base SetUp must run first, because everything after it uses the service.
class ChangeLoginPasswordTest : public testing_support::ServiceScreenTest {
  protected:
    void SetUp() override {
        ServiceScreenTest::SetUp();
        service.seed({{"users",
                       {{{"user_id", "7"},
                         {"account", kChangeAccount},
                         {"mobile", kChangeAccount},
                         {"password", kChangeOldPassword}}}}});
        ScreenMakers::registerScreens<LogInViewController>();
        // The token comes from a sign-in on the emulator, so the service knows it and the change
        // request can succeed. The values saved next are the ones the tests later remove one by
        // one or expect to be gone.
        SaveUserDataHelp::saveUserMessage(
            testing_support::signInOn(service, kChangeAccount, kChangeOldPassword), "token");
        SaveUserDataHelp::saveUserMessage("7", "userId");
        SaveUserDataHelp::saveUserMessage("SN", "uniqueIdentification");
        SaveUserDataHelp::saveUserMessage(kChangeAccount, "iphoneNumber");
        SaveUserDataHelp::saveUserMessage(kChangeOldPassword, "password");
    }
    // The login screen at the bottom (its bar hidden, as in the application) with the screen pushed.
    template <class T>
    std::shared_ptr<T> open() {
        // The stack holds two controllers afterwards, login below and the form above, so a later
        // size of 1 means the form has been popped.
        auto screen = ViewController::create<T>();
        root = HFBaseNavigationController::create(ViewController::create<LogInViewController>());
        show(root);
        root->push(screen, false);
        ui.settle();
        return screen;
    }
    // Typing adds to what a field already holds, so each field is cleared first; an empty text
    // therefore means a cleared field with nothing typed. A failed ASSERT leaves only this
    // function, and the caller still goes on to its tap.
    void fill(std::initializer_list<std::pair<const char*, std::string>> fields) {
        for (const auto& [field, text] : fields) {
            ASSERT_TRUE(ui.clear(field)) << ui.error();
            if (!text.empty()) {
                ASSERT_TRUE(ui.type(field, text)) << ui.error();
            }
        }
    }
    // Reads the alert before closing it, so that the next case starts without one. With no alert
    // up it returns an empty text and presses nothing, which fails the callers' comparisons
    // instead of passing unseen.
    std::string lastAlert() {
        ui.settle();
        auto text = ui.alertText();
        if (!text.empty()) ui.pressAlert("确定");
        return text;
    }
    // Asks the service directly, past the screens, so the answer shows which password the account
    // really has. A reply without a code counts as a failed sign-in through the empty default.
    bool signsIn(const std::string& password) {
        return service
                   .call("common/user/login",
                         {{"account", kChangeAccount}, {"password", password}, {"phone_sn", "SN"}})
                   .value("rlt_code", "") == "KX0000";
    }
    // After the success dialog: back at the login screen with the session gone, and signing in there
    // takes only the new password.
    void expectSessionEndedFor(const std::string& newPassword) {
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        ui.settle();
        // Must hold before the top controller is looked at: one controller left means the form was
        // popped, not covered by another login screen.
        ASSERT_EQ(root->viewControllers().size(), 1u);
        EXPECT_EQ(root->topViewController()->className(), "LogInViewController");
        // The account's number is not among the erased keys, and the login field below still shows
        // it.
        for (const char* key : {"token", "userId", "password"})
            EXPECT_FALSE(SaveUserDataHelp::readUserText(key)) << key;
        EXPECT_EQ(ui.find<TextField>("iphoneField")->text(), kChangeAccount);
        EXPECT_FALSE(signsIn(kChangeOldPassword));
        EXPECT_TRUE(signsIn(newPassword));
    }

    std::shared_ptr<HFBaseNavigationController> root;
};

// --- The newer screen

class NewerScreenTest : public ChangeLoginPasswordTest {
  protected:
    void SetUp() override {
        ChangeLoginPasswordTest::SetUp();
        screen = open<HFChangeLogInPassWordViewController>();
    }
    // Returns with any alert still open, so that the caller can read it. The same form can be
    // changed again and again, since fill() clears the old values.
    void change(const std::string& oldPassword, const std::string& password, const std::string& again) {
        fill({{"logInPassWordTextField", oldPassword},
              {"newLogInPassWordTextField", password},
              {"affirmNewLogInPassWordTextField", again}});
        ASSERT_TRUE(ui.tap("footerEnterButton")) << ui.error();
        ui.settle();
    }
    // The right view alone proves nothing: at five characters the field already holds the image
    // while the mark is not on show. So the image must also be unhidden and the view mode must be
    // Always.
    bool checkMarkShown() {
        auto& field = screen->newLogInPassWordTextField;
        return field->rightView && field->rightView == screen->arrowImg && !screen->arrowImg->isHidden() &&
               field->rightViewMode == TextField::ViewMode::Always;
    }
    std::shared_ptr<HFChangeLogInPassWordViewController> screen;
};

TEST_F(NewerScreenTest, ShowsItsRowsUnderItsOwnBar) {
    const auto dump = ui.dump();
    for (const char* text : {"\"更改登录密码\"", "6－16位数字或者字母", "[确定]"})
        EXPECT_NE(dump.find(text), std::string::npos) << text << "\n" << dump;
    // The order matters as well as the contents: the loop below matches each label to its field by
    // row number.
    EXPECT_EQ(screen->dataArray,
              (std::vector<TextFieldPtr>{screen->logInPassWordTextField, screen->newLogInPassWordTextField,
                                         screen->affirmNewLogInPassWordTextField}));
    const char* labels[] = {"旧密码:", "新密码:", "确认新密码:"};
    for (std::size_t row = 0; row < 3; ++row) {
        const auto& field = screen->dataArray[row];
        EXPECT_TRUE(field->secureTextEntry);
        // A left view of another type gives a null pointer here, and the ASSERT stops the test
        // before it is used.
        auto label = std::dynamic_pointer_cast<Label>(field->leftView);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), labels[row]);
        EXPECT_EQ(field->leftViewMode, TextField::ViewMode::Always);
    }
    ASSERT_TRUE(ui.tap("back")) << ui.error();
    ui.settle();
    EXPECT_EQ(root->viewControllers().size(), 1u);
}

TEST_F(NewerScreenTest, TheChecksComeInOrderAndStopTheChange) {
    struct Case {
        const char *oldPassword, *password, *again;
        const char* refusal;
    };
    // The rows pin the order of the checks. "abcde" with two empty fields is refused for the empty
    // new password, not for the short old one, so all emptiness checks precede the length checks.
    // With "abcde", "abc" and "ab" all too short, the old password is named first. Six spaces
    // would satisfy the length but count as empty. In the last row both new values have at least
    // six characters, which leaves only the mismatch.
    const Case cases[] = {
        {"", "", "", "旧密码不能为空"},
        {"      ", "abcdef", "abcdef", "旧密码不能为空"},
        {"abcdef", " \t ", "abcdef", "新密码不能为空"},
        {"abcdef", "abcdef", "", "确认密码不能为空"},
        {"abcde", "", "", "新密码不能为空"},
        {"abcde", "abc", "ab", "旧密码不足6位"},
        {"abcdef", "abcde", "ab", "新密码不足6位"},
        {"abcdef", "abcdef", "abcde", "确认密码不足6位"},
        {"abcdef", "abcdefg", "abcdeg", "2次输入的密码不一致"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.oldPassword) + "|" + c.password + "|" + c.again);
        change(c.oldPassword, c.password, c.again);
        EXPECT_EQ(lastAlert(), alert(c.refusal));
    }
    // Three valid, matching values leave the missing token as the one thing that can stop this
    // change.
    SaveUserDataHelp::removeUser("token");
    change("abcdef", "abcdef", "abcdef");
    EXPECT_EQ(lastAlert(), alert("输入不能为空"));
    // Checked once at the end, so it covers the nine rows and the try without a token.
    EXPECT_TRUE(paths.empty());
}

TEST_F(NewerScreenTest, TheCheckMarkShowsFromTheSixthCharacterAndTheFieldsTakeSixteen) {
    ASSERT_TRUE(ui.type("newLogInPassWordTextField", "abcde"));
    // Five characters: the image is already in place as the right view but must not be visible
    // yet.
    EXPECT_EQ(screen->newLogInPassWordTextField->rightView, screen->arrowImg);
    EXPECT_FALSE(checkMarkShown());
    ASSERT_TRUE(ui.type("newLogInPassWordTextField", "f"));
    EXPECT_TRUE(checkMarkShown());
    // Dropping from six characters to none and back to five has to hide the mark again, so it
    // follows the present text and not the longest one so far.
    ASSERT_TRUE(ui.clear("newLogInPassWordTextField"));
    ASSERT_TRUE(ui.type("newLogInPassWordTextField", "abcde"));
    EXPECT_FALSE(checkMarkShown());

    // Back in the field after another ended editing: the sixth character waits, the seventh shows it.
    ASSERT_TRUE(ui.tap("logInPassWordTextField"));
    ASSERT_TRUE(ui.type("newLogInPassWordTextField", "f"));
    EXPECT_FALSE(checkMarkShown());
    ASSERT_TRUE(ui.type("newLogInPassWordTextField", "g"));
    EXPECT_TRUE(checkMarkShown());

    // Each text is longer than 16 and must keep its first 16 characters. The second has 17 Chinese
    // characters, of which 16 stay although they take 48 bytes in UTF-8, so the limit counts
    // characters and not bytes.
    testing_support::expectTypingKeeps(
        ui, {
                {"logInPassWordTextField", "abcdefghijklmnopq", "abcdefghijklmnop"},
                {"newLogInPassWordTextField", "门锁门锁门锁门锁门锁门锁门锁门锁门",
                 "门锁门锁门锁门锁门锁门锁门锁门锁"},
                {"affirmNewLogInPassWordTextField", "0123456789abcdefXYZ", "0123456789abcdef"},
            });
}

TEST_F(NewerScreenTest, TheClearButtonKeepsAShortPasswordsMarkHidden) {
    ASSERT_TRUE(ui.type("newLogInPassWordTextField", "abcdefg"));
    ASSERT_TRUE(checkMarkShown());
    ASSERT_TRUE(ui.clear("newLogInPassWordTextField"));
    ASSERT_TRUE(ui.type("newLogInPassWordTextField", "abc"));
    EXPECT_FALSE(checkMarkShown());
    // This calls the field's own clear(), unlike the driver's clear above, and it must report that
    // it did clear. The mark was hidden at three characters and has to stay so at none.
    EXPECT_TRUE(screen->newLogInPassWordTextField->clear());
    EXPECT_EQ(screen->newLogInPassWordTextField->text(), "");
    EXPECT_FALSE(checkMarkShown());
}

TEST_F(NewerScreenTest, TheServersRefusalKeepsTheFormAndAChangeEndsTheSession) {
    // These values pass every check on the screen, so the refusal can come only from the service,
    // which compares the old password.
    change("wrong-password", "new-pass-1", "new-pass-1");
    EXPECT_EQ(lastAlert(), alert("原密码错误"));
    EXPECT_EQ(screen->logInPassWordTextField->text(), "wrong-password");
    EXPECT_EQ(screen->newLogInPassWordTextField->text(), "new-pass-1");
    auto& form = lastForms[kChangePath];
    EXPECT_EQ(form["old_password"], "wrong-password");
    EXPECT_EQ(form["password"], "new-pass-1");
    // The "-" stands in for a missing stored token, so an empty field in the form cannot pass as a
    // match.
    EXPECT_EQ(form["access_token"], SaveUserDataHelp::storedToken().value_or("-"));

    change(kChangeOldPassword, "new-pass-1", "new-pass-1");
    // Comparing the whole text also proves that there is one message with one button and nothing
    // else.
    EXPECT_EQ(ui.alertText(), "<alert>\n  \"修改成功\"\n  [确定]\n");
    EXPECT_EQ(root->topViewController(), screen) << "the dialog stays until it is confirmed";
    expectSessionEndedFor("new-pass-1");
}

TEST_F(NewerScreenTest, ATransportFailureShowsItsMessageAndALostSessionOnlyTheKeepersAlert) {
    // Held before the tap, so the request stays unanswered and the busy display can be seen.
    // Releasing it with a null reply plays the transport failure.
    hold(kChangePath);
    change(kChangeOldPassword, "new-pass-1", "new-pass-1");
    EXPECT_NE(ui.dump().find("<busy>"), std::string::npos) << ui.dump();
    release(kChangePath, lockservice::Json(nullptr));
    EXPECT_EQ(lastAlert(), alert("网络请求出错啦!"));
    EXPECT_EQ(ui.dump().find("<busy>"), std::string::npos);
    // The old password still works, so the failed request changed nothing on the service.
    EXPECT_TRUE(signsIn(kChangeOldPassword));

    // Ends the session on the service only. The token stored here stays, so the form passes its
    // own check and the request goes out with a token that is no longer valid.
    service.call("common/user/logout.do",
                 {{"access_token", SaveUserDataHelp::storedToken().value_or("")}, {"phone_sn", "SN"}});
    change(kChangeOldPassword, "new-pass-1", "new-pass-1");
    EXPECT_NE(ui.alertText().find("登录已失效，请重新登录"), std::string::npos) << ui.alertText();
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_EQ(ui.alertText(), "") << "no second alert of the screen's own";
    EXPECT_FALSE(SaveUserDataHelp::storedToken());
    EXPECT_TRUE(signsIn(kChangeOldPassword));
}

// --- The older screen

class OlderScreenTest : public ChangeLoginPasswordTest {
  protected:
    void SetUp() override {
        ChangeLoginPasswordTest::SetUp();
        screen = open<ChangePassWordViewController>();
    }
    // Taps the button by its title, where the newer screen's helper uses an identifier; the alert
    // is again left to the caller.
    void change(const std::string& oldPassword, const std::string& password, const std::string& again) {
        fill(
            {{"oldPasswordField", oldPassword}, {"passwordField", password}, {"affirmPasswordField", again}});
        ASSERT_TRUE(ui.tap("更改")) << ui.error();
        ui.settle();
    }
    // A comparison adds 1 for each match. The client is shared while the tests count from zero, so
    // events of an earlier test must not remain in it.
    int changeEvents() {
        int count = 0;
        for (const auto& id : platform::StatisticsClient::shared().eventIds()) count += id == "050801";
        return count;
    }
    std::shared_ptr<ChangePassWordViewController> screen;
};

TEST_F(OlderScreenTest, EveryTapIsCountedAndAnEmptyValueOrAMismatchStopsTheChange) {
    EXPECT_TRUE(ui.dump().find("\"更改登录密码\"") != std::string::npos) << ui.dump();
    struct Case {
        const char *oldPassword, *password, *again;
        const char* removedKey;
        const char* refusal;
    };
    // Each row spoils one thing: an empty field, a missing stored value, or a last character that
    // differs. The first six share one message, so a missing token looks to the user just like an
    // empty field.
    const Case cases[] = {
        {"", "abcdef", "abcdef", nullptr, "输入有误"},
        {"abcdef", "", "abcdef", nullptr, "输入有误"},
        {"abcdef", "abcdef", "", nullptr, "输入有误"},
        {"abcdef", "abcdef", "abcdef", "uniqueIdentification", "输入有误"},
        {"abcdef", "abcdef", "abcdef", "userId", "输入有误"},
        {"abcdef", "abcdef", "abcdef", "token", "输入有误"},
        {"abcdef", "abcdef", "abcdeg", nullptr, "两次输入密码不一致"},
    };
    int taps = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.oldPassword) + "|" + c.password + "|" + c.again + "|" +
                     (c.removedKey ? c.removedKey : ""));
        // The stored value is kept before its removal and put back at the end of the round;
        // otherwise every later row would fail for this row's reason, and the mismatch in the last
        // row would never be reached.
        const auto kept = c.removedKey ? SaveUserDataHelp::readUserText(c.removedKey) : std::nullopt;
        if (c.removedKey) SaveUserDataHelp::removeUser(c.removedKey);
        change(c.oldPassword, c.password, c.again);
        EXPECT_EQ(lastAlert(), alert(c.refusal));
        // The event is counted for refused taps too, so the total grows by one in every row.
        EXPECT_EQ(changeEvents(), ++taps);
        if (kept) SaveUserDataHelp::saveUserMessage(*kept, c.removedKey);
    }
    EXPECT_TRUE(paths.empty());
    // Here the limit is 20 characters, not the newer screen's 16: of the 21 typed, the final "K"
    // is dropped.
    testing_support::expectTypingKeeps(
        ui, {{"oldPasswordField", "0123456789abcdefghijK", "0123456789abcdefghij"}});
}

TEST_F(OlderScreenTest, AShortPasswordIsLeftToTheServerAndAChangeEndsTheSession) {
    // One character is enough for this screen: the form is posted as typed, and the alert that
    // follows carries the service's refusal.
    change(kChangeOldPassword, "a", "a");
    EXPECT_EQ(lastForms[kChangePath]["password"], "a");
    EXPECT_EQ(lastAlert(), alert("密码格式不正确"));

    change(kChangeOldPassword, "older-pass", "older-pass");
    // Two taps so far, the refused one and this successful one.
    EXPECT_EQ(changeEvents(), 2);
    EXPECT_EQ(ui.alertText(), "<alert>\n  \"修改密码成功\"\n  [确定]\n");
    expectSessionEndedFor("older-pass");
}

}  // namespace
