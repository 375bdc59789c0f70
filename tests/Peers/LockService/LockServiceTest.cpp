/*
 * These tests drive the lock service emulator at three levels. The rules tests call LockService
 * within the process on a seeded service: a sign-in gives a token tied to one phone_sn, and later
 * calls must send both. The program tests write a seed file and start the emulator as a process,
 * either to read its exit code and error text or to talk to it over HTTP. The last test builds the
 * service on a database file opened read-only. Bad arguments, seeds and databases end the program
 * with status 2, a port in use with status 1.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <SQLiteCpp/SQLiteCpp.h>
#include <httplib.h>
#include <sqlite3.h>

#include "Peers/LockService/LockService.h"
#include "tests/support/EmulatorProgram.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/LoopbackHttpBackend.h"

using lockservice::Json;
using lockservice::LockService;
using testing_support::kProgramSeed;
using testing_support::runProgram;

// ---- the emulator's own rules, without HTTP

class LockServiceRulesTest : public ::testing::Test {
  protected:
    // The seed holds one user, number 7, and no locks; the counts in the tests on seeds rely on
    // that.
    void SetUp() override { service.seed(kProgramSeed); }
    // The token is bound to phoneSn, so calls that use it must send the same phone_sn. The
    // password mixes Chinese characters, a space, "&", "=" and "+", the characters that suffer
    // first when a form is encoded wrongly.
    Json signIn(const std::string& phoneSn = "SN") {
        return service.call(
            "common/user/login",
            {{"account", "13800000000"}, {"password", "门锁 pass&word=1+1"}, {"phone_sn", phoneSn}});
    }
    LockService service;
};

TEST_F(LockServiceRulesTest, PasswordsAreSaltedHashes) {
    // Hash and salt are read from the table itself, to test what is stored.
    auto [hash, salt] = service.withDatabase([](SQLite::Database& db) {
        SQLite::Statement q(db, "SELECT hash, salt FROM users WHERE user_id = 7");
        q.executeStep();
        return std::make_pair(q.getColumn(0).getString(), q.getColumn(1).getString());
    });
    // Hashing the password again with the stored salt must give the stored hash, which is how a
    // password can be checked without being kept.
    EXPECT_EQ(hash, service.hashPassword("门锁 pass&word=1+1", salt));
    EXPECT_EQ(hash.find("pass"), std::string::npos);
    // The same password under two salts gives two hashes, so equal passwords do not show as equal
    // rows.
    EXPECT_NE(service.hashPassword("x", "salt1"), service.hashPassword("x", "salt2"));
}

TEST_F(LockServiceRulesTest, AnAccountSeededWithoutAPasswordCannotSignIn) {
    // This seed adds a second user beside the one of SetUp(), with no password field at all.
    service.seed({{"users", {{{"user_id", "8"}, {"account", "13900139001"}, {"mobile", "13900139001"}}}}});
    const auto hash = service.withDatabase([](SQLite::Database& db) {
        SQLite::Statement q(db, "SELECT hash FROM users WHERE user_id = 8");
        q.executeStep();
        return q.getColumn(0).getString();
    });
    // An empty hash marks an account without a password; it is not the hash of an empty password.
    EXPECT_EQ(hash, "");
    // The empty password is the case to watch: a plain comparison of empty with empty would let it
    // in.
    for (const char* password : {"", " ", "x"}) {
        auto answer = service.call("common/user/login",
                                   {{"account", "13900139001"}, {"password", password}, {"phone_sn", "SN"}});
        // The test asks only that the sign-in fails and carries no data, and leaves the error code
        // open.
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
    // The session calls tell two failures apart: CM0001 for a token that is not known, CM0003 for
    // a known token sent with another phone's number.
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
    // checktoken has codes of its own: an unknown token gives KX4100 here, where view.do gives
    // CM0001.
    EXPECT_EQ(
        service.call("blm/token/checktoken", {{"access_token", "x"}, {"user_id", "7"}, {"phone_sn", "SN"}})
            .at("rlt_code"),
        "KX4100");
    EXPECT_EQ(service.call("nothing/here.do", {}).at("rlt_code"), "CM0404");

    // With a lifetime of 0 a token has expired by the time it is used, so expiry can be tested
    // without waiting. The sign-in itself still succeeds and hands out the token.
    LockService expiring({":memory:", 0});
    expiring.seed(kProgramSeed);
    const std::string old = expiring.call("system/user/login", {{"mobile", "13800000000"},
                                                                {"password", "门锁 pass&word=1+1"},
                                                                {"phone_sn", "SN"}})["data"]["access_token"];
    // An expired token is told apart from an unknown one here, KX4101 against KX4100, while
    // view.do below answers CM0001 to both.
    EXPECT_EQ(
        expiring.call("blm/token/checktoken", {{"access_token", old}, {"user_id", "7"}, {"phone_sn", "SN"}})
            .at("rlt_code"),
        "KX4101");
    EXPECT_EQ(expiring.call("common/user/view.do", {{"access_token", old}, {"phone_sn", "SN"}})["rlt_code"],
              "CM0001");
}

TEST_F(LockServiceRulesTest, AnotherPhoneOfTheAccountServesBesideTheFirstAndNoUnknownAccountGetsOne) {
    const std::string first = signIn()["data"]["access_token"];
    for (const char* account : {"13800000000", "unknown"}) {
        // The result is empty for an unknown account. Otherwise it is a ready form with the
        // session of another phone, which can be passed to call() as it is.
        const auto other = service.otherPhone(account);
        if (std::string(account) == "unknown") {
            EXPECT_FALSE(other);
            continue;
        }
        // The result is dereferenced from here on, so the test must stop if it is empty.
        ASSERT_TRUE(other);
        EXPECT_EQ(other->at("user_id"), "7");
        EXPECT_EQ(service.call("common/user/view.do", *other)["data"]["name"], "小王");
        EXPECT_EQ(service.call("blm/token/checktoken", *other).at("rlt_code"), "KX0000");
        // The first phone's session stands, and neither token serves the other phone.
        EXPECT_EQ(service.call("common/user/view.do", {{"access_token", first}, {"phone_sn", "SN"}})["rlt_code"],
                  "KX0000");
        EXPECT_EQ(service.call("common/user/view.do", {{"access_token", first}, {"phone_sn", other->at("phone_sn")}})
                      .at("rlt_code"),
                  "CM0003");
    }
}

TEST_F(LockServiceRulesTest, APasswordChangeNeedsTheOldPasswordAndAValidLengthAndEndsEverySession) {
    const std::string current = "门锁 pass&word=1+1";
    // Two sessions of one account on two phones: refused changes must leave the first one
    // standing, and the successful change must end both.
    const std::string token = signIn()["data"]["access_token"];
    const std::string otherPhone = signIn("SN2")["data"]["access_token"];
    // Each attempt uses the first session, so a refusal that ended it would turn the next answer
    // into CM0001.
    const auto change = [&](const std::string& oldPassword, const std::string& password) {
        return service.call("common/user/edit_pwd.do", {{"access_token", token},
                                                        {"phone_sn", "SN"},
                                                        {"old_password", oldPassword},
                                                        {"password", password}});
    };
    // This check really signs in on phone SN and so opens a further session if it succeeds.
    const auto signsIn = [&](const std::string& password) {
        return service
                   .call("common/user/login",
                         {{"account", "13800000000"}, {"password", password}, {"phone_sn", "SN"}})
                   .at("rlt_code") == "KX0000";
    };
    struct Refused {
        std::string oldPassword, password, code, message;
    };
    // The first three have a valid new password and fail on the old one; the quoted text must be
    // compared as a plain value, not become part of a query. The last three have the right old
    // password and new ones of 5, 0 and 17 characters, just outside 6 to 16 or empty. Length means
    // characters: the six Chinese ones accepted further down take 18 bytes in UTF-8.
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
        // A refused change leaves the session as it was.
        EXPECT_EQ(
            service.call("common/user/view.do", {{"access_token", token}, {"phone_sn", "SN"}})["rlt_code"],
            "KX0000");
    }
    // The old password still works after the refusals. This new sign-in on the same phone does not
    // end the earlier token, which the successful change below still uses.
    EXPECT_TRUE(signsIn(current));
    // Both passwords are acceptable here, so only the unknown token can be the cause of the
    // refusal.
    EXPECT_EQ(service.call("common/user/edit_pwd.do", {{"access_token", "unknown"},
                                                       {"phone_sn", "SN"},
                                                       {"old_password", current},
                                                       {"password", "abcdef"}})["rlt_code"],
              "CM0001");

    // Six and sixteen characters, counted as the application counts them.
    ASSERT_EQ(change(current, "新的门锁密码").at("rlt_code"), "KX0000");
    // The second token was issued to SN2 but is sent with SN. A session still standing would
    // answer CM0003, so CM0001 shows that it is gone.
    for (const auto& stale : {token, otherPhone}) {
        EXPECT_EQ(
            service.call("common/user/view.do", {{"access_token", stale}, {"phone_sn", "SN"}})["rlt_code"],
            "CM0001");
    }
    EXPECT_FALSE(signsIn(current));
    EXPECT_TRUE(signsIn("新的门锁密码"));
    // The change ended the session that made it, so the next change needs a new token.
    const std::string next = service.call("common/user/login", {{"account", "13800000000"},
                                                                {"password", "新的门锁密码"},
                                                                {"phone_sn", "SN"}})["data"]["access_token"];
    // Sixteen characters, the longest password taken.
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
    // The cases go from a bad value to a bad shape: letters, a negative number in the second user,
    // a fraction, a missing field, an entry that is no object, and a users value that is no list.
    // The expected path goes as deep as the fault, so the second case names users[1] and the last
    // just "users".
    const std::pair<Json, std::string> cases[] = {
        {Json::array({{{"user_id", "x7"}}}), "users[0].user_id"},
        {Json::array({{{"user_id", "8"}, {"account", "a"}}, {{"user_id", "-8"}}}), "users[1].user_id"},
        {Json::array({{{"user_id", 8.5}}}), "users[0].user_id"},
        {Json::array({{{"account", "a"}}}), "users[0].user_id"},
        {Json::array({"8"}), "users[0]"},
        {Json("8"), "users"},
    };
    for (const auto& [users, field] : cases) {
        // The lock is valid in itself; it is there to show whether a refused seed leaves anything
        // behind.
        const Json document = {{"users", users},
                               {"locks", {{{"lock_id", "9"}, {"address", "10.0.0.9"}, {"owner", "8"}}}}};
        try {
            service.seed(document);
            ADD_FAILURE() << field << " was taken";
        } catch (const lockservice::SeedError& error) {
            // rfind from position 0 tests for a prefix. The space after the field makes it the
            // whole path: "users" alone would also match "users[0]".
            EXPECT_EQ(std::string(error.what()).rfind(field + " ", 0), 0u) << error.what();
        }
    }
    // Only the user of SetUp() is left. The valid user 8 that stood before the bad entry in the
    // second case was not stored either.
    service.withDatabase([](SQLite::Database& db) {
        EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM users").getInt64(), 1);
        EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM locks").getInt64(), 0);
    });
}

// A database file syncs at every commit: the demo's seed of hundreds of rows must be one.
TEST_F(LockServiceRulesTest, ASeedIsStoredInOneCommit) {
    int commits = 0;
    service.withDatabase([&](SQLite::Database& db) {
        // SQLite calls the hook at each commit of this connection. It takes a C function, so the
        // lambda captures nothing and gets the counter through the pointer argument.
        sqlite3_commit_hook(
            db.getHandle(),
            [](void* count) {
                ++*static_cast<int*>(count);
                // Zero lets the commit go on; any other value would turn it into a rollback.
                return 0;
            },
            &commits);
    });
    const Json member = {{"user_id", "8"}, {"valid_from", "0"}, {"valid_until", "99"}};
    // The seed fills users, locks, members, gateways and unlock records, so a commit of its own
    // for any of these parts would raise the count above 1.
    service.seed({{"users", {{{"user_id", "8"}, {"account", "13900000000"}, {"password", "secret-8"}}}},
                  {"locks",
                   {{{"lock_id", "9"}, {"address", "10.0.0.9"}, {"owner", "8"}, {"name", "前门"}},
                    {{"lock_id", "10"}, {"address", "10.0.0.10"}, {"owner", "7"}, {"members", {member}}}}},
                  {"gateways", {{{"node_id", "31"}, {"node_no", "10.9.0.1"}, {"owner", "8"}}}},
                  {"unlock_records", {{{"lock_id", "9"}, {"op_time", 1000}, {"op_way", 0}}}}});
    // The hook holds a pointer to a local variable, and the service outlives this test body, so
    // the hook has to go before the variable does.
    service.withDatabase([](SQLite::Database& db) { sqlite3_commit_hook(db.getHandle(), nullptr, nullptr); });
    EXPECT_EQ(commits, 1);
    // Rows are counted too, since a single commit proves little if it stored nothing.
    service.withDatabase([](SQLite::Database& db) {
        EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM locks").getInt64(), 2);
        EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM lock_members").getInt64(), 1);
    });
}

// The token of the seed's owner, signed in to a running program.
static std::string programToken(httplib::Client& client) {
    // httplib encodes the parameters, so the password with its "&", "=" and "+" has to come
    // through a real form body unchanged.
    const auto login = client.Post("/common/user/login",
                                   httplib::Params{{"account", "13800000000"},
                                                   {"password", "门锁 pass&word=1+1"},
                                                   {"phone_sn", "SN"}});
    // The result is false when no response came at all. ASSERT macros need a void function, so
    // this one records the failure and returns an empty token.
    if (!login) {
        ADD_FAILURE() << "no answer to the sign-in";
        return {};
    }
    return Json::parse(login->body)["data"]["access_token"].get<std::string>();
}

TEST(LockServiceProgramTest, ASeedFileWithABadUserIdIsReportedWithItsFileAndFieldAndExitCodeTwo) {
    testing_support::TempDir dir;
    const auto seed = (dir.path() / "seed.json").string();
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // program reads it.
    std::ofstream(seed)
        << Json{{"users", {{{"user_id", "7"}, {"account", "a"}}, {{"user_id", "seven"}}}}}.dump();
    // Port 0 asks for a free port, so the test cannot collide with a running program.
    const auto run = runProgram({"--port", "0", "--seed", seed});
    EXPECT_EQ(run.status, 2) << run.errors;
    EXPECT_NE(run.errors.find(seed), std::string::npos) << run.errors;
    // The first user is valid, so the index shows that the message names the bad entry and not
    // just the list.
    EXPECT_NE(run.errors.find("users[1].user_id"), std::string::npos) << run.errors;
}

// A port that is no port number is refused saying what the option takes, before any seed is read.
TEST(LockServiceProgramTest, APortThatIsNoPortNumberIsRefusedSayingWhatItTakes) {
    // No number, one above the highest port, a fraction and nothing at all.
    for (const char* port : {"abc", "65536", "80.5", ""}) {
        SCOPED_TRACE(port);
        const auto run = runProgram({"--port", port});
        EXPECT_EQ(run.status, 2) << run.errors;
        // The text given is repeated in the message as it was typed. For the empty one this leaves
        // two spaces after the colon.
        EXPECT_NE(run.errors.find(std::string("--port: ") + port +
                                  " is not a port number: give one from 0 to 65535, or 0 for a free one"),
                  std::string::npos)
            << run.errors;
    }
}

// A token lifetime out of its range would end every sign-in at once (or overflow the expiry): refused
// before anything starts, saying what the option takes.
TEST(LockServiceProgramTest, ATokenLifetimeOutOfItsRangeIsRefusedSayingWhatItTakes) {
    // "nan" needs a check of its own kind: it compares false with both bounds, so a test for too
    // small or too large lets it through. 315360001 is one second over the limit, and 0.5 is
    // positive but under the least value of 1.
    for (const char* lifetime : {"nan", "inf", "-inf", "-5", "0", "0.5", "315360001", "1e300", "week"}) {
        SCOPED_TRACE(lifetime);
        const auto run = runProgram({"--port", "0", "--token-lifetime", lifetime});
        EXPECT_EQ(run.status, 2) << run.errors;
        EXPECT_NE(run.errors.find(std::string("--token-lifetime: ") + lifetime +
                                  " is not a lifetime: give seconds from 1 to 315360000 (ten years), or "
                                  "--issue-expired-tokens for tokens that have expired already"),
                  std::string::npos)
            << run.errors;
        // The refusal has to come before the program opens its port.
        EXPECT_EQ(run.errors.find("listening"), std::string::npos) << run.errors;
    }
}

// The longest lifetime taken issues tokens that serve.
TEST(LockServiceProgramTest, TheLongestTokenLifetimeIssuesTokensThatServe) {
    testing_support::TempDir dir;
    const auto seed = dir.path() / "seed.json";
    std::ofstream(seed) << kProgramSeed.dump();
    // 3650 days of 86400 seconds make 315360000, the last value inside the range.
    testing_support::EmulatorProcess program(seed, {"--token-lifetime", "315360000"});
    // A port above 0 means the program has come up; without one the requests below would have
    // nowhere to go.
    ASSERT_GT(program.port(), 0);
    auto client = testing_support::patientClient(program.port());
    const auto token = programToken(client);
    const auto check = client.Post(
        "/blm/token/checktoken", httplib::Params{{"access_token", token}, {"user_id", "7"}, {"phone_sn", "SN"}});
    ASSERT_TRUE(check);
    EXPECT_EQ(Json::parse(check->body).at("rlt_code"), "KX0000") << check->body;
}

// A second program on the port of a running one stops at once with status 1 and says why, instead of
// serving half the connections from a database of its own.
TEST(LockServiceProgramTest, ASecondProgramOnAPortInUseSaysSoAndExitsWithOne) {
    testing_support::TempDir dir;
    const auto seed = dir.path() / "seed.json";
    std::ofstream(seed) << kProgramSeed.dump();
    // This process must stay alive until the end of the test, as it holds the port that the second
    // one asks for.
    testing_support::EmulatorProcess first(seed);
    ASSERT_GT(first.port(), 0);
    const auto port = std::to_string(first.port());
    const auto run = runProgram({"--port", port, "--seed", seed.string()});
    // Status 1 sets a port in use apart from the bad arguments and seeds, which give 2.
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.errors.find("127.0.0.1:" + port + " is in use"), std::string::npos) << run.errors;
}

// Behind a TLS front the links the program hands out start with the address clients reach it by; an
// address that is no base URL is refused at the start.
TEST(LockServiceProgramTest, LinksStartWithThePublicURLGiven) {
    testing_support::TempDir dir;
    const auto seed = dir.path() / "seed.json";
    Json document = kProgramSeed;
    // hardware_version and lock_kind must equal those in the request below, or no firmware is
    // found and the answer has no link to look at.
    document["lock_firmwares"] = {{{"id", "3"}, {"hardware_version", "H1"}, {"lock_kind", "1"}, {"image", "AAEC"}}};
    std::ofstream(seed) << document.dump();
    testing_support::EmulatorProcess program(seed, {"--public-url", "https://locks.example.test/api/"});
    ASSERT_GT(program.port(), 0);
    auto client = testing_support::patientClient(program.port());
    const auto token = programToken(client);
    const auto latest =
        client.Post("/system/app/lock_latest_version",
                    httplib::Params{{"access_token", token}, {"user_id", "7"}, {"phone_sn", "SN"},
                                    {"hardware_version", "H1"}, {"lock_kind", "1"}});
    ASSERT_TRUE(latest);
    // The key is spelled as the service sends it. If it is absent, value() gives an empty text and
    // the prefix check fails with the answer's body shown.
    const auto link = Json::parse(latest->body)["data"].value("donwload_url", "");
    EXPECT_EQ(link.rfind("https://locks.example.test/api/", 0), 0u) << latest->body;

    // The first address has no scheme, the second no slash at the end. Links are made by adding a
    // path to the base, so the slash has to be there.
    for (const char* wrong : {"locks.example.test/", "https://locks.example.test"}) {
        const auto run = runProgram({"--port", "0", "--seed", seed.string(), "--public-url", wrong});
        EXPECT_NE(run.status, 0) << wrong;
        EXPECT_NE(run.errors.find("ending with /"), std::string::npos) << run.errors;
    }
}

// A database the emulator cannot keep its state in is refused at the start, naming the file and the
// cause: no crash for a folder that is not there, no service that starts and then answers every change
// with its internal error for a file it may only read. Run as an ordinary user: root writes any file.
TEST(LockServiceProgramTest, ADatabaseThatCannotBeWrittenIsRefusedAtTheStartWithItsFileAndCause) {
    namespace fs = std::filesystem;
    testing_support::TempDir dir;
    const auto& top = dir.path();
    // The owner may do everything, others may read and enter the folder but not write in it.
    const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec;
    // Nobody may write, but the execute bits stay, so the folder can still be entered and the
    // failure is about writing alone.
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    // The program runs as another user below and has to reach the seed and the databases through
    // this folder.
    fs::permissions(top, open);
    const auto seed = top / "seed.json";
    std::ofstream(seed) << kProgramSeed.dump();
    // Databases an earlier run kept, each in a folder of its own.
    const auto kept = [&](const char* folder) {
        fs::create_directories(top / folder);
        // Open to everyone, so that each case fails only for the permission it takes away
        // afterwards.
        fs::permissions(top / folder, fs::perms::all);
        lockservice::Options options;
        // The service is built and destroyed at once in the next line: this creates a valid
        // database file and closes it before its permissions change.
        options.database = (top / folder / "state.db").string();
        { LockService made(options); }
        fs::permissions(options.database, fs::perms::all);
        return top / folder / "state.db";
    };
    const auto readOnlyFile = kept("file-read-only");
    fs::permissions(readOnlyFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto inReadOnlyFolder = kept("folder-read-only");
    // The file itself stays writable here. Only its folder is closed, which is enough to stop
    // SQLite from creating its journal.
    fs::permissions(inReadOnlyFolder.parent_path(), readOnly);
    fs::create_directories(top / "empty-read-only");
    fs::permissions(top / "empty-read-only", readOnly);
    // Nothing is taken away from this one; it serves for the start that must succeed at the end.
    const auto writable = kept("writable");
    const auto text = writable.parent_path() / "notes.txt";
    // The file can be read and written, so its content alone is the reason for the refusal.
    std::ofstream(text) << "no database\n";
    fs::permissions(text, fs::perms::all);
    // Each case pairs a path with the cause the program must give. The two read-only folders
    // differ in their message: with no file yet the folder is the plain cause, with a file present
    // the journal is named.
    const struct {
        const char* what;
        fs::path database;
        std::string cause;
    } cases[] = {
        {"a folder that is not there", top / "missing" / "state.db",
         "its folder " + (top / "missing").string() + " does not exist"},
        {"a folder", top, "it is a folder"},
        {"a new file in a read-only folder", top / "empty-read-only" / "state.db",
         "its folder " + (top / "empty-read-only").string() + " is read-only"},
        {"a read-only file", readOnlyFile, "it is read-only"},
        {"a file in a read-only folder", inReadOnlyFolder,
         "its folder " + inReadOnlyFolder.parent_path().string() +
             " is read-only: SQLite writes its journal beside the file"},
        {"a file that is no database", text, "SQLite cannot use it: file is not a database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Permission bits do not hold back root, so the program has to run as an ordinary user for
        // the read-only cases to fail.
        const auto run =
            runProgram({"--port", "0", "--seed", seed.string(), "--database", c.database.string()},
                       testing_support::asOrdinaryUser());
        EXPECT_EQ(run.status, 2) << run.errors;
        // The message puts path and cause together, so a right cause for a wrong file would not
        // pass.
        EXPECT_NE(run.errors.find("database " + c.database.string() + ": " + c.cause), std::string::npos)
            << run.errors;
        EXPECT_NE(run.errors.find("give --database a file"), std::string::npos) << run.errors;
    }
    // The database the first run kept is taken again, with its accounts.
    testing_support::EmulatorProcess again(seed, {"--database", writable.string()});
    // A port above 0 shows that the program started on the kept file.
    EXPECT_GT(again.port(), 0);
}

// SQLite opens a file it may not write read-only and tells only at the first write: the service
// refuses it at once instead (a read-only URI stands for the file root would write anyway).
TEST(LockServiceDatabaseTest, ADatabaseOpenedReadOnlyIsRefusedBeforeAnyRequest) {
    testing_support::TempDir dir;
    const auto file = (dir.path() / "state.db").string();
    lockservice::Options options;
    // The service is first built on the plain path, because a read-only open does not create a
    // missing file.
    options.database = file;
    { LockService made(options); }
    // With this SQLite URI the connection itself is read-only, whatever the permissions of the
    // file are.
    options.database = "file:" + file + "?mode=ro";
    try {
        LockService refused(options);
        // Reached only if the constructor accepted the database; the refusal must come from there,
        // before any call.
        ADD_FAILURE() << "a read-only database was taken";
    } catch (const lockservice::DatabaseError& error) {
        // The error repeats the database option as it was given, here the whole URI, followed by
        // the cause.
        EXPECT_EQ(std::string(error.what()), options.database + ": it is read-only");
    }
}
