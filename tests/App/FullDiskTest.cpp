// The phone's disk full, or unwritable, under the demo driven as a person drives it: a session's end
// leaves nothing of the session on a full disk and tells what an unwritable one kept; an opening's
// record reaches the service though the phone could not store it.
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "Classes/Core/Network/TokenVaild.h"
#include "Classes/Core/Store/KXDBManager.h"
#include "Classes/Core/Store/StoreScopes.h"
#include "Classes/ViewControllers/Account/HFSystemSettingViewCtr.h"
#include "Platform/Foundation/Disk.h"
#include "Platform/Foundation/Preferences.h"
#include "tests/App/DemoTerminalTest.h"

// Named: a unity build joins this file with the other tests of the folder.
namespace full_disk_test {

using namespace demo_terminal_test;
namespace fs = std::filesystem;

constexpr const char* kOwner = "演示用户";

class FullDiskTest : public DemoTerminalTest {
  protected:
    void TearDown() override {
        platform::Disk::shared().setState(platform::Disk::State::Ok);
        DemoTerminalTest::TearDown();
    }

    // What of the session's scope (Classes/Core/Store/StoreScopes.h) the disk holds, read from the
    // files as a relaunch reads them: keys, secrets, rows of its tables, files, and the gate's name
    // anywhere in the bytes of the database's files.
    std::vector<std::string> sessionOnDisk() {
        const platform::Preferences prefs(platform::Paths::preferences() / "preferences.json");
        const platform::SecureStore secrets(platform::Paths::privateDir() / "keychain.json");
        const auto database = platform::Paths::documents() / KXDBManager::kFileName;
        SQLite::Database db(database, SQLite::OPEN_READONLY);
        std::vector<std::string> held;
        for (const auto& entry : store::kEntries) {
            if (entry.scope != store::Session) continue;
            const std::string name(entry.name);
            switch (entry.kind) {
                case store::Preference:
                    if (prefs.objectForKey(name)) held.push_back("the preference " + name);
                    break;
                case store::Secret:
                    if (secrets.contains(name)) held.push_back("the secret " + name);
                    break;
                case store::Table:
                    if (db.tableExists(name) && db.execAndGet("SELECT count(*) FROM " + name).getInt() > 0)
                        held.push_back("rows of " + name);
                    break;
                case store::File:
                    if (!(entry.roles & store::kOwnerRestarts) && fs::exists(platform::Paths::home() / name))
                        held.push_back("the file " + name);
                    break;
            }
        }
        for (const auto* suffix : {"", "-wal"}) {
            std::ifstream in(database.string() + suffix, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (bytes.find("院门") != std::string::npos)
                held.push_back(std::string("院门 in the database") + suffix);
        }
        return held;
    }
};

// How the session ends: signed out, or ended by the service (a reply's session code).
enum class Ending { SignOut, ByTheService };

struct EndCase {
    const char* name;
    const char* disk;  // the knob's state
    Ending ending;
    bool leftNothing;  // else the end tells what stayed
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

class SessionEndOnAFullDiskTest : public FullDiskTest, public testing::WithParamInterface<EndCase> {};

// The owner opened the gate (its open-door command cached); then the disk is full or unwritable and his
// session ends. A full disk takes every removal: nothing of the session stays, and a relaunch without
// network is the login screen alone. An unwritable one keeps it, and the end says so rather than its
// success.
TEST_P(SessionEndOnAFullDiskTest, LeavesNothingOrTellsWhatStayed) {
    const auto& c = GetParam();
    ownerSignsIn();
    run(kOpen);
    ASSERT_TRUE(platform::SecureStore::shared().contains(KeyCmdDB::kCommandsSecret));
    run({std::string("disk ") + c.disk});
    const std::string told = c.leftNothing ? "" : TokenVaild::kLeftOnPhone;
    if (c.ending == Ending::SignOut) {
        run(askSignOut(false));
        run({"wait-for " + (c.leftNothing ? std::string(HFSystemSettingViewCtr::kLoggedOut) : told),
             "alert 确定"});
    } else {
        run({"service refuse lock/list.do CM0001 登录失效", "back", "wait-for 设备列表",
             "wait-for 登录失效", "alert 确定", "wait-for iphoneField"});
        if (!c.leftNothing) run({"wait-for " + told, "alert 确定"});
    }
    run({"wait-for iphoneField", "wait 3"});
    EXPECT_EQ(session->driver().alertText(), "") << session->dump();
    if (!c.leftNothing) {
        EXPECT_NE(sessionOnDisk(), std::vector<std::string>{});
        return;
    }
    EXPECT_EQ(sessionOnDisk(), std::vector<std::string>{});
    run({"network off", "relaunch", "wait-for iphoneField", "wait 5"});
    EXPECT_FALSE(session->driver().exists("设备列表")) << session->dump();
}

const EndCase kEnds[] = {
    {"SignOutOnAFullDisk", "full", Ending::SignOut, true},
    {"SignOutOnAnUnwritableDisk", "unwritable", Ending::SignOut, false},
    {"EndedByTheServiceOnAFullDisk", "full", Ending::ByTheService, true},
    {"EndedByTheServiceOnAnUnwritableDisk", "unwritable", Ending::ByTheService, false},
};

INSTANTIATE_TEST_SUITE_P(Ends, SessionEndOnAFullDiskTest, testing::ValuesIn(kEnds),
                         [](const testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// On a full disk the gate's opening cannot be stored on the phone (its log, folded back, has no room
// left), which says so; its record goes to the service all the same, credited to the owner, and the
// next opening's with it once the disk has room.
TEST_F(FullDiskTest, AnOpeningsRecordReachesTheServiceFromAFullDisk) {
    ownerSignsIn();
    ASSERT_TRUE(KXDBManager::defaultKXDBManager()->dataBase()->foldJournal());
    run({"disk full"});
    run(kOpen);
    EXPECT_NE(session->driver().alertText().find(UnlockHistoryDB::kNotStored), std::string::npos)
        << session->dump();
    run({"alert 确定"});
    EXPECT_EQ(gateOpeners(), std::vector<std::string>{kOwner});
    run({"disk ok", "wait 6"});  // the repeat guard
    run(kOpen);
    EXPECT_EQ(gateOpeners(), (std::vector<std::string>{kOwner, kOwner}));
}

}  // namespace full_disk_test
