// The user's database damaged while the application was closed (a phone's flash, a crash mid-write),
// under the demo driven as a person drives it: its tables are the service's, cached, so the next replies
// fill them again, the caches take their writes, and the end of the session leaves nothing behind.
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Core/Store/KXDBManager.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Platform/Foundation/Environment.h"
#include "tests/App/DemoTerminalTest.h"
#include "tests/Classes/Core/StoreTestSupport.h"

// Named: a unity build joins this file with the other tests of the folder.
namespace damaged_database_test {

using namespace demo_terminal_test;
namespace fs = std::filesystem;

fs::path databasePath() {
    return platform::Paths::documents() / KXDBManager::kFileName;
}

// The rows of a table of the database as a relaunch reads it; -1 when it cannot be read.
int rowsOf(const std::string& table) {
    try {
        SQLite::Database db(databasePath(), SQLite::OPEN_READONLY);
        if (!db.tableExists(table)) return 0;
        return db.execAndGet("SELECT count(*) FROM " + table).getInt();
    } catch (const std::exception&) {
        return -1;
    }
}

using store_test::Damage;

class DamagedDatabaseTest : public DemoTerminalTest, public testing::WithParamInterface<Damage> {};

// The owner opened the gate; the application is killed and its database damaged. The next launch
// lists his locks from the service, the gate's opening caches its command again, an offline launch
// then lists the locks from the phone, and his sign-out tells its success.
TEST_P(DamagedDatabaseTest, IsMadeAnewAndFilledByTheNextReplies) {
    const auto& c = GetParam();
    ownerSignsIn();
    run(kOpen);
    relaunchAfter([&] {
        const auto path = databasePath();
        ASSERT_FALSE(fs::exists(path.string() + "-wal")) << "the log goes back into the file as it closes";
        ASSERT_GT(fs::file_size(path), c.keptBytes);
        c.applyTo(path);
    });
    run({"wait-for 院门"});
    EXPECT_GT(rowsOf(HFUserLockersListDB::kTableName), 0);
    run({"tap 院门", "wait-for unlockButton"});
    run(kOpen);
    EXPECT_GT(rowsOf(KeyCmdDB::kTableName), 0);

    run({"network off", "relaunch", "wait-for 院门"});
    EXPECT_TRUE(session->driver().exists("前门")) << session->dump();
    run({"network on", "relaunch", "wait-for 院门", "tap 院门", "wait-for unlockButton"});
    run(signOut(false));
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedDatabaseTest, testing::ValuesIn(store_test::damages()),
                         [](const testing::TestParamInfo<Damage>& info) { return info.param.name; });

}  // namespace damaged_database_test
