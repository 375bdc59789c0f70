// Unlock records: hashed column names, derived texts, reading per lock and deleting what was uploaded.

#include "Classes/Core/Store/KXDBManager.h"
#include "Classes/Core/Store/RecordTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/ScopedTimeZone.h"

namespace {

// Gives each test a newly created unlock table and a short way to build records. The table is held
// in an optional because it can only be constructed once the base fixture has run, which is later
// than the fixture's own members are built.
class UnlockHistoryTest : public testing_support::LockAppTest {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        table.emplace();  // after the fixture has set the home
        table->createDataBase();
    }
    // The user is always "u1", and Id is left alone because the row's id comes from the table on
    // insertion.
    UnlockHistoryModel record(const char* lockId, std::int32_t type, std::int16_t pos, std::int64_t time) {
        UnlockHistoryModel m;
        m.lockerId = lockId;
        m.unlockerType = type;
        m.lockerPos = pos;
        m.unlockTime = time;
        m.userId = "u1";
        return m;
    }
    std::optional<UnlockHistoryDB> table;
};

}  // namespace

TEST_F(UnlockHistoryTest, ColumnsAreNamedByTheDigestOfTheFieldName) {
    EXPECT_EQ(UnlockHistoryDB::MD5("userId"), "8e44f0089b076e18a718eb9ca3d94674");
    EXPECT_EQ(UnlockHistoryDB::KXTMD5StringFor("userId"), "KXT_8e44f0089b076e18a718eb9ca3d94674");
    // An empty field name yields no column name, not a bare prefix.
    EXPECT_FALSE(UnlockHistoryDB::KXTMD5StringFor(""));
    auto columns = KXDBManager::defaultKXDBManager()->dataBase()->columnNames(UnlockHistoryDB::kTableName);
    ASSERT_EQ(columns.size(), 6u);
    EXPECT_EQ(columns[0], "id");
    EXPECT_EQ(columns[5], "KXT_8e44f0089b076e18a718eb9ca3d94674");
}

TEST_F(UnlockHistoryTest, RecordsOfOneLockInRowOrder) {
    ASSERT_TRUE(table->insertUnlockHistoryModel(record("7", 1, 3, 1700000000)));
    ASSERT_TRUE(table->insertUnlockHistoryModel(record("8", 2, -2, 1700000001)));
    // This time is above 2147483647, the largest signed 32-bit value, so it comes back intact only
    // if 64 bits are kept all the way.
    ASSERT_TRUE(table->insertUnlockHistoryModel(record("7", 0, 255, INT64_C(4102444800))));
    UnlockHistoryModel absent;
    absent.lockerId = "9";
    // Only the lock id is set here, so the row shows what the unset fields are stored as: the text
    // "(null)" for the user and 255 for the type.
    ASSERT_TRUE(table->insertUnlockHistoryModel(absent));

    auto seven = table->getAllUnlockHistoryFor("7");
    ASSERT_EQ(seven.size(), 2u);
    EXPECT_EQ(seven[0]->Id, 1);
    EXPECT_EQ(seven[0]->unlockerType, 1);
    EXPECT_EQ(seven[0]->lockerPos, 3);
    EXPECT_EQ(seven[1]->unlockTime, INT64_C(4102444800));
    EXPECT_EQ(table->getAllUnlockHistoryFor("8")[0]->lockerPos, -2);
    auto nine = table->getAllUnlockHistoryFor("9");
    ASSERT_EQ(nine.size(), 1u);
    EXPECT_EQ(nine[0]->userId, "(null)");  // read as stored
    EXPECT_EQ(nine[0]->unlockerType, 255);
    EXPECT_TRUE(table->getAllUnlockHistoryFor("none").empty());
    // The quotes are matched as part of the id; were they read as SQL, the condition would hold
    // for every row.
    EXPECT_TRUE(table->getAllUnlockHistoryFor("7' OR '1'='1").empty());
}

TEST_F(UnlockHistoryTest, DerivedTexts) {
    struct Case {
        std::int32_t type;
        std::int16_t pos;
        std::optional<std::string> typeText;
        std::optional<std::string> posText;
    };
    // For type 0 the position text is the user id. The others give the position in hex with at
    // least four digits: 70 becomes 0x0046, while -1 is widened to 32 bits and becomes 0xffffffff.
    // Type 3 has no type text.
    const Case cases[] = {{0, 255, "App开门", "u1"},
                          {1, 255, "按键密码开门", "0x00ff"},
                          {2, 4660, "一次性密码开门", "0x1234"},
                          {4, 70, "时效密码开门", "0x0046"},
                          {3, -1, std::nullopt, "0xffffffff"}};
    for (const auto& c : cases) {
        auto m = record("1", c.type, c.pos, 0);
        EXPECT_EQ(m.unlockerTypeText(), c.typeText) << c.type;
        EXPECT_EQ(m.lockerPosText(), c.posText) << c.type;
    }
    auto m = record("1", 3, 0, 0);
    // A type without a text of its own shows the one set on the record.
    m.typeText = "其他";
    EXPECT_EQ(m.unlockerTypeText(), "其他");

    testing_support::ScopedTimeZone shanghai("Asia/Shanghai");
    // 1700000000 is 22:13:20 UTC on 14 November 2023; eight hours ahead, that falls on the next
    // day.
    EXPECT_EQ(record("1", 0, 0, 1700000000).unlockTimeText(), "2023-11-15 06:13:20");
}

// After an accepted upload only the uploaded rows go; another lock's rows stay.
TEST_F(UnlockHistoryTest, DeletesExactlyTheGivenIdsInOneTransaction) {
    for (int i = 0; i < 3; ++i) table->insertUnlockHistoryModel(record("7", 1, 1, 1700000000 + i));
    table->insertUnlockHistoryModel(record("8", 1, 1, 1700000000));
    std::vector<std::int32_t> uploaded;
    // The ids are collected before the later record is inserted, so that record belongs to the
    // same lock but is not in the list.
    for (const auto& m : table->getAllUnlockHistoryFor("7")) uploaded.push_back(m->Id);
    table->insertUnlockHistoryModel(record("7", 1, 1, 1700000099));  // read while uploading

    ASSERT_TRUE(table->deleteUnlockHistoryForIds(uploaded));
    auto left = table->getAllUnlockHistoryFor("7");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->unlockTime, 1700000099);
    EXPECT_EQ(table->getAllUnlockHistoryFor("8").size(), 1u);
    // An empty list counts as success, so a caller with nothing to delete needs no special case.
    EXPECT_TRUE(table->deleteUnlockHistoryForIds({}));

    EXPECT_TRUE(table->deleteUnlockHistoryForKeyCMDModel(*left[0]));
    EXPECT_TRUE(table->getAllUnlockHistoryFor("7").empty());
}

TEST_F(UnlockHistoryTest, FailedDeletionKeepsEveryRow) {
    table->insertUnlockHistoryModel(record("7", 1, 1, 1));
    table->insertUnlockHistoryModel(record("7", 1, 1, 2));
    auto db = KXDBManager::defaultKXDBManager()->dataBase();
    // A trigger that refuses the second deletion makes the whole set fail.
    ASSERT_TRUE(
        db->executeUpdate("CREATE TRIGGER refuse BEFORE DELETE ON UnlockHistoryTableName WHEN old.id = 2 "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Row 1 does not trip the trigger, yet it must still be there afterwards: the failure on row 2
    // undoes the whole set.
    EXPECT_FALSE(table->deleteUnlockHistoryForIds({1, 2}));
    EXPECT_EQ(table->getAllUnlockHistoryFor("7").size(), 2u);
}

TEST_F(UnlockHistoryTest, LogoutKeepsUnlockRecords) {
    table->insertUnlockHistoryModel(record("7", 1, 1, 1));
    SaveUserDataHelp::removeAllMassage();
    // Read through a newly built UnlockHistoryDB, so the row comes from the store and not from
    // anything held by the fixture's table.
    EXPECT_EQ(UnlockHistoryDB().getAllUnlockHistoryFor("7").size(), 1u);
}
