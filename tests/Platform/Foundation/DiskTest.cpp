// The phone's disk full or unwritable, as a file system answers then: our file writes and the
// application's SQLite connections meet the same refusals, and what needs no new room goes through.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

#include "Platform/Foundation/Disk.h"
#include "Platform/Foundation/Preferences.h"
#include "tests/support/LockAppTest.h"

using namespace platform;
using testing_support::LockAppTest;

namespace {

std::string textOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

constexpr auto kPrivate = fs::perms::owner_read | fs::perms::owner_write;

class DiskTest : public LockAppTest {
  protected:
    fs::path file() const { return home() / "data.json"; }
    static void set(Disk::State state) { Disk::shared().setState(state); }
};

struct WriteCase {
    const char* name;
    Disk::State state;
    const char* before;  // nullptr: no file yet
    const char* text;
    int refusal;  // 0: written
};

class DiskWriteTest : public DiskTest, public testing::WithParamInterface<WriteCase> {};

// A refused write leaves the file as it was and no copy beside it; one that fits in the file's room
// is written whole, and the file is no longer than its text.
TEST_P(DiskWriteTest, AFileIsWrittenWholeOrLeftAsItWas) {
    const auto& c = GetParam();
    if (c.before) put(file(), c.before);
    set(c.state);
    errno = 0;
    const bool written = writeFileAtomically(file(), c.text, kPrivate);
    EXPECT_EQ(written, c.refusal == 0);
    if (c.refusal) {
        EXPECT_EQ(errno, c.refusal);
    }
    set(Disk::State::Ok);
    if (written) {
        EXPECT_EQ(textOf(file()), c.text);
    } else if (c.before) {
        EXPECT_EQ(textOf(file()), c.before);
    } else {
        EXPECT_FALSE(fs::exists(file()));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(home()), fs::directory_iterator()),
              fs::exists(file()) ? 1 : 0);
}

const WriteCase kWrites[] = {
    {"GrowsWithRoom", Disk::State::Ok, R"({"a":1})", R"({"a":1,"b":2})", 0},
    {"GrowsOnAFullDisk", Disk::State::Full, R"({"a":1})", R"({"a":1,"b":2})", ENOSPC},
    {"NewOnAFullDisk", Disk::State::Full, nullptr, R"({"a":1})", ENOSPC},
    {"ShrinksOnAFullDisk", Disk::State::Full, R"({"a":1,"b":2})", R"({"b":2})", 0},
    {"SameSizeOnAFullDisk", Disk::State::Full, R"({"a":1})", R"({"a":2})", 0},
    {"EmptiedOnAFullDisk", Disk::State::Full, R"({"a":1})", R"({})", 0},
    {"ShrinksOnAnUnwritableDisk", Disk::State::Unwritable, R"({"a":1,"b":2})", R"({"b":2})", EROFS},
};

INSTANTIATE_TEST_SUITE_P(States, DiskWriteTest, testing::ValuesIn(kWrites),
                         [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

TEST_F(DiskTest, AFolderIsRemovedFromAFullDiskButNotFromAnUnwritableOne) {
    fs::create_directories(home() / "Logs" / "old");
    put(home() / "Logs" / "old" / "a.log", "line");
    set(Disk::State::Unwritable);
    EXPECT_FALSE(removeAll(home() / "Logs"));
    EXPECT_TRUE(fs::exists(home() / "Logs" / "old" / "a.log"));
    set(Disk::State::Full);
    EXPECT_TRUE(removeAll(home() / "Logs"));
    EXPECT_FALSE(fs::exists(home() / "Logs"));
    EXPECT_TRUE(removeAll(home() / "Logs"));
}

// The running application reads what it wrote; the file gets it with the next write the disk takes,
// and a removal, which needs no room, reaches the file on a full disk.
TEST_F(DiskTest, TheStoresSayWhetherTheFileHoldsTheirWrite) {
    SecureStore store(home() / "keychain.json");
    ASSERT_TRUE(store.set("token", "t-1"));
    ASSERT_TRUE(store.set("password", "pw"));
    set(Disk::State::Full);
    EXPECT_FALSE(store.set("keyCommands", "{\"9\":\"AAEC\"}"));
    EXPECT_EQ(store.get("keyCommands"), "{\"9\":\"AAEC\"}");
    EXPECT_FALSE(SecureStore(home() / "keychain.json").contains("keyCommands"));
    EXPECT_TRUE(store.remove("token"));
    EXPECT_TRUE(store.remove("keyCommands"));
    const SecureStore reloaded(home() / "keychain.json");
    EXPECT_EQ(reloaded.keys(), std::vector<std::string>{"password"});

    set(Disk::State::Unwritable);
    EXPECT_FALSE(store.remove("password"));
    // Gone here, still in the file: removing it again tries the file again.
    EXPECT_FALSE(store.remove("password"));
    set(Disk::State::Ok);
    EXPECT_TRUE(store.remove("password"));
    EXPECT_TRUE(SecureStore(home() / "keychain.json").keys().empty());
}

// The application's connections meet the disk through the VFS: a write the log or the file has no
// room for is refused as a full file system refuses it, one within their room goes through, and an
// unwritable disk takes none.
TEST_F(DiskTest, SqliteMeetsAFullDiskAsOnAFileSystem) {
    const auto path = home() / "db.sqlite";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, sqliteVfs()),
              SQLITE_OK);
    const auto exec = [&](const std::string& sql) {
        return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    };
    ASSERT_EQ(exec("PRAGMA journal_mode=WAL"), SQLITE_OK);
    ASSERT_EQ(exec("CREATE TABLE t (v TEXT)"), SQLITE_OK);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(exec("INSERT INTO t VALUES (hex(randomblob(200)))"), SQLITE_OK);
    ASSERT_EQ(exec("PRAGMA wal_checkpoint(TRUNCATE)"), SQLITE_OK);
    // In the log only, within the file's pages.
    ASSERT_EQ(exec("UPDATE t SET v = 'in the log' WHERE rowid = 3"), SQLITE_OK);

    set(Disk::State::Full);
    EXPECT_EQ(exec("INSERT INTO t VALUES (hex(randomblob(4000)))"), SQLITE_FULL);
    // Folded back, the log is written again from its start, within its own room.
    EXPECT_EQ(exec("PRAGMA wal_checkpoint(RESTART)"), SQLITE_OK);
    EXPECT_EQ(exec("UPDATE t SET v = 'x' WHERE rowid = 1"), SQLITE_OK);
    set(Disk::State::Unwritable);
    EXPECT_NE(exec("UPDATE t SET v = 'y' WHERE rowid = 2"), SQLITE_OK);
    set(Disk::State::Ok);
    EXPECT_EQ(exec("INSERT INTO t VALUES (hex(randomblob(4000)))"), SQLITE_OK);
    sqlite3_close(db);
}

}  // namespace
