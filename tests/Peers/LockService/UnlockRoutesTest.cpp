// The lock service's side of opening a lock: the open-door command, the pending password deletions
// and the uploads after an opening.
#include <gtest/gtest.h>

#include "Peers/LockService/LockService.h"
#include "Peers/LockService/PasswordRoutes.h"
#include "Peers/LockService/UnlockRoutes.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Protocol/BleByteOrder.h"
#include "Protocol/BleCmdCodec.h"
#include "Utils/Base64.h"
#include "tests/Peers/LockSim/LockTestPhone.h"
#include "tests/support/IssuedCommandCheck.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/SeedWorld.h"
#include "tests/support/ServiceTestSupport.h"

using lockservice::Form;
using lockservice::Json;
using lockservice::LockService;
namespace sc = server_commands;

namespace {

// The four octets go in high byte first: 0x0A, 0x00, 0x02, 0x01 read 10, 0, 2, 1. windowOf
// compares a command's lock address with this number, and the simulated lock further down takes it
// as its own.
constexpr std::uint32_t kAddress = 0x0A000201;  // 10.0.2.1

// Runs the routes against a seeded service on the loop's clock. A test asks through as() or
// command(), reads issued bytes back with windowOf() and looks into the tables with count(). gtest
// builds a new fixture for each test, so rows written by one test do not reach the next.
class UnlockRoutesTest : public testing_support::LockAppTest {
  protected:
    // The windows hang on one reading of the clock, t: member's key runs from t - 100 to t + 500,
    // late's ended at t - 1 and early's begins at t + 60. stranger owns lock 6 and has no key to
    // lock 5. Two of the three deletions belong to lock 5; the third is there to show that another
    // lock's rows stay out of its list.
    void SetUp() override {
        LockAppTest::SetUp();
        const auto t = now();
        service.seed(testing_support::SeedWorld("2")
                         .users({{"8", "member"}, {"9", "late"}, {"10", "early"}, {"11", "stranger"}})
                         .member("8", {{"valid_from", std::to_string(t - 100)},
                                       {"valid_until", std::to_string(t + 500)}})
                         .member("9", {{"valid_from", "0"}, {"valid_until", std::to_string(t - 1)}})
                         .member("10", {{"valid_from", std::to_string(t + 60)}})
                         .lock("6", "10.0.2.2", "1", {{"owner", "11"}})
                         .table("password_deletions", {{{"lock_id", "5"}, {"pwd_no", 3}},
                                                       {{"lock_id", "5"}, {"pwd_no", 0}, {"kind", 0}},
                                                       {{"lock_id", "6"}, {"pwd_no", 4}}}));
    }

    // Whole seconds of the loop's clock, rounded down. runFor moves this clock, so an expected
    // time must be computed after the wait it belongs to.
    std::int64_t now() { return platform::RunLoop::main().now() / platform::kMicrosPerSecond; }

    // The form is signed in for the account before the call, so a refusal seen through here comes
    // from the route's own checks and not from a missing session.
    Json as(const std::string& account, const std::string& path, Form form) {
        return service.call(path, testing_support::signedIn(service, account, form));
    }
    Json command(const std::string& account, const std::string& lockId = "5") {
        return as(account, "command/get_command.do",
                  {{"lock_id", lockId}, {"op_type", "1"}, {"version", "1.0"}, {"source", "21"}});
    }
    // The window of an issued open-door command, read as the lock reads it.
    static std::optional<sc::OpenDoor> windowOf(const Json& answer, std::uint32_t address = kAddress) {
        // The command travels as base64 text in the JSON answer. A value that does not decode,
        // does not parse, names another address or is not an open-door command gives nullopt, so a
        // test that gets a window has checked the addressee and the code as well.
        auto bytes = base64Decode(answer["data"]["command_val"].get<std::string>());
        if (!bytes) return std::nullopt;
        auto request = ble_cmd_parse_request(bytes->data(), bytes->size());
        if (!request || request->lock_id != address || request->code != kBleCmdUnlock) return std::nullopt;
        return sc::parseOpenDoor(request->params);
    }
    // Gives the single number a query yields, which may be a column's value or a row id as well as
    // a COUNT.
    std::int64_t count(const std::string& sql) { return testing_support::numberIn(service, sql); }

    LockService service;
};

TEST_F(UnlockRoutesTest, OwnerGetsABarePacketForTheLocksAddressFromJustBeforeNowOn) {
    auto answer = command("owner");
    ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
    EXPECT_EQ(answer["data"]["lock_id"], "5");
    auto window = windowOf(answer);
    ASSERT_TRUE(window) << answer.dump();
    // The start lies a little before now because a lock's clock may run behind the service's; the
    // clock tests at the end of this file show by how much.
    EXPECT_EQ(window->valid_from, now() - lockservice::kCommandLeadSeconds);
    EXPECT_EQ(window->valid_until, 0xFFFFFFFFu);
}

// The command begins just before now, not at the record's own start of t - 100, and ends where the
// record ends. The times 0 and 99999999999999 in the form must leave no trace in the window.
TEST_F(UnlockRoutesTest, MembersWindowIsTheServersRecordFromJustBeforeNow) {
    // The window and the user the request names are not the service's business.
    auto answer = as("member", "command/get_command.do",
                     {{"lock_id", "5"},
                      {"op_type", "1"},
                      {"user_id", "7"},
                      {"auth_time_start", "0"},
                      {"auth_time_end", "99999999999999"}});
    ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
    auto window = windowOf(answer);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->valid_from, now() - lockservice::kCommandLeadSeconds);
    EXPECT_EQ(window->valid_until, now() + 500);

    // The start follows the clock while the end stands still: the key ends 500 seconds after the
    // seed, so 200 seconds later 300 are left.
    runFor(200);
    window = windowOf(command("member"));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->valid_from, now() - lockservice::kCommandLeadSeconds);
    EXPECT_EQ(window->valid_until, now() + 300);
}

TEST_F(UnlockRoutesTest, AnOwnersOwnGrantIsTheOwnersKey) {
    // As the lock list shows it: the grant, not the unlimited window of an owner without one.
    service.seed({{"locks",
                   {{{"lock_id", "7"},
                     {"address", "10.0.2.7"},
                     {"owner", "7"},
                     {"members",
                      {{{"user_id", "7"},
                        {"valid_from", std::to_string(now() - 10)},
                        {"valid_until", std::to_string(now() + 100)}}}}}}}});
    auto window = windowOf(command("owner", "7"), 0x0A000207);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->valid_from, now() - lockservice::kCommandLeadSeconds);
    EXPECT_EQ(window->valid_until, now() + 100);
}

// A key that has ended and one that has not begun share a code, while having no key has its own.
// Lock 99 is reported as missing and not as a lock without a key. The id "5 OR 1=1" must be
// refused whole, not read as 5 with the rest dropped.
TEST_F(UnlockRoutesTest, CommandRefusals) {
    struct Case {
        const char* account;
        Form form;
        const char* code;
    } cases[] = {
        {"stranger", {{"lock_id", "5"}, {"op_type", "1"}}, lockservice::kUnlockNoKey},
        {"late", {{"lock_id", "5"}, {"op_type", "1"}}, lockservice::kUnlockKeyNotCurrent},
        {"early", {{"lock_id", "5"}, {"op_type", "1"}}, lockservice::kUnlockKeyNotCurrent},
        {"owner", {{"lock_id", "99"}, {"op_type", "1"}}, lockservice::kUnlockNoSuchLock},
        {"owner", {{"op_type", "1"}}, lockservice::kUnlockParameterError},
        {"owner", {{"lock_id", "5 OR 1=1"}, {"op_type", "1"}}, lockservice::kUnlockParameterError},
        {"owner", {{"lock_id", "5"}}, lockservice::kUnlockParameterError},
        {"owner", {{"lock_id", "5"}, {"op_type", "3"}}, lockservice::kUnlockUnsupportedOp},
    };
    for (const auto& c : cases) {
        auto answer = as(c.account, "command/get_command.do", c.form);
        EXPECT_EQ(answer["rlt_code"], c.code) << c.account << " " << answer.dump();
        EXPECT_FALSE(answer["rlt_msg"].get<std::string>().empty());
        // A refusal carries a message but no data member at all, so a client that finds data may
        // take it for a command.
        EXPECT_FALSE(answer.contains("data"));
    }
    // The form is complete here; what is missing is the sign-in, and that has a code of its own,
    // ahead of the route's codes.
    auto anonymous = service.call("command/get_command.do", {{"lock_id", "5"}, {"op_type", "1"}});
    EXPECT_EQ(anonymous["rlt_code"], "CM0001");
}

// The issued window must still be well formed, its start before its end, and lie wholly in the
// past. A lock then refuses it for its time and not for its shape.
TEST_F(UnlockRoutesTest, TheTestSwitchIssuesWindowsThatHavePassed) {
    service.setIssueExpiredCommands(true);
    auto window = windowOf(command("owner"));
    ASSERT_TRUE(window);
    EXPECT_LT(window->valid_from, window->valid_until);
    EXPECT_LT(static_cast<std::int64_t>(window->valid_until), now());

    // The switch acts when a command is issued, so the next command after turning it off has the
    // usual window again.
    service.setIssueExpiredCommands(false);
    EXPECT_EQ(windowOf(command("owner"))->valid_from, now() - lockservice::kCommandLeadSeconds);

    // The same setting can be given in the seed or in the options of a new service, for runs where
    // nobody holds the object to call the setter.
    LockService bySeed;
    bySeed.seed({{"issue_expired_commands", true}});
    EXPECT_TRUE(bySeed.issuesExpiredCommands());
    lockservice::Options options;
    options.issueExpiredCommands = true;
    EXPECT_TRUE(LockService(options).issuesExpiredCommands());
}

// Follows a deletion through its life: the list hands out a command per waiting password, the
// phone reports the ids back, and the list is then empty. The member may do this for the owner's
// lock, since holding a current key is enough.
TEST_F(UnlockRoutesTest, PendingDeletionsUntilTheLockDeletedThem) {
    auto answer = as("member", "pwd/del_list.do", {{"lock_id", "5"}});
    ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
    const auto& list = answer["data"];
    ASSERT_EQ(list.size(), 2u);
    // The pairs stand in the order of the seeded rows. The first row names no kind and comes out
    // as a custom password; the second gives kind 0 and comes out as the function password in slot
    // 0.
    const std::pair<std::uint8_t, std::uint8_t> expected[] = {{sc::kCustomPassword, 3},
                                                              {sc::kFunctionPassword, 0}};
    std::string ids;
    std::vector<std::vector<std::uint8_t>> sent;
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(list[i]["lock_id"], "5");
        auto bytes = base64Decode(list[i]["command_val"].get<std::string>());
        ASSERT_TRUE(bytes);
        CMD_VALUES values;
        values.lock_id = kAddress;
        EXPECT_EQ(*bytes, sc::deletePassword(values, {expected[i].first, expected[i].second}));
        sent.push_back(*bytes);
        // Joins the ids with commas and no trailing one, as pwd_ids takes them: two rows give
        // "a,b".
        ids += (i ? "," : "") + list[i]["id"].get<std::string>();
    }
    // The commands handed out are on the trail of issued commands, as every command that reaches a phone.
    EXPECT_EQ(lockservice::issuedCommands(service, 5, lockservice::kPasswordDeletionTrail), sent);
    EXPECT_EQ(as("member", "pwd/fk_del_success.do", {{"lock_id", "5"}, {"pwd_ids", ids}})["rlt_code"],
              "KX0000");
    auto after = as("member", "pwd/del_list.do", {{"lock_id", "5"}});
    ASSERT_EQ(after["rlt_code"], "KX0000");
    // With nothing left to delete the data is an empty array, not null and not left out, so a
    // client can loop over it without a special case.
    EXPECT_TRUE(after["data"].is_array());
    EXPECT_TRUE(after["data"].empty());

    EXPECT_EQ(as("stranger", "pwd/del_list.do", {{"lock_id", "5"}})["rlt_code"], lockservice::kUnlockNoKey);
    EXPECT_EQ(as("owner", "pwd/del_list.do", {})["rlt_code"], lockservice::kUnlockParameterError);
}

// A report is taken as a whole or not at all. Two of the three refused lists also hold an id that
// is truly waiting, and the count of 0 afterwards shows that this one was not marked either.
TEST_F(UnlockRoutesTest, OnlyPasswordsWaitingForDeletionAreReportedDeleted) {
    // A live password of the lock, and a deletion waiting for another lock.
    const std::string live = as("owner", "pwd/edit.do",
                                {{"lock_id", "5"}, {"op_type", "3"}, {"pwd_text", "123456"}})["data"]["id"];
    const std::string waiting = as("member", "pwd/del_list.do", {{"lock_id", "5"}})["data"][0]["id"];
    // The seed gives lock 6 a single password row, so the query yields exactly that id. It is
    // waiting for deletion, but not on the lock the report names.
    const auto otherLock = std::to_string(count("SELECT id FROM passwords WHERE lock_id = 6"));
    for (const auto& ids : {live, waiting + "," + live, waiting + "," + otherLock}) {
        EXPECT_EQ(as("member", "pwd/fk_del_success.do", {{"lock_id", "5"}, {"pwd_ids", ids}})["rlt_code"],
                  lockservice::kPwdNotDeleting)
            << ids;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM passwords WHERE state = 'deleted'"), 0);

    EXPECT_EQ(as("member", "pwd/fk_del_success.do", {{"lock_id", "5"}, {"pwd_ids", waiting}})["rlt_code"],
              "KX0000");
    // A report repeated (its answer was lost) changes nothing.
    EXPECT_EQ(as("owner", "pwd/fk_del_success.do", {{"lock_id", "5"}, {"pwd_ids", waiting}})["rlt_code"],
              "KX0000");
    // Two accepted reports of one id leave one deleted row. The second came from the owner, so
    // repeating is harmless whoever sends it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM passwords WHERE state = 'deleted'"), 1);
    // The live password is still 'pending', a state apart from waiting for deletion; the refused
    // reports that named it must not have moved it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM passwords WHERE id = " + live + " AND state = 'pending'"), 1);
}

// A level is stored with its lock and its uploader. Refused uploads must leave the history
// untouched, which the final count of 1 checks for the malformed forms and the ended key together.
TEST_F(UnlockRoutesTest, BatteryUploadIsKeptForKeyHoldersOnly) {
    EXPECT_EQ(as("member", "lock/power_his_upload.do", {{"lock_id", "5"}, {"power", "87"}})["rlt_code"],
              "KX0000");
    EXPECT_EQ(count("SELECT power FROM lock_power_history WHERE lock_id = 5 AND user_id = 8"), 87);
    // The levels 101 and -1 lie just outside a percentage's 0 to 100; the others are not a number,
    // have no level or name no lock.
    const std::pair<const char*, Form> refused[] = {
        {lockservice::kUnlockParameterError, {{"lock_id", "5"}, {"power", "101"}}},
        {lockservice::kUnlockParameterError, {{"lock_id", "5"}, {"power", "-1"}}},
        {lockservice::kUnlockParameterError, {{"lock_id", "5"}, {"power", "ab"}}},
        {lockservice::kUnlockParameterError, {{"lock_id", "5"}}},
        {lockservice::kUnlockParameterError, {{"power", "50"}}},
    };
    for (const auto& [code, form] : refused)
        EXPECT_EQ(as("member", "lock/power_his_upload.do", form)["rlt_code"], code);
    EXPECT_EQ(as("late", "lock/power_his_upload.do", {{"lock_id", "5"}, {"power", "50"}})["rlt_code"],
              lockservice::kUnlockKeyNotCurrent);
    EXPECT_EQ(count("SELECT COUNT(*) FROM lock_power_history"), 1);

    // The lock list shows the newest level uploaded.
    auto list = as("owner", "lock/list.do", {});
    // The owner sees one row because lock 6 belongs to someone else. The level was uploaded by the
    // member, so the list takes the lock's newest level and not the caller's own; it comes as
    // text, "87".
    ASSERT_EQ(list["data"]["rows"].size(), 1u) << list.dump();
    EXPECT_EQ(list["data"]["rows"][0]["power"], "87");
}

// The two raw strings join into one JSON array, the comma between the records being the last
// character of the first string. The first record names its opener; the second leaves the opener
// out.
TEST_F(UnlockRoutesTest, UploadedRecordsAreKeptOnce) {
    const std::string text =
        R"([{"lock_id":"5","op_time":1767225600000,"op_way":0,"pwd_no":255,"open_user_id":"8"},)"
        R"({"lock_id":"5","op_time":1767225700000,"op_way":1,"pwd_no":3}])";
    auto answer = as("member", "lock/open_lock_his_upload.do", {{"open_his", text}});
    ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
    // saved counts the rows added, not the records received: the first upload gives 2, and the
    // same text again gives 0. The second upload comes from another account, so who uploads a
    // record plays no part in telling that it is known.
    EXPECT_EQ(answer["data"]["saved"], 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM unlock_records WHERE lock_id = 5 AND uploaded_by = 8"), 2);
    EXPECT_EQ(count("SELECT open_user_id FROM unlock_records WHERE op_way = 0"), 8);
    // An opener left out is stored as NULL, not as 0, which would read as a user id.
    EXPECT_EQ(count("SELECT COUNT(*) FROM unlock_records WHERE op_way = 1 AND open_user_id IS NULL"), 1);

    // The same records again (a lock that kept them) add nothing.
    EXPECT_EQ(as("owner", "lock/open_lock_his_upload.do", {{"open_his", text}})["data"]["saved"], 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM unlock_records"), 2);
}

// In the cases that add a faulty record to an array, a good record comes first. The empty table at
// the end therefore shows that one bad, foreign or unknown record throws out the whole upload and
// not just itself.
TEST_F(UnlockRoutesTest, MalformedOrForeignUploadsStoreNothing) {
    const std::string good = R"({"lock_id":"5","op_time":1767225600000,"op_way":0,"open_user_id":"8"})";
    std::string tooMany = "[";
    // The <= makes one record more than the limit: with a limit of n the loop runs for i from 0 to
    // n, which is n + 1 records. They are well formed, so it is their number that is refused.
    for (std::size_t i = 0; i <= lockservice::kMaxUploadedRecords; ++i) tooMany += (i ? "," : "") + good;
    tooMany += "]";
    // A single record outside an array is refused even though its fields are right. Of the slot
    // numbers, 255 passes in the test above and 70000 is refused here, so the field is checked for
    // its range and not just for being a number.
    const std::pair<std::string, const char*> cases[] = {
        {"", lockservice::kUnlockParameterError},
        {"not json", lockservice::kUnlockParameterError},
        {"[]", lockservice::kUnlockParameterError},
        {good, lockservice::kUnlockParameterError},
        {"[" + good + R"(,{"lock_id":"5","op_way":0}])", lockservice::kUnlockParameterError},
        {"[" + good + R"(,{"lock_id":"5","op_time":"soon","op_way":0}])", lockservice::kUnlockParameterError},
        {"[" + good + R"(,{"lock_id":"5","op_time":1,"op_way":0,"pwd_no":70000}])",
         lockservice::kUnlockParameterError},
        {"[" + good + R"(,{"lock_id":"5","op_time":1,"op_way":0,"open_user_id":"x"}])",
         lockservice::kUnlockParameterError},
        {"[" + good + R"(,{"lock_id":"6","op_time":1,"op_way":0}])", lockservice::kUnlockNoKey},
        {"[" + good + R"(,{"lock_id":"99","op_time":1,"op_way":0}])", lockservice::kUnlockNoSuchLock},
        {tooMany, lockservice::kUnlockParameterError},
    };
    for (const auto& [text, code] : cases) {
        EXPECT_EQ(as("member", "lock/open_lock_his_upload.do", {{"open_his", text}})["rlt_code"], code)
            << text.substr(0, 80);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM unlock_records"), 0);
}

// The issued command relayed to a simulated lock of the service's address, as the application relays it.
class IssuedCommandTest : public UnlockRoutesTest, public testing::WithParamInterface<int> {
  protected:
    // The simulated lock gets the address the service has for lock 5, since issued commands carry
    // it. The parameter is the lock type. A failed ASSERT here keeps the test body from running,
    // so the tests may use lock and phone without a check.
    void SetUp() override {
        UnlockRoutesTest::SetUp();
        locksim::LockState state;
        state.address = kAddress;
        state.lockType = GetParam();
        ASSERT_TRUE(locksim_test::startLock(state, lock, phone));
    }
    // Sends the issued bytes on as they are, without building a command anew. Null means that the
    // text did not decode or that no reply could be read, so callers assert on the pointer before
    // they read the status.
    std::shared_ptr<BleCmdAck> relay(const Json& answer) {
        auto bytes = base64Decode(answer["data"]["command_val"].get<std::string>());
        return bytes ? phone->send(*bytes) : nullptr;
    }

    // The phone works on the lock, so the lock is declared first: members are destroyed in reverse
    // order and the phone goes before it.
    std::unique_ptr<locksim::LockEngine> lock;
    std::unique_ptr<locksim_test::Phone> phone;
};

TEST_P(IssuedCommandTest, TheLockOpensForTheBytesTheServiceIssued) {
    auto opened = relay(command("member"));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->cmdType(), 0x2004);
    EXPECT_EQ(opened->status(), 0);
    EXPECT_TRUE(testing_support::lockReceivedIssuedCommand(service, 5, *lock));
    EXPECT_EQ(lock->state().openings, 1u);

    // A command of another lock, or none at all, is told apart.
    EXPECT_FALSE(testing_support::lockReceivedIssuedCommand(service, 6, *lock));
    // Issued but not relayed. The newest command for lock 5 is now the owner's, with an unlimited
    // end, while the lock last saw the member's, which ends in 500 seconds; the bytes differ even
    // within one second.
    command("owner");
    EXPECT_FALSE(testing_support::lockReceivedIssuedCommand(service, 5, *lock));
}

// Checks both ways a window can be over: issued in the past by the test switch, and issued in good
// time but relayed too late. The lock decides from the bytes and its own clock, without asking the
// service.
TEST_P(IssuedCommandTest, TheLockRefusesExpiredWindowsByItsOwnClock) {
    service.setIssueExpiredCommands(true);
    auto refused = relay(command("owner"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(static_cast<std::uint32_t>(refused->status()), kBleStatusCommandExpired);
    service.setIssueExpiredCommands(false);

    // The member's command ends with the member's key: past it, the lock refuses the same bytes.
    const auto answer = command("member");
    // The member's key ends 500 seconds after the seed, so 501 is the first whole second past it.
    runFor(501);
    refused = relay(answer);
    ASSERT_TRUE(refused);
    EXPECT_EQ(static_cast<std::uint32_t>(refused->status()), kBleStatusCommandExpired);
    EXPECT_TRUE(lock->state().records.empty());
    // This check is about the bytes having reached the lock, not about the outcome, so it holds
    // for a refused command too.
    EXPECT_TRUE(testing_support::lockReceivedIssuedCommand(service, 5, *lock));
}

TEST_P(IssuedCommandTest, ALockWhoseClockWasJustSetOpensForACommandIssuedAtOnce) {
    // The clock set carries whole seconds: built late in second x, it may reach the lock in the next
    // one, and the lock then counts from x. The command issued right after must still open it.
    struct Case {
        double builtAt;      // fraction of the second the application builds the clock set in
        double transit;      // seconds before it reaches the lock
        double issuedAfter;  // seconds from then to the command's issue (and relay)
    } cases[] = {
        {0.9, 0, 0.05},    {0.9, 0, 0.5},   {0.9, 0.15, 0.05}, {0.99, 0.02, 0},
        {0.99, 0.02, 0.9}, {0.5, 0.6, 0.3}, {0, 0, 0},
    };
    const std::uint8_t pre[8] = {};
    locksim_test::Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_initParams(kAddress, 0, 0, pre, 0);
    // Take {0.9, 0.15, 0.05}: the clock set is built at x.90 and carries x. It arrives at x+1.05,
    // where the lock starts counting from x. The command is issued at x+1.10, so the service's
    // second is x+1 while the lock still reads x. A window starting at the service's own second
    // would not have begun for the lock; the lead closes that gap.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.builtAt << " " << c.transit << " " << c.issuedAfter);
        const auto micros = platform::RunLoop::main().now() % platform::kMicrosPerSecond;
        // Waits until builtAt within the next second. From x.30 with 0.9 the wait is 1 + 0.9 - 0.3
        // = 1.6 seconds, ending at x+1.90. The added 1 keeps the wait above zero, even for builtAt
        // 0 late in a second.
        runFor(1 + c.builtAt - platform::toSeconds(micros));
        // The time is fixed when the packet is built. It must be built before the transit wait, or
        // the lock would get a fresh second and the gap under test would vanish.
        const auto setTime = locksim_test::Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setTime();
        runFor(c.transit);
        auto set = phone->send(setTime);
        ASSERT_TRUE(set);
        ASSERT_EQ(set->status(), 0);
        runFor(c.issuedAfter);
        auto opened = relay(command("owner"));
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->status(), 0);
    }
    // One lock serves the whole table, so its openings add up to one per case.
    EXPECT_EQ(lock->state().openings, std::size(cases));
}

TEST_P(IssuedCommandTest, ALockWhoseClockWasJustSetHoldsTheCardOfAnAddCardCommandIssuedAtOnce) {
    // As for the open-door command: the card the lock enrols right after a clock set in whole seconds
    // must be valid by the lock's own clock at once.
    struct Case {
        double builtAt;
        double transit;
        double issuedAfter;
    } cases[] = {
        {0.9, 0, 0.05}, {0.9, 0.15, 0.05}, {0.99, 0.02, 0}, {0.99, 0.02, 0.9}, {0.5, 0.6, 0.3}, {0, 0, 0},
    };
    const std::uint8_t pre[8] = {};
    locksim_test::Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_initParams(kAddress, 0, 0, pre, 0);
    // Raised before each use, so the first round enrols 0xC0DE01. A new number per round keeps the
    // lookup from finding a card of an earlier round.
    std::uint32_t card = 0xC0DE00;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.builtAt << " " << c.transit << " " << c.issuedAfter);
        const auto micros = platform::RunLoop::main().now() % platform::kMicrosPerSecond;
        runFor(1 + c.builtAt - platform::toSeconds(micros));
        const auto setTime = locksim_test::Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setTime();
        runFor(c.transit);
        auto set = phone->send(setTime);
        ASSERT_TRUE(set);
        ASSERT_EQ(set->status(), 0);
        runFor(c.issuedAfter);
        auto started = relay(as("owner", "command/get_command.do", {{"lock_id", "5"}, {"op_type", "2"}}));
        ASSERT_TRUE(started);
        ASSERT_EQ(started->status(), 0);
        // The add-card command just starts an enrolment. The card is then put on the reader, and
        // the result command that follows makes the lock keep it, so the order of these three
        // steps matters.
        lock->presentCard(++card);
        auto enrolled =
            phone->send(locksim_test::Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setOpCardResult(0));
        ASSERT_TRUE(enrolled);
        ASSERT_EQ(enrolled->status(), 0);
        ASSERT_EQ(lock->state().cards.count(card), 1u);
        const auto& held = lock->state().cards.at(card);
        // The start is the side at risk: in {0.99, 0.02, 0} the service's second is x+1 while the
        // lock reads x, so a start without a lead would leave the new card not yet valid.
        EXPECT_LE(held.valid_from, lock->lockTime());
        EXPECT_GE(held.valid_until, lock->lockTime());
    }
}

// Runs the tests above once per lock type. Type 16 refuses a bare packet, so there the phone has
// to wrap the same issued bytes before the lock takes them.
INSTANTIATE_TEST_SUITE_P(LockTypes, IssuedCommandTest, testing::Values(1, 16));

}  // namespace
