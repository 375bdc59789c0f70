// The login screen through the driver, against the lock service emulator in process: typing
// limits, the order of the checks, the replies and what is stored (secrets only in the secure store).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Screens/StandInScreens.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Account/ForgetPasswordViewController.h"
#include "Classes/ViewControllers/Account/LogInViewController.h"
#include "Classes/ViewControllers/Account/RegisterOneViewController.h"
#include "Classes/ViewControllers/Home/HFLockerListViewCtr.h"
#include "Peers/LockService/LockService.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UIKit/Driver.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "tests/support/FileText.h"
#include "tests/support/ServiceTestSupport.h"
#include "tests/support/TypingCheck.h"

namespace {

using testing_support::fileText;
using namespace platform;
using nlohmann::json;

// Eleven digits starting with 1, the shape the screen accepts; the refused numbers further down
// differ by one digit too few or by a leading 2.
constexpr const char* kMobile = "13800138000";
// Eight characters, inside the 6 to 16 the screen lets through, so a sign-in with it reaches the
// service.
constexpr const char* kPassword = "lock2026";

// Each test gets its own fixture: a seeded emulator, and the login screen as the root of a
// navigation controller in a visible window. A test steers the replies by filling `replies` by
// path; whatever is not listed there is answered by the emulator.
class LogInViewControllerTest : public testing_support::ServiceTest {
  protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // The profile test compares these values with what the phone stores: the name returns as
        // nickName and the email as email, so a change here must be made there too.
        service.seed({{"users",
                       {{{"user_id", "1"},
                         {"account", kMobile},
                         {"password", kPassword},
                         {"name", "演示用户"},
                         {"mobile", kMobile},
                         {"email", "demo@example.com"},
                         {"role_code", "1"}}}}});
        // Canned replies first, then the emulator, in process.
        transport =
            InProcessTransport::install([this](const URLRequest& request, InProcessTransport::Responder r) {
                // Cutting the base address leaves a path such as "common/user/login", the form
                // used as key in `replies`. The URL has to be at least as long as the base, or
                // substr throws.
                const auto path = request.url.substr(std::string(kBase).size());
                // The map is read when a request arrives, not when the transport is installed, so
                // a test may add or replace a reply after SetUp. The match is on the exact path,
                // and a canned refusal still travels as HTTP 200 with its code in the body.
                if (auto it = replies.find(path); it != replies.end())
                    return r.respond(200, it->second.dump());
                testing_support::answerFromService(service, kBase, request, r);
            });
        ScreenMakers::registerScreens<HFLockerListViewCtr>();
        registerStandInScreens();
        ScreenMakers::registerScreens<LogInViewController>();
        ScreenMakers::registerScreens<ForgetPasswordViewController>();
        ScreenMakers::registerScreens<RegisterOneViewController>();
        login = ui::ViewController::create<LogInViewController>();
        nav = HFBaseNavigationController::create(login);
        window = ui::Window::create();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver.settle();
    }
    void TearDown() override {
        // Closes alerts a test left open. The loop also ends when the press fails, so an alert
        // without this button cannot keep it running forever.
        while (!driver.alertText().empty() && driver.pressAlert("确定")) {
        }
        // The screens leave the window before the base class takes down its own part, the reverse
        // of the order in SetUp.
        window->setRootViewController(nullptr);
        window.reset();
        ServiceTest::TearDown();
    }
    // Both fields are emptied first, so a test can call this in a loop without text left from the
    // previous turn. Typing goes through the driver and so meets the typing limits. A failed
    // ASSERT here leaves this helper, not the test that called it.
    void signIn(const std::string& mobile, const std::string& password) {
        driver.clear("iphoneField");
        driver.clear("passwordField");
        if (!mobile.empty()) {
            ASSERT_TRUE(driver.type("iphoneField", mobile)) << driver.error();
        }
        if (!password.empty()) {
            ASSERT_TRUE(driver.type("passwordField", password)) << driver.error();
        }
        ASSERT_TRUE(driver.tap("登录")) << driver.error();
    }
    // The alert on top after waiting for one (empty when none came), and the standard alert's text.
    std::string alertMessage() {
        // The result of the wait is not needed: after a timeout the text read next is empty and
        // the caller's comparison fails.
        driver.waitUntil([&] { return !driver.alertText().empty(); }, 30);
        return driver.alertText();
    }
    // The whole dump is compared, so another title or an additional button fails a test just as a
    // wrong message does.
    static std::string standardAlert(const std::string& message) {
        return "<alert>\n  \"温馨提示\"\n  \"" + message + "\"\n  [确定]\n";
    }
    // A missing key gives an empty optional, which is unequal to any text; EXPECT_FALSE on it
    // therefore means "not stored", not "stored as blank".
    std::optional<std::string> stored(const std::string& key) { return SaveUserDataHelp::readUserText(key); }
    // Class names from the root up, so the login screen comes first and the visible screen last.
    std::vector<std::string> stack() {
        std::vector<std::string> names;
        for (auto& vc : nav->viewControllers()) names.push_back(vc->className());
        return names;
    }

    // Declared before the screens, so it is destroyed after them.
    lockservice::LockService service;
    std::shared_ptr<LogInViewController> login;
    std::shared_ptr<BaseNavigationController> nav;
    ui::WindowPtr window;
    ui::Driver driver;
};

TEST_F(LogInViewControllerTest, TypingLimits) {
    // Each row is the field, what is typed and what stays. In the second row the letter, the dash
    // and the space drop out one by one and 13800 remains. The Chinese row keeps far more than 20
    // bytes of UTF-8, so the password limit does not count bytes.
    testing_support::expectTypingKeeps(
        driver, {
                    {"iphoneField", "138001380001", "13800138000"},  // a twelfth digit is refused
                    {"iphoneField", "13a8-0 0", "13800"},            // non-digits are refused
                    {"passwordField", "abcdefghijklmnopqrstu", "abcdefghijklmnopqrst"},  // 20 at most
                    {"passwordField", "密码密码密码密码密码密码密码密码密码密码多",
                     "密码密码密码密码密码密码密码密码密码密码"},
                });
    // Pasted text is judged whole: five digits pass, digits with a letter do not.
    login->iphoneField->setText("");
    // The range is a start and a length: {0, 0} inserts at the start, {5, 0} after the fifth
    // digit, and {4, 1} below removes the fifth digit.
    EXPECT_TRUE(login->iphoneField->replace({0, 0}, "12345"));
    EXPECT_FALSE(login->iphoneField->replace({5, 0}, "67a"));
    EXPECT_EQ(login->iphoneField->text(), "12345");
    // Deleting always passes.
    EXPECT_TRUE(login->iphoneField->replace({4, 1}, ""));
    EXPECT_EQ(login->iphoneField->text(), "1234");
    EXPECT_EQ(login->iphoneField->tag, 1001);
    EXPECT_EQ(login->passwordField->tag, 1002);
    EXPECT_TRUE(login->passwordField->secureTextEntry);
}

TEST_F(LogInViewControllerTest, ChecksRunInOrderAndStopAtTheFirstFailure) {
    struct Case {
        const char* mobile;
        const char* password;
        const char* message;
    };
    // Rows with two faults show the order: with both fields empty the number is reported, and a
    // ten-digit number with no password gets the number's message. The password is judged once the
    // number passes, first for being empty, then for its length.
    const Case cases[] = {
        {"", "", "手机号不能为空"},
        {"", "lock2026", "手机号不能为空"},
        {"1380013800", "", "请输入正确的手机号"},
        {"23800138000", "lock2026", "请输入正确的手机号"},
        {kMobile, "", "密码不能为空"},
        {kMobile, "12345", "密码输入错误,请输入6-16位字符"},
        {kMobile, "12345678901234567", "密码输入错误,请输入6-16位字符"},  // 17 can be typed, not sent
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mobile) + " / " + c.password);
        signIn(c.mobile, c.password);
        EXPECT_EQ(alertMessage(), standardAlert(c.message));
        // Neighbouring rows can expect the same message, so an alert left open could pass for the
        // next row's.
        ASSERT_TRUE(driver.pressAlert("确定"));
    }
    // These checks happen on the phone: no row sends a request, and the number is not stored
    // either, unlike after a refusal by the service.
    EXPECT_TRUE(transport->requests().empty());
    EXPECT_FALSE(stored("iphoneNumber"));
}

TEST_F(LogInViewControllerTest, AWrongPasswordIsRefusedWithTheServersMessage) {
    // An alias is set beforehand so that the empty one checked below shows it was cleared.
    PushClient::shared().setAlias("old");
    signIn(kMobile, "wrong-pass");
    EXPECT_EQ(alertMessage(), standardAlert("账号或密码错误"));
    // The reply's code is stored even for a refusal, and so is the number; the token and the
    // password are not.
    EXPECT_EQ(stored("tokeState"), "U02031");
    EXPECT_EQ(stored("iphoneNumber"), kMobile);
    EXPECT_FALSE(stored("token"));
    EXPECT_FALSE(stored("password"));
    EXPECT_EQ(PushClient::shared().alias(), "");
    EXPECT_EQ(stack(), std::vector<std::string>{"LogInViewController"});
    EXPECT_TRUE(login->requestUrls().empty());
}

// A session code's drop shows the message; the screen adds no alert of its own after it.
TEST_F(LogInViewControllerTest, ASessionCodeShowsOnlyTheSessionDropsMessage) {
    for (const char* code : {"CM0001", "CM0003"}) {
        SCOPED_TRACE(code);
        // The list gathers alerts across turns; without this the count of one would fail for the
        // second code.
        screens->alerts.clear();
        // The canned reply wins over the emulator, so the right password is refused here too.
        replies["common/user/login"] = {{"rlt_code", code}, {"rlt_msg", "登录失效"}};
        signIn(kMobile, kPassword);
        runUntil([&] { return !screens->alerts.empty(); }, 10);
        // Gives a second alert the chance to appear before the alerts are counted.
        driver.settle();
        EXPECT_EQ(driver.alertText(), "");
        ASSERT_EQ(screens->alerts.size(), 1u);
        EXPECT_EQ(screens->alerts.front().message, "登录失效");
        EXPECT_TRUE(screens->pressAlert());
        EXPECT_FALSE(stored("tokeState"));  // the drop ran
        EXPECT_EQ(stack(), std::vector<std::string>{"LogInViewController"});
    }
}

TEST_F(LogInViewControllerTest, TheRightPasswordStoresTheSessionAndOpensTheDeviceList) {
    signIn(kMobile, kPassword);
    ASSERT_TRUE(driver.waitFor("设备列表")) << driver.dump();
    // The list is pushed over the login screen, which stays underneath as the root.
    EXPECT_EQ(stack(), (std::vector<std::string>{"LogInViewController", "HFLockerListViewCtr"}));
    EXPECT_TRUE(nav->isNavigationBarHidden());

    const auto sent = fieldsOf(0);
    EXPECT_EQ(requestedPaths().front(), "common/user/login");
    EXPECT_EQ(sent.at("account"), kMobile);
    EXPECT_EQ(sent.at("password"), kPassword);
    EXPECT_EQ(sent.at("source"), "24");
    EXPECT_EQ(sent.at("phone_sn"), stored("uniqueIdentification"));
    EXPECT_EQ(requestedPaths().at(1), "common/user/view.do");

    EXPECT_EQ(stored("tokeState"), "KX0000");
    EXPECT_EQ(stored("userId"), "1");
    EXPECT_EQ(stored("password"), kPassword);
    ASSERT_TRUE(stored("token"));
    // The nickname and getTokenTime come with the profile reply, the second request; when that
    // fails they stay unset while the token is kept.
    EXPECT_EQ(stored("nickName"), "演示用户");
    EXPECT_EQ(stored("userName"), kMobile);
    EXPECT_EQ(stored("mobile"), kMobile);
    EXPECT_EQ(stored("email"), "demo@example.com");
    EXPECT_EQ(stored("installUser"), "1");
    EXPECT_TRUE(stored("getTokenTime"));
    // The alias is the user's id, here "1", not the mobile number.
    EXPECT_EQ(PushClient::shared().alias(), "1");
    EXPECT_GE(PushClient::shared().registrations(), 1);
}

TEST_F(LogInViewControllerTest, SecretsStayInTheSecureStore) {
    // Logging starts before the sign-in so that the requests reach a log file for the scan below
    // to read.
    DDLoggerHelper::shareHelper()->initailzeLoggerHelper();
    driver.type("iphoneField", kMobile);
    driver.type("passwordField", kPassword);
    EXPECT_EQ(driver.dump().find(kPassword), std::string::npos);
    ASSERT_TRUE(driver.tap("登录"));
    ASSERT_TRUE(driver.waitFor("设备列表")) << driver.dump();
    const auto token = *stored("token");
    // The scan reads files from disk, so pending log lines must be written first.
    DDLoggerHelper::shareHelper()->fileLogger()->waitForWrites();
    // Guards against an empty proof: with no log on disk, the searches for the secrets would find
    // nothing and pass.
    bool sawLog = false;
    EXPECT_FALSE(Preferences::standard().stringForKey("password"));
    EXPECT_FALSE(Preferences::standard().stringForKey("token"));
    for (const auto& entry : fs::recursive_directory_iterator(home())) {
        if (!entry.is_regular_file()) continue;
        const auto text = fileText(entry.path());
        if (entry.path().parent_path().filename() == "Keychain") {
            // The mask leaves the nine permission bits, which must be exactly read and write for
            // the owner (0600). These files are skipped by the text search, since the secrets
            // belong there.
            EXPECT_EQ(fs::status(entry.path()).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write);
            continue;
        }
        sawLog = sawLog || text.find("login") != std::string::npos;
        EXPECT_EQ(text.find(kPassword), std::string::npos) << entry.path();
        EXPECT_EQ(text.find(token), std::string::npos) << entry.path();
    }
    EXPECT_TRUE(sawLog);  // the request log was written, without them
}

// A success without the user and the token signs nobody in: it is told as a reply that is not JSON,
// stores nothing of a session and asks for no profile.
TEST_F(LogInViewControllerTest, ASuccessWithoutTheUserOrTheTokenIsToldAndStoresNothing) {
    // The list row holds both values, so it is the shape of the data that is refused. The null row
    // stands for a reply with no data key at all.
    const std::pair<const char*, json> cases[] = {
        {"no token", {{"user_id", "9"}}},
        {"no user", {{"access_token", "t-9"}}},
        {"data a list", json::array({{{"user_id", "9"}, {"access_token", "t-9"}}})},
        {"no data", nullptr},
    };
    for (const auto& [what, data] : cases) {
        SCOPED_TRACE(what);
        json reply = {{"rlt_code", "KX0000"}, {"rlt_msg", "ok"}};
        if (!data.is_null()) reply["data"] = data;
        replies["common/user/login"] = reply;
        signIn(kMobile, kPassword);
        EXPECT_EQ(alertMessage(), standardAlert("请求异常，请稍后重试！"));
        ASSERT_TRUE(driver.pressAlert("确定")) << driver.error();
        // Not even the success code is kept, although a refused password does leave its code in
        // tokeState.
        for (const char* key : {"userId", "token", "password", "tokeState"}) EXPECT_FALSE(stored(key)) << key;
        EXPECT_EQ(stack(), std::vector<std::string>{"LogInViewController"});
    }
    // The requests of all four turns are looked at together; a profile request in any of them
    // would show here.
    for (const auto& path : requestedPaths()) EXPECT_EQ(path, "common/user/login");
}

TEST_F(LogInViewControllerTest, AFailedProfileStillOpensTheDeviceList) {
    // Login itself still goes to the emulator, as its path has no canned reply.
    replies["common/user/view.do"] = {{"rlt_code", "U09999"}, {"rlt_msg", "资料不可用"}};
    signIn(kMobile, kPassword);
    ASSERT_TRUE(driver.waitFor("设备列表")) << driver.dump();
    EXPECT_TRUE(stored("token"));
    EXPECT_FALSE(stored("nickName"));
    EXPECT_FALSE(stored("getTokenTime"));
}

TEST_F(LogInViewControllerTest, ReturningToTheScreenFillsTheNumberAndEmptiesThePassword) {
    // The refused attempt leaves the number stored, which the return to the screen relies on.
    signIn(kMobile, "wrong-pass");
    EXPECT_EQ(alertMessage(), standardAlert("账号或密码错误"));
    ASSERT_TRUE(driver.pressAlert("确定"));
    // With the field emptied, the number seen after coming back must have been filled in anew.
    driver.clear("iphoneField");
    ASSERT_TRUE(driver.tap("忘记密码")) << driver.error();
    driver.settle();
    EXPECT_EQ(stack(), (std::vector<std::string>{"LogInViewController", "ForgetPasswordViewController"}));
    EXPECT_TRUE(std::dynamic_pointer_cast<ForgetPasswordViewController>(nav->topViewController()));
    nav->pop(false);
    driver.settle();
    EXPECT_EQ(login->iphoneField->text(), kMobile);
    EXPECT_EQ(login->passwordField->text(), "");

    ASSERT_TRUE(driver.tap("立即注册")) << driver.error();
    driver.settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<RegisterOneViewController>(nav->topViewController()));
}

TEST_F(LogInViewControllerTest, TheKeyboardLiftsTheForm) {
    // Taken before the keyboard shows, as both expected positions are worked out from the form's
    // height at rest.
    const auto formHeight = login->backImgView->frame().height();
    ASSERT_TRUE(driver.tap("iphoneField"));
    EXPECT_EQ(login->logoView->frame().y(), 0);
    // The form's lower edge rests on the keyboard's upper edge, and the logo moves from 80 to the
    // top to make room. Giving up the focus puts the form back on the bottom of the screen.
    EXPECT_EQ(login->backImgView->frame().y(), ui::Screen::height() - ui::Keyboard::kHeight - formHeight);
    login->resigneAllTextField();
    EXPECT_EQ(login->logoView->frame().y(), 80);
    EXPECT_EQ(login->backImgView->frame().y(), ui::Screen::height() - formHeight);
}

}  // namespace
