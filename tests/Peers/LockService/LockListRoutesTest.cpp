// The lock and gateway lists of the emulator: roles and windows, paging, keywords, the first-used
// mark and the session check.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "Peers/LockService/LockListRoutes.h"
#include "Peers/LockService/LockService.h"
#include "Platform/Foundation/RunLoop.h"
#include "tests/support/ServiceTestSupport.h"

using lockservice::Json;
using lockservice::LockService;

namespace {

// Locks 1 to ownedLocks belong to user 7 and lock 100 to user 9, who grants user 7 a key. The
// account "user" therefore lists ownedLocks + 1 rows, 13 for an argument of 12, and "other" lists
// lock 100 alone. The tests' counts rest on this.
Json seedWithLocks(int ownedLocks) {
    Json locks = Json::array();
    for (int i = 1; i <= ownedLocks; ++i) {
        locks.push_back({{"lock_id", std::to_string(i)},
                         {"address", "10.0.0." + std::to_string(i)},
                         {"kind", 16},
                         {"owner", "7"},
                         {"name", "门" + std::to_string(i)},
                         {"power", "80"}});
    }
    // Lock 100 sets the fields that the owned locks leave out, and its name shares no character
    // with its remark, so a keyword hit shows which field matched. The window is in seconds and
    // lies long in the past: the lock is still listed, but its key no longer opens anything up to
    // the mark.
    locks.push_back({{"lock_id", "100"},
                     {"address", "10.0.1.1"},
                     {"kind", 1},
                     {"owner", "9"},
                     {"name", "仓库"},
                     {"remark_name", "后门"},
                     {"comu_status", "00"},
                     {"install_address", "一号楼"},
                     {"members", {{{"user_id", "7"}, {"valid_from", "1000"}, {"valid_until", "2000"}}}}});
    // Gateway 33 belongs to user 9 and must stay out of user 7's list. Gateway 32 starts with the
    // status "01", which leaves room for a change to "00" when it joins a network.
    return {{"users", testing_support::seedUsers({{"7", "user"}, {"9", "other"}})},
            {"locks", locks},
            {"gateways",
             {{{"node_id", "31"},
               {"node_no", "10.9.0.1"},
               {"owner", "7"},
               {"remark_name", "客厅网关"},
               {"comu_status", "00"},
               {"wifi_rssi", "3"}},
              {{"node_id", "32"},
               {"node_no", "10.9.0.2"},
               {"owner", "7"},
               {"comu_status", "01"},
               {"wifi_rssi", "-1"}},
              {{"node_id", "33"}, {"node_no", "10.9.0.3"}, {"owner", "9"}}}}};
}

// Every test gets a service of its own and has to call seed() before call(), because the accounts
// that call() signs in come from the seed.
class LockListRoutesTest : public ::testing::Test {
  protected:
    void seed(int ownedLocks) { service.seed(seedWithLocks(ownedLocks)); }
    // The form goes through signedIn(), which adds the session fields of the account, so a test
    // writes down only the fields it is about. A test of a bad session has to use service.call()
    // directly.
    Json call(const std::string& path, lockservice::Form form, const std::string& account = "user") {
        return service.call(path, testing_support::signedIn(service, account, form));
    }
    // The ids come back in the order of the rows, so comparing them with a list checks the sorting
    // as well as the selection. Each row must hold the key as a text.
    std::vector<std::string> ids(const Json& answer, const char* key = "lock_id") {
        std::vector<std::string> out;
        for (const auto& row : answer["data"]["rows"]) out.push_back(row[key]);
        return out;
    }
    LockService service;
};

}  // namespace

TEST_F(LockListRoutesTest, RowsShowRoleWindowAndProfile) {
    seed(1);
    auto answer = call("lock/list.do", {{"current_page", "1"}, {"page_size", "10"}});
    ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
    const auto& rows = answer["data"]["rows"];
    ASSERT_EQ(rows.size(), 2u);
    // The user's own lock comes before the granted one: lock 1, then lock 100.
    const auto& own = rows[0];
    EXPECT_EQ(own["id"], "1");
    EXPECT_EQ(own["lock_no"], "10.0.0.1");
    EXPECT_EQ(own["name"], "门1");
    EXPECT_EQ(own["power"], "80");
    // The role shows in auth_type: "20" for the owner here, "30" for the holder of a grant below.
    EXPECT_EQ(own["auth_type"], "20");
    // The seed's kind is translated for the list: 16 becomes lock_kind "2", while kind 1 stays
    // "1".
    EXPECT_EQ(own["lock_kind"], "2");
    // An owner has no window in the seed, so the list fills in one from 0 to a fixed far end.
    EXPECT_EQ(own["auth_time_start"], "0");
    EXPECT_EQ(own["auth_time_end"], "4102444800000");
    EXPECT_EQ(own["default_flag"], "N");
    const auto& member = rows[1];
    EXPECT_EQ(member["auth_type"], "30");
    EXPECT_EQ(member["allow_auth"], "N");
    EXPECT_EQ(member["lock_kind"], "1");
    EXPECT_EQ(member["remark_name"], "后门");
    EXPECT_EQ(member["address"], "一号楼");
    // Windows are stored in seconds and listed in milliseconds: 1000 becomes 1000000 and 2000
    // becomes 2000000.
    EXPECT_EQ(member["auth_time_start"], "1000000");
    EXPECT_EQ(member["auth_time_end"], "2000000");
    // Another user's lock is not listed to someone without a grant.
    EXPECT_EQ(ids(call("lock/list.do", {}, "other")), (std::vector<std::string>{"100"}));
}

TEST_F(LockListRoutesTest, PagesAndTheOlderListsFirstPage) {
    seed(12);
    auto first = call("lock/list.do", {{"current_page", "1"}, {"page_size", "10"}});
    EXPECT_EQ(first["data"]["rows"].size(), 10u);
    // The total counts the whole list, 12 owned locks and one granted, not the rows of this page,
    // and it is sent as a text.
    EXPECT_EQ(first["data"]["total"], "13");
    auto second = call("lock/list.do", {{"current_page", "2"}, {"page_size", "10"}});
    // Rows 11 to 13 of the list. Sorted as text, "100" would stand before "11", so this also pins
    // the order.
    EXPECT_EQ(ids(second), (std::vector<std::string>{"11", "12", "100"}));
    // A page past the end is an empty success, not an error. The size is left out here, and its
    // default must be at least 7 for two pages to cover 13 rows.
    EXPECT_TRUE(call("lock/list.do", {{"current_page", "3"}})["data"]["rows"].empty());
    // This number fits in 64 bits, but multiplied by a page size of 10 it no longer does. It still
    // has to give an empty page, not a wrapped offset that lands on real rows.
    EXPECT_TRUE(call("lock/list.do", {{"current_page", "999999999999999999"}})["data"]["rows"].empty());
    // The older path takes page 0 as its first page, and a size of 500 brings the 13 rows at once.
    auto older = call("blm/lock/list.do", {{"current_page", "0"}, {"page_size", "500"}});
    EXPECT_EQ(older["data"]["rows"].size(), 13u);
    // The whole text has to be a plain number: a parser that stops at the first other character
    // would read "1e3" as page 1.
    for (const char* bad : {"-1", "x", "1e3"})
        EXPECT_EQ(call("lock/list.do", {{"current_page", bad}})["rlt_code"],
                  lockservice::kListParameterError);
    EXPECT_EQ(call("lock/list.do", {{"page_size", "0"}})["rlt_code"], lockservice::kListParameterError);
}

// A short page, as from a service that filters its rows after paging: the next page of the path
// leaves out its last rows and keeps its total; a refusal leaves the switch for the page after it, and
// the page after that comes whole.
TEST_F(LockListRoutesTest, AShortPageLeavesOutItsLastRowsAndKeepsItsTotal) {
    seed(12);
    // The switch belongs to one path and is used up by one answered page: 10 rows less 4 leave
    // locks 1 to 6.
    service.setNextShortPage("lock/list.do", 4);
    EXPECT_TRUE(service.nextShortPageWaits("lock/list.do"));
    EXPECT_EQ(call("lock/list.do", {{"current_page", "x"}})["rlt_code"], lockservice::kListParameterError);
    ASSERT_TRUE(service.nextShortPageWaits("lock/list.do"));
    auto first = call("lock/list.do", {{"current_page", "1"}, {"page_size", "10"}});
    EXPECT_EQ(ids(first), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(first["data"]["total"], "13");
    EXPECT_FALSE(service.nextShortPageWaits("lock/list.do"));
    EXPECT_EQ(call("lock/list.do", {{"current_page", "1"}, {"page_size", "10"}})["data"]["rows"].size(), 10u);
    // More rows left out than the page holds: an empty page.
    service.setNextShortPage("lock/list.do", 50);
    // Page 2 holds 3 rows, fewer than the 50 to leave out, so the cut has to stop at zero.
    auto second = call("lock/list.do", {{"current_page", "2"}, {"page_size", "10"}});
    EXPECT_TRUE(second["data"]["rows"].empty());
    EXPECT_EQ(second["data"]["total"], "13");
}

TEST_F(LockListRoutesTest, PagesOfAnySizeMakeUpTheWholeListWithOrWithoutAKeyword) {
    seed(12);
    // A second seed adds to the first: 12 owned locks, lock 100 and this lock 50 make 14 rows. Its
    // name begins like that of lock 5, which gives the keyword 门5 two hits.
    service.seed({{"locks",
                   {{{"lock_id", "50"},
                     {"address", "10.0.2.50"},
                     {"owner", "9"},
                     {"name", "门50"},
                     {"members", {{{"user_id", "7"}, {"valid_from", "0"}, {"valid_until", "99"}}}}}}}});
    // A grant to a lock the service does not know is neither listed nor counted.
    service.withDatabase([](SQLite::Database& db) {
        // Written straight into the table, because the grant must point to a lock that has no row.
        // A total counted from the grants alone would be 15 instead of 14.
        db.exec(
            "INSERT INTO lock_members (lock_id, user_id, valid_from, valid_until) VALUES (555, 7, 0, 99)");
    });
    // One sign-in serves all the requests of the loops below, whereas call() would go through
    // signedIn() for each page.
    const auto signedIn = testing_support::signedIn(service, "user", {});
    auto list = [&](lockservice::Form form) {
        form.insert(signedIn.begin(), signedIn.end());
        return service.call("lock/list.do", form);
    };
    // 门1 finds 门1, 门10, 门11 and 门12; 门5 finds 门5 and 门50; every address starts with "10.0.", so
    // that keyword finds as many rows as none.
    const std::pair<const char*, std::size_t> searches[] = {{"", 14}, {"门1", 4}, {"门5", 2}, {"10.0.", 14}};
    for (const auto& [keyword, count] : searches) {
        const auto whole = list({{"page_size", "500"}, {"keyword", keyword}});
        ASSERT_EQ(whole["data"]["rows"].size(), count) << keyword;
        // For 14 rows, size 1 gives the most pages, 3 leaves a last page of two, 13 leaves a
        // single row over, and 14 fills one page exactly, so that the next must be empty.
        for (const char* size : {"1", "3", "13", "14"}) {
            std::vector<std::string> paged;
            for (int page = 1;; ++page) {
                const auto answer =
                    list({{"current_page", std::to_string(page)}, {"page_size", size}, {"keyword", keyword}});
                EXPECT_EQ(answer["data"]["total"], std::to_string(count)) << keyword << " " << size;
                // The first empty page ends the list. The longest run needs 15 requests, 14 rows
                // of size 1 and the empty page, so the bound of 20 only stops a service that keeps
                // sending rows.
                if (answer["data"]["rows"].empty() || page > 20) break;
                for (const auto& row : answer["data"]["rows"]) paged.push_back(row.dump());
            }
            std::vector<std::string> expected;
            for (const auto& row : whole["data"]["rows"]) expected.push_back(row.dump());
            // Whole rows are compared in order, so a row that is lost, doubled or moved between
            // two pages shows up here.
            EXPECT_EQ(paged, expected) << keyword << " " << size;
        }
    }
}

TEST_F(LockListRoutesTest, KeywordMatchesNameRemarkAddressIdAndPlace) {
    seed(3);
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"门2", {"2"}},      {"后门", {"100"}}, {"10.0.1", {"100"}},
        {"一号楼", {"100"}}, {"%", {}},         {"门", {"1", "2", "3", "100"}}};
    for (const auto& [keyword, expected] : cases)
        EXPECT_EQ(ids(call("lock/list.do", {{"keyword", keyword}})), expected) << keyword;
}

TEST_F(LockListRoutesTest, FirstUsedMarkIsPerUserAndNeedsAccess) {
    seed(2);
    // An op_type of "0" sets the mark and "1" takes it away.
    EXPECT_EQ(call("lock/fav_lock_set.do", {{"lock_id", "2"}, {"op_type", "0"}})["rlt_code"], "KX0000");
    auto rows = call("lock/list.do", {})["data"]["rows"];
    EXPECT_EQ(rows[0]["default_flag"], "N");
    EXPECT_EQ(rows[1]["default_flag"], "Y");
    // A new choice replaces the old one.
    call("lock/fav_lock_set.do", {{"lock_id", "1"}, {"op_type", "0"}});
    rows = call("lock/list.do", {})["data"]["rows"];
    EXPECT_EQ(rows[0]["default_flag"], "Y");
    EXPECT_EQ(rows[1]["default_flag"], "N");
    EXPECT_EQ(call("lock/list.do", {}, "other")["data"]["rows"][0]["default_flag"], "N");
    call("lock/fav_lock_set.do", {{"lock_id", "1"}, {"op_type", "1"}});
    EXPECT_EQ(call("lock/list.do", {})["data"]["rows"][0]["default_flag"], "N");

    // Someone without a grant gets the same answer as for a lock that does not exist. A key
    // outside its window is answered differently, with kLockNotAllowed.
    EXPECT_EQ(call("lock/fav_lock_set.do", {{"lock_id", "1"}, {"op_type", "0"}}, "other")["rlt_code"],
              lockservice::kListNoSuchLock);
    EXPECT_EQ(call("lock/fav_lock_set.do", {{"lock_id", "1"}, {"op_type", "2"}})["rlt_code"],
              lockservice::kListParameterError);
    // Sent without call(), which would put in a valid token.
    EXPECT_EQ(service.call("lock/list.do", {{"access_token", "nope"}})["rlt_code"], "CM0001");
}

TEST_F(LockListRoutesTest, AMemberMarksALockFirstUsedOnlyInsideTheWindowOfTheKey) {
    seed(0);
    // Windows are seeded in seconds, so the clock's milliseconds are divided by 1000.
    const auto now = platform::RunLoop::main().nowMillis() / 1000;
    auto memberLock = [&](const char* id, std::int64_t from, std::int64_t until) {
        return Json{{"lock_id", id},
                    {"address", std::string("10.0.3.") + id},
                    {"owner", "9"},
                    {"members",
                     {{{"user_id", "7"},
                       {"valid_from", std::to_string(from)},
                       {"valid_until", std::to_string(until)}}}}};
    };
    // Lock 101's key began 100 seconds ago and lasts 1000 more, lock 102's begins in 1000 seconds.
    // The wide margins keep a slow run from crossing an edge.
    service.seed(
        {{"locks", {memberLock("101", now - 100, now + 1000), memberLock("102", now + 1000, now + 2000)}}});
    // Lock 100's key ended long ago; lock 102's has not begun.
    for (const char* lockId : {"100", "102"}) {
        EXPECT_EQ(call("lock/fav_lock_set.do", {{"lock_id", lockId}, {"op_type", "0"}})["rlt_code"],
                  lockservice::kLockNotAllowed)
            << lockId;
    }
    // Held in a variable because the loop below walks a reference into it; a temporary answer
    // could be gone before the first row is read.
    const auto before = call("lock/list.do", {});
    for (const auto& row : before["data"]["rows"]) EXPECT_EQ(row["default_flag"], "N");
    EXPECT_EQ(call("lock/fav_lock_set.do", {{"lock_id", "101"}, {"op_type", "0"}})["rlt_code"], "KX0000");
    // The keyword narrows the list to one row, so that rows[0] in the next check is sure to be
    // lock 101.
    EXPECT_EQ(ids(call("lock/list.do", {{"keyword", "10.0.3.101"}})), (std::vector<std::string>{"101"}));
    EXPECT_EQ(call("lock/list.do", {{"keyword", "10.0.3.101"}})["data"]["rows"][0]["default_flag"], "Y");
}

TEST_F(LockListRoutesTest, GatewaysOfTheUserWithKeyword) {
    seed(0);
    auto answer = call("node/list.do", {{"current_page", "1"}, {"page_size", "10"}, {"keyword", ""}});
    ASSERT_EQ(answer["rlt_code"], "KX0000");
    // An empty keyword filters nothing, and gateway 33 of user 9 stays out.
    EXPECT_EQ(ids(answer, "node_id"), (std::vector<std::string>{"31", "32"}));
    const auto& first = answer["data"]["rows"][0];
    EXPECT_EQ(first["id"], "31");
    EXPECT_EQ(first["node_no"], "10.9.0.1");
    EXPECT_EQ(first["remark_name"], "客厅网关");
    EXPECT_EQ(first["wifi_rssi"], "3");
    EXPECT_EQ(ids(call("node/list.do", {{"keyword", "客厅"}}), "node_id"), (std::vector<std::string>{"31"}));
    EXPECT_EQ(ids(call("node/list.do", {{"keyword", "10.9.0.2"}}), "node_id"),
              (std::vector<std::string>{"32"}));
}

// A device that joins a Wi-Fi network is heard online: the gateway of that number with its signal's
// level, in the bands of the application's Wi-Fi list; the networked lock of that address. The
// Bluetooth-only lock, the other gateways and locks stay as they were.
TEST_F(LockListRoutesTest, ADeviceThatJoinsANetworkIsListedOnline) {
    seed(2);
    const auto rows = [&](const char* path) { return call(path, {})["data"]["rows"]; };
    // Copies taken before any device joins; the comparisons below are made against them.
    const auto gatewaysBefore = rows("node/list.do");
    const auto locksBefore = rows("lock/list.do");
    ASSERT_EQ(gatewaysBefore[1]["comu_status"], "01");
    // Lock 1 is seeded without a status, and its row leaves the field out until the lock is heard
    // on a network.
    ASSERT_FALSE(locksBefore[0].contains("comu_status"));
    // The bands are pinned at their edges: 0 alone is level 0, 1 to 25 is level 1, 26 starts level
    // 2. A percentage over 100, such as 130, stays at the top level 4.
    const std::pair<int, const char*> levels[] = {{0, "0"},  {1, "1"},  {25, "1"},  {26, "2"},
                                                  {64, "3"}, {82, "4"}, {100, "4"}, {130, "4"}};
    for (const auto& [percent, level] : levels) {
        SCOPED_TRACE(percent);
        service.networkJoined("10.9.0.2", percent);
        auto gateways = rows("node/list.do");
        EXPECT_EQ(gateways[1]["comu_status"], "00");
        EXPECT_EQ(gateways[1]["wifi_rssi"], level);
        // With the expected change put back, one comparison shows that nothing else moved in the
        // list.
        gateways[1] = gatewaysBefore[1];
        EXPECT_EQ(gateways, gatewaysBefore);
    }
    EXPECT_EQ(rows("lock/list.do"), locksBefore);

    // Lock 1 is of kind 16 and has a network; a lock's join changes its status, with no signal
    // level in its row.
    service.networkJoined("10.0.0.1", 64);
    service.networkJoined("10.0.1.1", 64);  // Bluetooth only: no network of its own
    auto locks = rows("lock/list.do");
    EXPECT_EQ(locks[0]["comu_status"], "00");
    locks[0] = locksBefore[0];
    EXPECT_EQ(locks, locksBefore);
}
