// The seed: started again on its database (a restart with the same seed), every table stays as the
// first start left it, while what is added to the seed or changed in it is applied; and a seed the
// emulator cannot take stops the program with the place of the mistake and status 2.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include <SQLiteCpp/SQLiteCpp.h>

#include "Peers/LockService/LockService.h"
#include "Peers/LockService/SeedFormat.h"
#include "tests/support/EmulatorProgram.h"
#include "tests/support/LockAppTest.h"

using lockservice::Json;
using lockservice::LockService;

namespace {

// Every table of the database, each as its rows in order.
using Tables = std::map<std::string, std::vector<std::vector<std::string>>>;

Tables tablesOf(LockService& service) {
    return service.withDatabase([](SQLite::Database& db) {
        Tables tables;
        SQLite::Statement names(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
        while (names.executeStep()) {
            const auto name = names.getColumn(0).getString();
            auto& rows = tables[name];
            SQLite::Statement q(db, "SELECT * FROM \"" + name + "\" ORDER BY rowid");
            while (q.executeStep()) {
                std::vector<std::string> row;
                for (int i = 0; i < q.getColumnCount(); ++i)
                    row.push_back(q.getColumn(i).isNull() ? "NULL" : q.getColumn(i).getString());
                rows.push_back(std::move(row));
            }
        }
        return tables;
    });
}

class SeedRestartTest : public ::testing::Test {
  protected:
    // A start of the emulator on the database file, as the program starts: the service made and
    // seeded from the file, its tables read.
    Tables start(const Json& seed) {
        LockService service(options());
        service.seedFile(write(seed));
        return tablesOf(service);
    }
    std::string write(const Json& seed) const {
        const auto path = (dir.path() / "seed.json").string();
        std::ofstream(path) << seed.dump(2);
        return path;
    }
    lockservice::Options options() const {
        lockservice::Options options;
        options.database = (dir.path() / "state.db").string();
        options.passwordHashRounds = 1;
        return options;
    }
    testing_support::TempDir dir;
};

struct ListCase {
    const char* list;
    const char* table;  // where its entries go
    Json entries;
};

const Json kUser = {{"user_id", "1"}, {"account", "13900000001"}, {"password", "pw-owner"}};

// Entries of each list of the seed, fields the service fills in left out where it may.
const ListCase kListCases[] = {
    {"users", "users", {kUser, {{"user_id", "2"}, {"account", "13900000002"}, {"name", "家人"}}}},
    {"locks",
     "cards",
     {{{"lock_id", "5"},
       {"address", "10.2.0.1"},
       {"kind", "16"},
       {"owner", "1"},
       {"function_password", "12345678"},
       {"remark_name", "大门"},
       {"default_flag", "Y"},
       {"members", {{{"user_id", "1"}, {"valid_from", "0"}}, {{"user_id", "2"}, {"allow_auth", "Y"}}}},
       {"cards", {{{"card_num", "1001"}, {"pwd_no", "1"}, {"name", "住户卡"}}, {{"card_num", "1002"}}}}}}},
    {"gateways", "gateways", {{{"node_id", "31"}, {"node_no", "10.9.0.1"}, {"owner", "1"}}}},
    {"keypad_passwords",
     "one_time_password_history",
     {{{"lock_id", "5"}, {"pwd_no", "1"}, {"pwd_type", "1"}, {"valid_time_end", "7200000"}},
      {{"lock_id", "5"}, {"pwd_no", "2"}, {"pwd_type", "3"}, {"pwd_text", "123456"}}}},
    {"password_deletions", "passwords", {{{"lock_id", "5"}, {"pwd_no", "3"}}}},
    {"unlock_records", "unlock_records", {{{"lock_id", "5"}, {"op_time", 1000}, {"op_way", 0}}}},
    {"push_messages",
     "push_messages",
     {{{"lock_id", "5"}, {"type", 2}, {"msg", "电量低"}, {"created_time", 1000}},
      {{"lock_id", "5"}, {"msg", "未关好"}}}},
    {"operators", "operators", {{{"code", "OP01"}, {"name", "安居运营"}}}},
    {"work_orders", "work_orders", {{{"send_no", "WO1"}, {"transfer_user_mobile", "13900000002"}}}},
    {"lock_factory", "lock_factory", {{{"address", "10.1.9.1"}}}},
    {"gateway_factory", "gateway_factory", {{{"node_no", "10.9.0.2"}}}},
    {"lock_firmwares",
     "lock_firmwares",
     {{{"id", "3"}, {"hardware_version", "H1"}, {"lock_kind", "1"}, {"image", "AAEC"}},
      {{"hardware_version", "H2"}, {"lock_kind", "2"}, {"image", "AAEC"}}}},
    {"app_versions", "app_versions", {{{"app_os", "2"}, {"app_id", "lockapp"}, {"version", "1.0"}}}},
};

}  // namespace

TEST_F(SeedRestartTest, EveryListOfTheSeedHasItsCase) {
    std::set<std::string> cases;
    for (const auto& c : kListCases) cases.insert(c.list);
    const auto names = lockservice::seedListNames();
    EXPECT_EQ(cases, std::set<std::string>(names.begin(), names.end()));
}

TEST_F(SeedRestartTest, StartedThreeTimesWithTheSameSeedEveryTableIsAsAfterTheFirst) {
    for (const auto& c : kListCases) {
        SCOPED_TRACE(c.list);
        std::filesystem::remove(options().database);
        const Json seed = {{"users", {kUser}}, {c.list, c.entries}};
        const auto first = start(seed);
        ASSERT_FALSE(first.at(c.table).empty());
        EXPECT_EQ(start(seed), first);
        EXPECT_EQ(start(seed), first);
    }
}

// A restart keeps what the service changed since (a password, a card's remark), and applies what
// the seed gained or changed: a new card, a changed card once, a new message.
TEST_F(SeedRestartTest, AnEditedSeedAddsAndChangesItsEntriesAndKeepsTheServicesChanges) {
    Json seed = {{"users", {kUser}},
                 {"locks",
                  {{{"lock_id", "5"},
                    {"address", "10.2.0.1"},
                    {"owner", "1"},
                    {"cards", {{{"card_num", "1001"}, {"name", "住户卡"}}}}}}},
                 {"push_messages", {{{"lock_id", "5"}, {"msg", "电量低"}, {"created_time", 1000}}}}};
    {
        LockService service(options());
        service.seedFile(write(seed));
        const auto login = service.call(
            "common/user/login", {{"account", "13900000001"}, {"password", "pw-owner"}, {"phone_sn", "SN"}});
        ASSERT_EQ(service
                      .call("common/user/edit_pwd.do", {{"access_token", login["data"]["access_token"]},
                                                        {"phone_sn", "SN"},
                                                        {"old_password", "pw-owner"},
                                                        {"password", "changed-pw"}})
                      .at("rlt_code"),
                  "KX0000");
    }
    seed["locks"][0]["cards"][0]["name"] = "业主卡";
    seed["locks"][0]["cards"].push_back({{"card_num", "1002"}, {"name", "保洁卡"}});
    seed["push_messages"].push_back({{"lock_id", "5"}, {"msg", "未关好"}, {"created_time", 2000}});
    for (int restart = 0; restart < 2; ++restart) {
        LockService service(options());
        service.seedFile(write(seed));
        const auto signsIn = [&](const char* password) {
            return service
                       .call("common/user/login",
                             {{"account", "13900000001"}, {"password", password}, {"phone_sn", "SN"}})
                       .at("rlt_code") == "KX0000";
        };
        EXPECT_TRUE(signsIn("changed-pw"));
        EXPECT_FALSE(signsIn("pw-owner"));
        const auto tables = tablesOf(service);
        std::vector<std::pair<std::string, std::string>> cards;
        for (const auto& row : tables.at("cards")) cards.emplace_back(row.at(2), row.at(4));
        EXPECT_EQ(cards,
                  (std::vector<std::pair<std::string, std::string>>{{"1001", "业主卡"}, {"1002", "保洁卡"}}));
        std::vector<std::string> messages;
        for (const auto& row : tables.at("push_messages")) messages.push_back(row.at(3));
        EXPECT_EQ(messages, (std::vector<std::string>{"电量低", "未关好"}));
    }
}

// The program on a database file, as the README's restart runs it.
TEST_F(SeedRestartTest, TheProgramStartedThreeTimesHoldsTheSeedsCardsOnce) {
    const auto seed = write({{"users", {kUser}}, {"locks", kListCases[1].entries}});
    const auto database = options().database;
    for (int run = 0; run < 3; ++run) {
        testing_support::EmulatorProcess program(seed, {"--database", database});
        ASSERT_GT(program.port(), 0);
    }
    SQLite::Database db(database);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM cards").getInt64(), 2);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM passwords").getInt64(), 1);
}

// Every mistake in the seed names its place and stops the program with status 2, before it listens.
TEST(SeedMistakeTest, EachIsNamedWithItsPlaceAndStopsTheProgramWithStatusTwo) {
    testing_support::TempDir dir;
    const auto lock = [](const Json& fields) {
        Json lock = {{"lock_id", "5"}, {"address", "10.2.0.1"}, {"owner", "1"}};
        lock.update(fields);
        return Json{{"users", {kUser}}, {"locks", {lock}}}.dump(2);
    };
    const struct {
        const char* what;
        std::optional<std::string> text;  // the file's content; none: no file
        std::string message;
    } cases[] = {
        {"a key unknown at the top", Json{{"user", {kUser}}}.dump(),
         "the document has the unknown key \"user\" (its keys: fixed_image_code"},
        {"a key unknown in an entry", Json{{"users", {{{"user_id", "1"}, {"acount", "13900000001"}}}}}.dump(),
         "users[0] has the unknown key \"acount\" (its keys: user_id, account, password"},
        {"a key unknown in a lock's card", lock({{"cards", {{{"card_num", "1"}, {"number", "2"}}}}}),
         "locks[0].cards[0] has the unknown key \"number\""},
        {"a key unknown in a lock's member", lock({{"members", {{{"user_id", "1"}, {"valid_to", "9"}}}}}),
         "locks[0].members[0] has the unknown key \"valid_to\""},
        {"a list that is none", Json{{"push_messages", {{"lock_id", "5"}}}}.dump(),
         "push_messages is not a list"},
        {"an entry that is no object", Json{{"unlock_records", {"5"}}}.dump(),
         "unlock_records[0] is not an object"},
        {"a document that is no object", "[]", "the document is not an object"},
        {"a syntax error", "{\n  \"users\": [\n    {\"user_id\": \"1\",}\n  ]\n}",
         "line 3, column 21: syntax error while parsing object key"},
        // The column of the last character read (the end of "owner"), counting characters, not bytes.
        {"a syntax error after wide characters", "{\"locks\": [{\"name\": \"前门\" \"owner\": \"1\"}]}",
         "line 1, column 32: syntax error while parsing object"},
        // The mark some editors write first is no character of the document.
        {"a syntax error after a byte-order mark", "\xEF\xBB\xBF{\"users\": [}",
         "line 1, column 12: syntax error while parsing value"},
        {"an empty file", "", "line 1, column 1: "},
        {"no file", std::nullopt, "it cannot be read: No such file or directory"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto path = dir.path() / ("seed-" + std::to_string(index++) + ".json");
        if (c.text) std::ofstream(path) << *c.text;
        const auto run = testing_support::runProgram({"--port", "0", "--seed", path.string()}, 20);
        EXPECT_EQ(run.status, 2) << run.errors;
        EXPECT_NE(run.errors.find("lockservice: seed file " + path.string() + ": " + c.message),
                  std::string::npos)
            << run.errors;
        EXPECT_EQ(run.errors.find("listening"), std::string::npos) << run.errors;
    }
    const auto folder = testing_support::runProgram({"--port", "0", "--seed", dir.path().string()}, 20);
    EXPECT_EQ(folder.status, 2) << folder.errors;
    EXPECT_NE(folder.errors.find(": it is a folder"), std::string::npos) << folder.errors;
}
