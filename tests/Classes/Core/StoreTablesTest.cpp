// The tables of "lockerList.sqlite": write, read, order and delete rules, migrations, expiry.

#include <fstream>
#include <functional>
#include <iterator>

#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Core/Store/KXDBManager.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Classes/Core/Store/RecordTables.h"
#include "Platform/Foundation/Preferences.h"
#include "tests/Classes/Core/StoreTestSupport.h"
#include "tests/support/LockAppTest.h"

namespace {

// Stores models through the table classes and reads them back from the application database,
// mostly by way of the class under test and by raw SQL where the stored form itself matters. Each
// table object gets createDataBase before rows are stored, as that call makes the table or brings
// an existing one up to the model's columns. The two command tables split a command: its row goes
// to SQLite and its text to the secure store, so those tests look into both, and into the files.
// Expiry is tested by setting the clock with setNow instead of waiting.
class StoreTablesTest : public testing_support::LockAppTest {
  protected:
    std::shared_ptr<StoreDatabase> db() { return KXDBManager::defaultKXDBManager()->dataBase(); }
    // Gives the count as text. A query without a result, such as one on a missing table, gives
    // "?", which cannot be taken for an empty table's "0". The name is joined into the SQL because
    // SQLite binds values, not table names.
    std::string count(const std::string& table) {
        return db()->stringForQuery("select count(*) from " + table).value_or("?");
    }
};

std::shared_ptr<HFUserLockerModel> locker(const std::string& id, const std::string& lockNo = "10.0.0.1") {
    auto m = std::make_shared<HFUserLockerModel>();
    m->Id = id;
    m->lock_no = lockNo;
    m->name = "锁" + id;
    return m;
}

// Lock 8's open-door command, stored in a fresh table.
KeyCMDModel storedKeyCommand(KeyCmdDB& table, const std::string& command,
                             std::optional<std::string> createTime = std::nullopt) {
    table.createDataBase();
    KeyCMDModel m;
    m.key_id = m.lock_id = "8";
    m.lock_no = "1.2.3.4";
    m.command = command;
    m.cmd_create_time = std::move(createTime);
    EXPECT_TRUE(table.updateKeyCMDWithKeyCMDModel(m));
    return m;
}

template <class Models>
std::vector<std::string> ids(const Models& models) {
    std::vector<std::string> out;
    for (const auto& m : models) out.push_back(m->Id.value_or("-"));
    return out;
}

}  // namespace

TEST_F(StoreTablesTest, UserLockerListOrdersByIdAsTextDescending) {
    HFUserLockersListDB table;
    table.createDataBase();
    for (auto id : {"9", "10", "100"}) ASSERT_TRUE(table.updateLockerInfoWithEntity(*locker(id)));
    // Compared as text, "9" comes above "100" because of its first character, and "100" above "10"
    // because it is longer; by number the order would be 100, 10, 9.
    EXPECT_EQ(ids(table.getAllLockers()), (std::vector<std::string>{"9", "100", "10"}));

    // Id "10" is already stored, so this rewrites its row and the count stays at 3. The value
    // given to setAuth_type comes back in status.
    auto changed = locker("10", "10.0.0.9");
    changed->setAuth_type("20");
    ASSERT_TRUE(table.updateLockerInfoWithEntity(*changed));
    EXPECT_EQ(count(HFUserLockersListDB::kTableName), "3");
    auto read = table.getLocker("10");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->lock_no, "10.0.0.9");
    EXPECT_EQ(read->status, "20");
    EXPECT_TRUE(table.lockerIsExistForLock_no("10.0.0.9"));

    EXPECT_TRUE(table.removeUsedLocker("9"));
    // A second removal finds no row and reports false, unlike the deletions of KeyCmdDB, which
    // count that as success.
    EXPECT_FALSE(table.removeUsedLocker("9"));
    EXPECT_TRUE(table.removeUsedLockerForLock_no("10.0.0.9"));
    EXPECT_EQ(ids(table.getAllLockers()), (std::vector<std::string>{"100"}));
}

TEST_F(StoreTablesTest, AbsentTextIsStoredAsNullTextAndReadBackAbsent) {
    HFUserLockersListDB table;
    table.createDataBase();
    auto m = locker("1");
    m->remark_name.reset();
    m->default_flag = "Y";
    ASSERT_TRUE(table.updateLockerInfoWithEntity(*m));
    // Raw SQL shows the stored form: an absent text is the literal "(null)", not an SQL NULL, and
    // getLocker turns it back into no value. In the same way default_flag "Y" is stored as 1 in
    // isFirstUsedLocker.
    EXPECT_EQ(db()->stringForQuery("select remark_name from UserLockerListTableName"), "(null)");
    EXPECT_EQ(db()->stringForQuery("select isFirstUsedLocker from UserLockerListTableName"), "1");
    auto read = table.getLocker("1");
    EXPECT_FALSE(read->remark_name);
    EXPECT_TRUE(read->isFirstUsedLocker());
}

TEST_F(StoreTablesTest, QuotesAndSqlTextRoundTripUnchanged) {
    HFUserLockersListDB table;
    table.createDataBase();
    // Pasted into a statement, this id would close the quote, match every row and drop the table.
    // Bound as a value it is plain text: the exact id is found, "x" is not, and the table is still
    // there after the removal.
    const std::string evil = "x' OR '1'='1'; DROP TABLE UserLockerListTableName; --";
    auto m = locker(evil, "1.2.3.4");
    m->name = "O'Brien \"锁\"";
    ASSERT_TRUE(table.updateLockerInfoWithEntity(*m));
    EXPECT_TRUE(table.lockerIsExist(evil));
    EXPECT_FALSE(table.lockerIsExist("x"));
    auto read = table.getLocker(evil);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "O'Brien \"锁\"");
    EXPECT_TRUE(table.removeUsedLocker(evil));
    EXPECT_TRUE(db()->tableExists(HFUserLockersListDB::kTableName));
}

// A stored table that lacks columns of the model (an older version's table) gets them added.
TEST_F(StoreTablesTest, MigrationAddsMissingColumnsAndKeepsRows) {
    // Built by hand before createDataBase runs, which would otherwise make the full table and
    // leave nothing to migrate. "retired" is a column the migration has to leave alone.
    ASSERT_TRUE(
        db()->executeUpdate("CREATE TABLE UserLockerListTableName (uid INTEGER PRIMARY KEY AUTOINCREMENT  "
                            "NOT NULL,Id VARCHAR(50),"
                            "name VARCHAR(50),retired VARCHAR(50))"));
    ASSERT_TRUE(
        db()->executeUpdate("insert into UserLockerListTableName (Id,name,retired) values ('5','旧锁','r')"));

    HFUserLockersListDB table;
    table.createDataBase();
    auto columns = db()->columnNames(HFUserLockersListDB::kTableName);
    EXPECT_NE(std::find(columns.begin(), columns.end(), "rssi_node_rcv"), columns.end());
    EXPECT_NE(std::find(columns.begin(), columns.end(), "retired"), columns.end());
    auto old = table.getLocker("5");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->name, "旧锁");
    EXPECT_FALSE(old->lock_no);

    auto m = locker("5", "9.9.9.9");
    ASSERT_TRUE(table.updateLockerInfoWithEntity(*m));
    EXPECT_EQ(table.getLocker("5")->lock_no, "9.9.9.9");
    EXPECT_EQ(count(HFUserLockersListDB::kTableName), "1");
}

TEST_F(StoreTablesTest, DroppedTableComesBackEmpty) {
    HFUserLockersListDB table;
    table.createDataBase();
    table.updateLockerInfoWithEntity(*locker("1"));
    EXPECT_TRUE(table.deleteTable());
    EXPECT_TRUE(HFUserLockersListDB().getAllLockers().empty());  // missing table: no rows
    // Dropping a table that is not there (a second sign-out) does nothing and warns of nothing.
    {
        store_test::LogLines warnings;
        EXPECT_FALSE(table.deleteTable());
        EXPECT_FALSE(MianViewLockerListDB().deleteTable());
        EXPECT_EQ(warnings.text(), "");
    }
    HFUserLockersListDB again;
    again.createDataBase();
    EXPECT_TRUE(again.getAllLockers().empty());
    EXPECT_TRUE(again.updateLockerInfoWithEntity(*locker("2")));
}

TEST_F(StoreTablesTest, FirstUsedLockerKeepsOneRow) {
    HFUserFirstUsedLockerDB table;
    table.createDataBase();
    // With nothing stored, removal reports false and the lookup gives nothing; a null model is
    // refused without adding a row.
    EXPECT_FALSE(table.removeFirstUsedLocker());
    EXPECT_FALSE(table.addFirstUsedLocker(nullptr));
    EXPECT_FALSE(table.getFirstUsedLocker());

    ASSERT_TRUE(table.addFirstUsedLocker(locker("1")));
    // A different locker replaces the stored one: "1" is gone, not listed beside "2". Adding "2"
    // again further down rewrites the row with the new name, so the count is 1 in both cases.
    ASSERT_TRUE(table.addFirstUsedLocker(locker("2")));
    EXPECT_EQ(count(HFUserFirstUsedLockerDB::kTableName), "1");
    EXPECT_EQ(table.getFirstUsedLocker()->Id, "2");
    auto renamed = locker("2");
    renamed->name = "新名字";
    ASSERT_TRUE(table.addFirstUsedLocker(renamed));
    EXPECT_EQ(count(HFUserFirstUsedLockerDB::kTableName), "1");
    EXPECT_EQ(table.getFirstUsedLocker()->name, "新名字");
    EXPECT_TRUE(table.lockerIsExist("2"));

    EXPECT_TRUE(table.removeFirstUsedLocker());
    EXPECT_FALSE(table.getFirstUsedLocker());
}

TEST_F(StoreTablesTest, MainViewListUpdatesRowsAndNotesNewRecords) {
    MianViewLockerListDB table;
    table.createDataBase();
    MainDataModel m;
    m.Id = "3";
    m.name = "老锁";
    m.remark_user_name = "张三";
    m.lockDescription = "描述";
    ASSERT_TRUE(table.updateUserLoginInfoWithEntity(m));
    // XYIsNewUserKey tells what the last update did: true when it added a row, false when it
    // changed one, as the second call with Id "3" does.
    EXPECT_EQ(platform::Preferences::standard().objectForKey("XYIsNewUserKey"), nlohmann::json(true));
    m.name = "新锁";
    ASSERT_TRUE(table.updateUserLoginInfoWithEntity(m));
    EXPECT_EQ(platform::Preferences::standard().objectForKey("XYIsNewUserKey"), nlohmann::json(false));

    auto all = table.getAllUsers();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->name, "新锁");
    EXPECT_EQ(all[0]->lockDescription, "描述");
    EXPECT_FALSE(all[0]->remark_user_name);
    EXPECT_EQ(all[0]->power, "(null)");  // this table reads values as stored

    m.Id = "10";
    table.updateUserLoginInfoWithEntity(m);
    EXPECT_EQ(ids(table.getAllUsers()), (std::vector<std::string>{"3", "10"}));
    EXPECT_TRUE(table.delectOneData("3"));
    EXPECT_FALSE(table.delectOneData("3"));
    EXPECT_FALSE(table.getUser("3"));
    EXPECT_TRUE(table.getUser("10"));
}

TEST_F(StoreTablesTest, KeyCommandExpiresAfterExactly7200Seconds) {
    KeyCmdDB table;
    const auto m = storedKeyCommand(table, std::string(120, 'Q') + "==", "1700000000");  // past VARCHAR(50)

    // The limit itself still counts as valid: 1700000000 + 7200 = 1700007200 finds the command,
    // and half a second more does not. cmdIsExist then agrees with the lookup, so an expired
    // command is absent to both.
    store_test::setNow(1700007200);
    auto found = table.getKeyCMDForKeyId("8");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->command, m.command);

    store_test::setNow(1700007200.5);
    EXPECT_FALSE(table.getKeyCMDForKeyId("8"));
    EXPECT_FALSE(table.cmdIsExist("8"));
}

// An open-door command opens the door while it is valid: it rests in the secure store, the row only
// says whose it is and when it was made.
TEST_F(StoreTablesTest, KeyCommandRestsInTheSecureStoreNotTheDatabase) {
    KeyCmdDB table;
    const auto m = storedKeyCommand(table, "T3BlbkRvb3JGcmFtZTAxMjM0NTY3");
    EXPECT_EQ(table.getKeyCMDForKeyId("8")->command, m.command);
    EXPECT_EQ(table.getAllKeyCommands().at(0)->command, m.command);
    for (const auto* file : {"lockerList.sqlite", "lockerList.sqlite-wal"}) {
        std::ifstream in(platform::Paths::documents() / file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(*m.command), std::string::npos) << file;
    }
    // The secret's text is searched, not compared, so it may hold more than this one command. This
    // positive check also gives the next one its meaning: after the row is deleted the text is
    // gone, and value_or("") lets a secret removed altogether pass too.
    EXPECT_NE(platform::SecureStore::shared().get(KeyCmdDB::kCommandsSecret).value_or("").find(*m.command),
              std::string::npos);
    // A command goes with its row.
    EXPECT_TRUE(table.deleteKeyCMDForLockNo("1.2.3.4"));
    EXPECT_EQ(platform::SecureStore::shared().get(KeyCmdDB::kCommandsSecret).value_or("").find(*m.command),
              std::string::npos);
}

TEST_F(StoreTablesTest, KeyCommandWithoutTimeNeverExpiresAndBadTimeHasExpired) {
    KeyCmdDB table;
    table.createDataBase();
    KeyCMDModel forever;
    forever.key_id = "1";
    forever.command = "A";
    KeyCMDModel bad;
    bad.key_id = "2";
    // A time that is not a number counts as expired, while no time at all means no limit.
    bad.cmd_create_time = "soon";
    table.updateKeyCMDWithKeyCMDModel(forever);
    table.updateKeyCMDWithKeyCMDModel(bad);
    store_test::setNow(4e9);
    EXPECT_TRUE(table.getKeyCMDForKeyId("1"));
    EXPECT_FALSE(table.getKeyCMDForKeyId("2"));
    EXPECT_EQ(table.getAllKeyCommands().size(), 1u);
}

TEST_F(StoreTablesTest, KeyCommandDeletions) {
    KeyCmdDB table;
    table.createDataBase();
    // Deleting what is not there succeeds, because the outcome asked for holds; a missing id is
    // refused, as it names nothing to delete.
    EXPECT_TRUE(table.deleteKeyCMDForKeyId("none"));
    EXPECT_FALSE(table.deleteKeyCMDForKeyId(std::nullopt));
    EXPECT_FALSE(table.deleteKeyCMDForLockNo(std::nullopt));
    // Two keys share lock L1, so deleting by lock id must take both rows and leave the third for
    // the deletion by lock number.
    for (auto [key, lock, no] :
         {std::tuple{"1", "L1", "1.1.1.1"}, {"2", "L1", "2.2.2.2"}, {"3", "L3", "3.3.3.3"}}) {
        KeyCMDModel m;
        m.key_id = key;
        m.lock_id = lock;
        m.lock_no = no;
        table.updateKeyCMDWithKeyCMDModel(m);
    }
    EXPECT_TRUE(table.cmdIsExistForLockNo("3.3.3.3"));
    EXPECT_TRUE(table.deleteKeyCMDForLockId("L1"));
    EXPECT_FALSE(table.cmdIsExist("1"));
    EXPECT_FALSE(table.cmdIsExist("2"));
    EXPECT_TRUE(table.deleteKeyCMDForLockNo("3.3.3.3"));
    EXPECT_EQ(count(KeyCmdDB::kTableName), "0");
}

TEST_F(StoreTablesTest, PendingDeletionsKeepOneRowPerIdNewestFirst) {
    DeleteKeyCmdDB table;
    table.createDataBase();
    auto pending = [](const char* id, const char* command) {
        DeleteKeyCMDModel m;
        m.setValuesForKeys({{"id", id}, {"lock_id", "7"}, {"command_val", command}});
        return m;
    };
    ASSERT_TRUE(table.updateKeyCMDWithKeyCMDModel(pending("1", "old")));
    // The same lock and id again: the command is replaced, so three updates leave two rows, with
    // "2", the later one, listed first.
    ASSERT_TRUE(table.updateKeyCMDWithKeyCMDModel(pending("1", "new")));
    ASSERT_TRUE(table.updateKeyCMDWithKeyCMDModel(pending("2", "two")));
    auto all = table.getAllDeleteKeyCommandsForLockId("7");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->Id, "2");
    EXPECT_EQ(all[1]->command_val, "new");
    EXPECT_EQ(table.getDeleteKeyCMDForLockId("7", "1")->command_val, "new");
    EXPECT_TRUE(table.cmdIsExistForLockid("7", "2"));

    // Without a lock the call is refused even though an id is given. With a lock and no id,
    // further down, all rows of that lock go.
    EXPECT_FALSE(table.deleteKeyCMDForLockId(std::nullopt, "1"));
    EXPECT_TRUE(table.deleteKeyCMDForLockId("7", "9"));  // no such row
    EXPECT_TRUE(table.deleteKeyCMDForLockId("7", "1"));
    EXPECT_EQ(table.getAllDeleteKeyCommandsForLockId("7").size(), 1u);
    EXPECT_TRUE(table.deleteKeyCMDForLockId("7"));
    EXPECT_TRUE(table.getAllDeleteKeyCommandsForLockId("7").empty());
}

// A deletion command carries no time window: a copy replayed deletes whatever password then sits in
// its slot. It rests in the secure store and goes with its row; the row only says whose it is.
TEST_F(StoreTablesTest, PendingDeletionCommandRestsInTheSecureStoreAndGoesWithItsRow) {
    DeleteKeyCmdDB table;
    table.createDataBase();
    const std::string first = "RGVsZXRlU2xvdDVPZkxvY2s3", second = "RGVsZXRlU2xvdDZPZkxvY2s3",
                      otherLock = "RGVsZXRlU2xvdDFPZkxvY2s5";
    // The same deletion id on two locks: two rows, two commands.
    for (const auto& [lock, id, command] :
         {std::tuple{"7", "1", first}, {"7", "2", second}, {"9", "1", otherLock}}) {
        DeleteKeyCMDModel m;
        m.setValuesForKeys({{"id", id}, {"lock_id", lock}, {"command_val", command}});
        ASSERT_TRUE(table.updateKeyCMDWithKeyCMDModel(m));
    }
    // Collects one lock's commands in the table's own order, newest first, with "-" for a row
    // whose command is absent, so order and content are checked in one comparison.
    const auto commandsOf = [&table](const char* lock) {
        std::vector<std::string> out;
        for (const auto& m : table.getAllDeleteKeyCommandsForLockId(lock))
            out.push_back(m->command_val.value_or("-"));
        return out;
    };
    EXPECT_EQ(commandsOf("7"), (std::vector<std::string>{second, first}));
    // Lock 9 has its own deletion "1": a command is found by lock and id together, so neither
    // storing nor deleting lock 7's "1" may touch it.
    EXPECT_EQ(table.getDeleteKeyCMDForLockId("9", "1")->command_val, otherLock);
    const std::vector<std::string> secureStore = {"Library/Keychain/keychain.json"};
    for (const auto& command : {first, second, otherLock}) {
        // Without the second argument filesHolding leaves the secure store out, so the first list
        // must be empty; with it, the keychain file must be the one place.
        EXPECT_EQ(store_test::filesHolding(command), std::vector<std::string>{}) << command;
        EXPECT_EQ(store_test::filesHolding(command, true), secureStore) << command;
    }

    ASSERT_TRUE(table.deleteKeyCMDForLockId("7", "1"));
    EXPECT_EQ(store_test::filesHolding(first, true), std::vector<std::string>{});
    EXPECT_EQ(commandsOf("7"), std::vector<std::string>{second});
    ASSERT_TRUE(table.deleteKeyCMDForLockId("7"));
    EXPECT_EQ(store_test::filesHolding(second, true), std::vector<std::string>{});
    EXPECT_EQ(commandsOf("9"), std::vector<std::string>{otherLock});
}

// An older build kept the commands in their rows: opening the table moves them to the secure store,
// and neither the database nor its log keeps them.
TEST_F(StoreTablesTest, AnOlderBuildsCommandsMoveToTheSecureStore) {
    // One kind of command: create makes the empty table, insert writes a row past the table class,
    // and read opens the table anew, whose createDataBase does the move, before looking the
    // command up.
    struct Case {
        const char* what;
        std::function<void()> create;
        std::string insert;  // key id, lock id, command
        std::function<std::optional<std::string>()> read;
    };
    const Case cases[] = {
        {"a password deletion", [] { DeleteKeyCmdDB().createDataBase(); },
         std::string("insert into ") + DeleteKeyCmdDB::kTableName +
             " (key_id, lock_id, command_val) values (?,?,?)",
         [] {
             DeleteKeyCmdDB table;
             table.createDataBase();
             const auto m = table.getDeleteKeyCMDForLockId("7", "1");
             return m ? m->command_val : std::nullopt;
         }},
        {"an open-door command", [] { KeyCmdDB().createDataBase(); },
         std::string("insert into ") + KeyCmdDB::kTableName + " (key_id, lock_id, command) values (?,?,?)",
         [] {
             KeyCmdDB table;
             table.createDataBase();
             const auto m = table.getKeyCMDForKeyId("1");
             return m ? m->command : std::nullopt;
         }},
    };
    const std::string command = "T2xkZXJCdWlsZENvbW1hbmQwMQ==";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.create();
        ASSERT_TRUE(db()->executeUpdate(c.insert, {std::string("1"), std::string("7"), command}));
        ASSERT_FALSE(store_test::filesHolding(command).empty());
        EXPECT_EQ(c.read(), command);
        EXPECT_EQ(store_test::filesHolding(command), std::vector<std::string>{});
    }
    // A deletion row without a command reads as it always did.
    ASSERT_TRUE(
        db()->executeUpdate(cases[0].insert, {std::string("2"), std::string("7"), std::string("(null)")}));
    DeleteKeyCmdDB table;
    table.createDataBase();
    // Here the stored "(null)" comes back as that very text, not as an absent value as in the
    // locker list.
    EXPECT_EQ(table.getDeleteKeyCMDForLockId("7", "2")->command_val, BaseModel::kNullText);
}

TEST_F(StoreTablesTest, PendingCardsAndClearCommands) {
    HFNeedDeleteCardCacheDB cards;
    cards.createDataBase();
    HFCardDataModel card;
    // The id is given as a number and found by the text "55", so filling the model turns numbers
    // into text.
    card.setValuesForKeys({{"id", 55}, {"name", "门卡"}});
    ASSERT_TRUE(cards.updateCardInfoWithEntity(card));
    EXPECT_EQ(cards.getCard("55")->name, "门卡");
    EXPECT_TRUE(cards.cardIsExist("55"));
    EXPECT_TRUE(cards.removeUsedCard("55"));
    EXPECT_FALSE(cards.removeUsedCard("55"));

    HFUnlockHisClearModelDB clears;
    clears.createDataBase();
    HFUnlockHisClearModel clear;
    clear.lock_id = "4";
    clear.base64DataString = "AQID";
    ASSERT_TRUE(clears.updateModelInfoWithEntity(clear));
    clear.base64DataString = "BAUG";
    // A lock has one clear command: the second update replaces "AQID" with "BAUG" in the same row.
    ASSERT_TRUE(clears.updateModelInfoWithEntity(clear));
    EXPECT_EQ(count(HFUnlockHisClearModelDB::kTableName), "1");
    EXPECT_EQ(clears.getHisClearModel("4")->base64DataString, "BAUG");
    EXPECT_TRUE(clears.modelIsExist("4"));
    EXPECT_TRUE(clears.removeHisClearModel("4"));
    EXPECT_FALSE(clears.removeHisClearModel("4"));
    EXPECT_FALSE(clears.getHisClearModel("4"));
}

TEST_F(StoreTablesTest, UnlockTimingRecordsStoreWholeMilliseconds) {
    BLTCUnlockTestDB table;
    table.createDataBase();
    BLTCUnlockTestModel m;
    // Times are rounded to the nearest millisecond, not cut: the .7 here takes 1700000000123 up to
    // 1700000000124, while the .2 of the end time leaves 1700000001123.
    m.startTimeInterval = 1700000000123.7;
    m.endTimeInterval = 1700000001123.2;
    m.totalTimeInterval = 999.5;
    m.connectTimeInterval = 12;
    m.startConnectTimeInterval = 5;
    m.status = true;
    m.statusMessage = "开锁成功";
    ASSERT_TRUE(table.insertUnlockTestModel(m));
    m.status = false;
    m.statusMessage = "连接超时";
    ASSERT_TRUE(table.insertUnlockTestModel(m));

    auto all = table.getAllKeyCommands();
    ASSERT_EQ(all.size(), 2u);
    // The table hands out ID itself, starting at 1, and the list comes in the order of insertion.
    EXPECT_EQ(all[0].ID, 1u);
    EXPECT_EQ(all[0].startTimeInterval, 1700000000124.0);
    EXPECT_EQ(all[0].endTimeInterval, 1700000001123.0);
    EXPECT_EQ(all[0].connectTimeInterval, 12.0);
    EXPECT_EQ(all[0].startConnectTimeInterval, 0.0);
    EXPECT_TRUE(all[0].status);
    EXPECT_EQ(all[1].statusMessage, "连接超时");
    EXPECT_FALSE(all[1].status);
    EXPECT_EQ(BLTCUnlockTestModel::propertys().front(), "ID");
}
