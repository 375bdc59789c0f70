// The binding endpoints of the emulator: the install status of addresses, a factory lock becoming
// the caller's with its key, function password and the binder's own window, the owner deleting a
// lock, and what a refusal leaves unchanged.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "Peers/LockService/BindRoutes.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockService/RouteSupport.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Platform/Foundation/RunLoop.h"
#include "Protocol/BleCmdCodec.h"
#include "Utils/Base64.h"
#include "tests/support/SeedWorld.h"
#include "tests/support/ServiceTestSupport.h"

using lockservice::Form;
using lockservice::Json;

namespace {

// Sixteen bytes become 22 base64 characters and two padding signs. The refusal cases cut the text
// at 22 to get a key without its padding.
const std::string kKey = base64Encode(platform::Bytes(16, 0x5A));

class BindRoutesTest : public testing_support::RouteTest {
  protected:
    void SetUp() override {
        RouteTest::SetUp();
        // The factory rows differ on purpose. The first two give a kind and no status, which is
        // reported as "00"; the other three give a status that the status route has to return as
        // stored.
        service.seed(testing_support::SeedWorld(2)
                         .users({{"8", "member"}, {"9", "other"}})
                         .member("8", {{"allow_auth", "Y"}})
                         .front({{"cards", {{{"card_num", 77}, {"name", "门卡1"}}}}})
                         .table("lock_factory", {{{"address", "10.1.9.1"}, {"kind", "2"}},
                                                 {{"address", "10.1.9.2"}, {"kind", "1"}},
                                                 {{"address", "10.1.9.3"}, {"status", "20"}},
                                                 {{"address", "10.1.9.4"}, {"status", "99"}},
                                                 {{"address", "10.1.9.5"}, {"status", "77"}}}));
    }
    Json add(const std::string& account, Form form) { return call(account, "lock/add.do", std::move(form)); }
    // The question is asked as "other", who does not own lock 5, so the status of a bound lock is
    // shown not to depend on who asks.
    Json statuses(const std::string& lockNos) {
        return call("other", "lock/qry_status.do", {{"lock_nos", lockNos}});
    }
    int count(const std::string& sql) {
        return service.withDatabase([&](SQLite::Database& db) { return db.execAndGet(sql).getInt(); });
    }
    // Everything the service keeps of locks, so a refusal can be shown to change nothing.
    std::string snapshot() {
        // The text holds one row count per table, for example "locks=1;" for the seeded world.
        // Comparing two of them shows whether rows were added or removed anywhere in the list.
        std::string out;
        for (const char* table :
             {"locks", "lock_members", "lock_profiles", "lock_keys", "passwords", "lock_factory", "cards"})
            out += std::string(table) + "=" +
                   std::to_string(count(std::string("SELECT COUNT(*) FROM ") + table)) + ";";
        return out;
    }
};

}  // namespace

TEST_F(BindRoutesTest, StatusesOfKnownAddressesInTheOrderAsked) {
    auto answer = statuses("10.1.9.5,10.0.2.1,10.9.9.9,10.1.9.1,10.1.9.3,10.1.9.4,10.1.9.1");
    ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
    const Json expected = Json::array({{{"lock_no", "10.1.9.5"}, {"status", "77"}},
                                       {{"lock_no", "10.0.2.1"}, {"status", "10"}},
                                       {{"lock_no", "10.1.9.1"}, {"status", "00"}},
                                       {{"lock_no", "10.1.9.3"}, {"status", "20"}},
                                       {{"lock_no", "10.1.9.4"}, {"status", "99"}}});
    EXPECT_EQ(answer["data"], expected);
    EXPECT_EQ(statuses("")["rlt_code"], lockservice::kBindParameterError);
    // Commas with nothing between them count as no address at all, the same as an empty list.
    EXPECT_EQ(statuses(",,")["rlt_code"], lockservice::kBindParameterError);
    EXPECT_EQ(service.call("lock/qry_status.do", {{"lock_nos", "10.1.9.1"}})["rlt_code"], "CM0001");
}

TEST_F(BindRoutesTest, AFactoryLockBecomesTheCallersWithItsKeyAndAFunctionPassword) {
    auto answer = add("other", {{"lock_no", "10.1.9.1"},
                                {"lock_key", kKey},
                                {"hardware_version", "2"},
                                {"software_version", "15"},
                                {"remark_name", "车库门"},
                                {"validate_code", ""}});
    ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
    // The seeded lock is number 5, so the first bind in a test gets 6. The database queries below
    // rely on that number.
    EXPECT_EQ(answer["data"]["lock_id"], "6");
    EXPECT_EQ(service.withDatabase([](SQLite::Database& db) { return lockservice::lockKeyOf(db, 6); }), kKey);

    // The command sets a function password of 8 different digits on this lock.
    auto bytes = base64Decode(answer["data"]["func_pwd_command"].get<std::string>());
    ASSERT_TRUE(bytes);
    auto request = ble_cmd_parse_request(bytes->data(), bytes->size());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->lock_id, 0x0A010901u);
    EXPECT_EQ(request->code, kBleCmdSetFuncPW);
    // The parameters are read with the lock simulator's own parser, so the check covers the layout
    // that the simulated lock understands.
    auto password = server_commands::parsePassword(request->params);
    ASSERT_TRUE(password);
    EXPECT_EQ(password->kind, server_commands::kFunctionPassword);
    EXPECT_EQ(password->digits.size(), lockservice::kBindFunctionPasswordDigits);
    // A set drops repeats, so it reaches eight members only when no digit occurs twice.
    EXPECT_EQ(std::set<char>(password->digits.begin(), password->digits.end()).size(), 8u);
    // The same record as a function password set through the password endpoint, whose number a lock's
    // refusal is reported under.
    EXPECT_EQ(count("SELECT COUNT(*) FROM passwords WHERE lock_id = 6 AND kind = 0 AND state = 'pending'"),
              1);
    // The number in the answer must be the slot inside the frame, or the caller would later report
    // on a different password than the one the lock was given.
    EXPECT_EQ(answer["data"]["pwd_no"], std::to_string(password->slot));

    auto list = call("other", "lock/list.do", {})["data"]["rows"];
    ASSERT_EQ(list.size(), 1u);
    // The remark given at the bind serves as the display name too. Without one the name falls back
    // to the address, as the next test shows.
    EXPECT_EQ(list[0]["name"], "车库门");
    EXPECT_EQ(list[0]["remark_name"], "车库门");
    EXPECT_EQ(list[0]["lock_no"], "10.1.9.1");
    EXPECT_EQ(list[0]["lock_kind"], "2");
    EXPECT_EQ(list[0]["auth_type"], "20");
    EXPECT_EQ(list[0]["hardware_version"], "2");
    // The same address was "00" while it lay in the factory table; the bind turns it into "10".
    EXPECT_EQ(statuses("10.1.9.1")["data"][0]["status"], "10");
}

TEST_F(BindRoutesTest, ABindWithoutKeyOrRemarkKeepsNeither) {
    // The key field is absent here, which is allowed. A key that is present but empty is refused,
    // as the refusal cases show.
    auto answer = add("other", {{"lock_no", "10.1.9.2"}, {"remark_name", ""}});
    ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
    // A lock bound without a key has no stored key at all, so the lookup gives an empty result and
    // not an empty string.
    EXPECT_FALSE(service.withDatabase([](SQLite::Database& db) { return lockservice::lockKeyOf(db, 6); }));
    auto row = call("other", "lock/list.do", {})["data"]["rows"][0];
    EXPECT_EQ(row["name"], "10.1.9.2");
    EXPECT_EQ(row["remark_name"], "");
    EXPECT_EQ(row["lock_kind"], "1");
}

// A networked lock the service heard on a network before its bind is listed online from the bind
// on; a Bluetooth-only one has no network state of its own.
TEST_F(BindRoutesTest, ANetworkedLockHeardOnlineBeforeItsBindIsListedOnline) {
    // Both addresses join before either is bound. The service has to remember the join for an
    // address that has no lock yet and apply it when the bind comes.
    service.networkJoined("10.1.9.1", 64);
    service.networkJoined("10.1.9.2", 64);
    ASSERT_EQ(add("other", {{"lock_no", "10.1.9.1"}, {"remark_name", "车库门"}})["rlt_code"], "KX0000");
    ASSERT_EQ(add("other", {{"lock_no", "10.1.9.2"}, {"remark_name", "仓库门"}})["rlt_code"], "KX0000");
    auto rows = call("other", "lock/list.do", {})["data"]["rows"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["lock_no"], "10.1.9.1");
    EXPECT_EQ(rows[0]["comu_status"], "00");
    EXPECT_EQ(rows[1]["lock_no"], "10.1.9.2");
    // The field is missing altogether for the lock of kind 1, so a reader of the list must not
    // expect an offline value there.
    EXPECT_FALSE(rows[1].contains("comu_status"));
}

TEST_F(BindRoutesTest, RefusedRegistrationsChangeNothing) {
    const auto before = snapshot();
    const std::pair<Form, const char*> cases[] = {
        {{{"lock_no", "10.0.2.1"}}, lockservice::kBindInstalled},
        {{{"lock_no", "10.9.9.9"}}, lockservice::kBindUnknownLock},
        {{}, lockservice::kBindParameterError},
        {{{"lock_no", "10.1.9.1"}, {"hardware_version", "2x"}}, lockservice::kBindParameterError},
        {{{"lock_no", "10.1.9.1"}, {"lock_key", ""}}, lockservice::kBindBadKey},
        {{{"lock_no", "10.1.9.1"}, {"lock_key", base64Encode(platform::Bytes(15, 1))}},
         lockservice::kBindBadKey},
        {{{"lock_no", "10.1.9.1"}, {"lock_key", base64Encode(platform::Bytes(17, 1))}},
         lockservice::kBindBadKey},
        {{{"lock_no", "10.1.9.1"}, {"lock_key", kKey.substr(0, 22)}}, lockservice::kBindBadKey},
        {{{"lock_no", "10.1.9.1"}, {"lock_key", "\n" + kKey}}, lockservice::kBindBadKey},
    };
    for (const auto& [form, code] : cases) {
        auto answer = add("other", form);
        EXPECT_EQ(answer["rlt_code"], code) << answer.dump();
        EXPECT_FALSE(answer["rlt_msg"].get<std::string>().empty());
        // A refusal has a code and a message but no data field, not even an empty one.
        EXPECT_FALSE(answer.contains("data"));
    }
    EXPECT_EQ(add("other", {{"lock_no", "10.0.2.1"}})["rlt_msg"], "门锁已被安装");
    EXPECT_EQ(add("other", {{"lock_no", "10.9.9.9"}})["rlt_msg"], "门锁不存在");
    // The comparison comes after all the refused calls, so a row left behind by any of them would
    // show here.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(BindRoutesTest, OnlyTheOwnerDeletesALockWhoseAddressGoesBackToTheFactory) {
    // The operation defaults to "0", the one that deletes. The parameter exists so that one case
    // can send another value.
    auto remove = [&](const std::string& account, const std::string& lockId, const std::string& op = "0") {
        return call(account, "lock/delete.do", {{"lock_id", lockId}, {"op_type", op}})["rlt_code"];
    };
    const auto before = snapshot();
    // This member was seeded with the right to authorize others, and even that is not enough to
    // delete the lock.
    EXPECT_EQ(remove("member", "5"), lockservice::kBindNotAllowed);
    EXPECT_EQ(remove("other", "5"), lockservice::kBindNotAllowed);
    EXPECT_EQ(remove("owner", "99"), lockservice::kBindNoSuchLock);
    // The id must be a number as a whole. Text that merely begins with 5 is refused and not read
    // as lock 5.
    EXPECT_EQ(remove("owner", "5 OR 1=1"), lockservice::kBindParameterError);
    EXPECT_EQ(remove("owner", "5", "1"), lockservice::kBindUnsupportedOp);
    EXPECT_EQ(snapshot(), before);

    // Setting a password first gives the deletion something to remove from the passwords table, so
    // the zero count below means more.
    EXPECT_EQ(call("owner", "pwd/edit.do",
                   {{"lock_id", "5"}, {"op_type", "3"}, {"pwd_text", "123456"}})["rlt_code"],
              "KX0000");
    EXPECT_EQ(remove("owner", "5"), "KX0000");
    for (const char* table : {"locks", "lock_members", "lock_profiles", "passwords", "cards"})
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + table + " WHERE lock_id = 5"), 0) << table;
    // The member loses the lock from the list as well, though it was the owner who deleted it.
    EXPECT_TRUE(call("member", "lock/list.do", {})["data"]["rows"].empty());
    EXPECT_EQ(statuses("10.0.2.1")["data"][0]["status"], "00");

    // Bound again, it gets a new id: the old one is never given twice.
    auto again = add("other", {{"lock_no", "10.0.2.1"}});
    ASSERT_EQ(again["rlt_code"], "KX0000") << again.dump();
    EXPECT_EQ(again["data"]["lock_id"], "6");
    EXPECT_EQ(remove("other", "6"), "KX0000");
    // Lock 6 was deleted just before and no lock is left, yet the next id is 7. An id taken as the
    // highest present plus one would start over and fail here.
    EXPECT_EQ(add("owner", {{"lock_no", "10.0.2.1"}})["data"]["lock_id"], "7");
}

TEST_F(BindRoutesTest, TheNextReplySwitchAnswersItsCountOfRequestsWithoutRunningTheRoute) {
    // The second pass uses the same address and counts on the first having used up its prepared
    // reply without binding the lock.
    for (const int requests : {1, 2}) {
        SCOPED_TRACE(requests);
        service.setNextReply("lock/add.do", "BLM03107", "安装失败", nullptr, requests);
        for (int i = 0; i < requests; ++i) {
            EXPECT_TRUE(service.nextReplyWaits("lock/add.do"));
            auto answer = add("other", {{"lock_no", "10.1.9.1"}});
            EXPECT_EQ(answer["rlt_code"], "BLM03107");
            EXPECT_EQ(answer["rlt_msg"], "安装失败");
        }
        EXPECT_FALSE(service.nextReplyWaits("lock/add.do"));
        // The request itself was valid, so a lock count still at the seeded one shows that the
        // route did not run.
        EXPECT_EQ(count("SELECT COUNT(*) FROM locks"), 1);
    }
    // A count of zero is rejected with an exception, and the check after it shows that nothing was
    // left waiting.
    EXPECT_THROW(service.setNextReply("lock/add.do", "BLM03107", "安装失败", nullptr, 0),
                 std::invalid_argument);
    EXPECT_FALSE(service.nextReplyWaits("lock/add.do"));
    // The same request now binds the lock, which proves that the earlier failures came from the
    // prepared replies and not from the form.
    EXPECT_EQ(add("other", {{"lock_no", "10.1.9.1"}})["rlt_code"], "KX0000");
}

TEST_F(BindRoutesTest, TheOlderFlowAsksAndInstallsByTheSameRulesWithoutAFunctionPassword) {
    // The two answers are compared whole, so the older path must agree with the newer one in
    // codes, order and fields.
    EXPECT_EQ(call("other", "blm/lock/qry_status.do", {{"lock_nos", "10.0.2.1,10.1.9.4"}}),
              statuses("10.0.2.1,10.1.9.4"));
    EXPECT_EQ(call("other", "blm/lock/qry_status.do", {{"lock_nos", ""}})["rlt_code"],
              lockservice::kBindParameterError);
    auto install = [&](Form form) { return call("other", "blm/lock/install.do", std::move(form)); };

    // The progress screen's fields.
    auto answer = install({{"lock_no", "10.1.9.1"},
                           {"lock_key", kKey},
                           {"hardware_version", "2"},
                           {"software_version", "15"},
                           {"remark_name", "车库门"}});
    ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
    // The whole data object is compared: this flow calls the lock's number "id" where the newer
    // one says "lock_id", and it returns no password command.
    EXPECT_EQ(answer["data"], (Json{{"id", "6"}}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM passwords WHERE lock_id = 6"), 0);
    EXPECT_EQ(service.withDatabase([](SQLite::Database& db) { return lockservice::lockKeyOf(db, 6); }), kKey);

    // The name screen's: "lock_name" and "secretkey", the key optional.
    answer = install({{"lock_no", "10.1.9.2"}, {"lock_name", "后门"}, {"secretkey", kKey}});
    ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
    EXPECT_EQ(answer["data"]["id"], "7");
    EXPECT_EQ(service.withDatabase([](SQLite::Database& db) { return lockservice::lockKeyOf(db, 7); }), kKey);
    // An address with status 99 can still be installed, and leaving out the key leaves the lock
    // without one.
    answer = install({{"lock_no", "10.1.9.4"}, {"lock_name", "侧门"}});
    ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
    EXPECT_FALSE(service.withDatabase([](SQLite::Database& db) { return lockservice::lockKeyOf(db, 8); }));
    auto rows = call("other", "lock/list.do", {})["data"]["rows"];
    ASSERT_EQ(rows.size(), 3u);
    // Collecting the names in a set makes the check independent of the order of the rows.
    std::set<std::string> names;
    for (const auto& row : rows) names.insert(row["name"].get<std::string>());
    EXPECT_EQ(names, (std::set<std::string>{"车库门", "后门", "侧门"}));

    // The snapshot is taken after the three installs, since the refusals below must be measured
    // against that state.
    const auto before = snapshot();
    const std::pair<Form, const char*> refusals[] = {
        {{{"lock_no", "10.1.9.1"}, {"lock_name", "x"}}, lockservice::kBindInstalled},
        {{{"lock_no", "10.9.9.9"}, {"lock_name", "x"}}, lockservice::kBindUnknownLock},
        {{{"lock_name", "x"}}, lockservice::kBindParameterError},
        {{{"lock_no", "10.1.9.3"}, {"secretkey", kKey.substr(0, 22)}}, lockservice::kBindBadKey},
    };
    for (const auto& [form, code] : refusals) EXPECT_EQ(install(form)["rlt_code"], code);
    EXPECT_EQ(service.call("blm/lock/install.do", {{"lock_no", "10.1.9.3"}})["rlt_code"], "CM0001");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(BindRoutesTest, TheBinderHoldsAnOwnersWindowFromTheInstallOn) {
    // The application opens a lock only inside the window the lists give: both flows' binder must
    // have one that has begun and does not end.
    const std::pair<const char*, Form> binds[] = {
        {"lock/add.do", {{"lock_no", "10.1.9.1"}, {"lock_key", kKey}, {"remark_name", "车库门"}}},
        {"blm/lock/install.do", {{"lock_no", "10.1.9.2"}, {"lock_key", kKey}, {"remark_name", "库房"}}},
    };
    for (const auto& [path, form] : binds) {
        SCOPED_TRACE(path);
        runFor(3.4);  // mid-second: the window starts at the install's whole second
        // The clock is read just before the call. The virtual time does not move by itself between
        // the two, so this is the moment of the install.
        const auto installedAt = platform::RunLoop::main().nowMillis();
        auto answer = call("other", path, form);
        ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
        const auto& data = answer["data"];
        // The two flows name the new lock's number differently, so the field that is present
        // decides.
        const std::string lockId = data.contains("lock_id") ? data["lock_id"] : data["id"];
        // Integer division cuts the milliseconds off: 1003400 becomes 1003 and then 1003000.
        const auto start = std::to_string(installedAt / 1000 * 1000);
        const auto end = std::to_string(lockservice::kUnlimitedEndMillis);

        for (const char* list : {"lock/list.do", "blm/lock/list.do"}) {
            const auto rows = call("other", list, {})["data"]["rows"];
            // On the second pass the list also holds the lock from the first, so the row is looked
            // up by its id and not by position.
            auto row =
                std::find_if(rows.begin(), rows.end(), [&](const Json& r) { return r["id"] == lockId; });
            ASSERT_NE(row, rows.end()) << list;
            EXPECT_EQ((*row)["auth_type"], "20") << list;
            EXPECT_EQ((*row)["allow_auth"], "Y") << list;
            EXPECT_EQ((*row)["auth_time_start"], start) << list;
            EXPECT_EQ((*row)["auth_time_end"], end) << list;
        }
        auto members = call("other", "lock/auth_user.do", {{"lock_id", lockId}});
        ASSERT_EQ(members["rlt_code"], "KX0000") << members.dump();
        ASSERT_EQ(members["data"].size(), 1u);
        EXPECT_EQ(members["data"][0]["auth_type"], "20");
        // The member list gives the times as numbers while the lock lists give them as text, so
        // the start is converted before it is compared with the same expected value.
        EXPECT_EQ(std::to_string(members["data"][0]["auth_time_start"].get<std::int64_t>()), start);
        EXPECT_EQ(members["data"][0]["auth_time_end"], lockservice::kUnlimitedEndMillis);

        // Half a second later the binder must already be able to get a command, so the window is
        // open straight after the install.
        runFor(0.5);
        EXPECT_EQ(
            call("other", "command/get_command.do", {{"lock_id", lockId}, {"op_type", "1"}})["rlt_code"],
            "KX0000");
    }
}
