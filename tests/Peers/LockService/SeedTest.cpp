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

// Table names come from the database itself, so a table added to the schema is compared without a
// change here.
Tables tablesOf(LockService& service) {
    return service.withDatabase([](SQLite::Database& db) {
        Tables tables;
        SQLite::Statement names(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
        while (names.executeStep()) {
            const auto name = names.getColumn(0).getString();
            // The entry is made before any row is read, so an empty table is present as an empty
            // list and at() finds it.
            auto& rows = tables[name];
            // The name goes into the text because SQL takes no parameter for a table. Ordering by
            // rowid makes two readings comparable, and a row deleted and inserted again can show
            // up by its new place.
            SQLite::Statement q(db, "SELECT * FROM \"" + name + "\" ORDER BY rowid");
            while (q.executeStep()) {
                std::vector<std::string> row;
                // A null read as a string would be empty text, and a change from one to the other
                // would pass unseen.
                for (int i = 0; i < q.getColumnCount(); ++i)
                    row.push_back(q.getColumn(i).isNull() ? "NULL" : q.getColumn(i).getString());
                rows.push_back(std::move(row));
            }
        }
        return tables;
    });
}

// The tests restart the emulator by making a new service on the same state.db in a temporary
// folder. Everything a service knew only in memory is gone by then, so what a restart finds comes
// from the database and the seed file.
class SeedRestartTest : public ::testing::Test {
  protected:
    // A start of the emulator on the database file, as the program starts: the service made and
    // seeded from the file, its tables read.
    Tables start(const Json& seed) {
        // The service lives only for this call. It is destroyed on return, before the next start
        // opens the same database file.
        LockService service(options());
        service.seedFile(write(seed));
        return tablesOf(service);
    }
    // Every call writes the same path, so an edited seed replaces the earlier one, as when a user
    // edits the file between two runs.
    std::string write(const Json& seed) const {
        const auto path = (dir.path() / "seed.json").string();
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before its path is handed on.
        std::ofstream(path) << seed.dump(2);
        return path;
    }
    // Built anew at each call but with the same path every time, which is what makes a second
    // service a restart and not a fresh start.
    lockservice::Options options() const {
        lockservice::Options options;
        options.database = (dir.path() / "state.db").string();
        options.passwordHashRounds = 1;
        return options;
    }
    testing_support::TempDir dir;
};

// One list of the seed with sample entries. The table is named apart from the list because the two
// can differ: password_deletions fills passwords, for instance.
struct ListCase {
    const char* list;
    // It must have rows after the first start, otherwise comparing it after a restart would prove
    // nothing.
    const char* table;  // where its entries go
    Json entries;
};

// Stays above kListCases, which copies it: objects at namespace scope in one source file are
// initialised in the order they are written.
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
      {{"lock_id", "5"}, {"type", "3"}, {"msg", "未关好"}}}},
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

// Compared as whole sets, so it fails in both directions: when the seed format gains a list
// without a case here, and when a case names a list the format no longer has.
TEST_F(SeedRestartTest, EveryListOfTheSeedHasItsCase) {
    std::set<std::string> cases;
    for (const auto& c : kListCases) cases.insert(c.list);
    const auto names = lockservice::seedListNames();
    EXPECT_EQ(cases, std::set<std::string>(names.begin(), names.end()));
}

TEST_F(SeedRestartTest, StartedThreeTimesWithTheSameSeedEveryTableIsAsAfterTheFirst) {
    for (const auto& c : kListCases) {
        SCOPED_TRACE(c.list);
        // Each case begins without a database, so rows of the previous list cannot hide a mistake.
        // On the first pass there is no file yet, and remove() just returns false.
        std::filesystem::remove(options().database);
        // The users and the lock the entries name.
        Json seed = {{"users", kListCases[0].entries}, {"locks", kListCases[1].entries}};
        // For "users" and "locks" this puts the same entries back; for the other lists it adds the
        // one under test.
        seed[c.list] = c.entries;
        const auto first = start(seed);
        // Guards against a case that fills nothing and would therefore be equal after every
        // restart.
        ASSERT_FALSE(first.at(c.table).empty());
        // Every table is compared, not just the case's own, so a side effect elsewhere counts too.
        // The second restart shows what the first one may have left behind for the next.
        EXPECT_EQ(start(seed), first);
        EXPECT_EQ(start(seed), first);
    }
}

// A restart keeps what the service changed since (a password, a card's remark), and applies what
// the seed gained or changed: a new card, a changed card once, a new message.
TEST_F(SeedRestartTest, AnEditedSeedAddsAndChangesItsEntriesAndKeepsTheServicesChanges) {
    // A small world with one card and one message. It is edited in place further down, so the
    // second version differs from the first in known points only.
    Json seed = {{"users", {kUser}},
                 {"locks",
                  {{{"lock_id", "5"},
                    {"address", "10.2.0.1"},
                    {"owner", "1"},
                    {"cards", {{{"card_num", "1001"}, {"name", "住户卡"}}}}}}},
                 {"push_messages", {{{"lock_id", "5"}, {"type", 2}, {"msg", "电量低"}, {"created_time", 1000}}}}};
    {
        // The block ends this service before the edited seed is started on the same database.
        LockService service(options());
        service.seedFile(write(seed));
        const auto login = service.call(
            "common/user/login", {{"account", "13900000001"}, {"password", "pw-owner"}, {"phone_sn", "SN"}});
        // The password is changed through the service while the seed file goes on saying
        // "pw-owner". A restart that simply wrote the seed's values again would undo the change.
        ASSERT_EQ(service
                      .call("common/user/edit_pwd.do", {{"access_token", login["data"]["access_token"]},
                                                        {"phone_sn", "SN"},
                                                        {"old_password", "pw-owner"},
                                                        {"password", "changed-pw"}})
                      .at("rlt_code"),
                  "KX0000");
    }
    // One entry changed, one card added and one message added. The user's entry stays untouched,
    // so nothing in the seed asks for its password to be set again.
    seed["locks"][0]["cards"][0]["name"] = "业主卡";
    seed["locks"][0]["cards"].push_back({{"card_num", "1002"}, {"name", "保洁卡"}});
    seed["push_messages"].push_back({{"lock_id", "5"}, {"type", 3}, {"msg", "未关好"}, {"created_time", 2000}});
    // The first pass applies the edits. The second starts with the very same seed and must find
    // nothing left to do: applying the additions again would give a third card or message.
    for (int restart = 0; restart < 2; ++restart) {
        LockService service(options());
        service.seedFile(write(seed));
        const auto signsIn = [&](const char* password) {
            return service
                       .call("common/user/login",
                             {{"account", "13900000001"}, {"password", password}, {"phone_sn", "SN"}})
                       .at("rlt_code") == "KX0000";
        };
        // Both directions are needed: the new password has to work and the seed's old one has to
        // stay refused.
        EXPECT_TRUE(signsIn("changed-pw"));
        EXPECT_FALSE(signsIn("pw-owner"));
        const auto tables = tablesOf(service);
        std::vector<std::pair<std::string, std::string>> cards;
        // Columns are picked by position from SELECT *, here the card's number and its name. A
        // column put in before them in the schema would shift these indexes, and the 3 used for
        // the message text below.
        for (const auto& row : tables.at("cards")) cards.emplace_back(row.at(2), row.at(4));
        // The comparison includes the order: the renamed card keeps its row before the added one,
        // and 1001 appears once under its new name.
        EXPECT_EQ(cards,
                  (std::vector<std::pair<std::string, std::string>>{{"1001", "业主卡"}, {"1002", "保洁卡"}}));
        std::vector<std::string> messages;
        for (const auto& row : tables.at("push_messages")) messages.push_back(row.at(3));
        EXPECT_EQ(messages, (std::vector<std::string>{"电量低", "未关好"}));
    }
}

// The program on a database file, as the README's restart runs it.
TEST_F(SeedRestartTest, TheProgramStartedThreeTimesHoldsTheSeedsCardsOnce) {
    // The cases are taken by position, so the users and the locks must stay the first two entries
    // of kListCases.
    const auto seed = write({{"users", kListCases[0].entries}, {"locks", kListCases[1].entries}});
    const auto database = options().database;
    for (int run = 0; run < 3; ++run) {
        // The process object goes out of scope at the end of each pass, before the next one is
        // made on the same database file.
        testing_support::EmulatorProcess program(seed, {"--database", database});
        ASSERT_GT(program.port(), 0);
    }
    // Read with a connection of the test's own once the three runs are over, so this is what
    // really reached the file.
    SQLite::Database db(database);
    // Cards 1001 and 1002 of lock 5. Had each of the three runs added them again, there would be
    // six.
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM cards").getInt64(), 2);
    // The one row is lock 5's function_password; the users' sign-in passwords are not kept in this
    // table.
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM passwords").getInt64(), 1);
}

// ---- the rules of the entries and their values

// A world with entries in every list, each value in its form, which each case below spoils in one
// place. The second lock's card and keypad password repeat the first lock's numbers: no repeat, as
// a number is a lock's own.
Json ruleWorld() {
    return Json::parse(R"({
      "fixed_image_code": "8888", "fixed_sms_code": "123456", "issue_expired_commands": false,
      "users": [
        {"user_id": "1", "account": "13900000001", "password": "pw-owner", "mobile": "13900000001"},
        {"user_id": 2, "account": "family", "name": "家人"}],
      "locks": [
        {"lock_id": "5", "address": "10.2.0.1", "kind": "2", "owner": "1", "function_password": "12345678",
         "default_flag": "Y", "region_code": "110108", "power": 80,
         "members": [{"user_id": "1", "valid_from": "0", "valid_until": "4102444800", "allow_auth": "Y"},
                     {"user_id": "2", "valid_from": 1000, "from_user_id": "1", "allow_auth": "N"}],
         "cards": [{"card_num": "1001", "pwd_no": "1", "valid_until": "4102444800"},
                   {"card_num": 4294967295, "pwd_no": 255}]},
        {"lock_id": 6, "address": "10.2.0.255", "kind": 1, "owner": "2",
         "cards": [{"card_num": "1001"}]}],
      "gateways": [{"node_id": "31", "node_no": "10.9.0.1", "owner": "1", "region_code": "", "address": "某路1号"}],
      "keypad_passwords": [
        {"lock_id": "5", "pwd_no": "1", "pwd_type": "3", "pwd_text": "123456", "pwd_user_mobile": "13900000002",
         "valid_time_start": 1000, "valid_time_end": "7200000"},
        {"lock_id": "6", "pwd_no": "1", "pwd_type": "1"}],
      "password_deletions": [{"lock_id": "5", "pwd_no": "3", "kind": 0}],
      "unlock_records": [{"lock_id": "5", "op_time": 1000, "op_way": 0, "open_user_id": "1"}],
      "push_messages": [{"lock_id": "6", "type": 2, "msg": "电量低", "created_time": 1000}],
      "operators": [{"code": "OP01", "name": "安居运营"}],
      "work_orders": [{"send_no": "WO1", "transfer_user_mobile": "13900000002", "region_code": "310115"}],
      "lock_factory": [{"address": "10.1.9.1", "kind": "1"}],
      "gateway_factory": [{"node_no": "10.9.0.2"}],
      "lock_firmwares": [{"id": "3", "hardware_version": "H1", "lock_kind": "1", "image": "AAEC"}],
      "app_versions": [{"app_os": "2", "app_id": "lockapp", "version": "1.0"},
                       {"app_os": "1", "app_id": "lockapp", "version": "1.0"}]
    })");
}

// The patch is applied to a fresh ruleWorld(), and the message is the full text of the error, not
// a part of it.
struct RuleCase {
    const char* what;
    const char* patch;  // JSON Patch operations on the world
    const char* message;
};

// The message names an entry by its index in the patched world: there are two locks, so one
// appended through "/locks/-" is locks[2]. Ids are compared as numbers but shown as written, so
// "05" repeats 5. Limits are tried one step past what is allowed: 4294967296 for a card number,
// 256 for a slot, an end of 999 for a window starting at 1000. Member and card windows are in
// seconds, a keypad password's in milliseconds, where 253402300800000 is the first millisecond of
// the year 10000.
const RuleCase kRuleCases[] = {
    // Repeats, which would drop or merge entries.
    {"a lock id twice, written apart", R"([{"op": "add", "path": "/locks/-",
      "value": {"lock_id": "05", "address": "10.2.0.3", "owner": "1"}}])",
     "locks[2].lock_id: 05 repeats locks[0]: give each its own lock_id"},
    {"a user id twice",
     R"([{"op": "add", "path": "/users/-", "value": {"user_id": "2", "account": "other"}}])",
     "users[2].user_id: 2 repeats users[1]: give each its own user_id"},
    {"an account twice",
     R"([{"op": "add", "path": "/users/-", "value": {"user_id": "3", "account": "family"}}])",
     "users[2].account: \"family\" repeats users[1]: give each its own account"},
    {"a lock's address twice", R"([{"op": "add", "path": "/locks/-",
      "value": {"lock_id": "7", "address": "10.2.0.1", "owner": "1"}}])",
     "locks[2].address: \"10.2.0.1\" repeats locks[0]: give each its own address"},
    {"a member twice on a lock",
     R"([{"op": "add", "path": "/locks/0/members/-", "value": {"user_id": "2"}}])",
     "locks[0].members[2].user_id: 2 repeats locks[0].members[1]: give each its own user_id"},
    {"a card number twice on a lock",
     R"([{"op": "add", "path": "/locks/0/cards/-", "value": {"card_num": 1001}}])",
     "locks[0].cards[2].card_num: 1001 repeats locks[0].cards[0]: give each its own card_num"},
    {"a keypad password's number twice on a lock", R"([{"op": "add", "path": "/keypad_passwords/-",
      "value": {"lock_id": "5", "pwd_no": "1", "pwd_type": "4"}}])",
     "keypad_passwords[2].pwd_no: 1 repeats keypad_passwords[0] with lock_id 5: give each its own pwd_no"},
    {"a gateway id twice", R"([{"op": "add", "path": "/gateways/-",
      "value": {"node_id": "31", "node_no": "10.9.0.3", "owner": "1"}}])",
     "gateways[1].node_id: 31 repeats gateways[0]: give each its own node_id"},
    {"a gateway's number twice", R"([{"op": "add", "path": "/gateways/-",
      "value": {"node_id": "32", "node_no": "10.9.0.1", "owner": "1"}}])",
     "gateways[1].node_no: \"10.9.0.1\" repeats gateways[0]: give each its own node_no"},
    {"an operator twice",
     R"([{"op": "add", "path": "/operators/-", "value": {"code": "OP01", "name": "x"}}])",
     "operators[1].code: \"OP01\" repeats operators[0]: give each its own code"},
    {"a work order twice", R"([{"op": "add", "path": "/work_orders/-", "value": {"send_no": "WO1"}}])",
     "work_orders[1].send_no: \"WO1\" repeats work_orders[0]: give each its own send_no"},
    {"a factory lock twice",
     R"([{"op": "add", "path": "/lock_factory/-", "value": {"address": "10.1.9.1"}}])",
     "lock_factory[1].address: \"10.1.9.1\" repeats lock_factory[0]: give each its own address"},
    {"a factory gateway twice",
     R"([{"op": "add", "path": "/gateway_factory/-", "value": {"node_no": "10.9.0.2"}}])",
     "gateway_factory[1].node_no: \"10.9.0.2\" repeats gateway_factory[0]: give each its own node_no"},
    {"a firmware id twice", R"([{"op": "add", "path": "/lock_firmwares/-",
      "value": {"id": 3, "hardware_version": "H2", "lock_kind": "2", "image": "AAEC"}}])",
     "lock_firmwares[1].id: 3 repeats lock_firmwares[0]: give each its own id"},
    {"an application twice on a system", R"([{"op": "add", "path": "/app_versions/-",
      "value": {"app_os": "2", "app_id": "lockapp", "version": "2.0"}}])",
     "app_versions[2].app_id: \"lockapp\" repeats app_versions[0] with app_os \"2\": give each its own "
     "app_id"},
    // Ids that name nothing.
    {"an owner who is no user", R"([{"op": "replace", "path": "/locks/1/owner", "value": "9"}])",
     "locks[1].owner: 9 names no user: add a user of that user_id to \"users\", or name one listed there"},
    {"a member who is no user", R"([{"op": "add", "path": "/locks/1/members", "value": [{"user_id": 9}]}])",
     "locks[1].members[0].user_id: 9 names no user: add a user of that user_id to \"users\", or name one "
     "listed "
     "there"},
    {"a granter who is no user",
     R"([{"op": "replace", "path": "/locks/0/members/1/from_user_id", "value": "8"}])",
     "locks[0].members[1].from_user_id: 8 names no user: add a user of that user_id to \"users\", or name "
     "one "
     "listed there"},
    {"a gateway's owner who is no user", R"([{"op": "replace", "path": "/gateways/0/owner", "value": "0"}])",
     "gateways[0].owner: 0 names no user: add a user of that user_id to \"users\", or name one listed there"},
    {"a keypad password on no lock",
     R"([{"op": "replace", "path": "/keypad_passwords/1/lock_id", "value": "8"}])",
     "keypad_passwords[1].lock_id: 8 names no lock: add a lock of that lock_id to \"locks\", or name one "
     "listed "
     "there"},
    {"a record of no lock", R"([{"op": "replace", "path": "/unlock_records/0/lock_id", "value": 4}])",
     "unlock_records[0].lock_id: 4 names no lock: add a lock of that lock_id to \"locks\", or name one "
     "listed "
     "there"},
    {"a message of no lock", R"([{"op": "replace", "path": "/push_messages/0/lock_id", "value": "4"}])",
     "push_messages[0].lock_id: 4 names no lock: add a lock of that lock_id to \"locks\", or name one listed "
     "there"},
    {"a deletion on no lock", R"([{"op": "replace", "path": "/password_deletions/0/lock_id", "value": "4"}])",
     "password_deletions[0].lock_id: 4 names no lock: add a lock of that lock_id to \"locks\", or name one "
     "listed "
     "there"},
    // Values out of their form.
    {"a lock's address of three numbers",
     R"([{"op": "replace", "path": "/locks/0/address", "value": "10.2.0"}])",
     "locks[0].address is not four numbers 0 to 255 joined by dots, as 10.1.2.3"},
    {"a lock's address past 255", R"([{"op": "replace", "path": "/locks/1/address", "value": "10.2.0.256"}])",
     "locks[1].address is not four numbers 0 to 255 joined by dots, as 10.1.2.3"},
    {"a gateway's number that is no address",
     R"([{"op": "replace", "path": "/gateways/0/node_no", "value": "gw-1"}])",
     "gateways[0].node_no is not four numbers 0 to 255 joined by dots, as 10.1.2.3"},
    {"a factory lock's address with a blank", R"([{"op": "replace", "path": "/lock_factory/0/address",
      "value": "10.1.9.1 "}])",
     "lock_factory[0].address is not four numbers 0 to 255 joined by dots, as 10.1.2.3"},
    {"a lock's kind of a word", R"([{"op": "replace", "path": "/locks/1/kind", "value": "蓝牙"}])",
     "locks[1].kind is not a number"},
    {"a factory lock's kind of a bound one",
     R"([{"op": "replace", "path": "/lock_factory/0/kind", "value": "16"}])",
     "lock_factory[0].kind is not 1 (Bluetooth only) or 2 (networked)"},
    {"a window's end in milliseconds", R"([{"op": "replace", "path": "/locks/0/members/0/valid_until",
      "value": "4102444800000"}])",
     "locks[0].members[0].valid_until is past the year 9999 in Unix seconds: is it in milliseconds?"},
    {"a card's window start as a date", R"([{"op": "add", "path": "/locks/0/cards/0/valid_from",
      "value": "2026-01-01"}])",
     "locks[0].cards[0].valid_from is not a number"},
    {"a record's time before 1970",
     R"([{"op": "replace", "path": "/unlock_records/0/op_time", "value": -5}])",
     "unlock_records[0].op_time is not a number"},
    {"a message's time of a fraction", R"([{"op": "replace", "path": "/push_messages/0/created_time",
      "value": 1000.5}])",
     "push_messages[0].created_time is not a number"},
    {"a keypad password's end past 9999", R"([{"op": "replace", "path": "/keypad_passwords/0/valid_time_end",
      "value": 253402300800000}])",
     "keypad_passwords[0].valid_time_end is past the year 9999 in Unix milliseconds"},
    {"a card number past 32 bits",
     R"([{"op": "replace", "path": "/locks/0/cards/1/card_num", "value": 4294967296}])",
     "locks[0].cards[1].card_num is not a card number (a whole number up to 4294967295)"},
    {"a card's slot past 255", R"([{"op": "replace", "path": "/locks/0/cards/1/pwd_no", "value": "256"}])",
     "locks[0].cards[1].pwd_no is not a card's slot on its lock (a whole number up to 255)"},
    {"a user's mobile of ten digits",
     R"([{"op": "replace", "path": "/users/0/mobile", "value": "1390000000"}])",
     "users[0].mobile is not a mobile number (11 digits, the first 1)"},
    {"a hand-over to no mobile", R"([{"op": "replace", "path": "/work_orders/0/transfer_user_mobile",
      "value": "家人"}])",
     "work_orders[0].transfer_user_mobile is not a mobile number (11 digits, the first 1)"},
    {"a grant of a small y", R"([{"op": "replace", "path": "/locks/0/members/0/allow_auth", "value": "y"}])",
     "locks[0].members[0].allow_auth is not \"Y\" or \"N\""},
    {"a first-used flag of true", R"([{"op": "replace", "path": "/locks/0/default_flag", "value": true}])",
     "locks[0].default_flag is not \"Y\" or \"N\""},
    {"a keypad password of no type",
     R"([{"op": "replace", "path": "/keypad_passwords/1/pwd_type", "value": "2"}])",
     "keypad_passwords[1].pwd_type is not \"1\" (one-time), \"3\" (the sender's text) or \"4\" (the "
     "service's)"},
    {"a keypad password's digits with a letter", R"([{"op": "replace", "path": "/keypad_passwords/0/pwd_text",
      "value": "12a456"}])",
     "keypad_passwords[0].pwd_text is not 6 to 16 digits"},
    {"a function password of four digits", R"([{"op": "replace", "path": "/locks/0/function_password",
      "value": "1234"}])",
     "locks[0].function_password is not 6 to 16 digits"},
    {"a region code of five digits",
     R"([{"op": "replace", "path": "/locks/0/region_code", "value": "11010"}])",
     "locks[0].region_code is not a region code (6 digits)"},
    {"a firmware image that is no Base64", R"([{"op": "replace", "path": "/lock_firmwares/0/image",
      "value": "AA*C"}])",
     "lock_firmwares[0].image is not Base64"},
    {"a switch of a word", R"([{"op": "replace", "path": "/issue_expired_commands", "value": "yes"}])",
     "issue_expired_commands is not true or false"},
    {"a name that is an object", R"([{"op": "replace", "path": "/users/1/name", "value": {"zh": "家人"}}])",
     "users[1].name is not text"},
    {"a lock without its id", R"([{"op": "remove", "path": "/locks/1/lock_id"}])",
     "locks[1].lock_id is missing"},
    {"a user without an account", R"([{"op": "remove", "path": "/users/1/account"}])",
     "users[1].account is missing"},
    {"a lock without an owner", R"([{"op": "remove", "path": "/locks/1/owner"}])",
     "locks[1].owner is missing"},
    {"a card without its number", R"([{"op": "remove", "path": "/locks/1/cards/0/card_num"}])",
     "locks[1].cards[0].card_num is missing"},
    // A message the home screen would list without a word, for want of a type it has a text for.
    {"a message without its type", R"([{"op": "remove", "path": "/push_messages/0/type"}])",
     "push_messages[0].type is missing"},
    {"a message of a type with no text", R"([{"op": "replace", "path": "/push_messages/0/type", "value": 6}])",
     "push_messages[0].type is not a message type with a text (0 to 5, 7, or 9 to 13)"},
    {"a message of a type past the last", R"([{"op": "replace", "path": "/push_messages/0/type",
      "value": "14"}])",
     "push_messages[0].type is not a message type with a text (0 to 5, 7, or 9 to 13)"},
    // A window that ends before it starts: the key would read as not valid yet for ever.
    {"a member's window ending before it starts",
     R"([{"op": "add", "path": "/locks/0/members/1/valid_until", "value": "999"}])",
     "locks[0].members[1].valid_until: 999 is before valid_from 1000: end the window after it starts, or "
     "leave valid_until out for none"},
    {"a card's window ending before it starts",
     R"([{"op": "add", "path": "/locks/0/cards/0/valid_from", "value": 4102444801}])",
     "locks[0].cards[0].valid_until: 4102444800 is before valid_from 4102444801: end the window after it "
     "starts, or leave valid_until out for none"},
    {"a keypad password's window ending before it starts",
     R"([{"op": "replace", "path": "/keypad_passwords/0/valid_time_start", "value": 7200001}])",
     "keypad_passwords[0].valid_time_end: 7200000 is before valid_time_start 7200001: end the window after "
     "it starts, or leave valid_time_end out for none"},
};

// All the cases run against one service that already holds the good world. That works only because
// a refused seed changes nothing, which the end of each pass checks.
TEST(SeedRuleTest, EachMistakeIsRefusedByItsPlaceWithWhatToDoAndChangesNothing) {
    lockservice::Options options;
    options.passwordHashRounds = 1;
    LockService service(options);
    // Shows first that the unspoiled world is accepted, so each refusal below is due to its patch.
    // As the service now holds these users and locks, the ids meant to name nothing, such as user
    // 9 or lock 4, must be absent from this world.
    service.seed(ruleWorld());
    const auto before = tablesOf(service);
    for (const auto& c : kRuleCases) {
        SCOPED_TRACE(c.what);
        // A new copy for each case, so mistakes do not pile up from one to the next.
        auto bad = ruleWorld();
        // A change every refused seed would make, were anything of it applied.
        bad["fixed_sms_code"] = "654321";
        // patch() returns the changed copy and throws when an operation's path does not exist.
        // That happens outside the try block, so a patch gone stale fails the test and is not
        // taken for a refusal.
        bad = bad.patch(Json::parse(c.patch));
        try {
            service.seed(bad);
            // Reached only if seed() did not throw. An exception of another type passes the
            // handler below and fails the test.
            ADD_FAILURE() << "taken";
        } catch (const lockservice::SeedError& e) {
            // The whole text is compared, so rewording a message in the seed's checks means
            // changing it here as well.
            EXPECT_EQ(e.what(), std::string(c.message));
        }
        // A seed checked and written entry by entry would fail here for a mistake in a late list,
        // the earlier ones having been stored already. The checks have to be over before the first
        // write.
        EXPECT_EQ(tablesOf(service), before);
        // The code is asked of the service because the tables need not show it. "123456" is the
        // good world's value; "654321" would mean that the refused seed got through in part.
        EXPECT_EQ(service.fixedSmsCode(), "123456");
    }
}

// Tests seed a world in parts: an id may name what the service holds already.
TEST(SeedRuleTest, ASeedMayNameTheUsersAndLocksTheServiceHoldsAlready) {
    LockService service;
    const auto world = ruleWorld();
    // Users go first, on their own, since the locks and gateways of the next seed name them as
    // owners.
    service.seed({{"users", world["users"]}});
    service.seed({{"locks", world["locks"]}, {"gateways", world["gateways"]}});
    // Each list is seeded alone and names lock 5 or 6 from the earlier call; the unlock record
    // also names user 1.
    for (const char* list : {"keypad_passwords", "unlock_records", "push_messages", "password_deletions"})
        EXPECT_NO_THROW(service.seed({{list, world[list]}})) << list;
    // User 3 is neither in this seed nor among the users held, 1 and 2, so the owner names nobody
    // and the lock is refused.
    EXPECT_THROW(service.seed({{"locks", {{{"lock_id", "8"}, {"address", "10.2.0.8"}, {"owner", "3"}}}}}),
                 lockservice::SeedError);
}

TEST(SeedRuleTest, TheStandAloneSeedIsTaken) {
    LockService service;
    // Reads the seed in the source tree's docs folder, so a rule made stricter without updating
    // that document is noticed here.
    EXPECT_NO_THROW(
        service.seedFile((testing_support::sourceDir() / "docs" / "standalone-seed.json").string()));
    // A change in the number of locks in that document has to be followed here.
    EXPECT_EQ(tablesOf(service).at("locks").size(), 2u);
}

// Editors on some systems start a UTF-8 file with a byte-order mark.
TEST_F(SeedRestartTest, ASeedFileStartingWithAByteOrderMarkIsTaken) {
    // Opened in binary so that the bytes reach the file unchanged. The first three are U+FEFF in
    // UTF-8, and the JSON follows directly.
    const auto path = dir.path() / "bom.json";
    std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF" << Json{{"users", {kUser}}}.dump(2);
    LockService service(options());
    service.seedFile(path.string());
    EXPECT_EQ(tablesOf(service).at("users").size(), 1u);
}

// The ASCII text (and a leading U+FEFF) in UTF-16 of either byte order.
std::string seedInUtf16(const std::string& text, bool bigEndian) {
    std::string out;
    std::string_view rest = text;
    // The mark takes three bytes in UTF-8, so it cannot go through the loop below. It is written
    // as the two bytes FF FE or FE FF and then skipped.
    if (rest.rfind("\uFEFF", 0) == 0) {
        out += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        rest.remove_prefix(std::string_view("\uFEFF").size());
    }
    // An ASCII character is its own code with a zero byte beside it: "{" becomes 7B 00 in
    // little-endian order and 00 7B in big-endian order.
    for (const char c : rest) {
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

// Every mistake in the seed names its place and stops the program with status 2, before it listens.
TEST(SeedMistakeTest, EachIsNamedWithItsPlaceAndStopsTheProgramWithStatusTwo) {
    testing_support::TempDir dir;
    // Builds a whole document round one valid lock. update() adds the given fields to it or
    // replaces them, so the fields passed in are the only possible mistake.
    const auto lock = [](const Json& fields) {
        Json lock = {{"lock_id", "5"}, {"address", "10.2.0.1"}, {"owner", "1"}};
        lock.update(fields);
        return Json{{"users", {kUser}}, {"locks", {lock}}}.dump(2);
    };
    // Columns count from 1 and point at the last character read: in the third line of the syntax
    // error case, four blanks and {"user_id": "1", fill 20 columns, so the brace is at 21. After a
    // byte-order mark, {"users": [ fills 11 and the brace is at 12, the mark not being counted. In
    // the case of a list that is none, the inner braces hold a name and a value, which makes an
    // object and not a list.
    const struct {
        const char* what;
        std::optional<std::string> text;  // the file's content; none: no file
        // Looked for as a piece of the error output, so a case may stop early, as the ones listing
        // the known keys do.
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
        {"a lock id twice",
         Json{{"users", {kUser}},
              {"locks", Json::array({{{"lock_id", "5"}, {"address", "10.2.0.1"}, {"owner", "1"}},
                                     {{"lock_id", "5"}, {"address", "10.2.0.2"}, {"owner", "1"}}})}}
             .dump(),
         "locks[1].lock_id: 5 repeats locks[0]: give each its own lock_id"},
        // The mark some editors write first is no character of the document.
        {"a syntax error after a byte-order mark", "\xEF\xBB\xBF{\"users\": [}",
         "line 1, column 12: syntax error while parsing value"},
        {"an empty file", "", "line 1, column 1: "},
        // nlohmann's parser keeps the later value of a key given twice: the earlier would go in silence.
        {"a top-level key twice", R"({"fixed_sms_code": "111111", "fixed_sms_code": "222222"})",
         "the document has the key \"fixed_sms_code\" twice: keep one of them"},
        {"a user's key twice",
         R"({"users": [{"user_id": "1", "account": "13900000001", "password": "a", "password": "b"}]})",
         "users[0] has the key \"password\" twice: keep one of them"},
        // The later list alone would leave the lock's owner unknown.
        {"a list twice",
         R"({"users": [{"user_id": "1", "account": "13900000001"}],
             "locks": [{"lock_id": "5", "address": "10.2.0.1", "owner": "1"}],
             "users": [{"user_id": "2", "account": "13900000002"}]})",
         "the document has the key \"users\" twice: keep one of them"},
        {"a key twice in a later entry of a nested list",
         R"({"users": [{"user_id": "1", "account": "13900000001"}],
             "locks": [{"lock_id": "5", "address": "10.2.0.1", "owner": "1",
                        "cards": [{"card_num": "1"}, {"card_num": "2", "card_num": "3"}]}]})",
         "locks[0].cards[1] has the key \"card_num\" twice: keep one of them"},
        // Some editors save as UTF-16; the parser alone would show a raw byte or an early end.
        {"UTF-16 with a byte-order mark", seedInUtf16("\uFEFF{\"users\": []}", false),
         "it is saved as UTF-16 (little-endian): save the file as UTF-8"},
        {"UTF-16 without a byte-order mark", seedInUtf16("{\"users\": []}", false),
         "it is saved as UTF-16 (little-endian): save the file as UTF-8"},
        {"big-endian UTF-16", seedInUtf16("\uFEFF{\"users\": []}", true),
         "it is saved as UTF-16 (big-endian): save the file as UTF-8"},
        {"no file", std::nullopt, "it cannot be read: No such file or directory"},
    };
    // Numbers the files so that each case has its own. The last case writes none, and a shared
    // name would let it find the file of the case before.
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto path = dir.path() / ("seed-" + std::to_string(index++) + ".json");
        // Without text the file is not created, and the program is given a path that does not
        // exist.
        if (c.text) std::ofstream(path) << *c.text;
        // Runs the real program to its end, since the exit status and the error output can be seen
        // only from outside. Port 0 lets the system choose a free port, so the runs do not depend
        // on a fixed one.
        const auto run = testing_support::runProgram({"--port", "0", "--seed", path.string()});
        EXPECT_EQ(run.status, 2) << run.errors;
        // The message must follow the program's name and the file's path directly, so a user can
        // tell which file is meant and where in it to look.
        EXPECT_NE(run.errors.find("lockservice: seed file " + path.string() + ": " + c.message),
                  std::string::npos)
            << run.errors;
        // The seed has to be read before the port is opened, so that no client can reach an
        // emulator about to stop.
        EXPECT_EQ(run.errors.find("listening"), std::string::npos) << run.errors;
    }
    // The path exists but is no file, so it gets a reason of its own instead of the one for a
    // missing file.
    const auto folder = testing_support::runProgram({"--port", "0", "--seed", dir.path().string()});
    EXPECT_EQ(folder.status, 2) << folder.errors;
    EXPECT_NE(folder.errors.find(": it is a folder"), std::string::npos) << folder.errors;
}
