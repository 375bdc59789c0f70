#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Network/TokenVaild.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/URLSession.h"
#include "Platform/Services/PushClient.h"
#include "Platform/Services/StatisticsClient.h"
#include "Protocol/BleCmdCodec.h"
#include "Utils/Base64.h"
#include "Utils/ServiceURL.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/RecordingScreenServices.h"

using namespace platform;
using lockservice::Json;
using lockservice::LockService;

namespace {

const Json kServiceSeed = {{"users",
                            {{{"user_id", "7"},
                              {"account", "13800000000"},
                              {"mobile", "13800000000"},
                              {"password", "门锁 pass&word=1+1"},
                              {"name", "小王"},
                              {"role_code", "20"}}}}};

// Starts the `lockservice` program with `args`, its standard output or error (`stream`) on a pipe:
// the child's id and the pipe's reading end, or -1 for both.
std::pair<pid_t, int> spawnProgram(std::vector<std::string> args, int stream) {
    int fds[2];
    if (::pipe(fds) != 0) return {-1, -1};
    args.insert(args.begin(), LOCKSERVICE_PROGRAM);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], stream);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

// The `lockservice` program on a free loopback port, for the length of a test.
class EmulatorProcess {
  public:
    EmulatorProcess(const std::filesystem::path& seed, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--port", "0", "--seed", seed.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        int output = -1;
        std::tie(pid_, output) = spawnProgram(args, STDOUT_FILENO);
        if (pid_ <= 0) return;
        // "listening on 127.0.0.1:PORT", within a few seconds of real time.
        std::string line;
        pollfd p{output, POLLIN, 0};
        char c;
        while (line.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0 &&
               ::read(output, &c, 1) == 1) {
            line.push_back(c);
        }
        ::close(output);
        auto colon = line.rfind(':');
        if (colon != std::string::npos) port_ = std::atoi(line.c_str() + colon + 1);
    }
    ~EmulatorProcess() {
        if (pid_ <= 0) return;
        // Closing curl's kept-alive connections first lets the server stop at once.
        URLSession::shared().setTransport(nullptr);
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    int port() const { return port_; }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// A run of the `lockservice` program that should end by itself: its exit code (128 + the signal when
// a signal ended it; killed after `limit` seconds of real time) and what it wrote on standard error.
struct ProgramRun {
    int status = -1;
    std::string errors;
};
ProgramRun runProgram(const std::vector<std::string>& args, int limit) {
    ProgramRun run;
    const auto [pid, errors] = spawnProgram(args, STDERR_FILENO);
    if (pid <= 0) return run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit);
    pollfd p{errors, POLLIN, 0};
    char buffer[512];
    while (std::chrono::steady_clock::now() < deadline && ::poll(&p, 1, 100) >= 0) {
        if (!(p.revents & (POLLIN | POLLHUP))) continue;
        const auto n = ::read(errors, buffer, sizeof buffer);
        if (n <= 0) break;
        run.errors.append(buffer, static_cast<size_t>(n));
    }
    ::close(errors);
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

}  // namespace

// ---- the emulator's own rules, without HTTP

class LockServiceRulesTest : public ::testing::Test {
  protected:
    void SetUp() override { service.seed(kServiceSeed); }
    Json signIn(const std::string& phoneSn = "SN") {
        return service.call(
            "common/user/login",
            {{"account", "13800000000"}, {"password", "门锁 pass&word=1+1"}, {"phone_sn", phoneSn}});
    }
    LockService service;
};

TEST_F(LockServiceRulesTest, PasswordsAreSaltedHashes) {
    auto [hash, salt] = service.withDatabase([](SQLite::Database& db) {
        SQLite::Statement q(db, "SELECT hash, salt FROM users WHERE user_id = 7");
        q.executeStep();
        return std::make_pair(q.getColumn(0).getString(), q.getColumn(1).getString());
    });
    EXPECT_EQ(hash, LockService::hashPassword("门锁 pass&word=1+1", salt));
    EXPECT_EQ(hash.find("pass"), std::string::npos);
    EXPECT_NE(LockService::hashPassword("x", "salt1"), LockService::hashPassword("x", "salt2"));
}

TEST_F(LockServiceRulesTest, AnAccountSeededWithoutAPasswordCannotSignIn) {
    service.seed({{"users", {{{"user_id", "8"}, {"account", "13900139001"}, {"mobile", "13900139001"}}}}});
    const auto hash = service.withDatabase([](SQLite::Database& db) {
        SQLite::Statement q(db, "SELECT hash FROM users WHERE user_id = 8");
        q.executeStep();
        return q.getColumn(0).getString();
    });
    EXPECT_EQ(hash, "");
    for (const char* password : {"", " ", "x"}) {
        auto answer = service.call("common/user/login",
                                   {{"account", "13900139001"}, {"password", password}, {"phone_sn", "SN"}});
        EXPECT_NE(answer["rlt_code"], "KX0000") << password;
        EXPECT_FALSE(answer.contains("data")) << password;
    }
}

TEST_F(LockServiceRulesTest, SessionCodes) {
    EXPECT_EQ(
        service
            .call("common/user/login", {{"account", "13800000000"}, {"password", "bad"}, {"phone_sn", "SN"}})
            .at("rlt_code"),
        "U02031");
    auto in = signIn();
    ASSERT_EQ(in.at("rlt_code"), "KX0000");
    const std::string token = in["data"]["access_token"];
    EXPECT_EQ(in["data"]["user_id"], "7");
    EXPECT_EQ(
        service.call("common/user/view.do", {{"access_token", token}, {"phone_sn", "SN"}})["data"]["name"],
        "小王");
    EXPECT_EQ(
        service.call("common/user/view.do", {{"access_token", "unknown"}, {"phone_sn", "SN"}})["rlt_code"],
        "CM0001");
    EXPECT_EQ(
        service.call("common/user/view.do", {{"access_token", token}, {"phone_sn", "OTHER"}})["rlt_code"],
        "CM0003");
    EXPECT_EQ(
        service.call("blm/token/checktoken", {{"access_token", token}, {"user_id", "7"}, {"phone_sn", "SN"}})
            .at("rlt_code"),
        "KX0000");
    EXPECT_EQ(
        service.call("blm/token/checktoken", {{"access_token", "x"}, {"user_id", "7"}, {"phone_sn", "SN"}})
            .at("rlt_code"),
        "KX4100");
    EXPECT_EQ(service.call("nothing/here.do", {}).at("rlt_code"), "CM0404");

    LockService expiring({":memory:", 0});
    expiring.seed(kServiceSeed);
    const std::string old = expiring.call("system/user/login", {{"mobile", "13800000000"},
                                                                {"password", "门锁 pass&word=1+1"},
                                                                {"phone_sn", "SN"}})["data"]["access_token"];
    EXPECT_EQ(
        expiring.call("blm/token/checktoken", {{"access_token", old}, {"user_id", "7"}, {"phone_sn", "SN"}})
            .at("rlt_code"),
        "KX4101");
    EXPECT_EQ(expiring.call("common/user/view.do", {{"access_token", old}, {"phone_sn", "SN"}})["rlt_code"],
              "CM0001");
}

TEST_F(LockServiceRulesTest, APasswordChangeNeedsTheOldPasswordAndAValidLengthAndEndsEverySession) {
    const std::string current = "门锁 pass&word=1+1";
    const std::string token = signIn()["data"]["access_token"];
    const std::string otherPhone = signIn("SN2")["data"]["access_token"];
    const auto change = [&](const std::string& oldPassword, const std::string& password) {
        return service.call("common/user/edit_pwd.do", {{"access_token", token},
                                                        {"phone_sn", "SN"},
                                                        {"old_password", oldPassword},
                                                        {"password", password}});
    };
    const auto signsIn = [&](const std::string& password) {
        return service
                   .call("common/user/login",
                         {{"account", "13800000000"}, {"password", password}, {"phone_sn", "SN"}})
                   .at("rlt_code") == "KX0000";
    };
    struct Refused {
        std::string oldPassword, password, code, message;
    };
    const Refused refusals[] = {
        {"wrong-password", "abcdef", "U02032", "原密码错误"},
        {"", "abcdef", "U02032", "原密码错误"},
        {"' OR '1'='1", "abcdef", "U02032", "原密码错误"},
        {current, "abcde", "U02033", "密码格式不正确"},
        {current, "", "U02033", "密码格式不正确"},
        {current, "abcdefghijklmnopq", "U02033", "密码格式不正确"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.oldPassword + " -> " + r.password);
        auto answer = change(r.oldPassword, r.password);
        EXPECT_EQ(answer.at("rlt_code"), r.code);
        EXPECT_EQ(answer.at("rlt_msg"), r.message);
        EXPECT_EQ(
            service.call("common/user/view.do", {{"access_token", token}, {"phone_sn", "SN"}})["rlt_code"],
            "KX0000");
    }
    EXPECT_TRUE(signsIn(current));
    EXPECT_EQ(service.call("common/user/edit_pwd.do", {{"access_token", "unknown"},
                                                       {"phone_sn", "SN"},
                                                       {"old_password", current},
                                                       {"password", "abcdef"}})["rlt_code"],
              "CM0001");

    // Six and sixteen characters, counted as the application counts them.
    ASSERT_EQ(change(current, "新的门锁密码").at("rlt_code"), "KX0000");
    for (const auto& stale : {token, otherPhone}) {
        EXPECT_EQ(
            service.call("common/user/view.do", {{"access_token", stale}, {"phone_sn", "SN"}})["rlt_code"],
            "CM0001");
    }
    EXPECT_FALSE(signsIn(current));
    EXPECT_TRUE(signsIn("新的门锁密码"));
    const std::string next = service.call("common/user/login", {{"account", "13800000000"},
                                                                {"password", "新的门锁密码"},
                                                                {"phone_sn", "SN"}})["data"]["access_token"];
    ASSERT_EQ(service
                  .call("common/user/edit_pwd.do", {{"access_token", next},
                                                    {"phone_sn", "SN"},
                                                    {"old_password", "新的门锁密码"},
                                                    {"password", "abcdefghijklmnop"}})
                  .at("rlt_code"),
              "KX0000");
    EXPECT_TRUE(signsIn("abcdefghijklmnop"));
}

TEST_F(LockServiceRulesTest, ASeedWithAUserIdThatIsNotANumberIsRefusedWholeNamingTheField) {
    const std::pair<Json, std::string> cases[] = {
        {Json::array({{{"user_id", "x7"}}}), "users[0].user_id"},
        {Json::array({{{"user_id", "8"}}, {{"user_id", "-8"}}}), "users[1].user_id"},
        {Json::array({{{"user_id", 8.5}}}), "users[0].user_id"},
        {Json::array({{{"account", "a"}}}), "users[0].user_id"},
        {Json::array({"8"}), "users[0]"},
        {Json("8"), "users"},
    };
    for (const auto& [users, field] : cases) {
        const Json document = {{"users", users},
                               {"locks", {{{"lock_id", "9"}, {"address", "10.0.0.9"}, {"owner", "8"}}}}};
        try {
            service.seed(document);
            ADD_FAILURE() << field << " was taken";
        } catch (const lockservice::SeedError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(field + " ", 0), 0u) << error.what();
        }
    }
    service.withDatabase([](SQLite::Database& db) {
        EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM users").getInt64(), 1);
        EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM locks").getInt64(), 0);
    });
}

// A database file syncs at every commit: the demo's seed of hundreds of rows must be one.
TEST_F(LockServiceRulesTest, ASeedIsStoredInOneCommit) {
    int commits = 0;
    service.withDatabase([&](SQLite::Database& db) {
        sqlite3_commit_hook(
            db.getHandle(),
            [](void* count) {
                ++*static_cast<int*>(count);
                return 0;
            },
            &commits);
    });
    const Json member = {{"user_id", "8"}, {"valid_from", "0"}, {"valid_until", "99"}};
    service.seed({{"users", {{{"user_id", "8"}, {"account", "13900000000"}, {"password", "secret-8"}}}},
                  {"locks",
                   {{{"lock_id", "9"}, {"address", "10.0.0.9"}, {"owner", "8"}, {"name", "前门"}},
                    {{"lock_id", "10"}, {"address", "10.0.0.10"}, {"owner", "1"}, {"members", {member}}}}},
                  {"gateways", {{{"node_id", "31"}, {"node_no", "10.9.0.1"}, {"owner", "8"}}}},
                  {"unlock_records", {{{"lock_id", "9"}, {"op_time", 1000}, {"op_way", 0}}}}});
    service.withDatabase([](SQLite::Database& db) { sqlite3_commit_hook(db.getHandle(), nullptr, nullptr); });
    EXPECT_EQ(commits, 1);
    service.withDatabase([](SQLite::Database& db) {
        EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM locks").getInt64(), 2);
        EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM lock_members").getInt64(), 1);
    });
}

TEST(LockServiceProgramTest, ASeedFileWithABadUserIdIsReportedWithItsFileAndFieldAndExitCodeTwo) {
    testing_support::TempDir dir;
    const auto seed = (dir.path() / "seed.json").string();
    std::ofstream(seed)
        << Json{{"users", {{{"user_id", "7"}, {"account", "a"}}, {{"user_id", "seven"}}}}}.dump();
    const auto run = runProgram({"--port", "0", "--seed", seed}, 20);
    EXPECT_EQ(run.status, 2) << run.errors;
    EXPECT_NE(run.errors.find(seed), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("users[1].user_id"), std::string::npos) << run.errors;
}

// ---- the application against the emulator program, through libcurl

class LockServiceIntegrationTest : public testing_support::LockAppTest {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        seed = home() / "seed.json";
        std::ofstream(seed) << kServiceSeed.dump();
        screens = testing_support::RecordingScreenServices::install();
        Settings::shared().set(kStatisticsAppKeySetting, "0123456789");
        StatisticsHelper().addStatisticsManual();
    }
    void useEmulator(const EmulatorProcess& emulator) {
        ASSERT_GT(emulator.port(), 0);
        Settings::shared().set(kServiceBaseURLSetting,
                               "http://127.0.0.1:" + std::to_string(emulator.port()) + "/");
    }
    void storeCredentials(const std::string& password) {
        SaveUserDataHelp::saveUserMessage("13800000000", "iphoneNumber");
        SaveUserDataHelp::saveUserMessage(password, "password");
        SaveUserDataHelp::saveUserMessage("DEVICE-SN", "uniqueIdentification");
    }
    std::optional<std::string> stored(const std::string& key) { return SaveUserDataHelp::readUserText(key); }
    bool idle() {
        return !LKNetworkManagerHelper::shareHelper()->isPending(serviceURL("%@common/user/login")) &&
               !LKNetworkManagerHelper::shareHelper()->isPending(serviceURL("%@common/user/view.do"));
    }

    std::filesystem::path seed;
    std::shared_ptr<testing_support::RecordingScreenServices> screens;
};

TEST_F(LockServiceIntegrationTest, SignInRefreshCheckAndLogOut) {
    EmulatorProcess emulator(seed);
    useEmulator(emulator);
    storeCredentials("门锁 pass&word=1+1");
    TokenVaild::create()->iphoneBackgroundValid();
    ASSERT_TRUE(runUntil([&] { return stored("nickName").has_value(); }, 30));
    EXPECT_EQ(stored("userId"), "7");
    EXPECT_EQ(stored("tokeState"), "KX0000");
    EXPECT_EQ(PushClient::shared().alias(), "7");
    const auto token = stored("token");
    ASSERT_TRUE(token && token->size() == 48);

    TokenVaild::create()->vaildTokenIsAlive();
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

// A second program on the port of a running one stops at once with status 1 and says why, instead of
// serving half the connections from a database of its own.
TEST_F(LockServiceIntegrationTest, ASecondProgramOnAPortInUseSaysSoAndExitsWithOne) {
    EmulatorProcess first(seed);
    ASSERT_GT(first.port(), 0);
    const auto port = std::to_string(first.port());
    const auto run = runProgram({"--port", port, "--seed", seed.string()}, 20);
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.errors.find("127.0.0.1:" + port + " is in use"), std::string::npos) << run.errors;
}

TEST_F(LockServiceIntegrationTest, WrongPasswordIsRefusedWithTheServersMessage) {
    EmulatorProcess emulator(seed);
    useEmulator(emulator);
    storeCredentials("wrong");
    SaveUserDataHelp::saveUserMessage("old", "token");
    TokenVaild::create()->iphoneBackgroundValid();
    ASSERT_TRUE(runUntil([&] { return !screens->alerts.empty(); }, 30));
    EXPECT_EQ(screens->alerts[0].message, "账号或密码错误");
    EXPECT_EQ(stored("tokeState"), "U02031");
    screens->pressAlert();
    EXPECT_EQ(screens->loginScreens, 1);
    EXPECT_FALSE(stored("token"));
}

TEST_F(LockServiceIntegrationTest, ExpiredTokenDropsTheSession) {
    EmulatorProcess emulator(seed, {"--issue-expired-tokens"});
    useEmulator(emulator);
    storeCredentials("门锁 pass&word=1+1");
    TokenVaild::create()->iphoneBackgroundValid();
    // Signed in, but the profile refresh finds the token outdated: the judge's alert.
    ASSERT_TRUE(runUntil([&] { return !screens->alerts.empty() && idle(); }, 30));
    EXPECT_EQ(screens->alerts[0].message, "登录已失效，请重新登录");
    EXPECT_FALSE(stored("nickName"));
    screens->alerts.clear();

    TokenVaild::create()->vaildTokenIsAlive();
    ASSERT_TRUE(runUntil([&] { return screens->loginScreens == 1; }, 30));
    EXPECT_FALSE(stored("token"));
    EXPECT_EQ(StatisticsClient::shared().eventIds().back(), "011402");
}

TEST_F(LockServiceIntegrationTest, ProgramSwitchIssuesExpiredOpenDoorCommands) {
    Json withLock = kServiceSeed;
    withLock["locks"] = {{{"lock_id", "5"}, {"address", "10.0.2.1"}, {"kind", "2"}, {"owner", "7"}}};
    std::ofstream(seed) << withLock.dump();
    EmulatorProcess emulator(seed, {"--issue-expired-commands"});
    useEmulator(emulator);
    auto post = [&](const std::string& path, const Json& params) {
        std::optional<Json> reply;
        LKNetworkManagerHelper::shareHelper()->sendRequestToBaseURL(
            serviceURL(path), params,
            [&](platform::Result<Json> r) { reply = r.valueOr(Json::object()); });
        EXPECT_TRUE(runUntil([&] { return reply.has_value(); }, 30));
        return reply.value_or(Json::object());
    };
    auto in = post("%@common/user/login",
                   {{"account", "13800000000"}, {"password", "门锁 pass&word=1+1"}, {"phone_sn", "SN"}});
    ASSERT_EQ(in.value("rlt_code", ""), "KX0000");
    auto answer = post("%@command/get_command.do", {{"lock_id", "5"},
                                                    {"op_type", "1"},
                                                    {"access_token", in["data"]["access_token"]},
                                                    {"phone_sn", "SN"}});
    ASSERT_EQ(answer.value("rlt_code", ""), "KX0000") << answer.dump();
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
    EXPECT_LT(static_cast<std::int64_t>(window->valid_until), realNow);
}
