// The send-password screen through the driver, against the lock service emulator in process: its two
// tabs, the one-time password and its SMS, the period password's window by the lock's state, the
// presets and pickers, the checks of the form, and what the log keeps of a send.

#include <gtest/gtest.h>

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Passwords/HFBleSendPWViewCtr.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/AddressBook.h"
#include "Platform/Services/MessageComposer.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "Utils/SmsPasswordHelper.h"
#include "Utils/WindowPresetHelper.h"
#include "tests/Classes/ViewControllers/Passwords/PasswordsTestSupport.h"

namespace {

using namespace platform::ui;
using lockservice::Json;
using platform::MessageComposeResult;
using platform::MessageComposeViewController;
using Texts = std::vector<std::string>;

// A send from the one-time tab posts to this path, and the held replies and recorded forms are
// looked up by it. The period tab's sends are looked up under the next constant.
constexpr const char* kEdit = "pwd/edit.do";
constexpr const char* kAllocate = "pwd/edit_allocate.do";
// Eleven digits starting with 1, the shape the form accepts. The refused numbers in the form-check
// test each depart from it in one way.
constexpr const char* kPasswordMobile = "13900001111";

// Milliseconds since 1970 of a "yyyy-MM-dd HH:mm:ss" text in the phone's zone, as the form sends them.
std::string millisOf(const std::string& text) {
    // Expected values built here come from the app's own helper, so comparing with them shows
    // which time was sent, not that the conversion is right. The zone cases further down carry
    // literal milliseconds for that.
    return WindowPresetHelper::turnTime(text);
}

// Fixture that opens the screen afresh on demand, drives both tabs and records the success
// notification. Its void helpers use ASSERT, which on failure leaves the helper but not the
// calling test, so a failed step can be followed by further failures that merely result from it.
class SendPasswordScreenTest : public passwords_test::PasswordsTest {
  protected:
    // The base goes first because the stored values and the navigation stack come from it.
    // Registering the screen class lets open() make it by name, and status "00" is the default:
    // whole minutes in the window and a field for the user's own password.
    void SetUp() override {
        PasswordsTest::SetUp();
        ScreenMakers::registerScreens<HFBleSendPWViewCtr>();
        SaveUserDataHelp::saveUserMessage("00", "comu_status");
        platform::NotificationCenter::defaultCenter().addObserver(
            observer, kSendPasswordSuccessNotification, [this](const platform::Notification&) {
                // The state is recorded inside the callback because the order matters: by the time
                // a test looks, the composer is up or the screen has gone, and whether the
                // notification came before or after can no longer be told.
                ++told;
                screenShownWhenTold = nav->topViewController() == screen;
                composerOpenWhenTold = screen && screen->presentedViewController() != nullptr;
            });
    }
    void TearDown() override {
        // The fixture's own reference goes first, so the base does not tear down its surroundings
        // while this class still holds a screen.
        screen.reset();
        PasswordsTest::TearDown();
    }
    // May be called several times in one test. The earlier screen is popped and the UI settled
    // before a new one is made, so each call starts on the one-time tab with fresh fields, while
    // stored user data and the notification count carry over.
    void open() {
        nav->popToRoot(false);
        ui.settle();
        screen = std::dynamic_pointer_cast<HFBleSendPWViewCtr>(ScreenMakers::make("HFBleSendPWViewCtr"));
        ASSERT_TRUE(screen);
        nav->push(screen, true);
        ui.settle();
    }
    void periodTab() {
        ASSERT_TRUE(ui.tap("时效密码")) << ui.error();
        ui.settle();
    }
    // The four window buttons: start day and time, end day and time.
    Texts window() const {
        // The order of the four texts is fixed, since tests index into the result: [1] is the
        // start time, [2] the end day.
        return {screen->startTimeDateButton->currentTitle(), screen->startTimeTimeButton->currentTitle(),
                screen->endTimeDateButton->currentTitle(), screen->endTimeTimeButton->currentTitle()};
    }
    // Clears both fields before typing, so a second call replaces the text instead of appending to
    // it. An empty argument leaves its field empty.
    void fill(const std::string& phoneField, const std::string& phone, const std::string& remarkField,
              const std::string& remark) {
        ASSERT_TRUE(ui.clear(phoneField)) << ui.error();
        ASSERT_TRUE(ui.clear(remarkField)) << ui.error();
        if (!phone.empty()) {
            ASSERT_TRUE(ui.type(phoneField, phone)) << ui.error();
        }
        if (!remark.empty()) {
            ASSERT_TRUE(ui.type(remarkField, remark)) << ui.error();
        }
    }
    void fillOneTime(const std::string& phone, const std::string& remark) {
        fill("sendOneTimePWPhoneNumberTF", phone, "sendOneTimePWUserRemarkNameTF", remark);
    }
    void fillPeriod(const std::string& phone, const std::string& remark) {
        fill("sendLongTimePWPhoneNumberTF", phone, "sendLongTimePWUserRemarkNameTF", remark);
    }
    // The texts of a field's left and right views (a caption, a button's title, a note).
    static Texts sideTexts(const TextFieldPtr& field) {
        // The left side comes before the right and an absent side adds nothing, so a field with a
        // caption alone gives one text. A plain container is searched one level deep for labels;
        // buttons inside it are not reported.
        Texts out;
        for (const auto& side : {field->leftView, field->rightView}) {
            if (!side) continue;
            if (auto button = std::dynamic_pointer_cast<Button>(side)) {
                out.push_back(button->currentTitle());
            } else if (auto label = std::dynamic_pointer_cast<Label>(side)) {
                out.push_back(label->text());
            } else {
                for (const auto& sub : side->subviews())
                    if (auto label = std::dynamic_pointer_cast<Label>(sub)) out.push_back(label->text());
            }
        }
        return out;
    }
    std::shared_ptr<MessageComposeViewController> composer() const {
        // Null both when nothing is presented and when something else is, such as the contact
        // picker, so a null result alone does not mean that the screen is uncovered.
        return std::dynamic_pointer_cast<MessageComposeViewController>(screen->presentedViewController());
    }
    // 14:37 of the first day on the virtual clock (it starts at 08:00).
    void atTwentyThreeMinutesToThree() { runFor(6 * 3600 + 37 * 60); }

    std::shared_ptr<HFBleSendPWViewCtr> screen;
    // Serves as the observer's identity for the notification center; the number in it is not read.
    std::shared_ptr<int> observer = std::make_shared<int>();
    // Counts over the whole test, not per open(). The composer test relies on that when it goes
    // from 3 to 4.
    int told = 0;
    bool screenShownWhenTold = false;
    bool composerOpenWhenTold = false;
};

}  // namespace

TEST_F(SendPasswordScreenTest, TheScreenOpensOnTheOneTimeTabAndTheTabsKeepTheirTexts) {
    open();
    EXPECT_EQ(screen->pwType, 0);
    EXPECT_EQ(screen->tableView->numberOfSections(), 1);
    // The single row is as tall as the table, so the one-time form fills it without a second row.
    EXPECT_EQ(screen->tableView->rectForRow({0, 0}).height(), screen->tableView->bounds().height());
    // There are two underlines, one per tab, and switching swaps which of them is hidden.
    EXPECT_FALSE(screen->leftActionMoveUnderlineView->isHidden());
    EXPECT_TRUE(screen->actionMoveUnderlineView->isHidden());
    const auto dump = ui.dump();
    for (const char* text :
         {"\"发送密码\"", "[一次性密码]", "[时效密码]", "field sendOneTimePWPhoneNumberTF (请输入手机号)",
          "field sendOneTimePWUserRemarkNameTF (请输入备注名)", "\"2小时\"", "[下发]"})
        EXPECT_NE(dump.find(text), std::string::npos) << text << "\n" << dump;
    // Each field's caption at its left; the picker's button and the note at the right.
    EXPECT_EQ(sideTexts(screen->sendOneTimePWPhoneNumberTF), (Texts{"手机号：", "通讯录"}));
    // The brackets here are half-width, while the period tab's note has full-width ones. They are
    // different strings, so the two expectations cannot share one constant.
    EXPECT_EQ(sideTexts(screen->sendOneTimePWUserRemarkNameTF), (Texts{"备注名：", "(必填)"}));
    EXPECT_EQ(sideTexts(screen->sendOneTimePWVaildTimeTF), (Texts{"有效期："}));
    EXPECT_EQ(sideTexts(screen->sendLongTimePWUserRemarkNameTF), (Texts{"备注名：", "（必填）"}));
    EXPECT_EQ(sideTexts(screen->sendLongTimeCustomPWTF), (Texts{"开锁密码："}));
    EXPECT_EQ(screen->sendLongTimeCustomPWTF->placeholder, "6-16位数字");
    // The validity is a fixed text, 2小时, which the user can read but not edit.
    EXPECT_FALSE(screen->sendOneTimePWVaildTimeTF->isEnabled());
    EXPECT_EQ(screen->sendOneTimePWPhoneNumberTF->keyboardType, KeyboardType::NumberPad);
    EXPECT_EQ(screen->sendOneTimePWPhoneNumberTFUnderLineView->frame().height(), 0.5);
    EXPECT_EQ(screen->oneTimePWSendButton->layer()->borderWidth, 0.5);

    // Unfinished numbers are enough here, because the form is checked on sending and not on
    // typing. Different values on each tab would reveal fields shared between them.
    fillOneTime("139", "小李");
    periodTab();
    EXPECT_EQ(screen->pwType, 1);
    EXPECT_TRUE(screen->leftActionMoveUnderlineView->isHidden());
    EXPECT_FALSE(screen->actionMoveUnderlineView->isHidden());
    EXPECT_EQ(screen->tableView->numberOfSections(), 3);
    // The chosen tab's title takes the red and the other the dark grey; this is read while the
    // period tab is active.
    EXPECT_EQ(screen->sendLongTimePWButton->currentTitleColor(), Color::hex(0xC81626));
    EXPECT_EQ(screen->sendOneTimePWButton->currentTitleColor(), Color::hex(0x323C46));
    fillPeriod("138", "老王");
    ASSERT_TRUE(ui.tap("一次性密码")) << ui.error();
    ui.settle();
    EXPECT_EQ(screen->sendOneTimePWPhoneNumberTF->text(), "139");
    EXPECT_EQ(screen->sendOneTimePWUserRemarkNameTF->text(), "小李");
    EXPECT_EQ(screen->sendLongTimePWPhoneNumberTF->text(), "138");
    EXPECT_EQ(screen->sendLongTimePWUserRemarkNameTF->text(), "老王");
    expectBackPops(screen->leftBarButton);
}

// With "12" and no remark both fields are wrong, and the alert names the remark, which fixes the
// order of the checks: remark first, then phone.
TEST_F(SendPasswordScreenTest, TheFormsAreCheckedInOrderAndNothingIsSentWithoutAStoredLock) {
    open();
    struct Case {
        const char* phone;
        const char* remark;
        const char* alert;
    };
    // The third case holds two spaces around an ideographic space, so blank text counts as empty
    // even when the blanks are not ASCII. The phone cases cover a wrong first digit, 10 and 12
    // digits, inner spaces and a +86 prefix. A typed prefix is refused, although the contact
    // picker strips it.
    const Case cases[] = {{"12", "", "备注名不能为空"},
                          {kPasswordMobile, "", "备注名不能为空"},
                          {kPasswordMobile, " \u3000 ", "备注名不能为空"},
                          {"23900001111", "小李", "请输入有效手机号码"},
                          {"1390000111", "小李", "请输入有效手机号码"},
                          {"139000011112", "小李", "请输入有效手机号码"},
                          {"139 0000 111", "小李", "请输入有效手机号码"},
                          {"+8613900001111", "小李", "请输入有效手机号码"}};
    // Both tabs must give the same answers. A new screen starts on tab 0, so a switch is needed
    // for the second round alone.
    for (int tab : {0, 1}) {
        if (tab == 1) periodTab();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(tab) + " " + c.phone);
            auto& phone = tab == 0 ? screen->sendOneTimePWPhoneNumberTF : screen->sendLongTimePWPhoneNumberTF;
            auto& remark =
                tab == 0 ? screen->sendOneTimePWUserRemarkNameTF : screen->sendLongTimePWUserRemarkNameTF;
            phone->setText(c.phone);
            remark->setText(c.remark);
            ASSERT_TRUE(ui.tap(tab == 0 ? "oneTimePWSendButton" : "longTimePWSendButton")) << ui.error();
            EXPECT_EQ(ui.alertText(), alert(c.alert));
            // The alert has to be closed before the next case, or it would still cover the form
            // when the button is tapped again.
            ASSERT_TRUE(ui.pressAlert("确定"));
        }
    }
    // Without a stored lock: nothing shown, nothing sent.
    SaveUserDataHelp::saveUserMessage(std::optional<std::string>(), "lock_id");
    // The loop ended on the period tab, so that form is sent first and the one-time form after it.
    fillPeriod(kPasswordMobile, "小李");
    ASSERT_TRUE(ui.tap("longTimePWSendButton")) << ui.error();
    ASSERT_TRUE(ui.tap("一次性密码")) << ui.error();
    fillOneTime(kPasswordMobile, "小李");
    ASSERT_TRUE(ui.tap("oneTimePWSendButton")) << ui.error();
    ui.settle();
    EXPECT_EQ(ui.alertText(), "");
    EXPECT_FALSE(screen->xtHud());
    // This also covers the sixteen refused attempts above, eight on each tab: none of them reached
    // the service.
    EXPECT_TRUE(paths.empty());
    // Without a token the model sends nothing and says so.
    periodTab();
    // The lock is put back so that the token is the one thing missing. The period form still holds
    // the texts filled in before the tab switch.
    SaveUserDataHelp::saveUserMessage("3", "lock_id");
    SaveUserDataHelp::saveUserMessage(std::optional<std::string>(), "token");
    ASSERT_TRUE(ui.tap("longTimePWSendButton")) << ui.error();
    ui.settle();
    EXPECT_EQ(ui.alertText(), alert("参数不全"));
    EXPECT_TRUE(paths.empty());
}

// Follows one send from tap to composer. The last loop fixes how the password is split: a block of
// four, then the rest by its length, so 10 characters give 4-3-3, 8 give 4-4 and 11 give 4-4-3. An
// absent password gives an empty text.
TEST_F(SendPasswordScreenTest, AOneTimeSendNotifiesThenComposesTheGroupedPassword) {
    open();
    fillOneTime(kPasswordMobile, "小李");
    // Holding the reply keeps the request in flight, so the progress display and the form can be
    // checked before the answer arrives. Without it the reply could come in before the checks run.
    hold(kEdit);
    ASSERT_TRUE(ui.tap("下发")) << ui.error();
    ASSERT_EQ(held[kEdit].size(), 1u);
    EXPECT_TRUE(screen->xtHud());
    // The whole form is compared, so an extra field fails the test as much as a missing one. In
    // particular no validity is sent, although the screen shows one.
    const lockservice::Form expected = {{"access_token", SaveUserDataHelp::storedToken().value()},
                                        {"user_id", "7"},
                                        {"phone_sn", "SN"},
                                        {"lock_id", "3"},
                                        {"op_type", "0"},
                                        {"mobile", kPasswordMobile},
                                        {"pwd_user_name", "小李"}};
    EXPECT_EQ(lastForms[kEdit], expected);
    release(kEdit);
    ui.settle();
    EXPECT_FALSE(screen->xtHud());
    EXPECT_EQ(told, 1);
    // The notification comes before the composer opens, so listeners learn of the new password
    // even if the user then cancels the message.
    EXPECT_FALSE(composerOpenWhenTold);
    auto sms = composer();
    ASSERT_TRUE(sms) << ui.dump();
    expectOneTimeMessage(*sms, kPasswordMobile);
    // Grouping as the SMS writes it.
    for (const auto& [text, grouped] :
         std::vector<std::pair<std::optional<std::string>, std::string>>{{"ABCDEFGHIJ", "ABCD-EFG-HIJ"},
                                                                         {"ABCDEFGH", "ABCD-EFGH"},
                                                                         {"ABCDEF", "ABCD-EF"},
                                                                         {"ABCDEFGHIJK", "ABCD-EFGH-IJK"},
                                                                         {"", ""},
                                                                         {std::nullopt, ""}})
        EXPECT_EQ(screen->getSeparatedPWText(text), grouped);
}

TEST_F(SendPasswordScreenTest, TheComposersOutcomesAndAPhoneWithoutText) {
    // The first callback opens the screen, sends and hands it back with the composer up; the
    // second checks that the phone number is still in the form afterwards. The count of 3 that
    // follows shows that each round issued a password.
    expectComposerOutcomes(
        [&]() -> std::shared_ptr<ViewController> {
            open();
            fillOneTime(kPasswordMobile, "小李");
            EXPECT_TRUE(ui.tap("下发")) << ui.error();
            ui.settle();
            return screen;
        },
        [&] { EXPECT_EQ(screen->sendOneTimePWPhoneNumberTF->text(), kPasswordMobile); });
    EXPECT_EQ(told, 3);

    // A cancelled composer leaves the screen: a second send issues a second password.
    MessageComposeViewController::setCanSendText(false);
    open();
    fillOneTime(kPasswordMobile, "小李");
    // Read before the send, so the comparison below can show that a new password was issued
    // although the phone cannot compose a message.
    const auto before = newestPassword();
    ASSERT_TRUE(ui.tap("下发")) << ui.error();
    ui.settle();
    EXPECT_FALSE(composer());
    EXPECT_EQ(ui.alertText(), "<alert>\n  \"该设备不支持短信功能\"\n  [确定]\n");
    EXPECT_EQ(told, 4);
    EXPECT_NE(newestPassword(), before);
    EXPECT_EQ(nav->topViewController(), screen);
}

// A password issued without its text cannot be handed on: no message with nothing in its place.
TEST_F(SendPasswordScreenTest, AnIssueAnsweredWithoutItsPasswordComposesNothing) {
    for (const auto& data : repliesWithoutAPassword()) {
        SCOPED_TRACE(data.dump());
        open();
        fillOneTime(kPasswordMobile, "小李");
        // Set before the tap, because it replaces the answer to the next request on that path. The
        // reply reports success and is unusable only because of its data, so the screen has to
        // look at the password and not at the code alone.
        service.setNextReply(kEdit, "KX0000", "成功", data);
        ASSERT_TRUE(ui.tap("下发")) << ui.error();
        ui.settle();
        EXPECT_FALSE(composer());
        EXPECT_EQ(ui.alertText(), alert("网络请求出错了"));
        ASSERT_TRUE(ui.pressAlert("确定"));
        EXPECT_EQ(screen->sendOneTimePWPhoneNumberTF->text(), kPasswordMobile);
    }
}

TEST_F(SendPasswordScreenTest, ARefusedSendShowsTheServicesMessageAndKeepsTheForm) {
    // Signing in comes before open(), so the screen is used as this member from the start. The
    // default user may give passwords and would not be refused.
    signIn("member", "9");  // holds a key without the right to give passwords
    open();
    fillOneTime(kPasswordMobile, "小李");
    ASSERT_TRUE(ui.tap("下发")) << ui.error();
    ui.settle();
    EXPECT_EQ(ui.alertText(), alert("无权操作该门锁"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_FALSE(composer());
    periodTab();
    // The user's own password is left empty here, and the send still gets as far as the service's
    // refusal, so an empty text is not held to the screen's length check.
    fillPeriod(kPasswordMobile, "小李");
    ASSERT_TRUE(ui.tap("longTimePWSendButton")) << ui.error();
    ui.settle();
    EXPECT_EQ(ui.alertText(), alert("无权操作该门锁"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(screen->sendLongTimePWPhoneNumberTF->text(), kPasswordMobile);
    // Neither refusal may tell listeners that a password was sent.
    EXPECT_EQ(told, 0);
}

TEST_F(SendPasswordScreenTest, AContactPickedOnThePeriodTabFillsOnlyItsFields) {
    platform::AddressBook::shared().addPerson({0, "王五", {{1, "手机", "+86 139-0013-9003"}}, std::nullopt});
    open();
    // The one-time form gets its own values first, so a pick written to the wrong tab would
    // overwrite them and show up below.
    fillOneTime("138", "老李");
    periodTab();
    ASSERT_TRUE(ui.tap(screen->sendLongTimePWPhoneNumberTF->rightView)) << ui.error();
    // The picker may appear some time after the tap, so the test waits for it instead of relying
    // on one settle.
    ASSERT_TRUE(runUntil([&] { return screen->presentedViewController() != nullptr; }, 5)) << ui.dump();
    ui.settle();
    ASSERT_TRUE(ui.pickRow("王五")) << ui.dump();
    ASSERT_TRUE(ui.pickRow("手机 +86 139-0013-9003")) << ui.dump();
    ui.settle();
    // The prefix, the space and the hyphens are dropped: "+86 139-0013-9003" becomes the eleven
    // digits that the phone check accepts.
    EXPECT_EQ(screen->sendLongTimePWPhoneNumberTF->text(), "13900139003");
    EXPECT_EQ(screen->sendLongTimePWUserRemarkNameTF->text(), "王五");
    EXPECT_EQ(screen->sendOneTimePWPhoneNumberTF->text(), "138");
    EXPECT_EQ(screen->sendOneTimePWUserRemarkNameTF->text(), "老李");
    // A cancelled pick changes nothing.
    screen->contactManagerFinishSelectedPersonWithPersonInfo(*screen->contactManager(), std::nullopt);
    // The callback is called directly with no person, as a cancel would report it, and the earlier
    // pick stays.
    EXPECT_EQ(screen->sendLongTimePWUserRemarkNameTF->text(), "王五");
}

// The stored status decides three things together: whether the window keeps its minutes or is cut
// to the hour, whether the row for the user's own password exists, and which pwd_type is sent. A
// missing status behaves like "01".
TEST_F(SendPasswordScreenTest, ThePeriodWindowAndTheOwnTextFollowTheLocksState) {
    struct Case {
        std::optional<std::string> comuStatus;
        Texts window;
        double ownTextRow;
        const char* pwdType;
    };
    const Case cases[] = {
        {"00", {"2026-01-01", "14:37", "2026-01-08", "14:37"}, 50, "3"},
        {"01", {"2026-01-01", "14:00", "2026-01-08", "14:00"}, 0, "4"},
        {std::nullopt, {"2026-01-01", "14:00", "2026-01-08", "14:00"}, 0, "4"},
    };
    // The clock has to leave the full hour, because at 08:00 a window cut to the hour and one with
    // minutes would look the same. At 14:37 they differ: 14:37 against 14:00.
    atTwentyThreeMinutesToThree();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comuStatus.value_or("none"));
        // Saved before open(), so the new screen builds its window and rows from this status.
        SaveUserDataHelp::saveUserMessage(c.comuStatus, "comu_status");
        open();
        periodTab();
        EXPECT_EQ(window(), c.window);
        EXPECT_EQ(screen->tableView->rectForRow({1, 0}).height(), c.ownTextRow);
        // The field's background is taken out of the view tree, not merely squeezed into a row of
        // height 0, so the two checks must agree.
        EXPECT_EQ(screen->sendLongTimePWCustomPWBgView->superview() != nullptr, c.ownTextRow > 0);
        // The third preset, a week, is chosen from the start, which is why each window above spans
        // seven days.
        EXPECT_EQ(screen->timeSegment->selectedIndex(), 2);
        fillPeriod(kPasswordMobile, "小李");
        if (c.ownTextRow > 0) {
            ASSERT_TRUE(ui.type("sendLongTimeCustomPWTF", "24681357")) << ui.error();
        }
        ASSERT_TRUE(ui.tap("longTimePWSendButton")) << ui.error();
        ui.settle();
        const auto& form = lastForms[kAllocate];
        EXPECT_EQ(form.at("pwd_type"), c.pwdType);
        // Without a password of the user's own the key is left out of the form altogether, not
        // sent with an empty value.
        EXPECT_EQ(form.count("pwd_text"), c.ownTextRow > 0 ? 1u : 0u);
        const auto start = millisOf(c.window[0] + " " + c.window[1] + ":00");
        EXPECT_EQ(form.at("valid_time_start"), start);
        EXPECT_EQ(form.at("valid_time_end"), millisOf(c.window[2] + " " + c.window[3] + ":00"));
        EXPECT_EQ(form.at("pwd_user_mobile"), kPasswordMobile);
        EXPECT_EQ(form.at("pwd_user_name"), "小李");
        EXPECT_EQ(form.at("lock_id"), "3");
    }
}

TEST_F(SendPasswordScreenTest, PresetsRestartFromNowAndPickedTimesFollowTheLocksState) {
    SaveUserDataHelp::saveUserMessage("01", "comu_status");
    atTwentyThreeMinutesToThree();
    open();
    periodTab();
    // A picked 09:45 shows as 09:00; the wheel starts at the button's value; a cancel changes nothing.
    ASSERT_TRUE(ui.tap("startTimeTimeButton")) << ui.error();
    ASSERT_NE(ui.dump().find("date picker 14:00"), std::string::npos) << ui.dump();
    ASSERT_TRUE(ui.choose("09:45")) << ui.error();
    // Turning the wheel does not write anything; the button changes when 确定 is tapped.
    EXPECT_EQ(window()[1], "14:00");
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    // Gives the picker time to close before the window is read and the next button tapped.
    ui.wait(0.5);
    EXPECT_EQ(window(), (Texts{"2026-01-01", "09:00", "2026-01-08", "14:00"}));
    ASSERT_TRUE(ui.tap("endTimeDateButton")) << ui.error();
    ASSERT_NE(ui.dump().find("date picker 2026-01-08"), std::string::npos) << ui.dump();
    ASSERT_TRUE(ui.choose("2026-01-20")) << ui.error();
    ASSERT_TRUE(ui.tap("取消")) << ui.error();
    ui.wait(0.5);
    EXPECT_EQ(window()[2], "2026-01-08");
    // A date pick writes the day only; the time stays.
    ASSERT_TRUE(ui.tap("startTimeDateButton")) << ui.error();
    ASSERT_TRUE(ui.choose("2026-01-02")) << ui.error();
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ui.wait(0.5);
    EXPECT_EQ(window(), (Texts{"2026-01-02", "09:00", "2026-01-08", "14:00"}));
    // A preset starts from now again.
    ASSERT_TRUE(ui.tap("一天")) << ui.error();
    // The picked 2026-01-02 09:00 is discarded: the preset counts from the current 14:37, cut to
    // 14:00, and adds one day.
    EXPECT_EQ(window(), (Texts{"2026-01-01", "14:00", "2026-01-02", "14:00"}));
    ASSERT_TRUE(ui.tap("一月")) << ui.error();
    EXPECT_EQ(window()[2], "2026-02-01");
    ASSERT_TRUE(ui.tap("一年")) << ui.error();
    EXPECT_EQ(window()[2], "2027-01-01");
    // Custom: the user's own end, its seconds dropped and cut to its hour here; else 1000 years on.
    ASSERT_TRUE(ui.tap("自定义")) << ui.error();
    EXPECT_EQ(window(), (Texts{"2026-01-01", "14:00", "3026-01-01", "14:00"}));
    SaveUserDataHelp::saveUserMessage("1767412859999", "lockerEndTime");  // 2026-01-03 12:00:59.999
    // Moves off the custom segment first, so that the next tap changes the selection and the newly
    // stored end is taken up.
    ASSERT_TRUE(ui.tap("一周")) << ui.error();
    ASSERT_TRUE(ui.tap("自定义")) << ui.error();
    EXPECT_EQ(window(), (Texts{"2026-01-01", "14:00", "2026-01-03", "12:00"}));
    // Status and end are changed under the open screen. The custom segment is already selected, so
    // the setter is called directly to work out the window again, now with minutes: 12:04:59.999
    // becomes 12:04, cut and not rounded up to 12:05.
    SaveUserDataHelp::saveUserMessage("00", "comu_status");
    SaveUserDataHelp::saveUserMessage("1767413099999", "lockerEndTime");  // 2026-01-03 12:04:59.999
    screen->setPwValidTimeSpaceType(HFBleSendPWViewCtr::kCustom);
    EXPECT_EQ(window(), (Texts{"2026-01-01", "14:37", "2026-01-03", "12:04"}));
    // An end before the start goes as chosen.
    ASSERT_TRUE(ui.tap("endTimeDateButton")) << ui.error();
    ASSERT_TRUE(ui.choose("2025-12-30")) << ui.error();
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ui.wait(0.5);
    fillPeriod(kPasswordMobile, "小李");
    ASSERT_TRUE(ui.tap("longTimePWSendButton")) << ui.error();
    ui.settle();
    // The picked day is joined to the 12:04 already shown, with zero seconds, so the stored end's
    // 59.999 seconds are not sent. The screen lets the reversed window through and the refusal
    // shown is the service's.
    EXPECT_EQ(lastForms[kAllocate].at("valid_time_end"), millisOf("2025-12-30 12:04:00"));
    EXPECT_EQ(ui.alertText(), alert("结束时间须晚于开始时间"));
}

// The phone's zone, the window of an online lock at the clock's start (2026-01-01 00:00 UTC, a week)
// as it shows there, and what a send carries after picking 09:45 for the start and 2026-01-20 for the
// end's day.
struct PeriodSendCase {
    const char* zone;
    Texts shown;
    // The end is the picked day at the time already shown. In New York that is 2026-01-20 19:00,
    // which is midnight UTC on the 21st, so its value lies one day after the other three.
    std::int64_t startAt0945, endOnJan20;  // milliseconds since 1970
};
// Found by GoogleTest through the type's namespace; without it a failing case would be printed as
// raw bytes instead of its zone.
void PrintTo(const PeriodSendCase& c, std::ostream* out) {
    *out << c.zone;
}

// Adds the zone parameter to the fixture, so the same helpers serve the parameterized test.
class SendPasswordPickingTest : public SendPasswordScreenTest,
                                public testing::WithParamInterface<PeriodSendCase> {};

TEST_P(SendPasswordPickingTest, APickedTimeIsSentAsThatTimeOfThePhonesZone) {
    const auto& c = GetParam();
    // Set before open(), because the window is worked out in the phone's zone when the screen is
    // built.
    phoneZone.emplace(c.zone);
    open();
    periodTab();
    EXPECT_EQ(window(), c.shown);
    ASSERT_TRUE(ui.tap("startTimeTimeButton")) << ui.error();
    ASSERT_NE(ui.dump().find("date picker " + c.shown[1]), std::string::npos) << ui.dump();
    ASSERT_TRUE(ui.choose("09:45")) << ui.error();
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ui.wait(0.5);
    ASSERT_TRUE(ui.tap("endTimeDateButton")) << ui.error();
    ASSERT_NE(ui.dump().find("date picker " + c.shown[2]), std::string::npos) << ui.dump();
    ASSERT_TRUE(ui.choose("2026-01-20")) << ui.error();
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ui.wait(0.5);
    // The status is still "00", so 09:45 is kept as picked and not cut to 09:00. The start's day
    // and the end's time must not move with the picks.
    EXPECT_EQ(window(), (Texts{c.shown[0], "09:45", "2026-01-20", c.shown[3]}));
    fillPeriod(kPasswordMobile, "小李");
    ASSERT_TRUE(ui.type("sendLongTimeCustomPWTF", "24681357")) << ui.error();
    ASSERT_TRUE(ui.tap("longTimePWSendButton")) << ui.error();
    ui.settle();
    EXPECT_EQ(lastForms[kAllocate].at("valid_time_start"), std::to_string(c.startAt0945));
    EXPECT_EQ(lastForms[kAllocate].at("valid_time_end"), std::to_string(c.endOnJan20));
}

// For Shanghai, 09:45 is 01:45 UTC, 6300 seconds after 1767225600, hence 1767231900000. New York
// still shows 2025-12-31, so its 09:45 falls before the clock's start. Kolkata covers an offset
// with a half hour.
INSTANTIATE_TEST_SUITE_P(
    Zones, SendPasswordPickingTest,
    testing::Values(
        PeriodSendCase{
            "Asia/Shanghai", {"2026-01-01", "08:00", "2026-01-08", "08:00"}, 1767231900000, 1768867200000},
        PeriodSendCase{"UTC", {"2026-01-01", "00:00", "2026-01-08", "00:00"}, 1767260700000, 1768867200000},
        PeriodSendCase{
            "America/New_York", {"2025-12-31", "19:00", "2026-01-07", "19:00"}, 1767192300000, 1768953600000},
        PeriodSendCase{
            "Asia/Kolkata", {"2026-01-01", "05:30", "2026-01-08", "05:30"}, 1767240900000, 1768867200000}),
    [](const testing::TestParamInfo<PeriodSendCase>& info) {
        // GoogleTest does not accept a slash in a parameter's name, and the zone names contain
        // one, so they are converted first.
        return testing_support::zoneTestName(info.param.zone);
    });

TEST_F(SendPasswordScreenTest, TheOwnTextIsCheckedForItsLengthOnlyAndASuccessPopsThenNotifies) {
    open();
    periodTab();
    fillPeriod(kPasswordMobile, "小李");
    // Five and seventeen characters lie just outside the accepted 6 to 16 on either side.
    for (const char* text : {"12345", "12345678901234567"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(ui.clear("sendLongTimeCustomPWTF"));
        screen->sendLongTimeCustomPWTF->setText(text);
        ASSERT_TRUE(ui.tap("longTimePWSendButton")) << ui.error();
        EXPECT_EQ(ui.alertText(), alert("密码格式不符"));
        ASSERT_TRUE(ui.pressAlert("确定"));
    }
    EXPECT_TRUE(paths.empty());
    // Six letters pass the screen; the service refuses them.
    screen->sendLongTimeCustomPWTF->setText("abcdef");
    ASSERT_TRUE(ui.tap("longTimePWSendButton")) << ui.error();
    ui.settle();
    // The text was sent unchanged, which shows that the digits-only rule is the service's and not
    // the screen's.
    EXPECT_EQ(lastForms[kAllocate].at("pwd_text"), "abcdef");
    EXPECT_EQ(ui.alertText(), alert("密码须为6到16位数字"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(told, 0);

    // Sixteen digits is the upper limit, and it passes both checks.
    screen->sendLongTimeCustomPWTF->setText("1234567890123456");
    ASSERT_TRUE(ui.tap("longTimePWSendButton")) << ui.error();
    ui.settle();
    EXPECT_EQ(told, 1);
    // The reverse of the one-time send: the screen has already been popped when the notification
    // arrives, so a listener finds the previous screen on top.
    EXPECT_FALSE(screenShownWhenTold);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(newestPassword(), "1234567890123456");
}

TEST_F(SendPasswordScreenTest, NeitherTheMessageNorThePasswordReachesTheLog) {
    // The logger has to run before the sends, or there would be no log to search.
    DDLoggerHelper::shareHelper()->initailzeLoggerHelper();
    open();
    fillOneTime(kPasswordMobile, "小李");
    ASSERT_TRUE(ui.tap("下发")) << ui.error();
    ui.settle();
    ASSERT_TRUE(composer());
    const auto oneTime = newestPassword();
    // Closes the composer, which would otherwise cover the tabs needed for the second send.
    composer()->finish(MessageComposeResult::Cancelled);
    ui.settle();
    periodTab();
    fillPeriod(kPasswordMobile, "小李");
    ASSERT_TRUE(ui.type("sendLongTimeCustomPWTF", "86420975")) << ui.error();
    ASSERT_TRUE(ui.tap("longTimePWSendButton")) << ui.error();
    ui.settle();
    // An ASSERT, because finding no trace of the password in the log means nothing unless it was
    // really issued.
    ASSERT_EQ(newestPassword(), "86420975");
    const auto text = testing_support::loggedText();
    // The one-time password is looked for both plain and in its grouped form, since the SMS writes
    // it with hyphens and a search for the plain text would miss that. The field's name and the
    // message's wording would betray a logged form or message body.
    for (const std::string& secret :
         {oneTime, std::string("86420975"), std::string("pwd_text"),
          SmsPasswordHelper::groupedPasswordText(std::string_view(oneTime)), std::string("开锁密码是")})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << "\n" << text;
    // Shows that the log did record the request, so the searches above did not pass merely because
    // it was empty.
    EXPECT_NE(text.find("edit_allocate"), std::string::npos);
}
