// The application's session keeping against the emulator program, through libcurl: the sign-in, the
// profile refresh, the token check and the logout as the service answers them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Network/TokenVaild.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Services/PushClient.h"
#include "Platform/Services/StatisticsClient.h"
#include "Protocol/BleCmdCodec.h"
#include "Utils/Base64.h"
#include "Utils/ServiceURL.h"
#include "tests/support/EmulatorProgram.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/ProxiedService.h"
#include "tests/support/RecordingScreenServices.h"

using Json = nlohmann::json;
using testing_support::EmulatorProcess;
using testing_support::kProgramSeed;
using platform::PushClient;
using platform::Settings;
using platform::StatisticsClient;

// Fixture for tests that talk to a separate emulator process. The emulator reads its accounts and
// locks from the seed file, while screens records alerts, login screens and the busy indicator
// instead of showing them. As replies come from another process, the tests wait for a visible
// effect, up to 30 seconds, rather than for a fixed time.
class SessionAgainstProgramTest : public testing_support::LockAppTest {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        seed = home() / "seed.json";
        // The temporary stream is closed at the end of the statement, so the file is complete on
        // disk before a test starts the emulator on it.
        std::ofstream(seed) << kProgramSeed.dump();
        screens = testing_support::RecordingScreenServices::install();
        // The key is stored before statistics are started, so that the tests can read the recorded
        // events.
        Settings::shared().set(kStatisticsAppKeySetting, "0123456789");
        StatisticsHelper().addStatisticsManual();
    }
    // Must run after the emulator is up, as the port is part of the base URL, and before the first
    // request.
    void useEmulator(const EmulatorProcess& emulator) {
        ASSERT_GT(emulator.port(), 0);
        Settings::shared().set(kServiceBaseURLSetting,
                               "http://127.0.0.1:" + std::to_string(emulator.port()) + "/");
    }
    // Stores the account, password and device number that the silent sign-in reads. The tests vary
    // only the password.
    void storeCredentials(const std::string& password) {
        SaveUserDataHelp::saveUserMessage("13800000000", "iphoneNumber");
        SaveUserDataHelp::saveUserMessage(password, "password");
        SaveUserDataHelp::saveUserMessage("DEVICE-SN", "uniqueIdentification");
    }
    std::optional<std::string> stored(const std::string& key) { return SaveUserDataHelp::readUserText(key); }
    // True when neither the sign-in nor the profile request is in flight. As the second follows
    // the first, a test that waits on this also needs a sign that the sequence has begun, such as
    // an alert.
    bool idle() {
        return !LKNetworkManagerHelper::shareHelper()->isPending(serviceURL("%@common/user/login")) &&
               !LKNetworkManagerHelper::shareHelper()->isPending(serviceURL("%@common/user/view.do"));
    }

    // The service's reply to a request through the application's network helper ({} when it failed).
    Json post(const std::string& path, const Json& params) {
        std::optional<Json> reply;
        // The callback writes to a local variable, so the method waits for it before returning. A
        // timeout is reported as a failed expectation, and the caller then gets {}, the same as
        // for a failed request.
        LKNetworkManagerHelper::shareHelper()->sendRequestToBaseURL(
            serviceURL(path), params, [&](platform::Result<Json> r) { reply = r.valueOr(Json::object()); });
        EXPECT_TRUE(runUntil([&] { return reply.has_value(); }, 30));
        return reply.value_or(Json::object());
    }
    // Rewrites the seed with one lock added. It has to be called before the EmulatorProcess is
    // constructed. The lock's owner is "7", the user id the sign-in yields, so the lock shows up
    // in that user's list.
    void seedWithLock() {
        Json withLock = kProgramSeed;
        withLock["locks"] = {{{"lock_id", "5"}, {"address", "10.0.2.1"}, {"kind", "2"}, {"owner", "7"}}};
        std::ofstream(seed) << withLock.dump();
    }

    std::filesystem::path seed;
    std::shared_ptr<testing_support::RecordingScreenServices> screens;
};

// Follows one session from start to end: silent sign-in, profile refresh, token check, logout, and
// a last request with the old token.
TEST_F(SessionAgainstProgramTest, SignInRefreshCheckAndLogOut) {
    EmulatorProcess emulator(seed);
    useEmulator(emulator);
    // The password mixes Chinese characters, a space, &, = and +, so the sign-in succeeds only if
    // the parameters are encoded correctly on the way to the server.
    storeCredentials("门锁 pass&word=1+1");
    TokenVaild::create()->iphoneBackgroundValid();
    // nickName comes from the profile, which is requested after the sign-in, so once it is stored
    // both steps are done.
    ASSERT_TRUE(runUntil([&] { return stored("nickName").has_value(); }, 30));
    EXPECT_EQ(stored("userId"), "7");
    EXPECT_EQ(stored("tokeState"), "KX0000");
    EXPECT_EQ(PushClient::shared().alias(), "7");
    // Copied now because the logout removes the stored token, and the last request needs it.
    const auto token = stored("token");
    ASSERT_TRUE(token && token->size() == 48);

    TokenVaild::create()->vaildTokenIsAlive();
    // Both counters are needed: busyVisible alone is also 0 before the check starts, while
    // busyShown == 1 proves that the indicator did appear.
    ASSERT_TRUE(runUntil([&] { return screens->busyShown == 1 && screens->busyVisible == 0; }, 30));
    EXPECT_EQ(StatisticsClient::shared().eventIds().back(), "011401");

    TokenVaild::create()->logOutWithToken();
    ASSERT_TRUE(runUntil([&] { return screens->loginScreens == 1; }, 30));
    EXPECT_FALSE(stored("token"));
    EXPECT_TRUE(screens->alerts.empty());

    // The server forgot the session: the old token is refused.
    std::optional<Json> reply;
    LKNetworkManagerHelper::shareHelper()->sendRequestToBaseURL(
        serviceURL("%@common/user/view.do"), {{"access_token", *token}, {"phone_sn", "DEVICE-SN"}},
        [&](platform::Result<Json> r) { reply = r.valueOr(Json::object()); });
    ASSERT_TRUE(runUntil([&] { return reply.has_value(); }, 30));
    EXPECT_EQ(reply->value("rlt_code", ""), "CM0001");
}

// The refusal shows the server's text first. The session is dropped only when the alert is
// pressed.
TEST_F(SessionAgainstProgramTest, WrongPasswordIsRefusedWithTheServersMessage) {
    EmulatorProcess emulator(seed);
    useEmulator(emulator);
    storeCredentials("wrong");
    // Gives the session a token to lose, so that its absence at the end proves the drop.
    SaveUserDataHelp::saveUserMessage("old", "token");
    TokenVaild::create()->iphoneBackgroundValid();
    ASSERT_TRUE(runUntil([&] { return !screens->alerts.empty(); }, 30));
    EXPECT_EQ(screens->alerts[0].message, "账号或密码错误");
    EXPECT_EQ(stored("tokeState"), "U02031");
    screens->pressAlert();
    EXPECT_EQ(screens->loginScreens, 1);
    EXPECT_FALSE(stored("token"));
}

// The sign-in itself succeeds here, but the token it brings is already outdated, so each later use
// of it is refused. The profile refresh only raises an alert, while the token check drops the
// session without one being pressed.
TEST_F(SessionAgainstProgramTest, ExpiredTokenDropsTheSession) {
    EmulatorProcess emulator(seed, {"--issue-expired-tokens"});
    useEmulator(emulator);
    storeCredentials("门锁 pass&word=1+1");
    TokenVaild::create()->iphoneBackgroundValid();
    // Signed in, but the profile refresh finds the token outdated: the judge's alert.
    ASSERT_TRUE(runUntil([&] { return !screens->alerts.empty() && idle(); }, 30));
    EXPECT_EQ(screens->alerts[0].message, "登录已失效，请重新登录");
    EXPECT_FALSE(stored("nickName"));
    // Clears the alert from the profile refresh without pressing it, so the login screen awaited
    // below can come only from the token check.
    screens->alerts.clear();

    TokenVaild::create()->vaildTokenIsAlive();
    ASSERT_TRUE(runUntil([&] { return screens->loginScreens == 1; }, 30));
    EXPECT_FALSE(stored("token"));
    EXPECT_EQ(StatisticsClient::shared().eventIds().back(), "011402");
}

// Behind a proxy (https_proxy) the service is reached over HTTPS through the proxy's CONNECT tunnels,
// each request on a new tunnel or a kept one: the sign-in and the lock list go through.
TEST_F(SessionAgainstProgramTest, SignInAndLockListOverHttpsThroughAProxy) {
    // The lock must be in the seed before the emulator starts on the next line.
    seedWithLock();
    EmulatorProcess emulator(seed);
    ASSERT_GT(emulator.port(), 0);
    // Declared after the emulator, so it is destroyed first and does not outlive the server it
    // forwards to.
    testing_support::ProxiedService proxied(emulator.port(), home());
    Settings::shared().set(kServiceBaseURLSetting, proxied.url());
    storeCredentials("门锁 pass&word=1+1");
    TokenVaild::create()->iphoneBackgroundValid();
    ASSERT_TRUE(runUntil([&] { return stored("nickName").has_value(); }, 30));
    EXPECT_EQ(stored("tokeState"), "KX0000");
    const auto list = post("%@lock/list.do", {{"access_token", *stored("token")}, {"phone_sn", "DEVICE-SN"}});
    EXPECT_EQ(list.value("rlt_code", ""), "KX0000") << list.dump();
    EXPECT_NE(list.dump().find("10.0.2.1"), std::string::npos) << list.dump();
    // Shows that the traffic really went through the proxy, as the replies would look the same
    // over a direct connection.
    EXPECT_GT(proxied.proxy().tunnels(), 0);
    platform::URLSession::shared().setTransport(nullptr);  // lets the tunnels go before the proxy stops
}

TEST_F(SessionAgainstProgramTest, ProgramSwitchIssuesExpiredOpenDoorCommands) {
    seedWithLock();
    EmulatorProcess emulator(seed, {"--issue-expired-commands"});
    useEmulator(emulator);
    // Signs in by a plain request instead of TokenVaild, so nothing is stored as a session. The
    // token for the next request is therefore taken from the reply.
    auto in = post("%@common/user/login",
                   {{"account", "13800000000"}, {"password", "门锁 pass&word=1+1"}, {"phone_sn", "SN"}});
    ASSERT_EQ(in.value("rlt_code", ""), "KX0000");
    auto answer = post("%@command/get_command.do", {{"lock_id", "5"},
                                                    {"op_type", "1"},
                                                    {"access_token", in["data"]["access_token"]},
                                                    {"phone_sn", "SN"}});
    ASSERT_EQ(answer.value("rlt_code", ""), "KX0000") << answer.dump();
    // Unwraps the command layer by layer: base64 text to bytes, bytes to a BLE request, and its
    // parameters to the time window of an open-door command. Each step is asserted before the next
    // one uses its result.
    auto bytes = base64Decode(answer["data"]["command_val"].get<std::string>());
    ASSERT_TRUE(bytes);
    auto request = ble_cmd_parse_request(bytes->data(), bytes->size());
    ASSERT_TRUE(request);
    auto window = server_commands::parseOpenDoor(request->params);
    ASSERT_TRUE(window);
    // The program runs on the real clock.
    const auto realNow =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // An expired command is well formed and comes with KX0000; only its end time lies in the past.
    // The cast gives both sides of the comparison a signed type.
    EXPECT_LT(static_cast<std::int64_t>(window->valid_until), realNow);
}
