// The card endpoints of the emulator and the remark editor: who may list cards, rename a member or a
// card, get the add-card frame and register the card the lock read, get a card's deletion frame and
// report it dropped, and what a refusal leaves unchanged.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <tuple>

#include "Peers/LockService/CardRoutes.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockService/RouteSupport.h"
#include "Peers/LockService/UnlockRoutes.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Utils/Base64.h"
#include "tests/Peers/LockService/RouteTestClock.h"
#include "tests/support/SeedWorld.h"
#include "tests/support/ServiceTestSupport.h"

using lockservice::Form;
using lockservice::Json;
using lockservice::LockService;

namespace {

using route_test::kDay;
using route_test::kNow;

// Builds one seed row for a member whose grant began a day ago. Times are in seconds here, whereas
// the routes answer in milliseconds. An end of kNow - 1 makes a grant that ran out one second ago.
Json member(const char* id, const char* allowAuth, std::int64_t until) {
    return {{"user_id", id},
            {"allow_auth", allowAuth},
            {"valid_from", kNow - kDay},
            {"valid_until", until},
            {"remark_user_name", std::string("备注") + id}};
}

// Cards get their ids in seed order across both locks: 1 and 2 belong to lock 5, and 3 belongs to
// lock 6. The tests use these fixed ids, so a card added in between would shift them. Card 2 has
// no remark and no window on purpose.
Json cardSeed() {
    return testing_support::SeedWorld(2)
        .users({{"8", "manager"}, {"9", "member"}, {"10", "ended"}, {"11", "outsider"}})
        .front({{"members",
                 {member("8", "Y", kNow + 30 * kDay), member("9", "N", kNow + 30 * kDay),
                  member("10", "Y", kNow - 1)}},
                {"cards",
                 {{{"card_num", 0xA1B2C3D4},
                   {"pwd_no", 1},
                   {"name", "门卡1"},
                   {"remark_name", "住户卡"},
                   {"valid_from", kNow - kDay},
                   {"valid_until", kNow + kDay}},
                  {{"card_num", 77}, {"pwd_no", 2}, {"name", "门卡2"}}}}})
        .lock("6", "10.0.2.2", 2, {{"owner", "11"}, {"cards", {{{"card_num", 88}, {"name", "别家的卡"}}}}})
        .json();
}

// Each test gets its own service with the same two locks. Lock 5 has an owner, a manager who may
// authorize others, a plain member and a member whose grant has ended; the outsider owns lock 6
// and has no right to lock 5.
class CardRoutesTest : public testing_support::LockAppTest {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        service.seed(cardSeed());
    }
    // The account is signed in for each call, so one test can switch between accounts freely.
    Json call(const std::string& account, const std::string& path, Form form) {
        return service.call(path, testing_support::signedIn(service, account, std::move(form)));
    }
    Json cards(const std::string& account = "owner", const std::string& lock = "5") {
        return call(account, "lock/device_list.do", {{"lock_id", lock}});
    }
    Json members() { return call("owner", "lock/auth_user.do", {{"lock_id", "5"}}); }

    LockService service;
};

}  // namespace

TEST_F(CardRoutesTest, KeyHoldersListTheLocksCardsInOrder) {
    // A plain member may read the list just as the owner and the manager may; the difference
    // between them only shows in the changing routes.
    for (const char* account : {"owner", "manager", "member"}) {
        const auto answer = cards(account);
        ASSERT_EQ(answer["rlt_code"], "KX0000") << account << answer.dump();
        ASSERT_EQ(answer["data"].size(), 2u);
        // The row is compared whole, so the card's number and its slot must not appear in the
        // list. The seeded seconds come back multiplied by 1000.
        EXPECT_EQ(answer["data"][0], (Json{{"id", "1"},
                                           {"name", "门卡1"},
                                           {"remark_name", "住户卡"},
                                           {"auth_time_start", (kNow - kDay) * 1000},
                                           {"auth_time_end", (kNow + kDay) * 1000}}));
        EXPECT_EQ(answer["data"][1]["id"], "2");
        // A card seeded without a remark has no such field, which differs from a remark registered
        // as empty text.
        EXPECT_FALSE(answer["data"][1].contains("remark_name"));
        // A card without an end is listed with the fixed unlimited value and not without an end.
        EXPECT_EQ(answer["data"][1]["auth_time_end"], lockservice::kUnlimitedEndMillis);
    }
    EXPECT_EQ(cards("ended")["rlt_code"], lockservice::kCardNotAllowed);
    EXPECT_EQ(cards("outsider")["rlt_code"], lockservice::kCardNotAllowed);
    EXPECT_EQ(cards("owner", "9")["rlt_code"], lockservice::kCardNoSuchLock);
    EXPECT_EQ(cards("owner", "5 OR 1=1")["rlt_code"], lockservice::kCardParameterError);
}

TEST_F(CardRoutesTest, AManagerRenamesAMemberOrACardOfTheLock) {
    // Type P renames a member and D a card. Both pass their target in "to_user_id", so for D that
    // field holds a card id.
    auto rename = [&](const std::string& account, const std::string& type, const std::string& target,
                      const std::string& lock = "5", const std::string& nickname = "新名字") {
        return call(account, "lock/nick_edit.do",
                    {{"type", type}, {"nickname", nickname}, {"to_user_id", target}, {"lock_id", lock}});
    };
    ASSERT_EQ(rename("manager", "P", "9")["rlt_code"], "KX0000");
    ASSERT_EQ(rename("owner", "D", "2", "5", "保洁卡")["rlt_code"], "KX0000");
    const auto listed = members();
    for (const auto& entry : listed["data"]) {
        if (entry["user_id"] == "9") {
            EXPECT_EQ(entry["remark_user_name"], "新名字");
        }
    }
    // Card 2 had no remark before, so the rename also has to work where there is nothing to
    // replace.
    EXPECT_EQ(cards()["data"][1]["remark_name"], "保洁卡");

    struct Case {
        const char* account;
        const char* type;
        const char* target;
        const char* lock;
        const char* nickname;
        const char* code;
    };
    // Card 3 shows how the lock and the card are checked together. On lock 5 the owner is told
    // there is no such card, while the manager of lock 5 who names lock 6 is refused for lack of
    // rights there.
    const Case cases[] = {
        {"owner", "X", "9", "5", "名", lockservice::kCardParameterError},
        {"owner", "P", "9", "5", "", lockservice::kCardParameterError},
        {"owner", "P", "9 OR 1=1", "5", "名", lockservice::kCardParameterError},
        {"owner", "P", "9", "", "名", lockservice::kCardParameterError},
        {"owner", "P", "9", "8", "名", lockservice::kCardNoSuchLock},
        // Only a manager of that lock, inside his window.
        {"member", "P", "9", "5", "名", lockservice::kCardNotAllowed},
        {"ended", "D", "1", "5", "名", lockservice::kCardNotAllowed},
        {"manager", "D", "3", "6", "名", lockservice::kCardNotAllowed},
        // Another lock's card, the owner, a stranger.
        {"owner", "D", "3", "5", "名", lockservice::kCardNoSuchCard},
        {"manager", "P", "7", "5", "名", lockservice::kCardOwnerRemark},
        {"owner", "P", "11", "5", "名", lockservice::kCardNotMember},
    };
    // The state is taken after the two successful renames. It holds full rows and not counts, so a
    // changed name would be noticed.
    const auto before = std::pair{members(), cards()};
    for (const auto& c : cases) {
        const auto answer = rename(c.account, c.type, c.target, c.lock, c.nickname);
        EXPECT_EQ(answer["rlt_code"], c.code)
            << c.account << " " << c.type << " " << c.target << answer.dump();
        EXPECT_FALSE(answer["rlt_msg"].get<std::string>().empty());
    }
    EXPECT_EQ((std::pair{members(), cards()}), before);
}

TEST_F(CardRoutesTest, TheOwnerGetsTheDeletionFrameAndAManagerReportsTheCardDropped) {
    const auto answer =
        call("owner", "lock/auth_device.do", {{"op_type", "1"}, {"lock_id", "5"}, {"device_id", "1"}});
    ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
    CMD_VALUES values;
    values.lock_id = 0x0A000201;
    const auto expected = server_commands::deleteCard(values, {0xA1B2C3D4});
    EXPECT_EQ(answer["data"]["del_command"], base64Encode(expected));
    // The service keeps a trail of the frames it has issued for a lock, and it must hold exactly
    // the one that was returned.
    EXPECT_EQ(lockservice::issuedCommands(service, 5, lockservice::kCardDeletionTrail),
              (std::vector<std::vector<std::uint8_t>>{expected}));
    // Issuing the frame drops nothing; the report does.
    EXPECT_EQ(cards()["data"].size(), 2u);

    struct Case {
        const char* account;
        const char* path;
        Form form;
        const char* code;
    };
    // The two routes have different rules. Only the owner gets the deletion frame, so the manager
    // is refused there. The report names no lock, so the card decides which lock's rights apply:
    // card 3 exists but belongs to lock 6, and the owner of lock 5 is not allowed to report it.
    const std::vector<Case> refused = {
        {"manager",
         "lock/auth_device.do",
         {{"op_type", "1"}, {"lock_id", "5"}, {"device_id", "1"}},
         lockservice::kCardNotAllowed},
        {"owner",
         "lock/auth_device.do",
         {{"op_type", "1"}, {"lock_id", "5"}, {"device_id", "3"}},
         lockservice::kCardNoSuchCard},
        {"owner",
         "lock/auth_device.do",
         {{"op_type", "1"}, {"lock_id", "5"}, {"device_id", ""}},
         lockservice::kCardParameterError},
        {"owner",
         "lock/auth_device.do",
         {{"op_type", "2"}, {"lock_id", "5"}, {"device_id", "1"}},
         lockservice::kCardParameterError},
        {"member", "lock/fk_device_del_success.do", {{"device_id", "1"}}, lockservice::kCardNotAllowed},
        {"ended", "lock/fk_device_del_success.do", {{"device_id", "1"}}, lockservice::kCardNotAllowed},
        {"owner", "lock/fk_device_del_success.do", {{"device_id", "3"}}, lockservice::kCardNotAllowed},
        {"owner", "lock/fk_device_del_success.do", {{"device_id", "9"}}, lockservice::kCardNoSuchCard},
        {"owner",
         "lock/fk_device_del_success.do",
         {{"device_id", "1 OR 1=1"}},
         lockservice::kCardParameterError},
    };
    for (const auto& c : refused) {
        const auto refusal = call(c.account, c.path, c.form);
        EXPECT_EQ(refusal["rlt_code"], c.code) << c.account << " " << c.path << refusal.dump();
        EXPECT_FALSE(refusal.contains("data"));
    }
    EXPECT_EQ(cards()["data"].size(), 2u);
    // The outsider's card on lock 6 was named in some of the refused calls and must still be
    // there.
    EXPECT_EQ(cards("outsider", "6")["data"].size(), 1u);
    // The trail still holds the single frame from the start, so no refused request issued another.
    EXPECT_EQ(lockservice::issuedCommands(service, 5, lockservice::kCardDeletionTrail).size(), 1u);

    // The manager could not get the frame but may report that the lock has dropped the card, and
    // this report is what removes it from the list.
    ASSERT_EQ(call("manager", "lock/fk_device_del_success.do", {{"device_id", "1"}})["rlt_code"], "KX0000");
    const auto left = cards()["data"];
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["id"], "2");
    // A repeated report finds no card any more and is answered like one for an unknown id, so a
    // caller that retries has to expect this code.
    EXPECT_EQ(call("manager", "lock/fk_device_del_success.do", {{"device_id", "1"}})["rlt_code"],
              lockservice::kCardNoSuchCard);
}

TEST_F(CardRoutesTest, AManagerGetsTheAddCardFrameForItsOwnWindowFromJustBeforeNowOn) {
    // The request asks for a window from 0 to 1, which must have no effect: the expected frames
    // carry the window the service works out from the caller's own grant.
    const auto frame = [&](const std::string& account, const std::string& lock = "5") {
        return call(account, "command/get_command.do",
                    {{"lock_id", lock}, {"op_type", "2"}, {"auth_time_start", "0"}, {"auth_time_end", "1"}});
    };
    CMD_VALUES values;
    values.lock_id = 0x0A000201;
    // The owner has no grant, so no end; a manager's window ends with its grant. Each starts the lead
    // before now, never before the manager's own window (the last time, it began ten seconds ago).
    const auto from = static_cast<std::uint32_t>(kNow - lockservice::kCommandLeadSeconds);
    // The frame holds times as unsigned 32-bit seconds, hence the casts here. The largest such
    // value stands for no end in the owner's case.
    const auto grantEnd = static_cast<std::uint32_t>(kNow + 30 * kDay);
    // The start is the later of two moments, now less the lead and the start of the grant. A grant
    // begun a day ago leaves the lead in force; one begun ten seconds ago cuts it short, which
    // shows only as long as the lead is longer than that.
    const std::vector<std::tuple<const char*, std::int64_t, server_commands::CardAdd>> granted = {
        {"owner", kNow - kDay, {from, 0xFFFFFFFF}},
        {"manager", kNow - kDay, {from, grantEnd}},
        {"manager", kNow - 10, {static_cast<std::uint32_t>(kNow - 10), grantEnd}}};
    std::vector<std::vector<std::uint8_t>> issued;
    for (const auto& [account, managerFrom, window] : granted) {
        // The manager's grant is changed directly in the database before each request. The start
        // is captured under a new name because C++17 does not let a lambda capture a structured
        // binding itself.
        service.withDatabase([start = managerFrom](SQLite::Database& db) {
            SQLite::Statement update(
                db, "UPDATE lock_members SET valid_from = ? WHERE lock_id = 5 AND user_id = 8");
            update.bind(1, start);
            update.exec();
        });
        const auto answer = frame(account);
        ASSERT_EQ(answer["rlt_code"], "KX0000") << account << answer.dump();
        // The expected frames are gathered in the order of the requests, so the trail can be
        // compared as a whole at the end.
        issued.push_back(server_commands::addCard(values, window));
        EXPECT_EQ(answer["data"]["command_val"], base64Encode(issued.back())) << account;
        EXPECT_EQ(answer["data"]["op_type"], "2");
    }
    for (const auto& [account, lock, code] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"member", "5", lockservice::kUnlockNotManager},
             {"ended", "5", lockservice::kUnlockNotManager},
             {"outsider", "5", lockservice::kUnlockNotManager},
             {"owner", "9", lockservice::kUnlockNoSuchLock},
             {"owner", "5 OR 1=1", lockservice::kUnlockParameterError}}) {
        const auto refusal = frame(account, lock);
        EXPECT_EQ(refusal["rlt_code"], code) << account << refusal.dump();
        EXPECT_FALSE(refusal["rlt_msg"].get<std::string>().empty());
        EXPECT_FALSE(refusal.contains("data"));
    }
    // The trail must equal the three granted frames in order. Since the comparison comes after the
    // refusals, it also shows that those issued nothing.
    EXPECT_EQ(lockservice::issuedCommands(service, 5, "2"), issued);
}

TEST_F(CardRoutesTest, AManagerRegistersACardTheLockReadAndTheListShowsIt) {
    // Starts from a complete valid form and applies the changes to it. The marker "<absent>"
    // removes a field, so a missing field can be tested apart from an empty one.
    const auto registration = [](Form changes) {
        Form form = {{"op_type", "0"},
                     {"lock_id", "5"},
                     {"key", "305419896"},
                     {"pwd_no", "3"},
                     {"remark_name", "新卡"},
                     {"valid_time_start", std::to_string(kNow * 1000)},
                     {"valid_time_end", std::to_string((kNow + kDay) * 1000)}};
        for (auto& [key, value] : changes) {
            if (value == "<absent>")
                form.erase(key);
            else
                form[key] = value;
        }
        return form;
    };
    const auto before = cards()["data"];
    struct Case {
        const char* account;
        Form changes;
        const char* code;
    };
    // Number 77 is already card 2 on lock 5. 4294967296 is one more than 32 bits can hold, and
    // -1294967296 is what 3000000000 becomes when read as a signed 32-bit number; neither may be
    // wrapped round to fit. A slot of 256 is one past what a byte holds.
    const std::vector<Case> refused = {
        {"member", {}, lockservice::kCardNotAllowed},
        {"ended", {}, lockservice::kCardNotAllowed},
        {"outsider", {}, lockservice::kCardNotAllowed},
        {"owner", {{"lock_id", "9"}}, lockservice::kCardNoSuchLock},
        {"owner", {{"key", "77"}}, lockservice::kCardRegistered},
        {"owner", {{"key", "4294967296"}}, lockservice::kCardParameterError},
        {"owner", {{"key", "-1294967296"}}, lockservice::kCardParameterError},
        {"owner", {{"pwd_no", "256"}}, lockservice::kCardParameterError},
        {"owner", {{"key", "0x12"}}, lockservice::kCardParameterError},
        {"owner", {{"valid_time_end", "-1"}}, lockservice::kCardParameterError},
        {"owner", {{"lock_id", "5 OR 1=1"}}, lockservice::kCardParameterError},
        {"owner", {{"key", "<absent>"}}, lockservice::kCardParameterError},
        {"owner", {{"pwd_no", "<absent>"}}, lockservice::kCardParameterError},
        {"owner", {{"remark_name", "<absent>"}}, lockservice::kCardParameterError},
        {"owner", {{"valid_time_start", "<absent>"}}, lockservice::kCardParameterError},
    };
    for (const auto& c : refused) {
        const auto refusal = call(c.account, "lock/auth_device.do", registration(c.changes));
        EXPECT_EQ(refusal["rlt_code"], c.code) << c.account << " " << refusal.dump();
        EXPECT_FALSE(refusal["rlt_msg"].get<std::string>().empty());
        EXPECT_FALSE(refusal.contains("data"));
    }
    // The listed rows are compared in full after all the refusals, so neither a new card nor a
    // change to an old one would go unnoticed.
    EXPECT_EQ(cards()["data"], before);

    auto added = call("manager", "lock/auth_device.do", registration({}));
    ASSERT_EQ(added["rlt_code"], "KX0000") << added.dump();
    // The seed used up the ids 1 to 3 over both locks, so the first registered card is 4.
    EXPECT_EQ(added["data"], (Json{{"device_id", "4"}}));
    // The same number on another lock is another card; an empty remark is kept as it came.
    ASSERT_EQ(call("outsider", "lock/auth_device.do",
                   registration({{"lock_id", "6"}, {"remark_name", ""}}))["rlt_code"],
              "KX0000");
    const auto listed = cards()["data"];
    ASSERT_EQ(listed.size(), 3u);
    // The form has no "name" field, so the service supplies this one itself. The window comes back
    // in the same milliseconds in which it was sent.
    EXPECT_EQ(listed[2], (Json{{"id", "4"},
                               {"name", "门卡3"},
                               {"remark_name", "新卡"},
                               {"auth_time_start", kNow * 1000},
                               {"auth_time_end", (kNow + kDay) * 1000}}));
    EXPECT_EQ(cards("outsider", "6")["data"][1]["remark_name"], "");
    // The number is taken for this lock whoever registered it: the manager added the card, and the
    // owner is refused the same one.
    EXPECT_EQ(call("owner", "lock/auth_device.do", registration({}))["rlt_code"],
              lockservice::kCardRegistered);
}

// A card number is the lock's 32 bits, unsigned: one at each edge of a signed and an unsigned number
// is kept as registered, and the frame that deletes it names it so.
TEST_F(CardRoutesTest, ACardAtTheEdgeOfItsNumberIsKeptAndDeletedAsRegistered) {
    CMD_VALUES values;
    values.lock_id = 0x0A000201;
    // Each pass registers a card, reads it back, gets its deletion frame and reports it dropped.
    // The values lie where a signed reading would turn negative or a conversion would overflow,
    // and zero must count as a real number too.
    for (const std::uint32_t number : {0u, 0x7FFFFFFFu, 0x80000000u, 3000000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(number);
        const auto added = call("owner", "lock/auth_device.do",
                                {{"op_type", "0"},
                                 {"lock_id", "5"},
                                 {"key", std::to_string(number)},
                                 {"pwd_no", "3"},
                                 {"remark_name", "边界卡"},
                                 {"valid_time_start", std::to_string(kNow * 1000)},
                                 {"valid_time_end", std::to_string((kNow + kDay) * 1000)}});
        ASSERT_EQ(added["rlt_code"], "KX0000") << added.dump();
        const auto id = added["data"]["device_id"].get<std::string>();
        // The card list does not show the number, so it is read from the table. A missing row
        // gives -1, which can't equal any of the numbers tested.
        const auto kept = service.withDatabase([&](SQLite::Database& db) {
            SQLite::Statement q(db, "SELECT card_num FROM cards WHERE id = ?");
            q.bind(1, id);
            return q.executeStep() ? q.getColumn(0).getInt64() : -1;
        });
        // Widening from an unsigned value keeps it positive: 0x80000000 must be stored as
        // 2147483648 and not as -2147483648.
        EXPECT_EQ(kept, std::int64_t{number});
        const auto deletion =
            call("owner", "lock/auth_device.do", {{"op_type", "1"}, {"lock_id", "5"}, {"device_id", id}});
        ASSERT_EQ(deletion["rlt_code"], "KX0000") << deletion.dump();
        EXPECT_EQ(deletion["data"]["del_command"], base64Encode(server_commands::deleteCard(values, {number})));
        // Dropping the card at the end of each pass frees slot 3, which the next pass registers
        // again.
        ASSERT_EQ(call("owner", "lock/fk_device_del_success.do", {{"device_id", id}})["rlt_code"], "KX0000");
    }
}
