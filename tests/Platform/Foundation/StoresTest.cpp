/*
 * Exercises the stores and shared services an application leans on: preferences, the secure store,
 * notifications, the instance registry, random values and the string tables. Persistence is
 * checked by opening a second store on the same file, since the first one would answer from what
 * it was just given. The registry cases use small local types whose destructors and end hook write
 * to a shared event list, which makes the order of teardown visible.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/Foundation/Random.h"
#include "Platform/Foundation/Registry.h"
#include "tests/support/LockAppTest.h"

using namespace platform;
using testing_support::LockAppTest;

class StoresTest : public LockAppTest {};

TEST_F(StoresTest, PreferencesKeepTypedValuesAcrossReloads) {
    auto& prefs = Preferences::standard();
    prefs.setObject("text", "前门");
    prefs.setObject("int", 42);
    prefs.setObject("list", nlohmann::json::array({1, "a"}));
    prefs.setObject("null", nullptr);
    // A separate instance on the same file, so these reads show what was written to disk, types
    // included.
    Preferences reloaded(prefs.file());
    EXPECT_EQ(reloaded.stringForKey("text"), "前门");
    EXPECT_EQ(reloaded.integerForKey("int"), 42);
    EXPECT_EQ(reloaded.objectForKey("list")->size(), 2u);
    // A stored null is a value of its own: the optional is filled and holds null, while a key
    // never set gives an empty optional.
    ASSERT_TRUE(reloaded.objectForKey("null").has_value());
    EXPECT_TRUE(reloaded.objectForKey("null")->is_null());
    EXPECT_FALSE(reloaded.objectForKey("missing").has_value());
    prefs.removeObjectForKey("text");
    EXPECT_FALSE(Preferences(prefs.file()).stringForKey("text"));
}

// A batch's writes are read at once, and reach the file together when the outermost batch ends.
TEST_F(StoresTest, ABatchOfPreferencesReachesTheFileWhenItEnds) {
    auto& prefs = Preferences::standard();
    prefs.setObject("before", 1);
    {
        const Preferences::Batch outer(prefs);
        prefs.setObject("lock_id", "7");
        {
            const Preferences::Batch inner(prefs);
            prefs.removeObjectForKey("before");
        }
        EXPECT_EQ(prefs.stringForKey("lock_id"), "7");
        // The inner batch has ended, yet a fresh reader still finds the old 1 and no lock_id:
        // ending a nested batch writes nothing while the outer one is open.
        EXPECT_EQ(Preferences(prefs.file()).integerForKey("before"), 1);
        EXPECT_FALSE(Preferences(prefs.file()).stringForKey("lock_id"));
    }
    const Preferences reloaded(prefs.file());
    EXPECT_EQ(reloaded.stringForKey("lock_id"), "7");
    EXPECT_FALSE(reloaded.objectForKey("before"));
}

TEST_F(StoresTest, PreferenceValuesReadAcrossTypesAsThePhoneRead) {
    auto& prefs = Preferences::standard();
    prefs.setObject("n", 12);
    prefs.setObject("f", 1.5);
    prefs.setObject("huge", 1e300);
    prefs.setObject("t", " 42abc");
    prefs.setObject("yes", "YES");
    prefs.setObject("no", "N");
    prefs.setObject("list", nlohmann::json::array());
    EXPECT_EQ(prefs.stringForKey("n"), "12");
    EXPECT_EQ(prefs.stringForKey("f"), "1.5");
    // Numbers have a text form, an array has none, so the caller gets nullopt rather than
    // serialized JSON.
    EXPECT_EQ(prefs.stringForKey("list"), std::nullopt);
    EXPECT_EQ(prefs.integerForKey("f"), 1);
    // 1e300 fits no integer type; the result is 0, not a clamped maximum. In contrast, 1.5 above
    // is simply cut to 1.
    EXPECT_EQ(prefs.integerForKey("huge"), 0);
    // Leading blanks are skipped and reading stops at the first character that is not part of the
    // number, so " 42abc" gives 42.
    EXPECT_EQ(prefs.integerForKey("t"), 42);
    EXPECT_DOUBLE_EQ(prefs.doubleForKey("t"), 42.0);
    EXPECT_TRUE(prefs.boolForKey("yes"));
    EXPECT_FALSE(prefs.boolForKey("no"));
    EXPECT_TRUE(prefs.boolForKey("t"));
    EXPECT_TRUE(prefs.boolForKey("n"));
    EXPECT_FALSE(prefs.boolForKey("missing"));
}

TEST_F(StoresTest, SecureStoreIsPrivateToTheUser) {
    SecureStore::shared().set("token", "secret");
    auto dir = Paths::privateDir();
    struct stat st {};
    ASSERT_EQ(::stat((dir / "keychain.json").c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions: owner read and
    // write for the file, plus search for the folder below.
    EXPECT_EQ(st.st_mode & 0777, 0600);
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700);
    EXPECT_EQ(SecureStore(dir / "keychain.json").get("token"), "secret");
}

TEST_F(StoresTest, ObserversGoWithTheirOwner) {
    auto& center = NotificationCenter::defaultCenter();
    int calls = 0;
    auto owner = std::make_shared<int>(1);
    center.addObserver(owner, "bindLockSucessNotification", [&](const Notification&) { ++calls; });
    center.post("bindLockSucessNotification");
    // The test holds the sole owning pointer, so this ends the owner's life. The center must not
    // keep it alive itself, or the second post would raise calls to 2.
    owner.reset();
    center.post("bindLockSucessNotification");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(center.observerCount("bindLockSucessNotification"), 0u);
}

TEST_F(StoresTest, RegistryResetDropsSingleInstances) {
    struct Counter {
        int value = 0;
    };
    Registry::shared<Counter>()->value = 5;
    EXPECT_EQ(Registry::shared<Counter>()->value, 5);
    // Instances are found by type; after the reset the next request builds a new Counter, whose
    // value starts at 0 again.
    Registry::reset();
    EXPECT_EQ(Registry::shared<Counter>()->value, 0);
}

namespace stores_registry {
std::vector<std::string> events;
// The phone's: it outlives the application and forgets what it was asked.
struct Phone {
    static constexpr bool kOutlivesApplication = true;
    int asked = 0;
    // Logs the count before clearing it, so the event shows whether the screen's destructor still
    // met the old value.
    void applicationEnded() {
        events.push_back("phone forgets " + std::to_string(asked));
        asked = 0;
    }
};
// Has no end hook, so its value stays as it is when the application ends.
struct World {
    static constexpr bool kOutlivesApplication = true;
    int value = 0;
};
struct Helper {
    ~Helper() { events.push_back("helper goes"); }
};
// The application's: its destructor reaches the phone, and makes a helper on its way out.
struct Screen {
    ~Screen() {
        events.push_back("screen goes, phone asked " + std::to_string(Registry::shared<Phone>()->asked));
        // Creates an instance while the registry is already tearing down. Ending the application
        // has to cope with this and destroy the late arrival too.
        Registry::shared<Helper>();
    }
};
}  // namespace stores_registry

TEST_F(StoresTest, AnEndingApplicationTakesItsInstancesAndLeavesThePhonesAndTheWorlds) {
    using namespace stores_registry;
    // The list is a global, so events from an earlier run in the same process would otherwise
    // spoil the comparison.
    events.clear();
    Registry::shared<Phone>()->asked = 2;
    Registry::shared<World>()->value = 7;
    Registry::shared<Screen>();
    Registry::endApplication();
    // The order matters: application instances go first, including the helper born during
    // teardown, and the phone's hook runs last. Run earlier, it would have left the screen reading
    // 0 instead of 2.
    EXPECT_EQ(events,
              (std::vector<std::string>{"screen goes, phone asked 2", "helper goes", "phone forgets 2"}));
    EXPECT_FALSE(Registry::has<Screen>());
    EXPECT_FALSE(Registry::has<Helper>());
    EXPECT_EQ(Registry::shared<World>()->value, 7);
    EXPECT_EQ(Registry::shared<Phone>()->asked, 0);
    // A reset, as between tests, takes everything.
    Registry::reset();
    EXPECT_EQ(Registry::shared<World>()->value, 0);
}

TEST_F(StoresTest, RandomUuidHasVersionFour) {
    auto a = Random::uuid();
    EXPECT_EQ(a.size(), 36u);
    // The text form is 8-4-4-4-12 digits with hyphens, so index 14 (8 + 1 + 4 + 1) opens the third
    // group, where the version stands.
    EXPECT_EQ(a[14], '4');
    EXPECT_NE(a, Random::uuid());
    for (int i = 0; i < 100; ++i) EXPECT_LT(Random::uniform(10), 10u);
}

TEST_F(StoresTest, TheStringTableGivesItsTextsAndAMissingKeyItself) {
    // The shipped table holds the older bind screen's three activity lines.
    EXPECT_EQ(Bundle::localizedStringForKey("LockerScanningKey"), "正在搜索门锁");
    EXPECT_EQ(Bundle::localizedStringForKey("IsConnectingToLockerKey"), "正在连接门锁");
    EXPECT_EQ(Bundle::localizedStringForKey("IsSendingCMDToLockerKey"), "正在发送指令");
    EXPECT_EQ(Bundle::localizedStringForKey("NoSuchKey"), "NoSuchKey");
    EXPECT_EQ(Bundle::localizedStringForKey("NoSuchKey", "默认"), "默认");
    EXPECT_EQ(Bundle::localizedStringForKey("LockerScanningKey", "", "NoSuchTable"), "LockerScanningKey");

    // Comments, escapes and a repeated key; a malformed entry ends the table there.
    const auto table = Bundle::parseStringsTable(
        "/* head\n \"x\" = \"no\"; */\n// \"y\" = \"no\";\n\"a\" = \"1\";\n"
        "  \"b\"=\"say \\\"hi\\\"\\\\\\n\" ; \"a\" = \"2\";\n\"c\" = \"3\"\n\"d\" = \"4\";");
    // The later "a" wins with 2. The entry for "c" lacks its semicolon, so neither it nor "d"
    // after it gets in, while the entries read before it stay.
    EXPECT_EQ(table, (std::map<std::string, std::string>{{"a", "2"}, {"b", "say \"hi\"\\\n"}}));
    // A comment left open at the end costs nothing already read, but a string left open never
    // becomes an entry.
    EXPECT_TRUE(Bundle::parseStringsTable("\"a\" = \"1\"; /* open").count("a"));
    EXPECT_TRUE(Bundle::parseStringsTable("\"a\" = \"unterminated;").empty());

    // A table of another resources folder.
    testing_support::TempDir dir;
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the lookup reads it.
    std::ofstream(dir.path() / "Localizable.strings") << "\"LockerScanningKey\" = \"搜索中\";";
    Settings::shared().set("resourcesDir", dir.path().string());
    EXPECT_EQ(Bundle::localizedStringForKey("LockerScanningKey"), "搜索中");
    // The other folder's table replaces the shipped one instead of adding to it: a key it lacks
    // comes back as itself, not as the shipped text.
    EXPECT_EQ(Bundle::localizedStringForKey("IsConnectingToLockerKey"), "IsConnectingToLockerKey");
}
