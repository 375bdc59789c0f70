// User preferences, secrets, the current and first-used lock, the access window and the logout wipe.

#include <filesystem>
#include <fstream>

#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Core/Store/KXDBManager.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Classes/Core/Store/RecordTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/Foundation/Registry.h"
#include "tests/Classes/Core/StoreTestSupport.h"
#include "tests/support/FileText.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/RecordingScreenServices.h"

using nlohmann::json;

namespace {

class SaveUserDataHelpTest : public testing_support::LockAppTest {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        screens = testing_support::RecordingScreenServices::install();
    }
    // The raw text of the file, so a search finds a secret under whatever key it was written, not
    // just the one it is read by.
    std::string preferencesText() {
        return testing_support::fileText(platform::Preferences::standard().file());
    }
    std::shared_ptr<testing_support::RecordingScreenServices> screens;
};

// A lock with an id, a name and its access window. The bounds are texts in milliseconds since
// 1970, and the other fields stay unset, which matters when it is saved: an absent field removes
// its key.
std::shared_ptr<HFUserLockerModel> lockWithWindow(const char* start, const char* end) {
    auto m = std::make_shared<HFUserLockerModel>();
    m->Id = "12";
    m->name = "前门";
    m->auth_time_start = start;
    m->auth_time_end = end;
    return m;
}

}  // namespace

TEST_F(SaveUserDataHelpTest, WriteAndReadRules) {
    SaveUserDataHelp::saveUserMessage(json(""), "nickName");
    EXPECT_EQ(SaveUserDataHelp::readUserMessage("nickName"), json(""));
    SaveUserDataHelp::saveUserMessage(json(), "nickName");  // an empty text stays
    EXPECT_EQ(SaveUserDataHelp::readUserMessage("nickName"), json(""));

    SaveUserDataHelp::saveUserMessage("小明", "nickName");
    // An absent value removes a stored text. The two exceptions are tested around it: an empty
    // text and a number both survive such a write.
    SaveUserDataHelp::saveUserMessage(std::optional<std::string>(), "nickName");
    EXPECT_FALSE(SaveUserDataHelp::readUserMessage("nickName"));
    EXPECT_FALSE(platform::Preferences::standard().objectForKey("nickName"));

    // The literal text "(null)" reads as no value. saveReadUserMessage turns that into an empty
    // text, for callers that need something to show.
    SaveUserDataHelp::saveUserMessage("(null)", "userName");
    EXPECT_FALSE(SaveUserDataHelp::readUserMessage("userName"));
    EXPECT_EQ(SaveUserDataHelp::saveReadUserMessage("userName"), json(""));

    SaveUserDataHelp::saveUserMessage(json(1024), "userId");  // a number keeps its form
    EXPECT_EQ(SaveUserDataHelp::readUserMessage("userId"), json(1024));
    // readUserText gives a number as text, 1024 as "1024", while readUserMessage keeps the stored
    // type.
    EXPECT_EQ(SaveUserDataHelp::readUserText("userId"), "1024");
    SaveUserDataHelp::saveUserMessage(json(), "userId");  // a number is not a text: kept
    EXPECT_EQ(SaveUserDataHelp::readUserMessage("userId"), json(1024));

    SaveUserDataHelp::saveUserMessage(std::string("KX0000"), "tokeState");
    SaveUserDataHelp::saveUserMessage(json(1.5), "getTokenTime");
    EXPECT_EQ(SaveUserDataHelp::readUserText("tokeState"), "KX0000");
    EXPECT_EQ(SaveUserDataHelp::readUserMessage("getTokenTime"), json(1.5));

    SaveUserDataHelp::removeUser("userId");
    EXPECT_FALSE(SaveUserDataHelp::readUserMessage("userId"));

    // Every write is flushed: a fresh store over the same file sees it.
    SaveUserDataHelp::saveUserMessage("13800000000", "iphoneNumber");
    platform::Preferences fresh(platform::Preferences::standard().file());
    EXPECT_EQ(fresh.stringForKey("iphoneNumber"), "13800000000");
}

TEST_F(SaveUserDataHelpTest, PasswordAndTokenLiveInTheSecureStoreOnly) {
    SaveUserDataHelp::saveUserMessage("s3cret-pass", "password");
    SaveUserDataHelp::saveUserMessage("tok-123", "token");
    EXPECT_EQ(SaveUserDataHelp::readUserMessage("password"), json("s3cret-pass"));
    EXPECT_EQ(SaveUserDataHelp::readUserText("token"), "tok-123");
    EXPECT_EQ(SaveUserDataHelp::storedToken(), "tok-123");
    // Read from the secure store itself, then looked up in the preferences, because the helper's
    // own read would not tell which of the two holds the value.
    EXPECT_EQ(platform::SecureStore::shared().get("token"), "tok-123");
    EXPECT_FALSE(platform::Preferences::standard().objectForKey("token"));
    EXPECT_FALSE(platform::Preferences::standard().objectForKey("password"));
    SaveUserDataHelp::saveUserMessage("other", "nickName");  // forces a preferences flush
    auto text = preferencesText();
    EXPECT_EQ(text.find("s3cret-pass"), std::string::npos);
    EXPECT_EQ(text.find("tok-123"), std::string::npos);

    // In the secure store a null write removes the value, and no token is left for storedToken to
    // find.
    SaveUserDataHelp::saveUserMessage(json(), "token");
    EXPECT_FALSE(SaveUserDataHelp::readUserMessage("token"));
    EXPECT_FALSE(platform::SecureStore::shared().contains("token"));
    EXPECT_FALSE(SaveUserDataHelp::storedToken());
    // An empty token is no session.
    SaveUserDataHelp::saveUserMessage("", "token");
    EXPECT_FALSE(SaveUserDataHelp::storedToken());
}

TEST_F(SaveUserDataHelpTest, CurrentLockWritesItsKeysAndIsNotRestored) {
    auto helper = SaveUserDataHelp::sharedLockDataHelper();
    auto lock = lockWithWindow("1000", "2000");
    lock->lock_no = "10.0.0.7";
    lock->allow_auth = "Y";
    lock->remark_user_name = "房东";
    // This one value ends up under two keys, "status" and "auth_type", as the reads below show.
    lock->setAuth_type("30");
    helper->saveCurrentLockerData(lock);
    // Compares pointers: the helper keeps the caller's object and not a copy, so a later change to
    // the lock shows through the helper as well.
    EXPECT_EQ(helper->getCurrentLockerData(), lock);
    EXPECT_EQ(SaveUserDataHelp::readUserText("lock_id"), "12");
    EXPECT_EQ(SaveUserDataHelp::readUserText("lock_name"), "前门");
    EXPECT_EQ(SaveUserDataHelp::readUserText("status"), "30");
    EXPECT_EQ(SaveUserDataHelp::readUserText("lockerStratTime"), "1000");
    EXPECT_EQ(SaveUserDataHelp::readUserText("lockerEndTime"), "2000");
    EXPECT_EQ(SaveUserDataHelp::readUserText("authorUserRemark"), "房东");
    EXPECT_EQ(SaveUserDataHelp::readUserText("lock_no"), "10.0.0.7");
    EXPECT_EQ(SaveUserDataHelp::readUserText("auth_type"), "30");
    // The lock has no remark name, and an absent field leaves no key behind.
    EXPECT_FALSE(SaveUserDataHelp::readUserMessage("remark_name"));

    // A plain MainDataModel of the same lock leaves "auth_type" as it was; its absent fields remove their
    // keys.
    auto plain = std::make_shared<MainDataModel>();
    plain->Id = "12";
    helper->saveCurrentLockerData(plain);
    EXPECT_EQ(SaveUserDataHelp::readUserText("auth_type"), "30");
    EXPECT_FALSE(SaveUserDataHelp::readUserMessage("lock_name"));
    // Another lock takes the previous one's details with it, those it does not write too.
    SaveUserDataHelp::saveLockDetail("320", "hardware_version");
    SaveUserDataHelp::saveUserMessage("273", "software_version");
    // plain is the very object held as current, so its old id is gone once this line runs. That
    // the lock has changed can be told only from an id kept apart from the object, as "lock_id"
    // is, still 12 at this point.
    plain->Id = "13";
    helper->saveCurrentLockerData(plain);
    for (const char* key : {"auth_type", "hardware_version", "software_version", "authorUserRemark"})
        EXPECT_FALSE(SaveUserDataHelp::readUserMessage(key)) << key;

    // A restart: the preferences stay, the in-memory current lock does not.
    platform::Registry::reset();
    // The home is set again so that the preferences come from the same directory as before; the
    // helper is fetched anew below, since the old one belongs to the time before the restart.
    platform::Paths::setHome(home());
    EXPECT_FALSE(SaveUserDataHelp::sharedLockDataHelper()->getCurrentLockerData());
    EXPECT_EQ(SaveUserDataHelp::readUserText("lock_id"), "13");
}

TEST_F(SaveUserDataHelpTest, RemoveLockerDataAndClearCurrent) {
    auto helper = SaveUserDataHelp::sharedLockDataHelper();
    auto lock = lockWithWindow("1000", "2000");
    lock->lock_no = "1.1.1.1";
    helper->saveCurrentLockerData(lock);
    // Stored after the lock is made current, because a change of lock would clear details that
    // belong to the former one.
    SaveUserDataHelp::saveUserMessage("浙江省", "regionAddress");
    SaveUserDataHelp::saveUserMessage("1", "lock_kind");
    SaveUserDataHelp::saveModel(*lock);
    helper->clearCurrentLockerData();
    EXPECT_FALSE(helper->getCurrentLockerData());
    // The region and the model snapshot go along with the keys the lock itself wrote, while
    // "lock_kind" is not among the cleared keys and stays.
    for (auto key : {"lock_id", "lock_name", "lock_no", "regionAddress", "lockerStratTime", "BaseModelKey"}) {
        EXPECT_FALSE(SaveUserDataHelp::readUserMessage(key)) << key;
    }
    EXPECT_EQ(SaveUserDataHelp::readUserText("lock_kind"), "1");
}

TEST_F(SaveUserDataHelpTest, ModelSnapshotsByClassName) {
    HFUserLockerModel lock;
    lock.Id = "5";
    lock.name = "车库";
    SaveUserDataHelp::saveModel(lock);
    MainDataModel main;
    main.Id = "6";
    SaveUserDataHelp::saveModel(main);
    auto stored = SaveUserDataHelp::readUserMessage("BaseModelKey");
    ASSERT_TRUE(stored);
    // Both snapshots live under the one key "BaseModelKey", told apart by class name, so saving
    // the second leaves the first in place. Fields without a value are not written.
    EXPECT_EQ((*stored)["HFUserLockerModel"], json({{"Id", "5"}, {"name", "车库"}}));
    EXPECT_EQ((*stored)["MainDataModel"], json({{"Id", "6"}}));

    HFUserLockerModel read;
    // Set beforehand to show that a read replaces the model's values: the snapshot has no power,
    // so the "1" does not survive.
    read.power = "1";
    EXPECT_TRUE(SaveUserDataHelp::readPropertiesValueForModel(&read));
    EXPECT_EQ(read.name, "车库");
    EXPECT_FALSE(read.power);
    HFCardDataModel card;
    // No snapshot was saved for this class, which is reported as false; a null model gives the
    // same answer.
    EXPECT_FALSE(SaveUserDataHelp::readPropertiesValueForModel(&card));
    EXPECT_FALSE(SaveUserDataHelp::readPropertiesValueForModel(nullptr));
}

TEST_F(SaveUserDataHelpTest, FirstUsedLockThroughTheHelper) {
    auto helper = SaveUserDataHelp::sharedLockDataHelper();
    EXPECT_FALSE(helper->getCurrentFirstUsedLockerData());
    // False means there was nothing to remove; the same call returns true below, once a lock has
    // been saved.
    EXPECT_FALSE(helper->removeCurrentFirstUsedLockerData());
    EXPECT_TRUE(helper->saveCurrentFirstUsedLockerData(lockWithWindow("1", "2")));
    EXPECT_EQ(helper->getCurrentFirstUsedLockerData()->Id, "12");
    EXPECT_TRUE(helper->removeCurrentFirstUsedLockerData());
    EXPECT_FALSE(helper->getCurrentFirstUsedLockerData());
}

TEST_F(SaveUserDataHelpTest, AccessWindowChecks) {
    struct Case {
        const char* start;
        const char* end;
        double now;
        bool ok;
        const char* message;
    };
    // The bounds are cut to whole seconds while the present time keeps its fraction. An end of
    // 1700000000999 becomes 1700000000 and is past at 1700000000.5, although 499 milliseconds seem
    // to be left. An end of 1700000001000 still holds at exactly 1700000001.0, so the end itself
    // is included.
    const Case cases[] = {
        {"1699999999999", "1700000000999", 1700000000.5, false, "您的授权已失效，无法执行开门操作！"},
        {"1699999999999", "1700000001000", 1700000000.5, true, ""},
        {"1699999999999", "1700000001000", 1700000001.0, true, ""},
        {"1700000001000", "1700000009000", 1700000000.5, false,
         "您的授权暂未生效，无法执行开门操作，请稍后重试！"},
        {"999", "1700000009000", 1700000000.5, false, "您的授权时间有误，无法执行开门操作！"},
        {"1700000000100", "1700000000900", 1700000000.5, false, "您的授权时间有误，无法执行开门操作！"},
        {"abc", "1700000009000", 1700000000.5, false, "您的授权时间有误，无法执行开门操作！"},
        // A bound that is empty or no number is none, never its leading digits after 1970.
        {"", "1700000009000", 1700000000.5, false, "您的授权时间有误，无法执行开门操作！"},
        {"2026/12/15 08:00:00", "1700000009000", 1700000000.5, false, "您的授权时间有误，无法执行开门操作！"},
        {"1699999999999", "2100/01/01 00:00:00", 1700000000.5, false, "您的授权时间有误，无法执行开门操作！"},
    };
    // The window also counts as wrong, not as expired, when the cut leaves nothing to compare:
    // "999" becomes 0, and 1700000000100 with 1700000000900 become the same second. That is why
    // these rows expect the message about a wrong time.
    for (const auto& c : cases) {
        store_test::setNow(c.now);
        SaveUserDataHelp::saveUserMessage(c.start, "lockerStratTime");
        SaveUserDataHelp::saveUserMessage(c.end, "lockerEndTime");
        // No row presses its alert, so the list is emptied by hand before the next check counts
        // it.
        screens->alerts.clear();
        // The second argument is the name of the action, which becomes part of the message: "开门"
        // gives "无法执行开门操作".
        EXPECT_EQ(SaveUserDataHelp::validateUserActionTimeWithAlert(true, "开门"), c.ok) << c.start;
        if (c.ok) {
            EXPECT_TRUE(screens->alerts.empty());
        } else {
            ASSERT_EQ(screens->alerts.size(), 1u);
            EXPECT_EQ(screens->alerts[0].title, "温馨提示");
            EXPECT_EQ(screens->alerts[0].message, c.message);
            EXPECT_FALSE(screens->alerts[0].over);  // over the key window's root screen
        }
    }
}

// The stored window the grant forms bound a key by: none when a bound is empty or no number, so the
// forms say the window is wrong rather than bound a key by 1970.
TEST_F(SaveUserDataHelpTest, TheStoredAccessWindowNeedsBothBoundsAsTimes) {
    // Each row pairs one good bound with one bad, so neither side can be skipped. "1.7e12" would
    // pass a floating-point parser, yet the exponent form is not accepted here.
    const std::pair<const char*, const char*> unreadable[] = {
        {"", "1700000009000"},
        {"1699999999999", ""},
        {"2026/12/15 08:00:00", "1700000009000"},
        {"1699999999999", "1.7e12"},
    };
    for (const auto& [start, end] : unreadable) {
        SaveUserDataHelp::saveUserMessage(start, "lockerStratTime");
        SaveUserDataHelp::saveUserMessage(end, "lockerEndTime");
        EXPECT_FALSE(SaveUserDataHelp::storedAccessWindow()) << start << " " << end;
    }
    SaveUserDataHelp::saveUserMessage("1699999999999", "lockerStratTime");
    // One bound is stored as text and the other as a JSON number; both forms are read.
    SaveUserDataHelp::saveUserMessage(nlohmann::json(1700000009000LL), "lockerEndTime");
    const auto window = SaveUserDataHelp::storedAccessWindow();
    ASSERT_TRUE(window);
    // The stored window keeps full milliseconds, unlike the check for an action, which compares
    // whole seconds.
    EXPECT_EQ(window->startMillis, 1699999999999);
    EXPECT_EQ(window->endMillis, 1700000009000);
}

TEST_F(SaveUserDataHelpTest, AccessWindowWithoutAlertOrActionText) {
    store_test::setNow(1700000000);
    // A missing window refuses the action even when no alert is asked for; the flag decides what
    // is shown, not the outcome.
    EXPECT_FALSE(SaveUserDataHelp::validateUserActionTimeWithAlert(false));  // nothing stored
    EXPECT_TRUE(screens->alerts.empty());
    // Without an action name the message falls back to the general "该操作".
    EXPECT_FALSE(SaveUserDataHelp::validateUserActionTimeWithAlert(true, ""));
    EXPECT_EQ(screens->lastAlertMessage(), "您的授权时间有误，无法执行该操作！");

    MainDataModel key;
    key.auth_time_start = "1700000100000";
    key.auth_time_end = "1700000200000";
    // The bounds come from the key passed in, not from the preferences, where nothing is stored in
    // this test. The start lies 100 seconds after the present time, so the key is not valid yet.
    EXPECT_FALSE(SaveUserDataHelp::validateKeyTimeForKey(key, true));
    EXPECT_EQ(screens->lastAlertMessage(), "您的授权暂未生效，无法执行查看钥匙详情操作！");
    // The start is now in the past and the end still 200 seconds ahead, so the same key passes.
    key.auth_time_start = "1600000000000";
    EXPECT_TRUE(SaveUserDataHelp::validateKeyTimeForKey(key, true));
}

TEST_F(SaveUserDataHelpTest, RolePictureAndColour) {
    struct Case {
        const char* status;
        const char* allow;
        std::optional<std::string> picture;
        std::optional<SaveUserDataHelp::Color> colour;
    };
    // Turns the usual 0 to 255 into fractions of 1, with full opacity; 75 becomes about 0.294. The
    // comparison below is exact, so the colours have to come from the same division.
    auto rgb = [](int r, int g, int b) {
        return SaveUserDataHelp::Color{r / 255.0, g / 255.0, b / 255.0, 1};
    };
    // Status "30" needs a plain Y or N in allow_auth to choose between two looks; an empty value
    // gives neither picture nor colour, and so does status "10".
    const Case cases[] = {{"20", "N", "landlord_1", rgb(125, 209, 224)},
                          {"30", "Y", "authorization_1", rgb(75, 193, 23)},
                          {"30", "N", "nomrol_1", rgb(228, 181, 33)},
                          {"30", "", std::nullopt, std::nullopt},
                          {"10", "Y", std::nullopt, std::nullopt}};
    for (const auto& c : cases) {
        SaveUserDataHelp::saveUserMessage(c.status, "status");
        SaveUserDataHelp::saveUserMessage(c.allow, "allow_auth");
        EXPECT_EQ(SaveUserDataHelp::userLeftHeadImageFor(false), c.picture) << c.status << c.allow;
        EXPECT_EQ(SaveUserDataHelp::userBgColor(), c.colour) << c.status << c.allow;
    }
    // The last row left allow_auth at "Y", while the first one had "N": for status "20" both give
    // the landlord picture. The argument true picks the second variant.
    SaveUserDataHelp::saveUserMessage("20", "status");
    EXPECT_EQ(SaveUserDataHelp::userLeftHeadImageFor(true), "landlord_2");
}

TEST_F(SaveUserDataHelpTest, FirstUseFlags) {
    EXPECT_TRUE(HFFirstUsedActionValideHelper::valideIsFirstUsedActionForActionKey("firstUnlockKey"));
    HFFirstUsedActionValideHelper::saveStateForActionKey("firstUnlockKey");
    EXPECT_FALSE(HFFirstUsedActionValideHelper::valideIsFirstUsedActionForActionKey("firstUnlockKey"));
    // The flag is an ordinary preference with the text "1" under the action's own key, so it lasts
    // beyond a restart.
    EXPECT_EQ(SaveUserDataHelp::readUserMessage("firstUnlockKey"), json("1"));
    // An empty key is not looked up as a first use: the state query answers true, and saving under
    // it writes nothing.
    EXPECT_TRUE(HFFirstUsedActionValideHelper::firstUsedActionStateForActionKey(""));
    HFFirstUsedActionValideHelper::saveStateForActionKey("");
    EXPECT_FALSE(platform::Preferences::standard().objectForKey(""));
}

TEST_F(SaveUserDataHelpTest, LogoutWipesUserDataAndKeepsWhatSurvives) {
    auto helper = SaveUserDataHelp::sharedLockDataHelper();
    // The lock made current first: what follows is stored of it.
    auto current = lockWithWindow("1", "2");
    current->remark_user_name = "a";
    helper->saveCurrentLockerData(current);
    helper->saveCurrentFirstUsedLockerData(current);
    // A mix of keys that the wipe removes and keys that it keeps; the two loops after the wipe say
    // which is which.
    for (auto [key, value] :
         std::vector<std::pair<const char*, const char*>>{{"token", "tok"},
                                                          {"password", "pw"},
                                                          {"userId", "1"},
                                                          {"nickName", "n"},
                                                          {"uniqueIdentification", "sn"},
                                                          {"getTokenTime", "1.000000"},
                                                          {"tokeState", "KX0000"},
                                                          {"installUser", "r"},
                                                          {"userName", "u"},
                                                          {"userHeadImg", "h"},
                                                          {"ignoreVersionToNew", "2.0"},
                                                          {"userRole", "x"},
                                                          {"regionCode", "110000"},
                                                          {"iphoneNumber", "13800000000"},
                                                          {"authorUserRemark", "a"},
                                                          {"lock_kind", "1"},
                                                          {"comu_status", "0"},
                                                          {"mobile", "m"},
                                                          {"email", "e"},
                                                          {"firstUnlockKey", "1"},
                                                          {"lowBatteryAlert_RemindSetting", "1"}}) {
        SaveUserDataHelp::saveUserMessage(value, key);
    }

    // The tables are created here so that their absence later means they were dropped, and not
    // that they never existed. The record of cleared unlock history is the one expected to
    // survive.
    HFUserLockersListDB lockers;
    lockers.createDataBase();
    lockers.updateLockerInfoWithEntity(*lockWithWindow("1", "2"));
    KeyCmdDB commands;
    commands.createDataBase();
    KeyCMDModel command;
    command.key_id = "12";
    commands.updateKeyCMDWithKeyCMDModel(command);
    HFUnlockHisClearModelDB clears;
    clears.createDataBase();
    HFUnlockHisClearModel clear;
    clear.lock_id = "12";
    clears.updateModelInfoWithEntity(clear);
    BLTCUnlockTestDB timings;
    timings.createDataBase();
    timings.insertUnlockTestModel({});
    MianViewLockerListDB mainList;
    mainList.createDataBase();
    DeleteKeyCmdDB pending;
    pending.createDataBase();

    auto images = platform::Paths::documents() / "image";
    // A nested directory and a file, so that removing the folder has to work on its whole
    // contents.
    std::filesystem::create_directories(images / "sub");
    std::ofstream(images / "head.png") << "png";

    SaveUserDataHelp::removeAllMassage();

    // The lock's id, name and start time in this list were written by saving the current lock, not
    // by the loop above, so the wipe has to cover both sources.
    for (auto key : {"token", "password", "userId", "nickName", "uniqueIdentification", "getTokenTime",
                     "tokeState", "installUser", "userName", "userHeadImg", "ignoreVersionToNew", "userRole",
                     "lock_id", "status", "lock_name", "lockerStratTime", "regionCode", "auth_type"}) {
        EXPECT_FALSE(SaveUserDataHelp::readUserMessage(key)) << key;
    }
    // Asked of the secure store directly, since both secrets live there and not in the
    // preferences.
    EXPECT_FALSE(platform::SecureStore::shared().contains("token"));
    EXPECT_FALSE(platform::SecureStore::shared().contains("password"));
    // What outlives a logout: the phone number, contact details, a few lock settings and the flags
    // for first use and battery reminders.
    for (auto key : {"iphoneNumber", "authorUserRemark", "lock_kind", "comu_status", "mobile", "email",
                     "firstUnlockKey", "lowBatteryAlert_RemindSetting"}) {
        EXPECT_TRUE(SaveUserDataHelp::readUserMessage(key)) << key;
    }
    // The helper was fetched before the wipe, so this shows that a caller holding on to it loses
    // the current lock too.
    EXPECT_FALSE(helper->getCurrentLockerData());
    EXPECT_FALSE(std::filesystem::exists(images));

    // The tables are checked before the first-used lock is read, because that read creates its
    // table again and would make the check fail.
    auto db = KXDBManager::defaultKXDBManager()->dataBase();
    for (auto table : {HFUserLockersListDB::kTableName, HFUserFirstUsedLockerDB::kTableName,
                       MianViewLockerListDB::kTableName, KeyCmdDB::kTableName, DeleteKeyCmdDB::kTableName,
                       BLTCUnlockTestDB::kTableName}) {
        EXPECT_FALSE(db->tableExists(table)) << table;
    }
    // The clear record for lock 12 is still found, so history a user has cleared stays marked as
    // cleared after a logout.
    EXPECT_TRUE(clears.getHisClearModel("12"));
    EXPECT_FALSE(helper->getCurrentFirstUsedLockerData());  // made again, empty

    SaveUserDataHelp::removeAllMassage();  // a second wipe on dropped tables runs to its end
    EXPECT_EQ(SaveUserDataHelp::readUserText("iphoneNumber"), "13800000000");
}
