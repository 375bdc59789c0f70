// The system settings through the driver against the lock service emulator in process: the rows,
// the screens they open with their usage events, the nickname row kept current, and the logout.
#include <gtest/gtest.h>

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Account/AboutViewController.h"
#include "Classes/ViewControllers/Account/HFChangeIphoneNumberViewController.h"
#include "Classes/ViewControllers/Account/HFChangeLogInPassWordViewController.h"
#include "Classes/ViewControllers/Account/HFChangeUserNameViewController.h"
#include "Classes/ViewControllers/Account/HFForgetGestruePassWordViewController.h"
#include "Classes/ViewControllers/Account/HFGestruePassWordViewController.h"
#include "Classes/ViewControllers/Account/HFHelpAndAboutZKViewController.h"
#include "Classes/ViewControllers/Account/HFSystemSettingViewCtr.h"
#include "Classes/Views/FormCells.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/Services/StatisticsClient.h"
#include "tests/Classes/ViewControllers/Account/AccountFormTestSupport.h"

namespace {

using namespace account_test;

// Opens the system settings above the login screen with a signed-in account and follows each tap
// to what it causes: a usage event, another screen, or the logout request. SetUp signs in at the
// service and stores the account on the phone, so both sides can be examined after a logout:
// sessionAlive() asks the service, while SaveUserDataHelp and SecureStore show what the phone
// still has. The fixture keeps its own copy of the token because the phone's copy is gone by then.
// Events are compared through newEvents(), which a test calls once beforehand to discard those of
// opening the screen.
constexpr const char* kSettingsLogoutPath = "common/user/logout.do";

class SystemSettingsTest : public AccountFormTest {
  protected:
    void SetUp() override {
        AccountFormTest::SetUp();
        // The rows hold their targets as class names, so every screen a row can open must be
        // registered before it is tapped.
        ScreenMakers::registerScreens<HFSystemSettingViewCtr, HFChangeUserNameViewController,
                                      HFForgetGestruePassWordViewController,
                                      HFChangeLogInPassWordViewController, HFGestruePassWordViewController,
                                      HFHelpAndAboutZKViewController, AboutViewController>();
        token = testing_support::storeSignIn(service, kMobile, "1", kPassword);
        SaveUserDataHelp::saveUserMessage(kMobile, "iphoneNumber");
    }
    std::shared_ptr<HFSystemSettingViewCtr> open() {
        // Opened by name with a parameter, which has to arrive in the controller's field
        // isFromFirstUsedLocker.
        return push<HFSystemSettingViewCtr>("HFSystemSettingViewCtr", {{"isFromFirstUsedLocker", true}});
    }
    // The usage events sent since the last call.
    std::vector<std::string> newEvents() {
        // seenEvents marks how far the log has been read. With 3 events seen and 5 in the log, the
        // last two are returned and the mark moves to 5. The log must not get shorter during a
        // test, or the start of the range would lie beyond its end.
        const auto all = platform::StatisticsClient::shared().eventIds();
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(seenEvents), all.end());
        seenEvents = all.size();
        return fresh;
    }
    // Uses the fixture's token, not the one on the phone, so it can still tell whether the service
    // has ended the session after the phone has been wiped.
    bool sessionAlive() {
        return service.call("common/user/view.do", {{"access_token", token}, {"phone_sn", "SN"}})
                   .value("rlt_code", "") == "KX0000";
    }
    // The space at the front belongs to the row's text. When the test holds the logout request
    // back, this returns while the request is still waiting for its reply.
    void confirmLogout() {
        ASSERT_TRUE(ui.tap(" 退出登录")) << ui.error();
        EXPECT_NE(ui.alertText().find("你是否确定注销，注销后所有的用户信息都将会没有"), std::string::npos);
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        ui.settle();
    }

    std::string token;
    std::size_t seenEvents = 0;
};

TEST_F(SystemSettingsTest, ListsTheRowsWithTheirIconsAndScreens) {
    auto settings = open();
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isFromFirstUsedLocker);
    EXPECT_TRUE(dumpHas("\"系统设置\""));
    struct Row {
        const char *text, *icon, *screen;
    };
    // The spaces are part of the texts. No nickname has been saved, so the first row ends after
    // its label, while the number comes from what SetUp stored.
    const std::vector<std::vector<Row>> expected{
        {{" 用户名   ", "username_systemSetting", "HFChangeUserNameViewController"},
         {" 手机号码   13800138000", "iphoneNumber_systemSetting", "HFForgetGestruePassWordViewController"}},
        {{" 登录密码", "logIn_passWord_systemSetting", "HFChangeLogInPassWordViewController"},
         {" 手势密码", "gestion_passWord_systemSetting", "HFGestruePassWordViewController"}},
        {{" 关于岚启", "about_ZK_systemSetting", "HFHelpAndAboutZKViewController"},
         {" 关于版本", "versionUpdata_systemSetting", "AboutViewController"}},
        {{" 退出登录", "logOut_systemSetting", nullptr}},
    };
    ASSERT_EQ(settings->tableView->numberOfSections(), 4);
    for (int section = 0; section < 4; ++section) {
        const auto& rows = expected[static_cast<std::size_t>(section)];
        ASSERT_EQ(settings->tableView->numberOfRows(section), static_cast<int>(rows.size()));
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            const auto& want = rows[static_cast<std::size_t>(row)];
            SCOPED_TRACE(want.text);
            const auto& dictionary =
                *settings->dataArrays[static_cast<std::size_t>(section)][static_cast<std::size_t>(row)];
            EXPECT_EQ(dictionary.value("userLabelText", ""), want.text);
            EXPECT_EQ(dictionary.value("headImg", ""), want.icon);
            // The logout row leads to no screen, and for it the key must be absent altogether. The
            // other rows must have it.
            EXPECT_EQ(dictionary.contains("Controller"), want.screen != nullptr);
            if (want.screen) {
                EXPECT_EQ(dictionary["Controller"], want.screen);
            }
            // The dictionary has been compared above; now the cell has to show the same. The
            // checked cast makes a cell of another class fail here.
            auto cell = std::dynamic_pointer_cast<HFMembersTableViewCell>(
                settings->tableView->cellForRow({section, row}));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->centerLabel->text(), want.text);
            EXPECT_EQ(cell->headImg->image ? cell->headImg->image->name() : "", want.icon);
            // The line is hidden under the last row of each section. With two rows that is row 1;
            // the logout row is alone in its section, so its own line is hidden.
            EXPECT_EQ(cell->bottomImg->isHidden(), row + 1 == static_cast<int>(rows.size()));
        }
    }
    EXPECT_TRUE(paths.empty());
}

TEST_F(SystemSettingsTest, EveryRowOpensItsScreenAfterItsEvent) {
    // Saved before the screen opens, because the row's text is put together then. A later change
    // would need the notification.
    SaveUserDataHelp::saveUserMessage("小明", "nickName");
    auto settings = open();
    newEvents();
    struct Case {
        const char* row;
        const char* screen;
        std::vector<std::string> events;
    };
    // The first three rows send no event, and the other three send one each. Since newEvents()
    // moves its mark in every round, an event too many would show up at its own row.
    const Case cases[] = {
        {" 用户名   小明", "HFChangeUserNameViewController", {}},
        {" 手机号码   13800138000", "HFForgetGestruePassWordViewController", {}},
        {" 登录密码", "HFChangeLogInPassWordViewController", {}},
        {" 手势密码", "HFGestruePassWordViewController", {"060101"}},
        {" 关于岚启", "HFHelpAndAboutZKViewController", {"060102"}},
        {" 关于版本", "AboutViewController", {"060103"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_TRUE(ui.tap(c.row)) << ui.error();
        ui.settle();
        EXPECT_EQ(stack().back(), c.screen);
        EXPECT_EQ(newEvents(), c.events);
        // top() gives null when another kind of screen is on top, so this block and the next run
        // only for their own rows.
        if (auto name = top<HFChangeUserNameViewController>()) {
            EXPECT_EQ(name->changeName, 1);
        }
        if (auto about = top<HFHelpAndAboutZKViewController>()) {
            EXPECT_EQ(about->webType(), 1);
            EXPECT_EQ(about->title(), "关于岚启");
            // The page loads after the screen has been pushed, so the address is compared once
            // loading has ended.
            ASSERT_TRUE(runUntil([&] { return !about->htmlWebView->isLoading(); }));
            EXPECT_EQ(about->htmlWebView->url(), std::string(kBase) + "vdr/qa/about_us.html");
        }
        // Goes back to the same settings screen after each row, so that the next row can be tapped
        // and the stack doesn't grow.
        nav->popTo(settings, false);
        ui.settle();
    }
    // The screen behind the about row was opened with web type 1 and must have loaded
    // about_us.html alone.
    EXPECT_EQ(count("vdr/qa/flock.html"), 0);
    ASSERT_TRUE(ui.tap("back")) << ui.error();
    ui.settle();
    EXPECT_EQ(stack(), std::vector<std::string>{"LogInViewController"});
}

TEST_F(SystemSettingsTest, TheNicknameRowFollowsItsNotificationBeforeTheUserComesBack) {
    auto settings = open();
    // Another screen covers the settings, so the notification reaches them while they aren't on
    // show.
    nav->push(ScreenMakers::make("AboutViewController"), false);
    ui.settle();
    SaveUserDataHelp::saveUserMessage("新名字", "nickName");
    SaveUserDataHelp::saveUserMessage("13900139000", "iphoneNumber");
    // Posted after both values have been saved, because the notification is sent without them and
    // the rows are filled from the store. The data is compared without settling, so it must be
    // updated during the post. The number row is refreshed too, although the notification is named
    // after the nickname.
    platform::NotificationCenter::defaultCenter().post(HFSystemSettingViewCtr::kNickNameChanged);
    EXPECT_EQ(settings->dataArrays[0][0]->value("userLabelText", ""), " 用户名   新名字");
    EXPECT_EQ(settings->dataArrays[0][1]->value("userLabelText", ""), " 手机号码   13900139000");
    nav->pop(false);
    ui.settle();
    EXPECT_TRUE(dumpHas(" 用户名   新名字"));
}

TEST_F(SystemSettingsTest, CancellingTheLogoutSendsNothing) {
    open();
    newEvents();
    ASSERT_TRUE(ui.tap(" 退出登录")) << ui.error();
    // The event belongs to the tap on the row, not to the logout: it has been sent before the user
    // chooses in the dialog.
    EXPECT_EQ(newEvents(), std::vector<std::string>{"050601"});
    ASSERT_TRUE(ui.pressAlert("取消")) << ui.error();
    ui.settle();
    EXPECT_EQ(count(kSettingsLogoutPath), 0);
    EXPECT_EQ(stack().back(), "HFSystemSettingViewCtr");
    EXPECT_TRUE(sessionAlive());
}

// The account is gone from the phone before "退出成功" tells it: quitting under the dialog leaves
// nothing of the session behind.
TEST_F(SystemSettingsTest, ALogoutWipesTheSessionThenShowsItsDialogUntilClosedThenTheLoginScreen) {
    open();
    // Holding the reply keeps the screen in its waiting state, so the busy sign and the form that
    // was sent can be examined.
    hold(kSettingsLogoutPath);
    confirmLogout();
    EXPECT_TRUE(ui.exists("<busy>"));
    EXPECT_EQ(lastForms[kSettingsLogoutPath]["access_token"], token);
    EXPECT_EQ(lastForms[kSettingsLogoutPath]["source"], "24");
    release(kSettingsLogoutPath);
    ui.settle();
    EXPECT_FALSE(ui.exists("<busy>"));
    // A whole day passes and the dialog is still there. The checks up to the confirmation run
    // while it is open, which shows that the wipe doesn't wait for "确定".
    runFor(24 * 3600);
    EXPECT_EQ(alertMessage(), "退出成功");
    EXPECT_EQ(stack().back(), "HFSystemSettingViewCtr");
    EXPECT_FALSE(sessionAlive());
    for (const char* key : {"token", "userId", "password"})
        EXPECT_FALSE(SaveUserDataHelp::readUserText(key)) << key;
    // The secure store is read directly as well, so the result doesn't depend on what readUserText
    // looks at.
    EXPECT_EQ(platform::SecureStore::shared().get("password"), std::nullopt);
    EXPECT_EQ(platform::SecureStore::shared().get("token"), std::nullopt);
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    EXPECT_EQ(stack(), std::vector<std::string>{"LogInViewController"});
    EXPECT_EQ(alertMessage(), "");
}

TEST_F(SystemSettingsTest, AFailureKeepsTheSessionAndASecondAttemptSendsAgain) {
    open();
    // The prepared reply serves one request only. The second attempt gets the service's real
    // answer without any further setup.
    service.setNextReply(kSettingsLogoutPath, "KX1005", "退出失败");
    confirmLogout();
    EXPECT_EQ(alertMessage(), "退出失败");
    EXPECT_TRUE(dismissTheOnlyAlert());
    // The refusal was only a prepared reply, so the service still knows the session, and the phone
    // has to keep its token for the next attempt.
    EXPECT_TRUE(sessionAlive());
    EXPECT_EQ(SaveUserDataHelp::readUserText("token"), token);
    EXPECT_EQ(stack().back(), "HFSystemSettingViewCtr");

    confirmLogout();
    EXPECT_EQ(alertMessage(), "退出成功");
    EXPECT_EQ(count(kSettingsLogoutPath), 2);
    EXPECT_FALSE(sessionAlive());
}

// A lost session shows the session drop's message only, and its "确定" leads to the login screen.
TEST_F(SystemSettingsTest, ALostSessionBringsNoAlertOfTheScreensOwn) {
    open();
    service.setNextReply(kSettingsLogoutPath, "CM0001", "登录失效");
    confirmLogout();
    EXPECT_EQ(alertMessage(), "登录失效");
    // There must be exactly one alert to dismiss; a failure message from the settings screen would
    // be a second one.
    EXPECT_TRUE(dismissTheOnlyAlert());
    EXPECT_EQ(stack(), std::vector<std::string>{"LogInViewController"});
}

TEST_F(SystemSettingsTest, WithoutATokenNothingIsSent) {
    // Removed before the screen opens. The question still appears and can be confirmed, but after
    // that nothing happens: no request, no alert, no other screen.
    SaveUserDataHelp::removeUser("token");
    open();
    confirmLogout();
    EXPECT_EQ(count(kSettingsLogoutPath), 0);
    EXPECT_EQ(alertMessage(), "");
    EXPECT_EQ(stack().back(), "HFSystemSettingViewCtr");
}

TEST_F(SystemSettingsTest, TheViewModelGivesTheDataOrNullAfterItsAlert) {
    auto settings = open();
    // A model separate from the screen's own, so its callback can be watched directly. It is given
    // the settings screen, whose list of requests is checked at the end of each case.
    auto model = HFSystemSettingVCModel::create();
    model->setCurrentViewController(settings);
    struct Case {
        const char *code, *message, *shown;
        bool answered;
    };
    // A message of blanks is replaced by the general network text. The row without a code uses the
    // service's real reply and so ends the session; the last row still works because its reply is
    // prepared.
    const Case cases[] = {
        {"KX1005", "退出失败", "退出失败", false},
        {"KX1005", " ", "网络请求出错了", false},
        {nullptr, nullptr, "", true},
        {"CM0001", "登录失效", "登录失效", false},  // the session drop's own message
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code ? c.code : "success");
        if (c.code) service.setNextReply(kSettingsLogoutPath, c.code, c.message);
        // The optional tells a callback that hasn't run from one that ran with a JSON null, which
        // is what each failure hands over.
        std::optional<nlohmann::json> data;
        model->userLogoutParam({{"access_token", token}}, [&](const nlohmann::json& d) { data = d; });
        // The callback writes to a local variable by reference, so the loop must not go on before
        // it has run.
        ASSERT_TRUE(runUntil([&] { return data.has_value(); }));
        EXPECT_EQ(alertMessage(), c.shown);
        if (*c.shown) {
            ASSERT_TRUE(ui.pressAlert("确定"));
        }
        if (!c.answered) {
            EXPECT_TRUE(data->is_null());
        }
        // A finished request, successful or not, must leave no entry behind in the screen's list.
        EXPECT_TRUE(settings->requestUrls().empty());
        if (c.answered) {
            EXPECT_FALSE(sessionAlive());
        }
    }
}

}  // namespace
