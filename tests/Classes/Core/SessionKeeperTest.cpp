/*
 * Checks how a stored session is renewed, checked and ended, with canned replies in place of a
 * server. A test stores a session, sets replies by path, calls one TokenVaild method and runs the
 * loop. It then compares the stored values, the requests sent, the screens' alerts and login
 * count, and the statistics events. The stored values are the state these steps share: the sign-in
 * writes the token that the profile request then uses, and a drop removes it. Replies must be set
 * before the loop runs, since the requests are answered there.
 */
#include <gtest/gtest.h>

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/TokenVaild.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/Services/PushClient.h"
#include "tests/support/ServiceTestSupport.h"

using namespace platform;
using nlohmann::json;

// Adds a ready-made session and profile to the service fixture. Stored values, events and screen
// counters last for a whole test, so tests that loop over cases store the session afresh and
// compare with earlier counts.
class SessionKeeperTest : public testing_support::ServiceTest {
  protected:
    // Writes what the silent sign-in needs. It leaves nickName and tokeState alone, so a test can
    // tell whether a later step wrote them. Calling it again stands for a new sign-in after a
    // drop.
    void storeSession() {
        SaveUserDataHelp::saveUserMessage("old-token", "token");
        SaveUserDataHelp::saveUserMessage("7", "userId");
        SaveUserDataHelp::saveUserMessage("SN-1", "uniqueIdentification");
        SaveUserDataHelp::saveUserMessage("secret pw", "password");
        SaveUserDataHelp::saveUserMessage("13800000000", "iphoneNumber");
    }
    std::optional<std::string> stored(const std::string& key) { return SaveUserDataHelp::readUserText(key); }
    // A complete profile reply. name is stored as nickName and role_code as installUser. It has no
    // certificate id, so none may be stored.
    const json profile = {{"rlt_code", "KX0000"},
                          {"data",
                           {{"user_id", "7"},
                            {"account", "13800000000"},
                            {"name", "小王"},
                            {"mobile", "13800000000"},
                            {"email", "w@example.com"},
                            {"header_img", "h.png"},
                            {"role_code", "20"}}}};
};

// A drop removes the token, user id and password and clears the push alias, but keeps the phone
// number.
TEST_F(SessionKeeperTest, SessionDropWipesClearsTheAliasAndGoesToLogin) {
    storeSession();
    PushClient::shared().setAlias("7");
    TokenVaild::create()->backToRootViewController();
    EXPECT_FALSE(stored("token"));
    EXPECT_FALSE(stored("userId"));
    EXPECT_FALSE(stored("password"));
    EXPECT_EQ(stored("iphoneNumber"), "13800000000");
    EXPECT_EQ(PushClient::shared().alias(), "");
    EXPECT_EQ(screens->loginScreens, 1);
}

// Two replies of one session ask for its drop: the first alert's drop ends it, and the second's, run
// later (when its screen goes), touches neither the ended session nor the next, even one that got the
// ended session's token again.
TEST_F(SessionKeeperTest, ASessionEndsOnceAndADropAskedForItNeverTouchesTheNext) {
    // The second round reuses the ended session's token, so comparing tokens alone could not tell
    // the two sessions apart.
    for (const char* nextToken : {"new-token", "old-token"}) {
        SCOPED_TRACE(nextToken);
        storeSession();
        for (int reply = 0; reply < 2; ++reply)
            NetWorkRemind::netWorkRemind(std::string("CM0003"), std::string("登录失效"), "x", nullptr);
        ASSERT_EQ(screens->alerts.size(), 2u);
        // The login counter keeps growing over both rounds, so each round measures from its own
        // starting value.
        const int drops = screens->loginScreens;
        ASSERT_TRUE(screens->pressAlert());
        EXPECT_EQ(screens->loginScreens, drops + 1);
        EXPECT_FALSE(stored("token"));

        storeSession();  // signed in again
        // Replaces the token storeSession has just written. In the second round it is the same
        // text again, but in a new session.
        SaveUserDataHelp::saveUserMessage(nextToken, "token");
        // Runs the second alert's drop, which was asked for by the ended session. The login count
        // must stay at drops + 1 and the new session's values must remain.
        ASSERT_TRUE(screens->pressAlert());
        EXPECT_EQ(screens->loginScreens, drops + 1);
        EXPECT_EQ(stored("token"), nextToken);
        EXPECT_EQ(stored("userId"), "7");
    }
}

TEST_F(SessionKeeperTest, SilentSignInStoresTheNewSessionAndRefreshesTheProfile) {
    storeSession();
    replies["common/user/login"] = {{"rlt_code", "KX0000"},
                                    {"data", {{"user_id", "7"}, {"access_token", "new-tok"}}}};
    replies["common/user/view.do"] = profile;
    // Moves the clock 5 seconds on. The check of getTokenTime allows only 1 second, so a time
    // taken before this step would fail it.
    clock().advanceTo(clock().now() + 5 * kMicrosPerSecond);
    TokenVaild::create()->iphoneBackgroundValid();
    runFor(1);
    ASSERT_EQ(requestedPaths(), (std::vector<std::string>{"common/user/login", "common/user/view.do"}));
    // The sign-in still sends the old token and user id next to the credentials. Only the profile
    // request after it carries the new token, which shows that the token is replaced between the
    // two.
    EXPECT_EQ(fieldsOf(0), (std::map<std::string, std::string>{{"account", "13800000000"},
                                                               {"password", "secret pw"},
                                                               {"phone_sn", "SN-1"},
                                                               {"source", "24"},
                                                               {"access_token", "old-token"},
                                                               {"user_id", "7"}}));
    EXPECT_EQ(fieldsOf(1).at("access_token"), "new-tok");
    EXPECT_EQ(stored("token"), "new-tok");
    EXPECT_EQ(stored("tokeState"), "KX0000");
    EXPECT_EQ(stored("nickName"), "小王");
    EXPECT_EQ(stored("installUser"), "20");
    EXPECT_FALSE(stored("certificate_id"));
    EXPECT_NEAR(std::stod(*stored("getTokenTime")), loop().nowSeconds(), 1.0);
    EXPECT_EQ(PushClient::shared().alias(), "7");
    EXPECT_GE(PushClient::shared().registrations(), 1);
    EXPECT_EQ(events(), (std::vector<std::string>{"01", "010101", "01"}));  // judge, sign-in, profile
}

// A silent sign-in or a profile whose success cannot be read stores nothing of it and leaves the
// session as it was: no user id cleared, no other account's wipe, the sign-in counted as unanswered.
TEST_F(SessionKeeperTest, ASuccessThatCannotBeReadLeavesTheSessionAsItWas) {
    const json signedIn = {{"rlt_code", "KX0000"}, {"data", {{"user_id", "7"}, {"access_token", "new-tok"}}}};
    struct Case {
        const char* what;
        json login, view;
        // Differs only in the last row: there the sign-in was readable and has already stored
        // new-tok when the profile turns out to have no data. In the other rows the old token
        // stays.
        const char* token;  // stored afterwards
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"sign-in without data", {{"rlt_code", "KX0000"}}, profile, "old-token", {"03", "010103"}},
        {"sign-in without the user",
         {{"rlt_code", "KX0000"}, {"data", {{"access_token", "new-tok"}}}},
         profile,
         "old-token",
         {"03", "010103"}},
        {"sign-in data a list",
         {{"rlt_code", "KX0000"}, {"data", json::array({signedIn["data"]})}},
         profile,
         "old-token",
         {"03", "010103"}},
        {"profile without data", signedIn, {{"rlt_code", "KX0000"}}, "new-tok", {"01", "010101", "01"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        storeSession();
        // A name other than the profile's, so a wrongly applied profile would show.
        SaveUserDataHelp::saveUserMessage("老王", "nickName");
        // Events pile up over the cases. The count taken here marks where this case's events
        // begin, and the comparison below takes only those from that position on.
        const auto before = events().size();
        replies["common/user/login"] = c.login;
        replies["common/user/view.do"] = c.view;
        TokenVaild::create()->iphoneBackgroundValid();
        runFor(1);
        EXPECT_EQ(stored("token"), c.token);
        EXPECT_EQ(stored("userId"), "7");
        EXPECT_EQ(stored("nickName"), "老王");
        EXPECT_EQ(stored("password"), "secret pw");
        EXPECT_EQ(screens->loginScreens, 0);
        EXPECT_TRUE(screens->alerts.empty());
        const auto all = events();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
                  c.events);
    }
}

// The recorded call depends on the stored system version: "8.0" registers without types, and "7.1"
// uses the call that names them, with 0 for none.
TEST_F(SessionKeeperTest, PushRegistrationOnOlderSystemsAsksForNoNotificationTypes) {
    const std::pair<const char*, const char*> cases[] = {{"8.0", "register"}, {"7.1", "register:types:0"}};
    for (auto [version, call] : cases) {
        platform::Settings::shared().set("systemVersion", version);
        TokenVaild::create()->openPushService();
        EXPECT_EQ(PushClient::shared().calls().back(), call) << version;
    }
    EXPECT_EQ(PushClient::shared().registrations(), 2);
}

TEST_F(SessionKeeperTest, SilentSignInNeedsEveryStoredValue) {
    storeSession();
    // A value that is stored but empty counts as missing, so no request goes out even though the
    // rest of the session is there.
    SaveUserDataHelp::saveUserMessage("", "password");
    TokenVaild::create()->iphoneBackgroundValid();
    runFor(1);
    EXPECT_TRUE(transport->requests().empty());
}

// With U02031 the drop waits for the user: the token is still stored while the alert is up and
// goes when it is pressed. Only the event "02" is recorded.
TEST_F(SessionKeeperTest, RefusedSilentSignInShowsTheMessageThenDrops) {
    storeSession();
    replies["common/user/login"] = {{"rlt_code", "U02031"}, {"rlt_msg", "密码已修改"}};
    TokenVaild::create()->iphoneBackgroundValid();
    runFor(1);
    ASSERT_EQ(screens->alerts.size(), 1u);
    EXPECT_EQ(screens->alerts[0].message, "密码已修改");
    EXPECT_TRUE(stored("token"));
    screens->pressAlert();
    EXPECT_EQ(screens->loginScreens, 1);
    EXPECT_FALSE(stored("token"));
    EXPECT_EQ(events(), (std::vector<std::string>{"02"}));
}

// Any code such as U9 takes the other path: the message is shown and the login screen comes
// without a press. A second event, 010102, is recorded as well.
TEST_F(SessionKeeperTest, SignInRefusedForAnotherReasonDropsAtOnce) {
    storeSession();
    replies["common/user/login"] = {{"rlt_code", "U9"}, {"rlt_msg", "账号异常"}};
    TokenVaild::create()->iphoneBackgroundValid();
    runFor(1);
    EXPECT_EQ(screens->loginScreens, 1);
    EXPECT_EQ(screens->lastAlertMessage(), "账号异常");
    EXPECT_EQ(events(), (std::vector<std::string>{"02", "010102"}));
}

// No network is not a refusal: the token stays and nobody is sent to the login screen. The events
// are the same as for a sign-in reply that cannot be read.
TEST_F(SessionKeeperTest, SignInWithoutNetworkKeepsTheSession) {
    storeSession();
    Reachability::setOverride(false);
    TokenVaild::create()->iphoneBackgroundValid();
    runFor(1);
    EXPECT_EQ(stored("token"), "old-token");
    EXPECT_EQ(events(), (std::vector<std::string>{"03", "010103"}));
}

TEST_F(SessionKeeperTest, ProfileWithoutTokenSendsNothing) {
    // Both start with the opposite of the expected value, so only a real callback can make the
    // test pass. The loop is not run, so the callback must come before getUserInfoForToken
    // returns.
    bool ok = true, called = false;
    TokenVaild::create()->getUserInfoForToken(std::nullopt, [&](platform::Status profile) {
        ok = profile.ok();
        called = true;
    });
    EXPECT_TRUE(called);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(transport->requests().empty());
}

// The three outcomes of a token check: KX0000 keeps the session, KX4100 drops it, and a reply
// without a code keeps it too, under an event of its own.
TEST_F(SessionKeeperTest, TokenCheckCodes) {
    struct Case {
        std::optional<std::string> code;
        std::string event;
        bool dropped;
    } cases[] = {{"KX0000", "011401", false}, {"KX4100", "011402", true}, {std::nullopt, "011403", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.value_or("none"));
        storeSession();
        // Reset for each case, because the check below expects 0 or 1 rather than a running total.
        screens->loginScreens = 0;
        StatisticsClient::shared().start("0123456789");
        replies["blm/token/checktoken"] = c.code ? json{{"rlt_code", *c.code}} : json::object();
        const auto before = events().size();
        TokenVaild::create()->vaildTokenIsAlive();
        // Checked before the loop runs: the indicator is up as soon as the check is sent, and must
        // be gone after the reply in every case, the drop included.
        EXPECT_EQ(screens->busyVisible, 1);
        runFor(1);
        EXPECT_EQ(screens->busyVisible, 0);
        EXPECT_EQ(events().size(), before + 1);
        EXPECT_EQ(events().back(), c.event);
        EXPECT_EQ(screens->loginScreens, c.dropped ? 1 : 0);
        if (!c.dropped) {
            // Compares two optionals, so in the case without a code it demands that no tokeState
            // is stored at all.
            EXPECT_EQ(stored("tokeState"), c.code);
        }
    }
    // Request 0 is the first case's check. It carries the stored token and device number.
    const auto& last = fieldsOf(0);
    EXPECT_EQ(last.at("access_token"), "old-token");
    EXPECT_EQ(last.at("phone_sn"), "SN-1");
}

TEST_F(SessionKeeperTest, BusyIndicatorOnlyWhenTheCheckIsSent) {
    // Only a user id is stored, without a token, so the check cannot be sent. An indicator shown
    // here would have no reply to take it down.
    SaveUserDataHelp::saveUserMessage("7", "userId");
    TokenVaild::create()->vaildTokenIsAlive();
    runFor(1);
    EXPECT_EQ(screens->busyShown, 0);
    EXPECT_TRUE(transport->requests().empty());
}

// tokenValid picks its action from the stored tokeState: KX4101 drops the session without asking
// the server, U1 leads to a silent sign-in, and with no state it does nothing.
TEST_F(SessionKeeperTest, TokenValidDispatchesByTheStoredState) {
    storeSession();
    SaveUserDataHelp::saveUserMessage("KX4101", "tokeState");
    TokenVaild::create()->tokenValid();
    EXPECT_EQ(screens->loginScreens, 1);
    EXPECT_TRUE(transport->requests().empty());

    storeSession();
    SaveUserDataHelp::saveUserMessage("U1", "tokeState");
    TokenVaild::create()->tokenValid();
    runFor(1);
    EXPECT_EQ(requestedPaths(), std::vector<std::string>{"common/user/login"});

    SaveUserDataHelp::removeUser("tokeState");
    TokenVaild::create()->tokenValid();
    runFor(1);
    // Still the one sign-in request from the step before, so the last call sent nothing.
    EXPECT_EQ(transport->requests().size(), 1u);
}

// A refused logout keeps the user signed in and shows the server's message. Only the second try,
// answered with KX0000, removes the token and opens the login screen.
TEST_F(SessionKeeperTest, LogoutDropsOnSuccessAndShowsTheMessageOtherwise) {
    storeSession();
    replies["common/user/logout.do"] = {{"rlt_code", "U5"}, {"rlt_msg", "退出失败"}};
    TokenVaild::create()->logOutWithToken();
    runFor(1);
    EXPECT_EQ(screens->lastAlertMessage(), "退出失败");
    EXPECT_EQ(screens->loginScreens, 0);
    EXPECT_EQ(fieldsOf(0).at("source"), "24");

    replies["common/user/logout.do"] = {{"rlt_code", "KX0000"}};
    TokenVaild::create()->logOutWithToken();
    runFor(1);
    EXPECT_EQ(screens->loginScreens, 1);
    EXPECT_FALSE(stored("token"));
    EXPECT_EQ(screens->busyVisible, 0);
}
