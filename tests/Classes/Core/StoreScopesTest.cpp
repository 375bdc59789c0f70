// The store's one table of what is whose: a session's end removes exactly the session's, another
// account's sign-in exactly the account's, and the table names where the store really writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "Classes/Core/Network/TokenVaild.h"
#include "Classes/Core/Store/KXDBManager.h"
#include "Classes/Core/Store/StoreScopes.h"
#include "Platform/Foundation/Disk.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/Services/FeedbackClient.h"
#include "Platform/UIKit/WebImage.h"
#include "tests/Classes/Core/StoreTestSupport.h"
#include "tests/support/LockAppTest.h"

namespace {

namespace fs = std::filesystem;

// A lock detail the home screen stored, one the table names as the account's too.
constexpr const char* kDetail = "power";
constexpr const char* kNamedDetail = "comu_status";
constexpr const char* kAddressKey = "10.1.2.3";

class StoreScopesTest : public testing_support::LockAppTest {
  protected:
    static std::shared_ptr<StoreDatabase> db() { return KXDBManager::defaultKXDBManager()->dataBase(); }
    // SQLite's own tables are made by SQLite; the files holding entries by the store.
    static bool writable(const store::Entry& entry) {
        return !(entry.roles & store::kHoldsEntries) && !entry.name.starts_with("sqlite_");
    }
    static fs::path pathOf(const store::Entry& entry) {
        const auto path = platform::Paths::home() / std::string(entry.name);
        return entry.match == store::Below ? path / "a.json" : path;
    }
    // Something stored under every name of the table, and two lock details.
    void fillEveryEntry() {
        for (const auto& entry : store::kEntries) {
            if (!writable(entry)) continue;
            const std::string name(entry.name);
            switch (entry.kind) {
                case store::Preference:
                    platform::Preferences::standard().setObject(entry.match == store::Address ? kAddressKey : name,
                                                                "x");
                    break;
                case store::Secret:
                    platform::SecureStore::shared().set(name, "x");
                    break;
                case store::Table:
                    db()->executeUpdate("CREATE TABLE IF NOT EXISTS " + name + " (v TEXT)");
                    db()->executeUpdate("INSERT INTO " + name + " (v) VALUES (?)", {std::string("x")});
                    break;
                case store::File:
                    fs::create_directories(pathOf(entry).parent_path());
                    std::ofstream(pathOf(entry)) << "x";
                    break;
            }
        }
        SaveUserDataHelp::saveLockDetail("80", kDetail);
        SaveUserDataHelp::saveLockDetail("00", kNamedDetail);
    }
    static bool present(const store::Entry& entry) {
        const std::string name(entry.name);
        switch (entry.kind) {
            case store::Preference:
                return platform::Preferences::standard()
                    .objectForKey(entry.match == store::Address ? kAddressKey : name)
                    .has_value();
            case store::Secret:
                return platform::SecureStore::shared().contains(name);
            case store::Table:
                return db()->tableExists(name);
            case store::File:
                return fs::exists(pathOf(entry));
        }
        return false;
    }
    // The name an entry's thing is stored under here.
    static std::string storedName(const store::Entry& entry) {
        if (entry.match == store::Address) return kAddressKey;
        if (entry.kind == store::File) return fs::relative(pathOf(entry), platform::Paths::home()).generic_string();
        return std::string(entry.name);
    }
    // Whose each stored thing is, as the table says before an ending.
    static std::vector<std::optional<store::Scope>> scopesNow() {
        std::vector<std::optional<store::Scope>> scopes;
        for (const auto& entry : store::kEntries) scopes.push_back(store::scopeOf(entry.kind, storedName(entry)));
        return scopes;
    }
    // Each thing stored still when its scope outlives the ending, and gone when not.
    static void expectKeptUnless(const std::vector<std::optional<store::Scope>>& scopes,
                                 const std::vector<store::Scope>& ended) {
        for (std::size_t i = 0; i < std::size(store::kEntries); ++i) {
            const auto& entry = store::kEntries[i];
            if (!writable(entry) || (entry.roles & store::kOwnerRestarts)) continue;
            const bool ends = std::find(ended.begin(), ended.end(), scopes[i]) != ended.end();
            EXPECT_EQ(present(entry), !ends) << entry.name;
        }
    }
};

TEST_F(StoreScopesTest, ASessionsEndRemovesTheSessionsAndAnotherAccountTheAccountsToo) {
    fillEveryEntry();
    SaveUserDataHelp::saveUserMessage("me", SaveUserDataHelp::kDataOwnerKey);
    // A lock detail goes with the session, even one the table names as the account's.
    EXPECT_EQ(store::scopeOf(store::Preference, kNamedDetail), store::Session);
    auto scopes = scopesNow();
    TokenVaild::create()->endSession();
    expectKeptUnless(scopes, {store::Session});
    for (const char* key : {kDetail, kNamedDetail, SaveUserDataHelp::kLockDetailKeys})
        EXPECT_FALSE(platform::Preferences::standard().objectForKey(key)) << key;

    fillEveryEntry();
    SaveUserDataHelp::saveUserMessage("me", SaveUserDataHelp::kDataOwnerKey);
    scopes = scopesNow();
    TokenVaild::signedInAs("someone else");
    // The phone now holds the new account's data; the sign-in's own state and the phone's identifier
    // are the new session's.
    EXPECT_EQ(SaveUserDataHelp::readUserText(SaveUserDataHelp::kDataOwnerKey), "someone else");
    SaveUserDataHelp::removeUser(SaveUserDataHelp::kDataOwnerKey);
    for (const char* key : {"tokeState", "uniqueIdentification"}) {
        EXPECT_TRUE(platform::Preferences::standard().objectForKey(key)) << key;
        SaveUserDataHelp::removeUser(key);
    }
    expectKeptUnless(scopes, {store::Session, store::Account});
}

// Whose the database names its tables, before the account "me" reads them: its own, another account's,
// nobody's (an older build's file), or a mark it cannot read.
enum class Mark { Mine, Another, None, Unreadable };

struct ClaimCase {
    const char* name;
    Mark mark;
};

void PrintTo(const ClaimCase& c, std::ostream* out) {
    *out << c.name;
}

class ClaimTest : public StoreScopesTest, public testing::WithParamInterface<ClaimCase> {};

// The session's and the account's tables, with what their rows name in the secure store, stay for
// their own account alone; everything else stays whatever the mark, and the tables are then "me"'s.
TEST_P(ClaimTest, KeepsTheTablesOfTheAccountTheyNameAlone) {
    const auto mark = GetParam().mark;
    if (mark == Mark::Mine) {
        ASSERT_TRUE(store::claimFor("me"));
    }
    if (mark == Mark::Another) {
        ASSERT_TRUE(store::claimFor("someone else"));
    }
    fillEveryEntry();
    if (mark == Mark::None) {
        ASSERT_TRUE(db()->executeUpdate(std::string("DROP TABLE ") + store::kOwnerTable));
    }
    const auto goes = [mark](const store::Entry& entry) {
        return mark != Mark::Mine && (entry.scope == store::Session || entry.scope == store::Account) &&
               (entry.kind == store::Table || (entry.roles & store::kOfTableRows));
    };
    EXPECT_TRUE(store::claimFor("me"));
    for (const auto& entry : store::kEntries) {
        if (writable(entry)) {
            EXPECT_EQ(present(entry), !goes(entry)) << entry.name;
        }
    }

    fillEveryEntry();
    EXPECT_TRUE(store::claimFor("me"));
    for (const auto& entry : store::kEntries) {
        if (writable(entry)) {
            EXPECT_TRUE(present(entry)) << entry.name;
        }
    }
}

const ClaimCase kClaims[] = {
    {"Mine", Mark::Mine},
    {"Another", Mark::Another},
    {"None", Mark::None},
    {"Unreadable", Mark::Unreadable},
};

INSTANTIATE_TEST_SUITE_P(Marks, ClaimTest, testing::ValuesIn(kClaims),
                         [](const testing::TestParamInfo<ClaimCase>& info) { return info.param.name; });

// A wipe leaves no copy of what it removed in the database's files, the log and its index included,
// whatever the SQLite build erases on its own: read with the connection still open, as a kill leaves
// them.
TEST_F(StoreScopesTest, AWipeLeavesNoBytesOfWhatItRemovedInTheDatabasesFiles) {
    EXPECT_EQ(db()->stringForQuery("PRAGMA secure_delete"), "1");
    const auto held = [](const std::string& mark) {
        std::vector<std::string> files;
        for (const char* suffix : {"", "-wal", "-shm"}) {
            const auto file = platform::Paths::documents() / (std::string(KXDBManager::kFileName) + suffix);
            std::ifstream in(file, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (bytes.find(mark) != std::string::npos) files.push_back(file.filename().string());
        }
        return files;
    };
    const std::string sessions = "ended-session-7f3a9c", accounts = "ended-account-7f3a9c";
    HFUserLockersListDB lockers;
    lockers.createDataBase();
    HFUserLockerModel lock;
    lock.Id = "5";
    lock.lock_no = "10.9.8.7";
    lock.name = sessions;
    ASSERT_TRUE(lockers.updateLockerInfoWithEntity(lock));
    KeyCmdDB commands;
    commands.createDataBase();
    KeyCMDModel command;
    command.key_id = command.lock_id = "5";
    command.command = sessions;
    ASSERT_TRUE(commands.updateKeyCMDWithKeyCMDModel(command));
    HFUnlockHisClearModelDB clears;
    clears.createDataBase();
    HFUnlockHisClearModel clear;
    clear.lock_id = "5";
    clear.base64DataString = accounts;
    ASSERT_TRUE(clears.updateModelInfoWithEntity(clear));
    ASSERT_FALSE(held(sessions).empty());

    TokenVaild::create()->endSession();
    EXPECT_EQ(held(sessions), std::vector<std::string>{});
    ASSERT_FALSE(held(accounts).empty());
    TokenVaild::signedInAs("someone else");
    EXPECT_EQ(held(accounts), std::vector<std::string>{});
}

// A password deletion the service queued is gone from every file under the home, the secure store's
// too, once its lock is deleted, and once the session ends; another account finds none of it.
TEST_F(StoreScopesTest, APendingDeletionCommandGoesWithItsLockAndWithTheSession) {
    const std::string deletedLocks = "RGVsZXRlZExvY2tzRGVsZXRpb24=", sessions = "U2Vzc2lvbnNEZWxldGlvbjAx";
    DeleteKeyCmdDB deletions;
    deletions.createDataBase();
    for (const auto& [lock, command] : {std::pair{"5", deletedLocks}, {"6", sessions}}) {
        DeleteKeyCMDModel deletion;
        deletion.Id = "1";
        deletion.lock_id = lock;
        deletion.command_val = command;
        ASSERT_TRUE(deletions.updateKeyCMDWithKeyCMDModel(deletion));
    }
    ASSERT_TRUE(deletions.deleteKeyCMDForLockId(std::string("5")));
    EXPECT_EQ(store_test::filesHolding(deletedLocks, true), std::vector<std::string>{});
    ASSERT_FALSE(store_test::filesHolding(sessions, true).empty());

    TokenVaild::create()->endSession();
    EXPECT_EQ(store_test::filesHolding(sessions, true), std::vector<std::string>{});
    TokenVaild::signedInAs("someone else");
    deletions.createDataBase();
    EXPECT_TRUE(deletions.getAllDeleteKeyCommandsForLockId("6").empty());
    EXPECT_EQ(store_test::filesHolding(sessions, true), std::vector<std::string>{});
}

// A full disk refuses the log the room to grow, and a table's drop is written to the log; the file,
// which takes its new pages as they come, has room for the drops written over its own pages. So on a
// full disk a session's end leaves nothing of it, the phone's first session as well as a later one
// (whose tables reuse the pages an earlier one freed). An unwritable disk keeps the tables, and the end
// says so. The keys and secrets follow the same disk.
TEST_F(StoreScopesTest, OnAFullDiskASessionsEndLeavesNothingOfItInTheDatabase) {
    struct Case {
        const char* name;
        bool sessionBefore;
        platform::Disk::State disk;
    };
    for (const auto& c : {Case{"TheFirstSession", false, platform::Disk::State::Full},
                          Case{"AfterAnEarlierSession", true, platform::Disk::State::Full},
                          Case{"UnwritableDisk", true, platform::Disk::State::Unwritable}}) {
        SCOPED_TRACE(c.name);
        const std::string mark = std::string("session-mark-") + c.name;
        const auto leaveSession = [&](const std::string& name) {
            platform::SecureStore::shared().set("token", "t-" + name);
            HFUserLockersListDB lockers;
            lockers.createDataBase();
            KeyCmdDB commands;
            commands.createDataBase();
            for (int i = 0; i < 40; ++i) {
                HFUserLockerModel lock;
                lock.Id = std::to_string(i);
                lock.name = name;
                ASSERT_TRUE(lockers.updateLockerInfoWithEntity(lock));
                KeyCMDModel command;
                command.key_id = command.lock_id = std::to_string(i);
                command.command = name;
                ASSERT_TRUE(commands.updateKeyCMDWithKeyCMDModel(command));
            }
        };
        if (c.sessionBefore) {
            leaveSession("an earlier session");
            ASSERT_TRUE(TokenVaild::create()->endSession());
        }
        leaveSession(mark);
        platform::Disk::shared().setState(c.disk);
        const bool leftNothing = c.disk == platform::Disk::State::Full;
        EXPECT_EQ(TokenVaild::create()->endSession(), leftNothing);
        platform::Disk::shared().setState(platform::Disk::State::Ok);
        EXPECT_EQ(platform::SecureStore(platform::Paths::privateDir() / "keychain.json").contains("token"),
                  !leftNothing);
        EXPECT_EQ(db()->tableExists(HFUserLockersListDB::kTableName), !leftNothing);
        std::string bytes;
        for (const char* suffix : {"", "-wal"}) {
            std::ifstream in(platform::Paths::documents() / (std::string(KXDBManager::kFileName) + suffix),
                             std::ios::binary);
            bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        EXPECT_EQ(bytes.find(mark) != std::string::npos, !leftNothing);
        EXPECT_TRUE(TokenVaild::create()->endSession());
        // Opened again, as at the next launch, in its write-ahead log.
        KXDBManager::close();
    }
}

TEST_F(StoreScopesTest, ForgettingTheCurrentLockRemovesItsKeysAlone) {
    fillEveryEntry();
    SaveUserDataHelp::removeLockerData();
    for (const auto& entry : store::kEntries)
        if (writable(entry)) {
            EXPECT_EQ(present(entry), !(entry.roles & store::kCurrentLock)) << entry.name;
        }
    EXPECT_TRUE(platform::Preferences::standard().objectForKey(kDetail));
}

TEST_F(StoreScopesTest, EachNameItMeetsHasItsScope) {
    SaveUserDataHelp::saveLockDetail("80", kDetail);
    SaveUserDataHelp::saveLockDetail("00", kNamedDetail);
    const struct {
        store::Kind kind;
        const char* name;
        std::optional<store::Scope> scope;
    } cases[] = {
        {store::Secret, "token", store::Session},
        {store::Preference, "token", std::nullopt},  // a secret, never a preference
        {store::Preference, "iphoneNumber", store::Phone},
        {store::Preference, "10.1.2.3", store::Phone},
        {store::Preference, "10.1.2", std::nullopt},
        {store::Preference, kDetail, store::Session},
        {store::Preference, kNamedDetail, store::Session},  // listed: it goes with the session
        {store::Preference, "mobile", store::Account},
        {store::Preference, "not_stored_by_anyone", std::nullopt},
        {store::Table, "UnlockHistoryTableName", store::AccountKept},
        {store::File, "Library/Feedback/threads/31.json", store::AccountKept},
        {store::File, "Library/Feedback/threads", store::AccountKept},
        {store::File, "Library/Feedback/threadsX", std::nullopt},
        {store::File, "Library/Feedback/thread.json", store::Phone},
        {store::File, "Library/Caches/Logs/lockapp 2026-01-01--00-00-00-000.log", store::Session},
        {store::File, "Library/Caches", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store::scopeOf(c.kind, c.name), c.scope);
    }
}

// The store writes where the table says: walked after writing through its own ways, every file under
// the home is named.
TEST_F(StoreScopesTest, EveryFileTheStoreWritesIsNamed) {
    SaveUserDataHelp::saveUserMessage("7", "userId");
    SaveUserDataHelp::saveUserMessage("pw", "password");
    HFUserLockersListDB lockers;
    lockers.createDataBase();
    platform::ui::WebImageCache::shared()->store("https://example.invalid/a.jpg",
                                                  platform::ui::Image::filled(platform::ui::Color::white(), {2, 2}));
    auto& feedback = platform::FeedbackClient::shared();
    feedback.setUserSource([] { return std::optional<std::string>("7"); });
    const auto thread = feedback.threadFile();
    fs::create_directories(thread.parent_path());
    std::ofstream(thread) << "{}";

    const auto home = platform::Paths::home();
    std::vector<std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(home))
        if (item.is_regular_file()) files.push_back(fs::relative(item.path(), home).generic_string());
    EXPECT_GE(files.size(), 5u);
    for (const auto& file : files) EXPECT_TRUE(store::find(store::File, file)) << file;
    EXPECT_EQ(store::find(store::File, fs::relative(thread, home).generic_string())->scope, store::AccountKept);
    EXPECT_EQ(store::find(store::File, fs::relative(platform::ui::WebImageCache::directory(), home).generic_string())
                  ->scope,
              store::Session);
}

}  // namespace
