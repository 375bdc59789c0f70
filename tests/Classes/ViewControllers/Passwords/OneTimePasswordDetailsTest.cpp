// The details of a one-time password of a kind-1 lock through the driver, against the lock service
// emulator in process: the fields and their time texts, revealing the text after the identity check
// (one request, hiding and revealing again), a refused check, saving the remark, and the refusals.

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Security/GesturePasswordStore.h"
#include "Classes/Domain/CLLockView.h"
#include "Classes/Domain/FreshSave.h"
#include "Classes/ViewControllers/Passwords/HFBleOneTimePWDetailViewCtr.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "tests/Classes/ViewControllers/Passwords/PasswordsTestSupport.h"
#include "tests/support/RecordingScreenServices.h"

namespace {

using namespace platform::ui;
using lockservice::Json;

using passwords_test::kMinuteMillis;
using passwords_test::kNowMillis;

// The start is derived from the end, so the window is 120 minutes long whatever end is given: an
// end at now + 110 minutes means the password began 10 minutes ago. The show_text is the mask the
// screen displays before a reveal.
Json entry(const char* pwdNo, const char* type, std::int64_t end) {
    return {{"lock_id", "3"},
            {"pwd_no", pwdNo},
            {"pwd_type", type},
            {"valid_time_start", end - 120 * kMinuteMillis},
            {"valid_time_end", end},
            {"pwd_user_name", "快递"},
            {"pwd_user_mobile", "13900000003"},
            {"show_text", "******"}};
}

// The fixture keeps two copies of password 11 apart: the one stored in the emulator, which has its
// text, and the one handed to the screen by open, which has none. A text seen on the screen can
// therefore have come from the service alone.
class OneTimePasswordDetailsTest : public passwords_test::PasswordsTest {
  protected:
    void SetUp() override {
        PasswordsTest::SetUp();
        // The stored entry has the same number, type and window as the one most tests open, so
        // requests from the screen find it. Number 11 is also the one storedName reads.
        auto stored = entry("11", "1", kNowMillis + 110 * kMinuteMillis);
        stored["pwd_text"] = "3141592653";
        service.seed({{"keypad_passwords", {stored}}});
        ScreenMakers::registerScreens<HFBleOneTimePWDetailViewCtr>();
        // The block counts the posts of the notification in told, so a test can tell a save that
        // went through (1) from one that was held back or refused (0). It captures the fixture
        // itself and must not outlive it.
        platform::NotificationCenter::defaultCenter().addObserver(
            observer, kSendPasswordSuccessNotification, [this](const platform::Notification&) { ++told; });
    }
    std::shared_ptr<HFBleOneTimePWDetailViewCtr> open(const Json& fields) {
        // The screen is made by its registered name, with the entry passed as raw fields under
        // pwModel. The registration in SetUp has to come first for this name to be found.
        auto screen = std::dynamic_pointer_cast<HFBleOneTimePWDetailViewCtr>(
            ScreenMakers::make("HFBleOneTimePWDetailViewCtr", {{"pwModel", fields}}));
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot stand
        // in a function that returns one.
        EXPECT_TRUE(screen);
        nav->push(screen, true);
        ui.settle();
        return screen;
    }
    // Reads the remark straight from the emulator's database, so a check on it does not depend on
    // what the screen shows. It gives an empty string when row 11 is missing, and it does not look
    // at other passwords, such as the 12 of the refused save.
    std::string storedName() {
        return service.withDatabase([](SQLite::Database& db) {
            SQLite::Statement q(db, "SELECT pwd_user_name FROM keypad_passwords WHERE pwd_no = 11");
            return q.executeStep() ? q.getColumn(0).getString() : std::string();
        });
    }

    // Serves purely as an identity for the registration made in SetUp; its int is not read. As a
    // member it lasts as long as the fixture whose counter the block writes.
    std::shared_ptr<int> observer = std::make_shared<int>();
    int told = 0;
};

}  // namespace

TEST_F(OneTimePasswordDetailsTest, TheFieldsShowTheEntryAndTheTimeLeftWithoutItsWord) {
    struct Case {
        std::int64_t end;
        const char* shown;
    };
    // The tests' clock stands at 08:00 on 2026-01-01. 110 minutes split into 1 hour and 50
    // minutes, while 120 make two whole hours and the minutes are left out. 30 minutes before now
    // is 07:30 of the same day; 24 hours before falls in 2025 and so takes the date form. The
    // remaining times begin with a space.
    const Case cases[] = {
        {kNowMillis + 5 * kMinuteMillis, " 5分钟"},
        {kNowMillis + 110 * kMinuteMillis, " 1小时50分钟"},
        {kNowMillis + 120 * kMinuteMillis, " 2小时"},
        // An ended password shows its end whole: this year's with its time, an earlier year's date.
        {kNowMillis - 30 * kMinuteMillis, "01-01/07:30"},
        {kNowMillis - 24 * 60 * kMinuteMillis, "2025-12-31"},
    };
    for (const auto& c : cases) {
        nav->popToRoot(false);
        auto screen = open(entry("11", "1", c.end));
        EXPECT_EQ(screen->oneTimePWDetailVaildTimeTF->text(), c.shown);
    }
    auto screen = open(entry("11", "1", kNowMillis + 110 * kMinuteMillis));
    EXPECT_EQ(screen->oneTimePWDetailPhoneNumberTF->text(), "13900000003");
    EXPECT_EQ(screen->oneTimePWDetailUserRemarkNameTF->text(), "快递");
    EXPECT_EQ(screen->oneTimePWDetailPWTF->text(), "******");
    EXPECT_TRUE(screen->oneTimePWDetailPWTF->secureTextEntry);
    const auto dump = ui.dump();
    for (const char* text : {"\"一次性密码详情\"", "field oneTimePWDetailPhoneNumberTF \"13900000003\"",
                             "field oneTimePWDetailUserRemarkNameTF \"快递\"", "[查看密码]", "[保存]"})
        EXPECT_NE(dump.find(text), std::string::npos) << text << "\n" << dump;

    // Only the remark can be changed; it is marked as required.
    EXPECT_FALSE(screen->oneTimePWDetailPhoneNumberTF->isEnabled());
    // The three fields that cannot be edited are checked one by one, so a field that becomes
    // editable by mistake is named in the failure.
    EXPECT_FALSE(screen->oneTimePWDetailVaildTimeTF->isEnabled());
    EXPECT_FALSE(screen->oneTimePWDetailPWTF->isEnabled());
    EXPECT_TRUE(screen->oneTimePWDetailUserRemarkNameTF->isEnabled());
    // The mark is the field's right view. The cast gives null when there is no view or it is not a
    // label, and the ASSERT then stops the test before the pointer is used.
    auto required = std::dynamic_pointer_cast<Label>(screen->oneTimePWDetailUserRemarkNameTF->rightView);
    ASSERT_TRUE(required);
    EXPECT_EQ(required->text(), "（必填）");
    EXPECT_EQ(screen->oneTimePWDetailVaildTimeTF->textColor, Color::lightGray());
    for (const auto& [field, caption] : std::vector<std::pair<TextFieldPtr, std::string>>{
             {screen->oneTimePWDetailPhoneNumberTF, "手机号码："},
             {screen->oneTimePWDetailPWTF, "密    码："}}) {
        ASSERT_TRUE(field->leftView);
        EXPECT_EQ(field->leftView->frame().size, (Size{90, 35}));
        EXPECT_EQ(field->leftViewMode, TextField::ViewMode::Always);
        // The caption is taken from the last subview of the left view. A view added after the
        // label would make this cast null and fail the next line.
        auto label = std::dynamic_pointer_cast<Label>(field->leftView->subviews().back());
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), caption);
    }
    for (const auto& line : {screen->phoneNumberLineView, screen->pwLineView}) {
        EXPECT_EQ(line->frame().height(), 0.5);
        EXPECT_EQ(line->backgroundColor(), HFColorsHelper::colorForType(6));
    }
    // The button and the field share a superview, so the frame below is measured in the same
    // coordinates as the field's. It starts 100 from the right edge and is 80 wide, which leaves
    // 20 free: on a width of 375 it spans 275 to 355.
    EXPECT_EQ(screen->showPWButton->superview(), screen->oneTimePWDetailPWTF->superview());
    EXPECT_EQ(screen->showPWButton->frame(), (Rect{{Screen::width() - 100, 20}, {80, 30}}));
    EXPECT_TRUE(screen->rightBarButton->isHidden());
    EXPECT_EQ(screen->tableView->numberOfRows(0), 1);
    // The table has a single row, and it takes the whole screen height less 64, so all the fields
    // sit in one cell.
    EXPECT_EQ(screen->tableView->rectForRow({0, 0}).height(), Screen::height() - 64);

    // Before an entry the time left reads two hours; an entry set later fills the fields at once.
    nav->popToRoot(false);
    auto bare = std::dynamic_pointer_cast<HFBleOneTimePWDetailViewCtr>(
        ScreenMakers::make("HFBleOneTimePWDetailViewCtr"));
    nav->push(bare, false);
    ui.settle();
    // This default has no leading space, unlike the \" 2小时\" worked out for an entry with 120
    // minutes left, so the two can be told apart.
    EXPECT_EQ(bare->oneTimePWDetailVaildTimeTF->text(), "2小时");
    auto later = std::make_shared<HFBlePWDataModel>();
    later->setValuesForKeys(entry("11", "1", kNowMillis + 5 * kMinuteMillis));
    // The order matters: values first, then the time text, then the hand-over to the screen. The
    // checks after setPwModel run without settling, which shows that the fields are filled within
    // the call.
    later->resetTimeDes();
    bare->setPwModel(later);
    EXPECT_EQ(bare->oneTimePWDetailVaildTimeTF->text(), " 5分钟");
    EXPECT_EQ(bare->oneTimePWDetailPhoneNumberTF->text(), "13900000003");
}

TEST_F(OneTimePasswordDetailsTest, RevealingNeedsTheCheckAndOneRequestForRevealHideAndReveal) {
    auto screen = open(entry("11", "1", kNowMillis + 110 * kMinuteMillis));
    // No gesture password is set here, so the identity check asks the user for nothing and the
    // request goes out by itself; the settle lets its reply arrive.
    ASSERT_TRUE(ui.tap("查看密码")) << ui.error();
    ui.settle();
    EXPECT_EQ(screen->oneTimePWDetailPWTF->text(), "3141592653");
    EXPECT_FALSE(screen->oneTimePWDetailPWTF->secureTextEntry);
    EXPECT_EQ(screen->showPWButton->currentTitle(), "隐藏密码");
    // The whole form is compared, so an extra field fails as surely as a missing one. The lock and
    // password numbers are those of the entry; the token is the one in the user store.
    EXPECT_EQ(lastForms["pwd/pwd_no.do"],
              (lockservice::Form{{"lock_id", "3"},
                                 {"pwd_no", "11"},
                                 {"access_token", *SaveUserDataHelp::storedToken()},
                                 {"user_id", "7"},
                                 {"phone_sn", "SN"}}));

    ASSERT_TRUE(ui.tap("隐藏密码")) << ui.error();
    // After hiding, the field holds a fixed \"000000\" and not the entry's own \"******\", so the
    // real text is gone from the field and not just drawn as dots.
    EXPECT_EQ(screen->oneTimePWDetailPWTF->text(), "000000");
    EXPECT_TRUE(screen->oneTimePWDetailPWTF->secureTextEntry);
    EXPECT_EQ(screen->showPWButton->currentTitle(), "查看密码");
    ASSERT_TRUE(ui.tap("查看密码")) << ui.error();
    ui.settle();
    EXPECT_EQ(screen->oneTimePWDetailPWTF->text(), "3141592653");
    // The count is still 1 after two reveals: the second one shows the text the screen kept from
    // the first reply.
    EXPECT_EQ(count("pwd/pwd_no.do"), 1);
}

TEST_F(OneTimePasswordDetailsTest, ARefusedCheckLeavesHideOverAMaskedFieldAndSendsNothing) {
    auto screen = open(entry("11", "1", kNowMillis + 110 * kMinuteMillis));
    // Signed out, the identity check fails.
    SaveUserDataHelp::removeUser("token");
    ASSERT_TRUE(ui.tap("查看密码")) << ui.error();
    ui.settle();
    // The title changes with the tap and does not wait for a passed check, so here it offers
    // hiding although nothing was revealed. The mask and the request count show that the text
    // itself stayed out of reach.
    EXPECT_EQ(screen->showPWButton->currentTitle(), "隐藏密码");
    EXPECT_TRUE(screen->oneTimePWDetailPWTF->secureTextEntry);
    EXPECT_EQ(screen->oneTimePWDetailPWTF->text(), "******");
    EXPECT_EQ(count("pwd/pwd_no.do"), 0);
    // This second tap takes the hiding path because of the title, which is why the entry's mask
    // gives way to \"000000\".
    ASSERT_TRUE(ui.tap("隐藏密码")) << ui.error();
    EXPECT_EQ(screen->showPWButton->currentTitle(), "查看密码");
    EXPECT_EQ(screen->oneTimePWDetailPWTF->text(), "000000");
}

TEST_F(OneTimePasswordDetailsTest, WithAGesturePasswordTheTextShowsOnlyAfterThePattern) {
    // Set before the tap, since the stored pattern is what makes the check present a screen. The
    // same digits are traced on the grid below.
    GesturePasswordStore::setPassword("0125");
    auto screen = open(entry("11", "1", kNowMillis + 110 * kMinuteMillis));
    ASSERT_TRUE(ui.tap("查看密码")) << ui.error();
    ui.settle();
    ASSERT_TRUE(nav->presentedViewController());
    EXPECT_NE(ui.dump().find("手势解锁"), std::string::npos) << ui.dump();
    // The request waits for the pattern: with the unlock screen up, nothing has been asked of the
    // service yet.
    EXPECT_EQ(count("pwd/pwd_no.do"), 0);
    EXPECT_TRUE(screen->oneTimePWDetailPWTF->secureTextEntry);

    auto grid = ui.find<CLLockView>("lockView");
    ASSERT_TRUE(grid) << ui.dump();
    // The digits are turned into the points a finger passes on this grid, so the drag follows the
    // layout and not fixed coordinates. The result is checked before it is dereferenced.
    auto points = grid->tracePoints("0125");
    ASSERT_TRUE(points);
    ASSERT_TRUE(ui.drag(*points)) << ui.error();
    // The unlock screen may take a while to leave after the drag, so this waits for it with a
    // limit. The settle after it lets the reveal request finish.
    ASSERT_TRUE(runUntil([&] { return !nav->presentedViewController(); }, 5)) << ui.dump();
    ui.settle();
    EXPECT_EQ(screen->oneTimePWDetailPWTF->text(), "3141592653");
    EXPECT_EQ(count("pwd/pwd_no.do"), 1);
}

TEST_F(OneTimePasswordDetailsTest, ARevealTheServiceRefusesShowsItsMessage) {
    // Number 99 is known to the screen but was never seeded, so the service answers that the
    // password does not exist.
    auto screen = open(entry("99", "1", kNowMillis + 110 * kMinuteMillis));
    ASSERT_TRUE(ui.tap("查看密码")) << ui.error();
    ui.settle();
    EXPECT_EQ(ui.alertText(), alert("密码不存在"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_TRUE(screen->oneTimePWDetailPWTF->secureTextEntry);
    // No text was kept after the refusal, so there is nothing a later reveal could show from
    // memory.
    EXPECT_FALSE(screen->pwText);
}

TEST_F(OneTimePasswordDetailsTest, SavingSendsTypeOneAndTheRemarkThenPopsAndTellsTheLists) {
    auto screen = open(entry("11", "1", kNowMillis + 110 * kMinuteMillis));
    ASSERT_TRUE(ui.clear("oneTimePWDetailUserRemarkNameTF")) << ui.error();
    ASSERT_TRUE(ui.type("oneTimePWDetailUserRemarkNameTF", "快递员")) << ui.error();
    // The reply is held back so that the busy state can be seen; otherwise settling would run past
    // it to the finished save. The release further down must come before the checks on the result.
    hold("pwd/edit_allocate.do");
    ASSERT_TRUE(ui.tap("保存")) << ui.error();
    ui.settle();
    EXPECT_NE(ui.dump().find("<busy>"), std::string::npos);
    release("pwd/edit_allocate.do");
    ui.settle();
    EXPECT_EQ(ui.dump().find("<busy>"), std::string::npos);
    EXPECT_EQ(lastForms["pwd/edit_allocate.do"],
              (lockservice::Form{{"lock_id", "3"},
                                 {"pwd_type", "1"},
                                 {"pwd_no", "11"},
                                 {"pwd_user_name", "快递员"},
                                 {"access_token", *SaveUserDataHelp::storedToken()},
                                 {"user_id", "7"},
                                 {"phone_sn", "SN"}}));
    EXPECT_EQ(storedName(), "快递员");
    // Only the root is left on the stack, which means the details screen popped itself after the
    // success.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(told, 1);
}

// Another phone of the owner renames the password's holder while this one shows the old name: a new
// name typed over the old one is not saved over the other phone's as if nothing had changed. The
// screen tells it and shows the service's name; saved again, the new one goes.
TEST_F(OneTimePasswordDetailsTest, ASaveNeverGoesOverWhatAnotherPhoneChanged) {
    // The screen has to be opened before the other phone's call, so that it holds the old name 快递
    // while the service already has the new one.
    auto screen = open(entry("11", "1", kNowMillis + 110 * kMinuteMillis));
    ASSERT_EQ(
        otherPhoneCall("owner", "pwd/edit_allocate.do",
                       {{"lock_id", "3"}, {"pwd_no", "11"}, {"pwd_type", "1"}, {"pwd_user_name", "快递员"}})
            .at("rlt_code"),
        "KX0000");
    expectHeldBack("oneTimePWDetailUserRemarkNameTF", "快递小哥", "保存");
    // The count covers this phone's requests and leaves out the other phone's call above, so 0
    // means that the held-back save never reached the service.
    EXPECT_EQ(count("pwd/edit_allocate.do"), 0);
    EXPECT_EQ(storedName(), "快递员");
    EXPECT_EQ(screen->oneTimePWDetailUserRemarkNameTF->text(), "快递员");
    EXPECT_EQ(told, 0);
    // The first typed name was replaced by the service's, so it is typed again. This time the name
    // the screen started from matches the stored one, and the save goes through.
    retype("oneTimePWDetailUserRemarkNameTF", "快递小哥");
    ASSERT_TRUE(ui.tap("保存")) << ui.error();
    ui.settle();
    EXPECT_EQ(storedName(), "快递小哥");
    EXPECT_EQ(told, 1);
}

TEST_F(OneTimePasswordDetailsTest, ASaveTheServiceRefusesShowsItsMessageAndStays) {
    // Whatever the entry's own type, "1" is sent; the service refuses it for a period password.
    service.seed({{"keypad_passwords", {entry("12", "4", kNowMillis + 24 * 60 * kMinuteMillis)}}});
    auto screen = open(entry("12", "4", kNowMillis + 24 * 60 * kMinuteMillis));
    ASSERT_TRUE(ui.clear("oneTimePWDetailUserRemarkNameTF")) << ui.error();
    // The remark is cleared and nothing is typed, so this one save covers both the empty remark
    // and the fixed type.
    ASSERT_TRUE(ui.tap("保存")) << ui.error();
    ui.settle();
    EXPECT_EQ(lastForms["pwd/edit_allocate.do"]["pwd_type"], "1");
    // An empty remark goes as it is.
    EXPECT_EQ(lastForms["pwd/edit_allocate.do"]["pwd_user_name"], "");
    EXPECT_EQ(ui.alertText(), alert("参数错误"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    // The screen is still on top and told is 0, so a refused save neither pops nor tells the lists
    // to reload.
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(told, 0);
}

TEST_F(OneTimePasswordDetailsTest, ALostSessionShowsOnlyTheSessionDropsAlert) {
    // Installed before any request is made, so that the alerts raised through the screen services
    // are written to a log in place of being shown.
    auto screens = testing_support::RecordingScreenServices::install();
    open(entry("11", "1", kNowMillis + 110 * kMinuteMillis));
    // Both requests get the same lost-session reply, so saving and revealing are covered by one
    // screen; it is still open for the second tap.
    for (const char* path : {"pwd/edit_allocate.do", "pwd/pwd_no.do"})
        canned[path] = {{"rlt_code", "CM0003"}, {"rlt_msg", "登录已失效"}};
    ASSERT_TRUE(ui.tap("保存")) << ui.error();
    ui.settle();
    ASSERT_TRUE(ui.tap("查看密码")) << ui.error();
    ui.settle();
    // Two taps give two entries, one for each lost session. A further alert by the screen itself
    // would add to the log and fail the comparison.
    EXPECT_EQ(screens->log, (std::vector<std::string>{"alert:登录已失效", "alert:登录已失效"}));
    EXPECT_EQ(told, 0);
}
