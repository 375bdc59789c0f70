// The launch decision from the stored session, and the background refresh with its replies.
#include <gtest/gtest.h>

#include <cstdio>

#include "Classes/Core/Launch/LaunchModel.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/Services/PushClient.h"
#include "tests/Classes/Core/ScreenTestSupport.h"
#include "tests/support/ServiceTestSupport.h"

using namespace platform;
using nlohmann::json;

namespace {

// One run of the launch completion, kept as class names so that the tests can compare plain text.
// An empty string stands for a null controller.
struct Call {
    std::string root, pushed;
};

// Runs a launch against the test transport and keeps what the completion was given in `calls`. The
// tests then compare those calls with the requests sent, the statistics events, the push alias and
// the stored values.
class LaunchModelTest : public testing_support::ServiceTest {
  protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // The makers are registered under the names the tests later expect as class names, so a
        // launch that asks for either screen gets a test screen.
        ScreenMakers::registerMaker("LogInViewController", [](const json&) {
            return ui::ViewController::create<screen_test::LoginScreen>();
        });
        ScreenMakers::registerMaker("HFLockerListViewCtr", [](const json&) {
            return ui::ViewController::create<screen_test::LockListScreen>();
        });
        // A known alias makes a cleared one ("") distinguishable from one the launch left alone.
        PushClient::shared().setAlias("old-alias");
        // Moves well past the starting time, so that a token time up to 9000 s in the past still
        // lies after the moment the test clock began at.
        clock().advanceTo(clock().now() + 100000 * kMicrosPerSecond);
    }
    // Writes the four values of a signed-in user. "tokeState" and "getTokenTime" are left out on
    // purpose: each test sets them itself, because they decide what the launch does with the
    // session.
    static void storeSession() {
        SaveUserDataHelp::saveUserMessage("tok-1", "token");
        SaveUserDataHelp::saveUserMessage("7", "userId");
        SaveUserDataHelp::saveUserMessage("secret-pw", "password");
        SaveUserDataHelp::saveUserMessage("13800000000", "iphoneNumber");
    }
    // "getTokenTime" as the application writes it, `age` seconds ago.
    void storeTokenAge(double age) {
        char text[64];
        // `%f` writes seconds with six decimals: at 1000.5 with an age of 100 the stored text is
        // "900.500000".
        std::snprintf(text, sizeof text, "%f", loop().nowSeconds() - age);
        SaveUserDataHelp::saveUserMessage(std::string(text), "getTokenTime");
    }
    void launch() {
        // The completion can run again after this method has returned, when the background refresh
        // is refused. It therefore records into the fixture's member and not into a local.
        LaunchModel::create()->launchFinshWithRootViewController(
            [this](ui::ViewControllerPtr root, ui::ViewControllerPtr pushed) {
                calls.push_back({root ? root->className() : "", pushed ? pushed->className() : ""});
            });
    }
    // Empty when nothing is stored. `EXPECT_FALSE(stored(...))` thus means the key is absent; a
    // stored empty text would fail it.
    std::optional<std::string> stored(const std::string& key) { return SaveUserDataHelp::readUserText(key); }

    std::vector<Call> calls;
};

// Negative, so it cannot be mistaken for an age used in the table.
constexpr double kNoTime = -1;

// The first fields set up the store, the ones from `request` on are the expected outcome.
struct Case {
    const char* name;
    bool session;
    // `nullopt` leaves the key unset, while "" stores an empty text. The table expects the same of
    // both: the lock list, and no request.
    std::optional<std::string> state;
    double tokenAge;      // seconds since "getTokenTime"; kNoTime: none stored
    bool withPassword;    // "password" stored
    const char* request;  // path sent, or "" for none
    bool lockList;        // the lock list is pushed over the login screen
    bool aliasCleared;
};

// With a session and the state KX0000 the token's age picks the request: up to and including 7200
// s the token is checked, at 7201 s or with no time stored the user is signed in again, and
// without a password nothing is sent. A missing or empty state still opens the lock list but sends
// nothing. Any other state in the table, or no session at all, leaves the login screen alone and
// clears the alias.
TEST_F(LaunchModelTest, DecisionTable) {
    const Case cases[] = {
        {"no session", false, "KX0000", 10, true, "", false, true},
        {"no session, no state", false, std::nullopt, 10, true, "", false, true},
        {"fresh token", true, "KX0000", 7199, true, "blm/token/checktoken", true, false},
        {"exactly 7200 s", true, "KX0000", 7200, true, "blm/token/checktoken", true, false},
        {"just over 7200 s", true, "KX0000", 7201, true, "system/user/login", true, false},
        {"no token time", true, "KX0000", kNoTime, true, "system/user/login", true, false},
        {"old token, no password", true, "KX0000", 9000, false, "", true, false},
        {"no state", true, std::nullopt, 10, true, "", true, false},
        {"empty state", true, "", 10, true, "", true, false},
        {"session lost state", true, "CM0001", 10, true, "", false, true},
        {"refused state", true, "U02031", 10, true, "", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one fixture, so each starts by undoing what the previous one stored. The
        // transport keeps its list of requests, which is why its length is noted here and cut off
        // below.
        SaveUserDataHelp::removeAllMassage();
        PushClient::shared().setAlias("old-alias");
        const auto sentBefore = transport->requests().size();
        calls.clear();
        if (c.session) storeSession();
        // Has to follow `storeSession()`, which writes a password each time.
        if (!c.withPassword) SaveUserDataHelp::removeUser("password");
        if (c.state) SaveUserDataHelp::saveUserMessage(*c.state, "tokeState");
        if (c.tokenAge != kNoTime) storeTokenAge(c.tokenAge);

        launch();

        // The loop has not run since `launch()`, so the completion must have been called before it
        // returned, without waiting for a reply. The size is asserted because `calls[0]` is read
        // next.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].root, "LogInViewController");
        EXPECT_EQ(calls[0].pushed, c.lockList ? "HFLockerListViewCtr" : "");
        // Gives the background refresh time to send its request before the paths are read.
        runFor(1);
        auto paths = requestedPaths();
        // Drops the requests of earlier rows: with two sent before, the first two paths go and
        // this row's remain.
        paths.erase(paths.begin(), paths.begin() + static_cast<std::ptrdiff_t>(sentBefore));
        // Tests the first character, which is the terminating zero when the row expects no
        // request.
        if (*c.request)
            EXPECT_EQ(paths, std::vector<std::string>{c.request});
        else
            EXPECT_TRUE(paths.empty());
        EXPECT_EQ(PushClient::shared().alias(), c.aliasCleared ? "" : "old-alias");
        // A session refused before this launch is ended as a dropped one; its number stays for the login.
        if (c.session && !c.lockList) {
            // Reached by the rows with the states CM0001 and U02031.
            EXPECT_FALSE(stored("token"));
            EXPECT_FALSE(stored("tokeState"));
            EXPECT_EQ(stored("iphoneNumber"), "13800000000");
        }
    }
}

TEST_F(LaunchModelTest, StoresTheDeviceIdentifier) {
    // Creating the model is enough to store the identifier; no launch is needed. The requests
    // later carry it as "phone_sn".
    LaunchModel::create();
    ASSERT_TRUE(stored("uniqueIdentification"));
    EXPECT_FALSE(stored("uniqueIdentification")->empty());
}

TEST_F(LaunchModelTest, SignInSuccessRenewsTheSession) {
    storeSession();
    SaveUserDataHelp::saveUserMessage("KX0000", "tokeState");
    // 8000 s is over the 7200 s limit, so the launch signs in with the stored number and password
    // instead of checking the token.
    storeTokenAge(8000);
    replies["system/user/login"] = {{"rlt_code", "KX0000"},
                                    {"data",
                                     {{"user_id", "7"},
                                      {"access_token", "tok-2"},
                                      {"account", "13800000000"},
                                      {"name", "小王"},
                                      {"header_img", "h.png"},
                                      {"role_code", "20"}}}};
    launch();
    // The refresh goes on after `launch()` returns, so the test waits for its event before it
    // looks at the store.
    ASSERT_TRUE(runUntil([&] { return !events().empty(); }));
    const auto fields = fieldsOf(0);
    EXPECT_EQ(fields.at("mobile"), "13800000000");
    EXPECT_EQ(fields.at("password"), "secret-pw");
    EXPECT_EQ(fields.at("phone_sn"), *stored("uniqueIdentification"));

    // Still one call: a successful sign-in leaves the screens as they were set at launch.
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(events(), std::vector<std::string>{"010101"});
    // The reply's token replaces "tok-1". Its other fields are stored under different names:
    // "name" as "nickName", "account" as "userName" and "role_code" as "installUser".
    EXPECT_EQ(stored("token"), "tok-2");
    EXPECT_EQ(stored("nickName"), "小王");
    EXPECT_EQ(stored("userName"), "13800000000");
    EXPECT_EQ(stored("installUser"), "20");
    // The stored time was 8000 s old, so being within 1 s of now shows that the sign-in wrote it
    // anew.
    EXPECT_NEAR(LaunchModel::storedTokenTime(), loop().nowSeconds(), 1);
    EXPECT_EQ(PushClient::shared().alias(), "7");
    EXPECT_GE(PushClient::shared().registrations(), 1);
    // The secrets stay in the secure store.
    EXPECT_FALSE(Preferences::standard().stringForKey("token"));
    EXPECT_FALSE(Preferences::standard().stringForKey("password"));
    EXPECT_TRUE(screens->alerts.empty());
}

// One reply to the background refresh and what must follow. `tokenAge` has to suit `path`: 100
// leads to the token check, 8000 to the sign-in.
struct ReplyCase {
    const char* name;
    double tokenAge;
    const char* path;
    std::optional<json> reply;  // none: no reply at all
    const char* event;
    bool secondCall;  // the completion runs again with the login screen alone
    const char* told = nullptr;  // the alert over it
    bool unreadable = false;     // a success that cannot be read: as no reply, the state cleared
};

// In the expected events 0101 belongs to the sign-in and 0114 to the check; the ending 01 is a
// success, 02 a refusal and 03 no reply that could be used. Only the refusals end the session.
TEST_F(LaunchModelTest, RefreshReplies) {
    const ReplyCase cases[] = {
        {"sign-in refused", 8000, "system/user/login", json{{"rlt_code", "U02031"}, {"rlt_msg", "密码错误"}},
         "010102", true},
        {"sign-in without reply", 8000, "system/user/login", std::nullopt, "010103", false},
        {"check passed", 100, "blm/token/checktoken", json{{"rlt_code", "KX0000"}}, "011401", false},
        // The token refused is the session's end too, told in the application's own words: the check's
        // message names the token, which the user never sees.
        {"check refused", 100, "blm/token/checktoken", json{{"rlt_code", "KX4100"}, {"rlt_msg", "令牌无效"}},
         "011402", true, "登录已失效，请重新登录"},
        {"check expired", 100, "blm/token/checktoken", json{{"rlt_code", "KX4101"}, {"rlt_msg", "令牌已过期"}},
         "011402", true, "登录已失效，请重新登录"},
        // Not judged, but the service's word that the session is gone is told, as the first screens'
        // requests tell it.
        {"check answered CM0001", 100, "blm/token/checktoken", json{{"rlt_code", "CM0001"}, {"rlt_msg", "x"}},
         "011402", true, "x"},
        {"sign-in answered CM0003", 8000, "system/user/login",
         json{{"rlt_code", "CM0003"}, {"rlt_msg", "您的账号已在其他设备登录"}}, "010102", true, "您的账号已在其他设备登录"},
        {"check without reply", 100, "blm/token/checktoken", std::nullopt, "011403", false},
        // A sign-in's success without the user and the token signs nobody in, nor out.
        {"sign-in success without data", 8000, "system/user/login", json{{"rlt_code", "KX0000"}}, "010103",
         false, nullptr, true},
        {"sign-in success without the token", 8000, "system/user/login",
         json{{"rlt_code", "KX0000"}, {"data", {{"user_id", "8"}}}}, "010103", false, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveUserDataHelp::removeAllMassage();
        StatisticsClient::shared().start("0123456789");
        replies.clear();
        calls.clear();
        // Events pile up over the rows, so the wait below is for one more than there were.
        const auto eventsBefore = events().size();
        PushClient::shared().setAlias("7");
        storeSession();
        SaveUserDataHelp::saveUserMessage("KX0000", "tokeState");
        storeTokenAge(c.tokenAge);
        // Without an entry for its path the request gets no reply, hence the clearing of `replies`
        // above.
        if (c.reply) replies[c.path] = *c.reply;

        launch();
        ASSERT_TRUE(runUntil([&] { return events().size() > eventsBefore; })) << events().size();
        EXPECT_EQ(events().back(), c.event);
        // The second call must have come by the time the event is recorded. Asserting the size
        // also guards `calls[1]`.
        ASSERT_EQ(calls.size(), c.secondCall ? 2u : 1u);
        if (c.secondCall) {
            EXPECT_EQ(calls[1].root, "LogInViewController");
            EXPECT_EQ(calls[1].pushed, "");
            EXPECT_EQ(PushClient::shared().alias(), "");
        } else {
            EXPECT_EQ(PushClient::shared().alias(), "7");
        }
        // A refused refresh ends the session as a drop does; otherwise the session stays as it was.
        if (c.secondCall) {
            EXPECT_FALSE(stored("token"));
            EXPECT_FALSE(stored("tokeState"));
            EXPECT_FALSE(stored("password"));
        } else {
            // The state expected after a refresh that did not end the session: the reply's code,
            // such as KX0000 after a passed check, or nothing stored when there was no usable
            // reply.
            const auto code = c.reply && !c.unreadable
                                  ? std::optional<std::string>(c.reply->value("rlt_code", ""))
                                  : std::nullopt;
            EXPECT_EQ(stored("tokeState"), code);
            EXPECT_EQ(stored("token"), "tok-1");
            // Also holds for the reply that names user "8" without a token: nothing of it is taken
            // over.
            EXPECT_EQ(stored("userId"), "7");
        }
        if (c.told) {
            ASSERT_EQ(screens->alerts.size(), 1u);
            EXPECT_EQ(screens->alerts[0].message, c.told);
            // The alerts outlive the row, so they are emptied for the next one.
            screens->alerts.clear();
        } else {
            EXPECT_TRUE(screens->alerts.empty());
        }
    }
}

TEST_F(LaunchModelTest, TokenCheckSendsTheStoredSession) {
    storeSession();
    SaveUserDataHelp::saveUserMessage("KX0000", "tokeState");
    storeTokenAge(100);
    replies["blm/token/checktoken"] = {{"rlt_code", "KX0000"}};
    launch();
    ASSERT_TRUE(runUntil([&] { return !events().empty(); }));
    const auto fields = fieldsOf(0);
    EXPECT_EQ(fields.at("access_token"), "tok-1");
    EXPECT_EQ(fields.at("user_id"), "7");
    EXPECT_EQ(fields.at("phone_sn"), *stored("uniqueIdentification"));
    // A passed check renews the token time too: it was 100 s old before the launch.
    EXPECT_NEAR(LaunchModel::storedTokenTime(), loop().nowSeconds(), 1);
}

}  // namespace
