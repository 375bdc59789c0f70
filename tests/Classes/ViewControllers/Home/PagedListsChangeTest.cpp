// Every list read a page at a time, against the emulator in process, whose rows change right after the
// first page came: three newer rows that list before the first page's, three rows of the first page
// deleted, or both. Scrolled to its end, the list shows each row once and loses none; while it reads
// its pages again (its total fell) it keeps the rows it shows, and the row at its top stays in place.
// And every list whose first page comes back short while its total says more rows follow.

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Home/HFLockSearchViewController.h"
#include "Classes/ViewControllers/Home/HFLockerListViewCtr.h"
#include "Classes/ViewControllers/Home/HFMessageRecordsViewCtr.h"
#include "Classes/ViewControllers/Home/HFSetFirstUsedLockerViewCtr.h"
#include "Classes/ViewControllers/Home/HFUnlockRecordsViewCtr.h"
#include "Classes/ViewControllers/Home/HomeScreens.h"
#include "Classes/ViewControllers/Passwords/HFOneTimePWViewCtr.h"
#include "tests/support/ServiceScreenTest.h"

namespace paged_lists_test {

using namespace platform::ui;
using Keys = std::vector<std::string>;

constexpr std::int64_t kMinute = 60 * 1000;
constexpr int kRows = 30;
// The current lock; the user's other locks follow it, and the three he gains come before it.
constexpr int kLock = 50;

class PagedListsFixture;

// How each list is opened, read, and changed on the service.
struct PagedList {
    const char* name;
    const char* path;  // its page request
    std::function<TableViewPtr(PagedListsFixture&)> open;
    std::function<Keys(PagedListsFixture&)> shown;
    // Every row the service holds, by the key the list shows it with.
    const char* serviceKeys;
    // Adds `n` rows that list before the first page's; deletes the first page's first `n`.
    std::function<void(PagedListsFixture&, int n)> gain;
    const char* deleteFirst;
};

enum class Change { Gain, Lose, Both };

class PagedListsFixture : public testing_support::ServiceScreenTest {
  public:
    using ServiceScreenTest::ui;

    void SetUp() override {
        ServiceScreenTest::SetUp();
        registerHomeScreens();
        ScreenMakers::registerScreens<HFOneTimePWViewCtr>();
        service.seed({{"users", testing_support::seedUsers({{"7", "owner"}})}});
        now = platform::RunLoop::main().nowMillis();
        sql([](SQLite::Database& db) {
            for (int i = 0; i < kRows; ++i) {
                const auto id = std::to_string(kLock + i);
                // A Bluetooth-only lock among them gives the device list its gateway tab.
                db.exec("INSERT INTO locks (lock_id, address, kind, owner) VALUES (" + id + ", '10.0.0." +
                        id + "', " + (i == 0 ? "16" : "1") + ", 7)");
                db.exec("INSERT INTO gateways (node_id, node_no, owner, info) VALUES (" + id + ", '10.9.0." +
                        id + "', 7, '{}')");
            }
        });
        for (int i = 0; i < kRows; ++i) addRows(now - (i + 1) * kMinute, 100 + i);
        signIn("owner", "7");
        SaveUserDataHelp::saveUserMessage(std::to_string(kLock), "lock_id");
        SaveUserDataHelp::saveUserMessage("2", "lock_kind");
        nav = HFBaseNavigationController::create(ViewController::create<HFBaseViewController>());
        nav->setNavigationBarHidden(true);
        show(nav);
    }
    void TearDown() override {
        table.reset();
        screen.reset();
        nav.reset();
        ServiceScreenTest::TearDown();
    }

    void sql(const std::function<void(SQLite::Database&)>& run) {
        service.withDatabase([&](SQLite::Database& db) { run(db); });
    }
    // A record, a message and a sent one-time password of the current lock, at the moment.
    void addRows(std::int64_t at, int number) {
        sql([&](SQLite::Database& db) {
            const auto when = std::to_string(at), lock = std::to_string(kLock), n = std::to_string(number);
            db.exec(
                "INSERT INTO unlock_records (lock_id, op_time, op_way, uploaded_by, created_time) VALUES (" +
                lock + ", " + when + ", 0, 7, " + when + ")");
            db.exec("INSERT INTO push_messages (lock_id, type, msg, created_time) VALUES (" + lock +
                    ", 1, 'm" + n + "', " + when + ")");
            db.exec(
                "INSERT INTO one_time_password_history (lock_id, pwd_no, user_id, user_name, user_mobile,"
                " op_time, valid_time_end) VALUES (" +
                lock + ", " + n + ", 7, 'u" + n + "', '1390000" + n + "', " + when + ", " +
                std::to_string(at + 120 * kMinute) + ")");
        });
    }
    // The list's first `n` rows deleted on the service.
    void loseFirst(const PagedList& list, int n) {
        sql([&](SQLite::Database& db) {
            SQLite::Statement drop(db, list.deleteFirst);
            drop.bind(1, n);
            drop.exec();
        });
    }
    Keys serviceKeys(const char* query) {
        Keys keys;
        sql([&](SQLite::Database& db) {
            SQLite::Statement q(db, query);
            if (q.getBindParameterCount() > 0) q.bind(1, kLock);
            while (q.executeStep()) keys.push_back(q.getColumn(0).getString());
        });
        return keys;
    }

    template <class Screen>
    TableViewPtr push(std::shared_ptr<Screen> opened) {
        screen = opened;
        nav->push(opened, false);
        ui.settle();
        table = opened->tableView;
        settle();
        return table;
    }
    // The screen its maker makes, pushed.
    template <class Screen>
    TableViewPtr open(const char* name) {
        return push(std::static_pointer_cast<Screen>(ScreenMakers::make(name)));
    }
    // Until no list control spins, the dialogs an empty page shows closed.
    void settle() {
        for (int i = 0; i < 20; ++i) {
            ui.settle();
            runUntil(
                [&] {
                    for (auto edge : {RefreshControl::Edge::Top, RefreshControl::Edge::Bottom})
                        if (auto control = table->refreshControl(edge); control && control->isRefreshing())
                            return false;
                    return true;
                },
                30);
            ui.settle();
            if (ui.alertText().empty() || !ui.pressAlert("确定")) return;
        }
    }
    // As a drag to the list's end does, a few times over: the pages after the first.
    void scrollToEnd() {
        for (int i = 0; i < 6; ++i) {
            auto footer = table->refreshControl(RefreshControl::Edge::Bottom);
            if (!footer) return;
            footer->beginRefreshing();
            settle();
        }
    }
    // The rows in view, top first, and how far below the list's top each lies.
    std::vector<std::pair<std::string, double>> rowsInView(const PagedList& list) {
        table->layoutIfNeeded();
        const auto shown = list.shown(*this);
        std::vector<std::pair<std::string, double>> out;
        for (const auto& path : table->indexPathsForVisibleRows()) {
            // The rows in the data source's order are the keys in the same order.
            int index = path.row;
            for (int s = 0; s < path.section; ++s) index += table->numberOfRows(s);
            out.emplace_back(shown.at(static_cast<std::size_t>(index)),
                             table->rectForRow(path).y() - table->contentOffset().y);
        }
        return out;
    }
    std::pair<std::string, double> placeOf(const PagedList& list, const std::string& key) {
        table->layoutIfNeeded();
        const auto shown = list.shown(*this);
        const auto at = std::find(shown.begin(), shown.end(), key);
        if (at == shown.end()) return {"", 0};
        auto index = static_cast<int>(at - shown.begin());
        for (int s = 0; s < table->numberOfSections(); ++s) {
            if (index < table->numberOfRows(s))
                return {key, table->rectForRow({s, index}).y() - table->contentOffset().y};
            index -= table->numberOfRows(s);
        }
        return {"", 0};
    }

    std::int64_t now = 0;
    std::shared_ptr<NavigationController> nav;
    ViewControllerPtr screen;
    TableViewPtr table;
};

class PagedListsChangeTest : public PagedListsFixture,
                             public testing::WithParamInterface<std::tuple<int, Change>> {};

Keys recordKeys(const std::vector<HFRecordListViewCtr::Records>& days) {
    Keys keys;
    for (const auto& day : days)
        for (const auto& record : day) keys.push_back(record->op_time().value_or(""));
    return keys;
}

Keys lockKeys(const lock_list::LockGroups& groups) {
    Keys keys;
    for (const auto& group : groups.groups)
        for (const auto& lock : group) keys.push_back(lock->Id.value_or(""));
    return keys;
}

template <class Rows>
Keys idsOf(const Rows& rows) {
    Keys keys;
    for (const auto& row : rows) keys.push_back(row->Id.value_or(""));
    return keys;
}

void gainLocks(PagedListsFixture& t, int n) {
    t.sql([&](SQLite::Database& db) {
        for (int i = 1; i <= n; ++i) {
            const auto id = std::to_string(i);
            db.exec("INSERT INTO locks (lock_id, address, kind, owner) VALUES (" + id + ", '10.0.0." + id +
                    "', 16, 7)");
        }
    });
}

void gainNewerRows(PagedListsFixture& t, int n) {
    // Another phone's openings, messages and passwords after the first page was asked.
    t.ui.wait(5);
    for (int i = 0; i < n; ++i) t.addRows(platform::RunLoop::main().nowMillis() - i * 1000, 200 + i);
    t.ui.wait(5);
}

const PagedList kLists[] = {
    {"unlock records", "lock/open_lock_his_list.do",
     [](PagedListsFixture& t) { return t.push(ViewController::create<HFUnlockRecordsViewCtr>()); },
     [](PagedListsFixture& t) {
         return recordKeys(std::static_pointer_cast<HFRecordListViewCtr>(t.screen)->dataArray);
     },
     "SELECT op_time FROM unlock_records WHERE lock_id = ?", gainNewerRows,
     "DELETE FROM unlock_records WHERE id IN (SELECT id FROM unlock_records ORDER BY op_time DESC LIMIT ?)"},
    {"push messages", "lock/push_msg_list.do",
     [](PagedListsFixture& t) { return t.push(ViewController::create<HFMessageRecordsViewCtr>()); },
     [](PagedListsFixture& t) {
         return recordKeys(std::static_pointer_cast<HFRecordListViewCtr>(t.screen)->dataArray);
     },
     "SELECT created_time FROM push_messages WHERE lock_id = ?", gainNewerRows,
     "DELETE FROM push_messages WHERE id IN (SELECT id FROM push_messages ORDER BY created_time DESC LIMIT "
     "?)"},
    {"one-time password history", "pwd/once_his_list.do",
     [](PagedListsFixture& t) { return t.open<HFOneTimePWViewCtr>("HFOneTimePWViewCtr"); },
     [](PagedListsFixture& t) {
         Keys keys;
         for (const auto& row : std::static_pointer_cast<HFOneTimePWViewCtr>(t.screen)->dataArray)
             keys.push_back(row->op_time.value_or(""));
         return keys;
     },
     "SELECT op_time FROM one_time_password_history WHERE lock_id = ?", gainNewerRows,
     "DELETE FROM one_time_password_history WHERE id IN (SELECT id FROM one_time_password_history"
     " ORDER BY op_time DESC LIMIT ?)"},
    {"device list", "lock/list.do",
     [](PagedListsFixture& t) { return t.open<::HFLockerListViewCtr>("HFLockerListViewCtr"); },
     [](PagedListsFixture& t) {
         return lockKeys(std::static_pointer_cast<::HFLockerListViewCtr>(t.screen)->lockGroups());
     },
     "SELECT lock_id FROM locks WHERE owner = 7", gainLocks,
     "DELETE FROM locks WHERE lock_id IN (SELECT lock_id FROM locks ORDER BY lock_id LIMIT ?)"},
    {"gateway list", "node/list.do",
     [](PagedListsFixture& t) {
         auto table = t.open<::HFLockerListViewCtr>("HFLockerListViewCtr");
         EXPECT_TRUE(t.ui.tap("网关列表")) << t.ui.error();
         t.settle();
         return table;
     },
     [](PagedListsFixture& t) {
         return idsOf(std::static_pointer_cast<::HFLockerListViewCtr>(t.screen)->gatewayDataArray());
     },
     "SELECT node_id FROM gateways WHERE owner = 7",
     [](PagedListsFixture& t, int n) {
         t.sql([&](SQLite::Database& db) {
             for (int i = 1; i <= n; ++i)
                 db.exec("INSERT INTO gateways (node_id, node_no, owner, info) VALUES (" + std::to_string(i) +
                         ", '10.9.0." + std::to_string(i) + "', 7, '{}')");
         });
     },
     "DELETE FROM gateways WHERE node_id IN (SELECT node_id FROM gateways ORDER BY node_id LIMIT ?)"},
    {"first-used lock choice", "lock/list.do",
     [](PagedListsFixture& t) { return t.open<HFSetFirstUsedLockerViewCtr>("HFSetFirstUsedLockerViewCtr"); },
     [](PagedListsFixture& t) {
         return lockKeys(std::static_pointer_cast<HFSetFirstUsedLockerViewCtr>(t.screen)->lockGroups());
     },
     "SELECT lock_id FROM locks WHERE owner = 7", gainLocks,
     "DELETE FROM locks WHERE lock_id IN (SELECT lock_id FROM locks ORDER BY lock_id LIMIT ?)"},
    {"lock search", "lock/list.do",
     [](PagedListsFixture& t) {
         auto table = t.open<HFLockSearchViewController>("HFLockSearchViewController");
         // One keystroke, one search: every lock's address holds a "1".
         EXPECT_TRUE(t.ui.type("searchBarTf", "1")) << t.ui.error();
         t.ui.wait(0.5);
         t.settle();
         return table;
     },
     [](PagedListsFixture& t) {
         return idsOf(
             std::static_pointer_cast<HFLockSearchViewController>(t.screen)->searchResultDataArray());
     },
     "SELECT lock_id FROM locks WHERE owner = 7", gainLocks,
     "DELETE FROM locks WHERE lock_id IN (SELECT lock_id FROM locks ORDER BY lock_id LIMIT ?)"},
};

// The list's name as a test's name takes it.
std::string listName(int list) {
    std::string name = kLists[list].name;
    for (auto& c : name)
        if (c == ' ' || c == '-') c = '_';
    return name;
}

std::string nameOf(const testing::TestParamInfo<std::tuple<int, Change>>& info) {
    const char* change[] = {"gains", "loses", "gains_and_loses"};
    return listName(std::get<0>(info.param)) + "_" + change[static_cast<int>(std::get<1>(info.param))];
}

TEST_P(PagedListsChangeTest, ScrolledToItsEndTheListShowsEachRowOnceAndLosesNone) {
    const auto& list = kLists[std::get<0>(GetParam())];
    const auto change = std::get<1>(GetParam());
    SCOPED_TRACE(list.name);
    ASSERT_TRUE(list.open(*this));
    const auto firstPage = list.shown(*this);
    ASSERT_FALSE(firstPage.empty()) << ui.dump();
    ASSERT_LT(firstPage.size(), static_cast<std::size_t>(kRows)) << "a first page, not the whole list";
    const auto before = serviceKeys(list.serviceKeys);

    // Where the user is: the end of the first page.
    table->layoutIfNeeded();
    table->setContentOffset({0, std::max(0.0, table->contentSize().height - table->bounds().height())});
    ui.settle();
    const auto inView = rowsInView(list);

    if (change != Change::Gain) loseFirst(list, 3);
    if (change != Change::Lose) list.gain(*this, 3);
    const auto after = serviceKeys(list.serviceKeys);
    ASSERT_NE(before, after);

    if (change == Change::Lose) {
        // The next page shows the total fell: the list reads its pages again and keeps what it shows
        // meanwhile.
        hold(list.path);
        table->refreshControl(RefreshControl::Edge::Bottom)->beginRefreshing();
        for (int i = 0; i < 8; ++i) {
            ui.settle();
            if (held[list.path].empty()) break;
            EXPECT_EQ(list.shown(*this), firstPage) << "the rows stay until the reload replaces them";
            releaseOne(list.path, 0);
        }
        release(list.path);
        settle();
        // The first row in view that is still listed stays where it was, unless the rows gone above it
        // leave too little above it to scroll to.
        const auto kept = std::find_if(inView.begin(), inView.end(), [&](const auto& row) {
            return std::find(after.begin(), after.end(), row.first) != after.end();
        });
        ASSERT_NE(kept, inView.end());
        const auto placed = placeOf(list, kept->first);
        EXPECT_EQ(placed.first, kept->first);
        if (table->contentOffset().y > 0) {
            EXPECT_EQ(placed.second, kept->second) << kept->first << " stays in place";
        } else {
            EXPECT_LE(placed.second, kept->second)
                << kept->first << " moves up no further than the rows gone";
        }
    }
    scrollToEnd();

    const auto shown = list.shown(*this);
    std::map<std::string, int> times;
    for (const auto& key : shown) ++times[key];
    for (const auto& [key, count] : times) EXPECT_EQ(count, 1) << key << " listed " << count << " times";
    const std::set<std::string> shownSet(shown.begin(), shown.end());
    for (const auto& key : before) {
        if (std::find(after.begin(), after.end(), key) != after.end()) {
            EXPECT_TRUE(shownSet.count(key)) << key << " never listed";
        }
    }
}

// A reading of the pages again that fails leaves the list as it was, and the next load-more reads them
// again.
TEST_F(PagedListsChangeTest, AFailedReadingAgainKeepsTheListUntilTheNextLoadMore) {
    const auto& list = kLists[0];
    ASSERT_TRUE(list.open(*this));
    const auto firstPage = list.shown(*this);
    loseFirst(list, 3);
    hold(list.path);
    table->refreshControl(RefreshControl::Edge::Bottom)->beginRefreshing();
    ui.settle();
    ASSERT_EQ(held[list.path].size(), 1u);
    releaseOne(list.path, 0);  // the next page, whose total fell
    ui.settle();
    ASSERT_EQ(held[list.path].size(), 1u) << "page 1 is read again";
    release(list.path, lockservice::Json());  // the transfer fails
    settle();
    EXPECT_EQ(list.shown(*this), firstPage);

    scrollToEnd();
    auto after = serviceKeys(list.serviceKeys);
    std::sort(after.rbegin(), after.rend());
    EXPECT_EQ(list.shown(*this), after) << "each record once, newest first, none deleted";
}

// A first page that comes back short (the service filtered rows after paging: of a page, its last
// rows left out, or all of them) while its total says more rows follow is not the list's end: the
// next load-more asks a page past it, and the list, scrolled to its end, shows every row but those
// left out, each once.
class PagedListsShortPageTest : public PagedListsFixture,
                                public testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(PagedListsShortPageTest, AShortPageIsNotTheEndWhileTheTotalSaysMoreRowsFollow) {
    const auto& list = kLists[std::get<0>(GetParam())];
    const int leftOut = std::get<1>(GetParam());
    SCOPED_TRACE(list.name);
    service.setNextShortPage(list.path, leftOut);
    ASSERT_TRUE(list.open(*this));
    ASSERT_FALSE(service.nextShortPageWaits(list.path)) << "the first page came short";
    const auto pageSize = std::stoi(lastForms[list.path].at("page_size"));
    const auto all = serviceKeys(list.serviceKeys);
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kRows));

    table->refreshControl(RefreshControl::Edge::Bottom)->beginRefreshing();
    settle();
    EXPECT_GE(std::stoi(lastForms[list.path].at("current_page")), 2) << "a page past the short one";
    scrollToEnd();

    const auto shown = list.shown(*this);
    const std::set<std::string> shownSet(shown.begin(), shown.end());
    EXPECT_EQ(shownSet.size(), shown.size()) << "each row once";
    EXPECT_EQ(shown.size(), static_cast<std::size_t>(kRows - std::min(leftOut, pageSize)));
    for (const auto& key : shown)
        EXPECT_NE(std::find(all.begin(), all.end(), key), all.end()) << key << " is no row of the service";
}

std::string shortPageName(const testing::TestParamInfo<std::tuple<int, int>>& info) {
    return listName(std::get<0>(info.param)) + "_" + std::to_string(std::get<1>(info.param)) + "_left_out";
}

// Three rows of the first page left out, or a whole page's worth.
INSTANTIATE_TEST_SUITE_P(Lists, PagedListsShortPageTest,
                         testing::Combine(testing::Range(0,
                                                         static_cast<int>(sizeof kLists / sizeof kLists[0])),
                                          testing::Values(3, 20)),
                         shortPageName);

INSTANTIATE_TEST_SUITE_P(Lists, PagedListsChangeTest,
                         testing::Combine(testing::Range(0,
                                                         static_cast<int>(sizeof kLists / sizeof kLists[0])),
                                          testing::Values(Change::Gain, Change::Lose, Change::Both)),
                         nameOf);

}  // namespace paged_lists_test
