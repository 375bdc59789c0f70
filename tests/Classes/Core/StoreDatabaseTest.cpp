// The thin database object and the two connection holders, on real SQLite files.

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "Classes/Core/Store/KXDBManager.h"
#include "Classes/Core/Store/RecordTables.h"
#include "Platform/Foundation/Disk.h"
#include "Platform/Foundation/Environment.h"
#include "tests/Classes/Core/StoreTestSupport.h"
#include "tests/support/LockAppTest.h"

namespace {
// Runs StoreDatabase on files in the test's home, and the two managers through their shared
// instances. A typical test creates a database object, opens it, sends SQL through executeUpdate
// or executeQuery, then compares rows, hadError or the bytes on disk. The damage tests build and
// close a file, spoil it and open it again, with an undamaged file as the control. Tests that
// refuse writes do so through the shared Disk state, set only once their setup is written and put
// back to Ok before they check recovery.
class StoreDatabaseTest : public testing_support::LockAppTest {};
}  // namespace

TEST_F(StoreDatabaseTest, ApplicationDatabaseLivesInDocumentsWithOwnerOnlyMode) {
    auto manager = KXDBManager::defaultKXDBManager();
    auto path = platform::Paths::documents() / "lockerList.sqlite";
    EXPECT_EQ(manager->name(), path.string());
    ASSERT_TRUE(manager->dataBase()->isOpen());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(manager->dataBase()->executeUpdate("create table t (a)"));
    // SQLite puts its write-ahead log beside the file under the same name plus "-wal". The table
    // made just above gives the log something to hold, so it exists by now and its own mode can be
    // checked.
    auto wal = path;
    wal += "-wal";
    ASSERT_EQ(::stat(wal.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(manager->dataBase()->shouldCacheStatements());

    EXPECT_EQ(manager->initializeDBWithName(std::nullopt), -1);
    EXPECT_EQ(manager->initializeDBWithName("lockerList.sqlite"), 1);
}

// The log is emptied only when no reader is in it: another connection's open result set keeps it,
// and the fold says so.
TEST_F(StoreDatabaseTest, FoldingTheJournalBackEmptiesItUnlessAReaderHoldsIt) {
    auto db = StoreDatabase::create(home() / "t.sqlite");
    // The second argument makes this connection read-only. It has to be a connection of its own,
    // since the fold is to meet a reader other than itself.
    auto reader = StoreDatabase::create(home() / "t.sqlite", true);
    ASSERT_TRUE(db->open() && reader->open());
    ASSERT_TRUE(db->executeUpdate("create table t (a TEXT)"));
    ASSERT_TRUE(db->executeUpdate("insert into t (a) values (?)", {std::string("x")}));
    const auto wal = home() / "t.sqlite-wal";
    auto rows = reader->executeQuery("select a from t");
    // SQLite begins the read when the first row is fetched, not when the query is prepared, so
    // without this call nothing would hold the log.
    ASSERT_TRUE(rows.next());
    EXPECT_FALSE(db->foldJournal());
    EXPECT_TRUE(db->hadError());
    EXPECT_GT(std::filesystem::file_size(wal), 0u);
    rows.close();
    EXPECT_TRUE(db->foldJournal());
    // The log is cut to zero bytes, not deleted: file_size would throw on a missing file. The row
    // read next therefore comes from the main file.
    EXPECT_EQ(std::filesystem::file_size(wal), 0u);
    EXPECT_EQ(db->stringForQuery("select a from t"), "x");
}

namespace store_database_test {

using store_test::Damage;

void PrintTo(const std::optional<Damage>& d, std::ostream* out) {
    *out << (d ? d->name : "Healthy");
}

// A file damaged while closed (none: a healthy one). Its tables are caches, so a read-write database
// that is not one, or is malformed, goes with its log and is made anew, logged; a healthy one keeps its
// rows, and a read-only one is never touched.
// A database of a few pages at `path`, closed, then damaged as `damage` says.
void makeDamagedFile(const std::filesystem::path& path, const std::optional<Damage>& damage) {
    {
        // The inner block lets go of the database before the bytes are changed; damage done under
        // an open connection could be hidden by its page cache or written over from its log.
        auto db = StoreDatabase::create(path);
        EXPECT_TRUE(db->open());
        EXPECT_TRUE(db->executeUpdate("create table old (a TEXT)"));
        for (int i = 0; i < 200; ++i) db->executeUpdate("insert into old (a) values (?)", {std::string(100, 'x')});
    }
    if (!damage) return;
    EXPECT_GT(std::filesystem::file_size(path), damage->keptBytes);
    damage->applyTo(path);
}

// Reads the file as raw bytes so that two states can be compared exactly. One that cannot be
// opened comes back as an empty string.
std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An empty parameter stands for the healthy file. damagedFile() builds the case's file under the
// test's home, and damaged() gives the tests the outcome to expect, so one body covers both kinds.
class DamagedFileTest : public StoreDatabaseTest, public testing::WithParamInterface<std::optional<Damage>> {
  protected:
    std::filesystem::path damagedFile() {
        const auto path = home() / "t.sqlite";
        makeDamagedFile(path, GetParam());
        return path;
    }
    bool damaged() const { return GetParam().has_value(); }
};

TEST_P(DamagedFileTest, AReadWriteDatabaseIsMadeAnewAndKeptOtherwise) {
    const auto path = damagedFile();
    // Made after the file is built, so only the lines of the opening under test are looked at.
    store_test::LogLines log;
    auto db = StoreDatabase::create(path);
    ASSERT_TRUE(db->open());
    EXPECT_EQ(db->tableExists("old"), !damaged());
    EXPECT_FALSE(db->hadError()) << db->lastErrorMessage();
    EXPECT_TRUE(db->executeUpdate("create table t (a TEXT)"));
    EXPECT_TRUE(db->executeUpdate("insert into t (a) values (?)", {std::string("y")}));
    EXPECT_EQ(db->stringForQuery("select a from t"), "y");
    EXPECT_EQ(log.text().find("is damaged") != std::string::npos, damaged()) << log.text();
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_P(DamagedFileTest, AReadOnlyDatabaseIsNeverTouched) {
    const auto path = damagedFile();
    const auto before = bytesOf(path);
    auto db = StoreDatabase::create(path, true);
    // The results are ignored because they depend on the damage: one file may fail at opening,
    // another at the first look at its tables. Only the bytes afterwards count.
    db->open();
    db->tableExists("old");
    db->close();
    EXPECT_EQ(bytesOf(path), before);
}

std::vector<std::optional<Damage>> damagesAndNone() {
    std::vector<std::optional<Damage>> cases{std::nullopt};
    for (auto& d : store_test::damages()) cases.emplace_back(std::move(d));
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedFileTest, testing::ValuesIn(damagesAndNone()),
                         [](const testing::TestParamInfo<std::optional<Damage>>& info) {
                             // GoogleTest appends this to the test's name, so each damage needs a
                             // distinct name made of letters, digits or underscores.
                             return std::string(info.param ? info.param->name : "Healthy");
                         });

// An unwritable disk keeps the damaged file, and says so; the next opening once it takes writes mends it.
TEST_F(StoreDatabaseTest, ADamagedFileStaysWhileTheDiskRefusesItsRemoval) {
    const auto path = home() / "t.sqlite";
    makeDamagedFile(path, store_test::damages().front());
    const auto before = bytesOf(path);
    store_test::LogLines log;
    platform::Disk::shared().setState(platform::Disk::State::Unwritable);
    auto db = StoreDatabase::create(path);
    db->open();
    EXPECT_FALSE(db->executeUpdate("create table t (a TEXT)"));
    platform::Disk::shared().setState(platform::Disk::State::Ok);
    // Compared before the reopening below, which replaces the file.
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_NE(log.text().find("could not be removed"), std::string::npos) << log.text();
    db->close();
    ASSERT_TRUE(db->open());
    EXPECT_TRUE(db->executeUpdate("create table t (a TEXT)"));
}

}  // namespace store_database_test

TEST_F(StoreDatabaseTest, CloseForgetsTheInstance) {
    // Holding the first manager keeps it alive past close(), so its database can still be asked,
    // and the second manager cannot be given the same address, which would defeat the comparison.
    auto first = KXDBManager::defaultKXDBManager();
    KXDBManager::close();
    EXPECT_FALSE(first->dataBase()->isOpen());
    auto second = KXDBManager::defaultKXDBManager();
    EXPECT_NE(first, second);
    EXPECT_TRUE(second->dataBase()->isOpen());
}

TEST_F(StoreDatabaseTest, RegionManagerOpensTheResourceReadOnly) {
    auto manager = KXSQLiteManager::defaultKXDBManager();
    EXPECT_EQ(manager->name(), (platform::Bundle::resourcesDir() / "address.sqlite").string());
    EXPECT_FALSE(manager->dataBase()->shouldCacheStatements());
    EXPECT_TRUE(manager->dataBase()->isOpen());
    EXPECT_FALSE(manager->dataBase()->executeUpdate("create table x (a)"));
    EXPECT_TRUE(manager->dataBase()->hadError());
    EXPECT_EQ(manager->initializeDBWithName(std::nullopt), -1);
}

TEST_F(StoreDatabaseTest, QueriesBindValuesAndReadByNameOrIndex) {
    auto db = StoreDatabase::create(home() / "t.sqlite");
    ASSERT_TRUE(db->open());
    db->setShouldCacheStatements(true);
    ASSERT_TRUE(db->executeUpdate("create table t (a TEXT, b INTEGER, c REAL)"));
    const std::string tricky = "O'Brien\"; DROP TABLE t; --";
    // The text holds both kinds of quote and a statement of its own, yet returns unchanged because
    // it is bound, not pasted in. The integer 2^40 does not fit 32 bits: cut to that width it
    // would read as 0.
    ASSERT_TRUE(db->executeUpdate("insert into t values (?,?,?)", {tricky, std::int64_t{1} << 40, 2.5}));
    ASSERT_TRUE(db->executeUpdate("insert into t values (?,?,?)", {nullptr, std::int64_t{7}, 0.0}));

    auto rows = db->executeQuery("select * from t order by b desc");
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.stringForColumn("a"), tricky);
    EXPECT_EQ(rows.longLongIntForColumn("b"), std::int64_t{1} << 40);
    EXPECT_DOUBLE_EQ(rows.doubleForColumn("c"), 2.5);
    ASSERT_TRUE(rows.next());
    // A stored NULL reads as no value, distinct from an empty text, while a column that does not
    // exist reads as 0 and raises nothing.
    EXPECT_FALSE(rows.stringForColumn("a"));
    EXPECT_EQ(rows.intForColumnIndex(1), 7);
    EXPECT_EQ(rows.intForColumn("missing"), 0);
    EXPECT_FALSE(rows.next());

    EXPECT_EQ(db->stringForQuery("select count(*) from t where a = ?", {tricky}), "1");
    EXPECT_FALSE(db->stringForQuery("select a from t where b = ?", {std::int64_t{99}}));
}

TEST_F(StoreDatabaseTest, FailuresAreReportedNotThrown) {
    auto db = StoreDatabase::create(home() / "t.sqlite");
    EXPECT_FALSE(db->executeUpdate("create table t (a)"));  // not open yet
    ASSERT_TRUE(db->open());
    EXPECT_FALSE(db->executeUpdate("not sql"));
    EXPECT_TRUE(db->hadError());
    // A query that cannot run yields an empty result set, just like one without matches; hadError
    // is what tells them apart.
    EXPECT_FALSE(db->executeQuery("select * from missing").next());
    EXPECT_TRUE(db->hadError());
    EXPECT_TRUE(db->executeUpdate("create table t (a)"));
    EXPECT_FALSE(db->hadError());

    auto missing = StoreDatabase::create(home() / "none" / "x.sqlite", true);
    EXPECT_FALSE(missing->open());
    EXPECT_FALSE(missing->executeQuery("select 1").next());
}

TEST_F(StoreDatabaseTest, CachedStatementInUseIsNotShared) {
    auto db = StoreDatabase::create(home() / "t.sqlite");
    ASSERT_TRUE(db->open());
    db->setShouldCacheStatements(true);
    db->executeUpdate("create table t (a INTEGER)");
    for (std::int64_t i = 0; i < 3; ++i) db->executeUpdate("insert into t values (?)", {i});
    auto outer = db->executeQuery("select a from t order by a");
    int pairs = 0;
    while (outer.next()) {
        // This is the outer query's exact text while the outer one is half read. Sharing the
        // cached statement would restart it and lose the outer position; with its own, each of 3
        // outer rows meets 3 inner ones, 9 pairs.
        auto inner = db->executeQuery("select a from t order by a");
        while (inner.next()) ++pairs;
    }
    EXPECT_EQ(pairs, 9);
}

// A cached statement that failed (a full disk refused it) runs again once it can.
TEST_F(StoreDatabaseTest, ACachedStatementThatFailedRunsAgain) {
    auto db = StoreDatabase::create(home() / "t.sqlite");
    ASSERT_TRUE(db->open());
    db->setShouldCacheStatements(true);
    ASSERT_TRUE(db->executeUpdate("create table t (a TEXT)"));
    // Both calls pass this same text, so the second one meets the statement cached by the first.
    const std::string insert = "insert into t values (?)";
    platform::Disk::shared().setState(platform::Disk::State::Full);
    EXPECT_FALSE(db->executeUpdate(insert, {std::string(5000, 'x')}));
    platform::Disk::shared().setState(platform::Disk::State::Ok);
    EXPECT_TRUE(db->executeUpdate(insert, {std::string(5000, 'y')}));
    EXPECT_EQ(db->stringForQuery("select count(*) from t"), "1");
}

// The file takes every page the database grows by as it comes, so that a full disk never finds the log
// holding pages the file has no room for; then what the log had no room for goes over the file's own
// pages, and the connection reads and writes on in a rollback journal.
TEST_F(StoreDatabaseTest, OnAFullDiskARemovalGoesOverTheFilesOwnPages) {
    auto db = StoreDatabase::create(home() / "t.sqlite");
    ASSERT_TRUE(db->open());
    ASSERT_TRUE(db->executeUpdate("create table t (a TEXT)"));
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(db->executeUpdate("insert into t values (?)", {std::string(900, 'a' + i % 26)}));
        // page_count includes pages whose content is still in the log, so equality with the file's
        // size shows that the file has grown already, before any fold.
        const auto pages = std::stoll(*db->stringForQuery("PRAGMA page_count"));
        EXPECT_EQ(std::filesystem::file_size(db->path()),
                  pages * std::stoll(*db->stringForQuery("PRAGMA page_size")));
    }
    platform::Disk::shared().setState(platform::Disk::State::Full);
    // Rows 1 to 30 are there; this leaves rows 1 to 10. Even a removal needs room in the log, so
    // the plain attempt fails and the one inside inPlace succeeds.
    const std::string removal = "delete from t where rowid > 10";
    EXPECT_FALSE(db->executeUpdate(removal));
    EXPECT_TRUE(db->inPlace([&] { return db->executeUpdate(removal); }));
    EXPECT_EQ(db->stringForQuery("select count(*) from t"), "10");
    EXPECT_EQ(db->stringForQuery("PRAGMA journal_mode"), "delete");
    EXPECT_FALSE(db->executeUpdate("insert into t values ('needs room')"));
    platform::Disk::shared().setState(platform::Disk::State::Ok);
    EXPECT_TRUE(db->executeUpdate("insert into t values ('room again')"));
    // The connection goes back to the write-ahead log at the next opening. The 10 rows kept and
    // the one added since make 11.
    db->close();
    ASSERT_TRUE(db->open());
    EXPECT_EQ(db->stringForQuery("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(db->stringForQuery("select count(*) from t"), "11");
}

TEST_F(StoreDatabaseTest, TransactionRollsBackWhenBodyFails) {
    auto db = StoreDatabase::create(home() / "t.sqlite");
    ASSERT_TRUE(db->open());
    db->executeUpdate("create table t (a)");
    // The body's result decides: false undoes the insert although the insert itself worked, and
    // inTransaction hands the same result back.
    EXPECT_FALSE(db->inTransaction([&] {
        db->executeUpdate("insert into t values (1)");
        return false;
    }));
    EXPECT_EQ(db->stringForQuery("select count(*) from t"), "0");
    EXPECT_TRUE(db->inTransaction([&] { return db->executeUpdate("insert into t values (1)"); }));
    EXPECT_EQ(db->stringForQuery("select count(*) from t"), "1");
}

// The timing screen reads its table from a background thread while the main thread writes: the
// connection serialises them, so every read sees whole rows and nothing fails.
TEST_F(StoreDatabaseTest, ConnectionIsSerialisedAcrossThreads) {
    BLTCUnlockTestDB table;
    // Created before the thread starts, so the reader does not meet a missing table.
    table.createDataBase();
    std::atomic<bool> done = false;
    std::atomic<int> badReads = 0;
    std::thread reader([&] {
        while (!done) {
            BLTCUnlockTestDB readerTable;
            for (const auto& m : readerTable.getAllKeyCommands()) {
                if (m.statusMessage != "开锁成功" || m.totalTimeInterval != 5) ++badReads;
            }
        }
    });
    for (int i = 0; i < 100; ++i) {
        BLTCUnlockTestModel m;
        m.startTimeInterval = 10;
        m.endTimeInterval = 15;
        m.totalTimeInterval = 5;
        m.status = true;
        m.statusMessage = "开锁成功";
        ASSERT_TRUE(BLTCUnlockTestDB().insertUnlockTestModel(m));
    }
    done = true;
    reader.join();
    EXPECT_EQ(badReads, 0);
    EXPECT_EQ(table.getAllKeyCommands().size(), 100u);
}
