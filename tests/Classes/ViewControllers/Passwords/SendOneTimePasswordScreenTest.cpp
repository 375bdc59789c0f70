// The one-time password send screen through the driver, against the lock service emulator in
// process: the form, the typing limits, the contact pick, the send with its confirmation, the SMS
// composer and its outcomes, and what the log keeps of it.

#include <gtest/gtest.h>

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Passwords/HFSendOneTimePWCell.h"
#include "Classes/ViewControllers/Passwords/HFSendOneTimePWViewCtr.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/AddressBook.h"
#include "Platform/Services/MessageComposer.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "tests/Classes/ViewControllers/Passwords/PasswordsTestSupport.h"
#include "tests/support/TypingCheck.h"

namespace {

using namespace platform::ui;
using lockservice::Json;
using platform::MessageComposeResult;
using platform::MessageComposeViewController;

// Request path of the send, also used as the key for holding, releasing and scripting its replies
// and for looking up the form last sent.
constexpr const char* kSend = "pwd/edit.do";
constexpr const char* kOneTimeMobile = "13900001111";

// Fixture that opens the send screen, fills it and confirms the send. It also counts the success
// notifications in told, so a test can check that the history hears of each issued password and of
// no refused send.
class SendOneTimePasswordScreenTest : public passwords_test::PasswordsTest {
  protected:
    void SetUp() override {
        PasswordsTest::SetUp();
        ScreenMakers::registerScreens<HFSendOneTimePWViewCtr>();
        // The handler captures this and only counts. The shared int serves as the observer's
        // identity; its value is not read.
        platform::NotificationCenter::defaultCenter().addObserver(
            observer, kSendOnePWSuccessNotification, [this](const platform::Notification&) { ++told; });
    }
    void TearDown() override {
        // The test's reference to the screen goes first, while the base fixture's services are
        // still standing.
        screen.reset();
        PasswordsTest::TearDown();
    }
    // A fresh send screen pushed over the lock's screen.
    void open() {
        // Popping to the root first keeps screens from piling up when a test opens several in a
        // loop.
        nav->popToRoot(false);
        screen =
            std::dynamic_pointer_cast<HFSendOneTimePWViewCtr>(ScreenMakers::make("HFSendOneTimePWViewCtr"));
        // A failed ASSERT returns from this helper only; the calling test carries on. The same
        // holds for fill and confirmSend.
        ASSERT_TRUE(screen);
        nav->push(screen, true);
        ui.settle();
    }
    void fill(const std::string& mobile, const std::string& name) {
        ASSERT_TRUE(ui.type("mobileTF", mobile)) << ui.error();
        // An empty name leaves the name field as it is and does not clear it. A test that needs it
        // emptied after an earlier fill has to clear it itself.
        if (!name.empty()) {
            ASSERT_TRUE(ui.type("userNameTF", name)) << ui.error();
        }
    }
    // "下发", then "确定" on the confirmation.
    void confirmSend() {
        ASSERT_TRUE(ui.tap("下发")) << ui.error();
        // The whole alert is compared, so a change in its title, wording or button order fails
        // every test that sends.
        ASSERT_EQ(ui.alertText(), "<alert>\n  \"温馨提示\"\n  \"确认继续下发密码？\"\n  [取消]\n  [确定]\n");
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        ui.settle();
    }
    // Null both when nothing is presented and when the presented controller is something other
    // than the SMS composer.
    std::shared_ptr<MessageComposeViewController> composer() const {
        return std::dynamic_pointer_cast<MessageComposeViewController>(screen->presentedViewController());
    }

    std::shared_ptr<HFSendOneTimePWViewCtr> screen;
    std::shared_ptr<int> observer = std::make_shared<int>();
    int told = 0;
};

using Texts = std::vector<std::string>;

}  // namespace

TEST_F(SendOneTimePasswordScreenTest, TheFormItsFieldsAndItsLook) {
    open();
    const auto dump = ui.dump();
    for (const char* text :
         {"\"发送一次性密码\"", "\"手机号码\"", "field mobileTF (请输入手机号码)", "[通讯录]", "\"姓名\"",
          "field userNameTF", "\"有效期\"", "\"开锁密码\"", "[下发]"})
        EXPECT_NE(dump.find(text), std::string::npos) << text << "\n" << dump;
    EXPECT_EQ(screen->mobileTF->keyboardType, KeyboardType::NumberPad);
    EXPECT_EQ(screen->userNameTF->tag, HFSendOneTimePWViewCtr::kUserNameTag);
    EXPECT_EQ(screen->contentBgView->backgroundColor(), Color::white());
    // The rows are transparent, so the white of the content panel shows behind them.
    for (const auto& row :
         {screen->mobileBgView, screen->userNameBgView, screen->vaildateTimeBgView, screen->pwBgView})
        EXPECT_EQ(row->backgroundColor(), Color::clear());
    EXPECT_EQ(screen->sendPWBtn->layer()->borderWidth, 0.5);
    EXPECT_EQ(screen->contactBtn->layer()->borderWidth, 0.5);
    EXPECT_EQ(screen->vcModel()->currentViewController(), screen);
    expectBackPops(screen->leftBarButton);
}

TEST_F(SendOneTimePasswordScreenTest, ThePasswordIsGroupedForTheMessage) {
    open();
    struct Case {
        std::optional<std::string> password;
        const char* grouped;
    };
    // Digits are grouped in fours with the remainder last, so six give 4-2 and twelve give 4-4-4.
    // Ten digits are the exception: 1234567890 becomes 4-3-3, not 4-4-2. An absent password gives
    // an empty text, as an empty one does.
    for (const auto& c : std::vector<Case>{{"1234567890", "1234-567-890"},
                                           {"123456", "1234-56"},
                                           {"12345678", "1234-5678"},
                                           {"123456789012", "1234-5678-9012"},
                                           {"12345", "1234-5"},
                                           {"", ""},
                                           {std::nullopt, ""}})
        EXPECT_EQ(screen->getSeparatedPWText(c.password), c.grouped) << c.password.value_or("(absent)");
}

TEST_F(SendOneTimePasswordScreenTest, TheTypingLimits) {
    open();
    // Each entry names a field, what is typed and what must remain. The number keeps digits only,
    // up to eleven. The name keeps twenty characters, and the emoji typed after nineteen is
    // dropped whole: it takes two UTF-16 units, which would make 21, and half of it must not stay
    // behind.
    testing_support::expectTypingKeeps(ui,
                                       {{"mobileTF", kOneTimeMobile, kOneTimeMobile},
                                        {"mobileTF", "139000011112", kOneTimeMobile},  // the twelfth digit
                                        {"mobileTF", "13a9-0", "1390"},
                                        {"userNameTF", "一二三四五六七八九十一二三四五六七八九十",
                                         "一二三四五六七八九十一二三四五六七八九十"},
                                        {"userNameTF", "一二三四五六七八九十一二三四五六七八九十一",
                                         "一二三四五六七八九十一二三四五六七八九十"},
                                        {"userNameTF", "一二三四五六七八九十一二三四五六七八九😀",
                                         "一二三四五六七八九十一二三四五六七八九"}});
    // A paste with a letter is refused whole; one of digits goes in.
    ASSERT_TRUE(ui.clear("mobileTF"));
    // The range is a start and a length, so {0, 0} inserts at the front without replacing
    // anything.
    EXPECT_FALSE(screen->mobileTF->replace({0, 0}, "139a"));
    EXPECT_EQ(screen->mobileTF->text(), "");
    EXPECT_TRUE(screen->mobileTF->replace({0, 0}, "139"));
    // Three digits are there already and nine more would make twelve. The paste is refused as a
    // whole and not cut down to the eight that would fit.
    EXPECT_FALSE(screen->mobileTF->replace({3, 0}, "123456789"));
    // Deleting is always accepted, also from a number or a name over the limit (as a picked contact
    // gives them).
    screen->mobileTF->setText("8613900001111222");
    // Removes the last of sixteen digits. The fifteen left are still over the limit of eleven, so
    // a check on the resulting length alone would wrongly block the deletion.
    EXPECT_TRUE(screen->mobileTF->replace({15, 1}, ""));
    EXPECT_TRUE(ui.clear("mobileTF")) << ui.error();
    screen->userNameTF->setText("一二三四五六七八九十一二三四五六七八九十一二");
    EXPECT_TRUE(ui.clear("userNameTF")) << ui.error();
}

TEST_F(SendOneTimePasswordScreenTest, AContactPickFillsBothFieldsOrChangesNothing) {
    auto& book = platform::AddressBook::shared();
    // The number carries a country prefix, separators and two digits too many, so one pick shows
    // what is stripped and what is kept: +86, the space and the dashes go, and thirteen digits
    // remain.
    book.addPerson({0, "王五", {{1, "手机", "+86 139-0013-9003-88"}}, std::nullopt});
    open();
    fill("138", "老王");
    ASSERT_TRUE(ui.tap("通讯录")) << ui.error();
    // The picker appears some time after the tap, so the test waits for it before pressing its
    // cancel button.
    ASSERT_TRUE(runUntil([&] { return screen->presentedViewController() != nullptr; }, 5)) << ui.dump();
    ui.settle();
    // A cancelled pick answers nothing: the fields stay.
    ASSERT_TRUE(ui.tap("取消")) << ui.error();
    ui.settle();
    EXPECT_EQ(screen->mobileTF->text(), "138");
    EXPECT_EQ(screen->userNameTF->text(), "老王");

    pickContact(screen, screen->contactBtn, "王五", "手机 +86 139-0013-9003-88");
    // Taken as it comes, even beyond eleven digits.
    EXPECT_EQ(screen->mobileTF->text(), "1390013900388");
    EXPECT_EQ(screen->userNameTF->text(), "王五");

    // Absent values empty their field; no answer changes nothing.
    screen->contactManagerFinishSelectedPersonWithPersonInfo(
        *screen->contactManager(), PersonInfo{std::nullopt, "13700000000", nullptr});
    EXPECT_EQ(screen->mobileTF->text(), "13700000000");
    EXPECT_EQ(screen->userNameTF->text(), "");
    screen->contactManagerFinishSelectedPersonWithPersonInfo(*screen->contactManager(),
                                                             PersonInfo{"赵六", std::nullopt, nullptr});
    EXPECT_EQ(screen->mobileTF->text(), "");
    EXPECT_EQ(screen->userNameTF->text(), "赵六");
    // An absent PersonInfo means no answer at all. That differs from one whose members are absent,
    // which empties the fields as in the two calls above.
    screen->contactManagerFinishSelectedPersonWithPersonInfo(*screen->contactManager(), std::nullopt);
    EXPECT_EQ(screen->userNameTF->text(), "赵六");
}

TEST_F(SendOneTimePasswordScreenTest, ASendIsConfirmedThenComposedWithTheGroupedPassword) {
    open();
    fill(kOneTimeMobile, "小李");
    // The confirmation's "取消" sends nothing.
    ASSERT_TRUE(ui.tap("下发")) << ui.error();
    ASSERT_TRUE(ui.pressAlert("取消")) << ui.error();
    ui.settle();
    // No request at all has gone out, so the list of requested paths is still empty.
    EXPECT_TRUE(paths.empty());

    // Holding the reply freezes the send halfway, so the busy indicator, the form and the still
    // silent notification can be checked before release lets it finish.
    hold(kSend);
    confirmSend();
    ASSERT_EQ(held[kSend].size(), 1u);
    EXPECT_TRUE(screen->xtHud());
    EXPECT_FALSE(ui.tap("下发"));  // the busy indicator covers the screen
    const lockservice::Form expected = {{"access_token", SaveUserDataHelp::storedToken().value()},
                                        {"user_id", "7"},
                                        {"phone_sn", "SN"},
                                        {"lock_id", "3"},
                                        {"op_type", "0"},
                                        {"mobile", kOneTimeMobile},
                                        {"auth_user_id", "7"},
                                        {"pwd_user_name", "小李"}};
    // The maps are compared whole, so an extra field fails as surely as a missing or wrong one.
    EXPECT_EQ(lastForms[kSend], expected);
    EXPECT_EQ(told, 0);
    release(kSend);
    ui.settle();
    EXPECT_FALSE(screen->xtHud());
    // The notification follows the service's reply, not the tap: the count was still 0 while the
    // reply was held.
    EXPECT_EQ(told, 1);
    auto sms = composer();
    ASSERT_TRUE(sms) << ui.dump();
    expectOneTimeMessage(*sms, kOneTimeMobile);
    EXPECT_NE(ui.dump().find("发送"), std::string::npos);

    // An empty name sends no name at all.
    sms->finish(MessageComposeResult::Cancelled);
    ui.settle();
    ASSERT_TRUE(ui.clear("userNameTF")) << ui.error();
    confirmSend();
    // The key must be missing from the form altogether; an empty value under it would fail here.
    EXPECT_FALSE(lastForms[kSend].count("pwd_user_name"));
    EXPECT_EQ(told, 2);
}

TEST_F(SendOneTimePasswordScreenTest, TheComposersOutcomes) {
    // The first function opens a fresh screen and sends, handing back the screen that presents the
    // composer. The second holds the checks that belong to this screen after a failed text.
    expectComposerOutcomes(
        [&]() -> std::shared_ptr<ViewController> {
            open();
            fill(kOneTimeMobile, "小李");
            confirmSend();
            return screen;
        },
        [&] {
            // A failed send keeps the fields.
            EXPECT_EQ(screen->mobileTF->text(), kOneTimeMobile);
            EXPECT_EQ(screen->userNameTF->text(), "小李");
        });
    // The history is told whatever the outcome.
    EXPECT_EQ(told, 3);
}

TEST_F(SendOneTimePasswordScreenTest, APhoneThatCannotTextShowsSoAfterThePasswordIsIssued) {
    MessageComposeViewController::setCanSendText(false);
    open();
    fill(kOneTimeMobile, "");
    confirmSend();
    EXPECT_FALSE(composer());
    EXPECT_EQ(ui.alertText(), "<alert>\n  \"该设备不支持短信功能\"\n  [确定]\n");
    // The password is issued before the phone's ability to text matters, so the history is told
    // and the service has a new password although no message can be composed.
    EXPECT_EQ(told, 1);
    EXPECT_EQ(newestPassword().size(), 10u);
}

TEST_F(SendOneTimePasswordScreenTest, ARefusedSendShowsTheServicesMessageAndKeepsTheFields) {
    // Replaces the fixture's user before the screen opens, so the request goes out in the member's
    // name.
    signIn("member", "9");  // holds a key without the right to issue passwords
    open();
    fill(kOneTimeMobile, "小李");
    confirmSend();
    EXPECT_EQ(ui.alertText(), alert("无权操作该门锁"));
    EXPECT_FALSE(composer());
    EXPECT_FALSE(screen->xtHud());
    EXPECT_EQ(told, 0);
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(screen->mobileTF->text(), kOneTimeMobile);
    EXPECT_EQ(screen->userNameTF->text(), "小李");
    // The refusal left nothing behind: the service has no issued password to return.
    EXPECT_EQ(newestPassword(), "");
}

// A password issued without its text cannot be handed on: no message with nothing in its place.
TEST_F(SendOneTimePasswordScreenTest, AnIssueAnsweredWithoutItsPasswordComposesNothing) {
    for (const auto& data : repliesWithoutAPassword()) {
        SCOPED_TRACE(data.dump());
        open();
        fill(kOneTimeMobile, "小李");
        // The scripted answer serves the next request only, so each pass sets it again before its
        // send. Its code reports success and only the data lacks the password, yet the screen must
        // treat it as a failed request.
        service.setNextReply(kSend, "KX0000", "成功", data);
        confirmSend();
        EXPECT_FALSE(composer());
        EXPECT_EQ(ui.alertText(), alert("网络请求出错了"));
        ASSERT_TRUE(ui.pressAlert("确定"));
        EXPECT_EQ(screen->mobileTF->text(), kOneTimeMobile);
    }
}

TEST_F(SendOneTimePasswordScreenTest, MissingStoredValuesSendNothing) {
    open();
    // Each pass takes away one stored value. The last, empty name removes nothing and stands for
    // the pass with an empty mobile number instead.
    for (const char* removed : {"userId", "token", "lock_id", ""}) {
        SCOPED_TRACE(removed);
        // The old value is kept so that it can be put back after the pass. The token has its own
        // reader; the other values are read by their key.
        const auto kept = *removed
                              ? (std::string(removed) == "token" ? SaveUserDataHelp::storedToken()
                                                                 : SaveUserDataHelp::readUserText(removed))
                              : std::nullopt;
        if (*removed) SaveUserDataHelp::saveUserMessage(std::optional<std::string>(), removed);
        screen->mobileTF->setText(*removed ? kOneTimeMobile : "");
        // The confirmation still appears with a value missing. The send stops only after it is
        // accepted, and does so silently, with no alert and no busy indicator.
        confirmSend();
        EXPECT_EQ(ui.alertText(), "");
        EXPECT_FALSE(screen->xtHud());
        // Put back before the next pass, so that each one lacks a single value and shows that this
        // value alone stops the send.
        if (*removed) SaveUserDataHelp::saveUserMessage(kept, removed);
    }
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(told, 0);
}

TEST_F(SendOneTimePasswordScreenTest, ThePasswordIsOnlyInTheMessageNeverInTheLog) {
    // The logger has to be running before the send, or the request and its reply would not reach
    // the log that is searched below.
    DDLoggerHelper::shareHelper()->initailzeLoggerHelper();
    open();
    fill(kOneTimeMobile, "小李");
    confirmSend();
    ASSERT_TRUE(composer());
    const auto password = newestPassword();
    // The length is settled before the search: an empty password would be found at position 0 of
    // any text and make the check below meaningless.
    ASSERT_EQ(password.size(), 10u);
    const auto text = testing_support::loggedText();
    EXPECT_EQ(text.find(password), std::string::npos) << text;
    // The field's name must be gone as well as its value. Finding the mobile number afterwards
    // shows that the exchange really was logged, so the two absences are not due to an empty log.
    EXPECT_EQ(text.find("pwd_text"), std::string::npos) << text;
    EXPECT_NE(text.find(kOneTimeMobile),
              std::string::npos);  // the request and its reply were logged, without them
}

TEST_F(SendOneTimePasswordScreenTest, TheHistoryRowHoldsItsPartsOnItsPanel) {
    auto row = HFSendOneTimePWCell::create("cell");
    EXPECT_EQ(row->reuseIdentifier(), "cell");
    EXPECT_EQ(row->frame().height(), HFSendOneTimePWCell::kRowHeight);
    // The labels are converted to ViewPtr because a braced list in a range-for needs a single
    // element type. Each part must sit directly on the panel, not on the row itself.
    for (const ViewPtr& part : {ViewPtr(row->mobileLabel), ViewPtr(row->userNameLabel),
                                ViewPtr(row->timeLable), row->seperateLineView})
        EXPECT_EQ(part->superview(), row->bgView);
    // The rows keep their own look: no ripple.
    EXPECT_FALSE(row->addPaperEffect());
}
