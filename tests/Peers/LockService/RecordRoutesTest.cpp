// The record and message lists of the emulator: the caller's right to the lock, the time range
// (start included, end excluded), newest first, and pages without gaps or repeats.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "Peers/LockService/LockService.h"
#include "Peers/LockService/RecordRoutes.h"

namespace {

using lockservice::Json;

// Lock 5 belongs to user 7; user 8 is a member without an end date, and user 10 a member whose
// window closed one second into 1970. User 9 has no part in lock 5 but owns lock 6. The tests sign
// in as these accounts and read the lists through the same call() entry point.
class RecordRoutesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Json records = Json::array();
        // Times run from 1000000 to 1024000 in steps of 1000. The newest record, i = 24, has
        // op_way 3 and, 24 being even, opener 8.
        for (int i = 0; i < 25; ++i) {
            records.push_back({{"lock_id", "5"},
                               {"op_time", 1000000 + i * 1000},
                               {"op_way", i % 7},
                               {"open_user_id", i % 2 ? "7" : "8"}});
        }
        // A record of another lock at the time of lock 5's oldest: a list that forgot to filter by
        // lock would count 26 instead of 25.
        records.push_back({{"lock_id", "6"}, {"op_time", 1000000}, {"op_way", 0}});
        service.seed(
            {{"users",
              {{{"user_id", "7"},
                {"account", "owner"},
                {"password", "pw"},
                {"name", "张三"},
                {"mobile", "13800000007"}},
               {{"user_id", "8"}, {"account", "member"}, {"password", "pw"}, {"mobile", "13800000008"}},
               {{"user_id", "9"}, {"account", "stranger"}, {"password", "pw"}, {"mobile", "13800000009"}},
               {{"user_id", "10"}, {"account", "expired"}, {"password", "pw"}, {"mobile", "13800000010"}}}},
             {"locks",
              {{{"lock_id", "5"},
                {"address", "10.0.2.1"},
                {"kind", 2},
                {"owner", "7"},
                {"members", {{{"user_id", "8"}}, {{"user_id", "10"}, {"valid_until", 1}}}}},
               {{"lock_id", "6"}, {"address", "10.0.2.2"}, {"kind", 2}, {"owner", "9"}}}},
             {"unlock_records", records},
             {"push_messages",
              {{{"lock_id", "5"}, {"type", 2}, {"msg", "电量低"}, {"user_id", "7"}, {"created_time", 2000}}}}});
        // A message without a type, as a database kept from before the seed needed one may hold.
        service.withDatabase([](SQLite::Database& db) {
            // Written straight into the table, as a seed's message needs its type. Its time of
            // 3000 puts it before the seeded message of 2000 in a newest-first list.
            db.exec("INSERT INTO push_messages (lock_id, msg, created_time) VALUES (5, '无类型', 3000)");
        });
    }
    // Works for each seeded account because they share one password. An answer without a token
    // string makes get() throw, so a failed login ends the test here.
    std::string tokenOf(const std::string& account) {
        auto in =
            service.call("common/user/login", {{"account", account}, {"password", "pw"}, {"phone_sn", "SN"}});
        return in["data"]["access_token"].get<std::string>();
    }
    // The defaults ask for the first page of ten over a range wide enough for every record used
    // here, the latest being at 3001000.
    Json list(const std::string& path, const std::string& token, lockservice::Form extra) {
        lockservice::Form form = {{"access_token", token},
                                  {"phone_sn", "SN"},
                                  {"lock_id", "5"},
                                  {"search_time_start", "0"},
                                  {"search_time_end", "99999999"},
                                  {"current_page", "1"},
                                  {"page_size", "10"}};
        // Assignment by key replaces a default, so a test names just the argument it varies.
        for (auto& [k, v] : extra) form[k] = v;
        return service.call(path, form);
    }
    // The newest two records of lock 5, which the tests below add.
    Json newestTwo(const std::string& token) {
        // Holds as long as the added records are later than 1024000, the newest one from SetUp.
        auto rows = list("lock/open_lock_his_list.do", token, {{"page_size", "2"}})["data"]["rows"];
        EXPECT_EQ(rows.size(), 2u);
        return rows;
    }
    // The keys have to be absent altogether; an empty string or a null under one of them fails as
    // well.
    static void expectNoOpener(const Json& row) {
        for (const char* key : {"user_mobile", "user_account", "user_name", "created_by"})
            EXPECT_FALSE(row.contains(key)) << key << ": " << row.dump();
    }
    lockservice::LockService service;
};

TEST_F(RecordRoutesTest, PagesThroughTheRecordsNewestFirstWithoutGapsOrRepeats) {
    const auto token = tokenOf("owner");
    std::vector<std::int64_t> times;
    // 25 records in pages of ten give 10, 10, 5 and 0 rows. Page 4 lies past the end and is still
    // a success with the full total.
    for (int page = 1; page <= 4; ++page) {
        auto answer = list("lock/open_lock_his_list.do", token, {{"current_page", std::to_string(page)}});
        ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
        EXPECT_EQ(answer["data"]["current_page"], page);
        EXPECT_EQ(answer["data"]["total"], 25);
        for (const auto& row : answer["data"]["rows"]) times.push_back(row["op_time"].get<std::int64_t>());
        EXPECT_EQ(answer["data"]["rows"].size(), page < 3 ? 10u : page == 3 ? 5u : 0u);
    }
    ASSERT_EQ(times.size(), 25u);
    // Rows were collected across the pages, so i = 0 must be 1024000 and i = 24 must be 1000000; a
    // row lost or repeated at a page border shifts the rest.
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ(times[i], 1000000 + (24 - static_cast<int>(i)) * 1000);

    auto first = list("lock/open_lock_his_list.do", token, {{"page_size", "1"}})["data"]["rows"][0];
    EXPECT_EQ(first["op_way"], 24 % 7);
    EXPECT_EQ(first["lock_no"], "10.0.2.1");
    EXPECT_EQ(first["user_mobile"], "13800000008") << "the opener's account fills the row";
    // User 8 was seeded without a name, and the field is left out instead of being sent empty.
    EXPECT_FALSE(first.contains("user_name"));
}

TEST_F(RecordRoutesTest, TheRangeTakesItsStartAndLeavesItsEnd) {
    auto answer = list("lock/open_lock_his_list.do", tokenOf("member"),
                       {{"search_time_start", "1002000"}, {"search_time_end", "1005000"}});
    ASSERT_EQ(answer["rlt_code"], "KX0000");
    std::vector<std::int64_t> times;
    for (const auto& row : answer["data"]["rows"]) times.push_back(row["op_time"].get<std::int64_t>());
    // The record at exactly 1002000 is in and the one at exactly 1005000 is out, so adjoining
    // ranges share no record.
    EXPECT_EQ(times, (std::vector<std::int64_t>{1004000, 1003000, 1002000}));
}

TEST_F(RecordRoutesTest, RefusesStrangersUnknownLocksAndBadArguments) {
    // A stranger, and a member whose window has passed.
    for (const char* account : {"stranger", "expired"}) {
        const auto token = tokenOf(account);
        EXPECT_EQ(list("lock/open_lock_his_list.do", token, {})["rlt_code"], lockservice::kRecordNotAllowed)
            << account;
        EXPECT_EQ(list("lock/push_msg_list.do", token, {})["rlt_code"], lockservice::kRecordNotAllowed)
            << account;
    }
    const auto owner = tokenOf("owner");
    // A lock that does not exist has its own code, distinct from a lock the caller may not read.
    EXPECT_EQ(list("lock/open_lock_his_list.do", owner, {{"lock_id", "77"}})["rlt_code"],
              lockservice::kRecordNoSuchLock);
    // Each pair spoils one default, leaving the other arguments good. The lock id must be a number
    // as a whole, an empty start is not taken as 0, and pages count from 1.
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, std::string>>{{"lock_id", "5 OR 1=1"},
                                                          {"search_time_start", ""},
                                                          {"current_page", "0"},
                                                          {"page_size", "-3"}}) {
        EXPECT_EQ(list("lock/open_lock_his_list.do", owner, {{key, value}})["rlt_code"],
                  lockservice::kRecordParameterError)
            << key << "=" << value;
    }
    // With good arguments but an unknown token the answer is the session's code, not one of the
    // record codes.
    EXPECT_EQ(list("lock/open_lock_his_list.do", "not-a-token", {})["rlt_code"], "CM0001");
}

TEST_F(RecordRoutesTest, OpenersAreNamedOnlyWhenTheyHoldOrHeldAKeyOfTheLock) {
    // User 9 holds no key of lock 5; user 10's key has expired.
    service.seed({{"unlock_records",
                   {{{"lock_id", "5"}, {"op_time", 2000000}, {"op_way", 0}, {"open_user_id", "9"}},
                    {{"lock_id", "5"}, {"op_time", 2001000}, {"op_way", 0}, {"open_user_id", "10"}}}}});
    auto rows = newestTwo(tokenOf("owner"));
    // The later record, at 2001000, is user 10's. A key that has run out still lets its holder be
    // named.
    EXPECT_EQ(rows[0]["user_mobile"], "13800000010");
    EXPECT_EQ(rows[0]["created_by"], "10");
    expectNoOpener(rows[1]);
}

TEST_F(RecordRoutesTest, AnUploadNamingAnotherUserRecordsNoOpener) {
    const auto owner = tokenOf("owner");
    // The two raw strings join into one JSON array. The entry naming user 9 is the earlier one, so
    // it comes second in the list.
    const std::string text = R"([{"lock_id":"5","op_time":3000000,"op_way":0,"open_user_id":"9"},)"
                             R"({"lock_id":"5","op_time":3001000,"op_way":0,"open_user_id":"7"}])";
    // The upload succeeds as a whole: the entry naming another user is stored too, and merely
    // loses its opener.
    ASSERT_EQ(service.call("lock/open_lock_his_upload.do",
                           {{"access_token", owner}, {"phone_sn", "SN"}, {"open_his", text}})["rlt_code"],
              "KX0000");
    auto rows = newestTwo(owner);
    EXPECT_EQ(rows[0]["created_by"], "7");
    EXPECT_EQ(rows[0]["user_mobile"], "13800000007");
    expectNoOpener(rows[1]);
}

TEST_F(RecordRoutesTest, ListsMessagesWithTheirContentAndOnlyTheTypeTheyHave) {
    auto answer = list("lock/push_msg_list.do", tokenOf("owner"), {});
    ASSERT_EQ(answer["rlt_code"], "KX0000");
    const auto& rows = answer["data"]["rows"];
    ASSERT_EQ(rows.size(), 2u);
    // The message without a type is listed like the others, first because it is newer; its type
    // key is missing, not null or 0.
    EXPECT_EQ(rows[0]["content"]["msg"], "无类型");
    EXPECT_FALSE(rows[0].contains("type"));
    EXPECT_EQ(rows[1]["type"], 2);
    EXPECT_EQ(rows[1]["created_time"], 2000);
    EXPECT_EQ(rows[1]["content"]["user_id"], "7");
    EXPECT_EQ(rows[1]["lock_id"], "5");
}

}  // namespace
