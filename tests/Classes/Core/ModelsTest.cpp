// Data models filled from server dictionaries and the statements their field lists build.

#include <gtest/gtest.h>

#include "Classes/Core/Models/CommandModels.h"
#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Core/Models/PeopleRecords.h"
#include "Classes/Core/Models/RecordModels.h"

using nlohmann::json;

// The two classes read the same row differently: with both keys present the user's lock takes 34
// from "lock_id", while the main data takes 12 from "id".
TEST(ModelsTest, LockIdWinsOverIdForUserLockerButNotForMainData) {
    json row = {{"id", 12}, {"lock_id", 34}, {"name", "前门"}, {"power", 80}};
    HFUserLockerModel user;
    user.setValuesForKeys(row);
    EXPECT_EQ(user.Id, "34");
    EXPECT_EQ(user.power, "80");

    auto main = MainDataModel::modelWithDictionary(row);
    // Filled twice from the same row, so Id must come out as "12" after both ways of filling.
    main->setValuesForKeys(row);
    EXPECT_EQ(main->Id, "12");
    EXPECT_EQ(main->name, "前门");
}

TEST(ModelsTest, AuthTypeCopiesIntoStatusAndGivesUserType) {
    struct Case {
        const char* authType;
        int userType;
    };
    // "20", "30" and "10" have their own user types. "00", the unknown "99" and a record that was
    // never filled share 3, so 3 is the fallback and not proof of a known type. The fill also
    // copies auth_type into status, which is checked with the unknown value too.
    for (auto c : {Case{"20", 0}, Case{"30", 1}, Case{"10", 2}, Case{"00", 3}, Case{"99", 3}}) {
        HFUserLockerModel m;
        m.setValuesForKeys({{"auth_type", c.authType}});
        EXPECT_EQ(m.status, c.authType);
        EXPECT_EQ(m.userType(), c.userType) << c.authType;
    }
    EXPECT_EQ(HFUserLockerModel().userType(), 3);
}

TEST(ModelsTest, DefaultFlagAndLockKind) {
    HFUserLockerModel m;
    // The same object is filled twice, so the answer has to follow the current flag and not the
    // first one seen.
    m.setValuesForKeys({{"default_flag", "N"}});
    EXPECT_FALSE(m.isFirstUsedLocker());
    m.setValuesForKeys({{"default_flag", "Y"}});
    EXPECT_TRUE(m.isFirstUsedLocker());

    // The kind is read as a leading integer: absent or empty gives 0, 1 gives 1, and the other
    // numbers tried give 2, even -3. "1abc" counts as 1 because reading stops at the first
    // character that is not a digit.
    for (auto [kind, type] : std::vector<std::pair<std::optional<std::string>, int>>{
             {"2", 2}, {"7", 2}, {"", 0}, {std::nullopt, 0}, {"1", 1}, {"-3", 2}, {"1abc", 1}}) {
        m.lock_kind = kind;
        EXPECT_EQ(m.getLockerType(), type) << kind.value_or("absent");
    }
}

TEST(ModelsTest, DescriptionOnlyFillsUserLocker) {
    json row = {{"description", "东门"}};
    HFUserLockerModel user;
    // The server's "description" has to be mapped to the field lockDescription, and this class
    // does so. The main data below leaves its own lockDescription unset after both ways of
    // filling.
    user.setValuesForKeys(row);
    EXPECT_EQ(user.lockDescription, "东门");
    MainDataModel main;
    main.initWithDictionary(row);
    main.setValuesForKeys(row);
    EXPECT_FALSE(main.lockDescription);
}

TEST(ModelsTest, MemberDropsIdCardTakesIt) {
    HFMemberListDataModel member;
    // Both ways of filling are run, since either could bring in the "id". The record has no Id
    // field to take it, whereas the card below stores the same key in ID.
    member.initWithDictionary({{"id", 7}, {"user_id", 9}});
    member.setValuesForKeys({{"id", 7}, {"user_id", 9}});
    EXPECT_EQ(member.user_id, "9");
    EXPECT_EQ(member.field("Id"), nullptr);

    HFCardDataModel card;
    card.setValuesForKeys({{"id", 55}, {"unknown", "x"}});
    EXPECT_EQ(card.ID, "55");
}

TEST(ModelsTest, InitWithDictionaryKeepsNumberObjectsAndFillsCapitalisedKey) {
    // user_id is kept as the json number 42 and not as "42", because its field holds a number
    // object. Code that compares it with a text would not match.
    auto user =
        UserBasicMassageDataModel::modelWithDictionary({{"user_id", 42}, {"name", "小明"}, {"other", 1}});
    EXPECT_EQ(user->user_id, json(42));
    EXPECT_EQ(user->name, "小明");

    // The lower-case "id" reaches the field Id already in the fill by dictionary, and there it
    // becomes text.
    auto cmd = DeleteKeyCMDModel::modelWithDictionary({{"id", 3}});
    EXPECT_EQ(cmd->Id, "3");
}

TEST(ModelsTest, SetValuesForKeysFillsOnlyTextFields) {
    DeleteKeyCMDModel m;
    // The qualified call runs BaseModel's own fill, not one the class may put in its place. The
    // key is therefore given in the field's exact spelling, "Id".
    m.BaseModel::setValuesForKeys({{"Id", 12}, {"other", "x"}});
    EXPECT_EQ(m.Id, "12");
    EXPECT_EQ(m.textValues(), json({{"Id", "12"}}));

    UserBasicMassageDataModel user;
    // The other half of the difference: setValuesForKeys leaves the number field user_id null,
    // while initWithDictionary, tested above, fills it.
    user.setValuesForKeys({{"user_id", 5}, {"email", "a@b.cn"}});
    EXPECT_TRUE(user.user_id.is_null());  // not a text property
    EXPECT_EQ(user.email, "a@b.cn");
}

TEST(ModelsTest, TextForms) {
    // A whole floating-point number loses its fraction, true becomes "1" and null gives no text at
    // all, which is different from an empty text.
    EXPECT_EQ(BaseModel::textForm(json(80)), "80");
    EXPECT_EQ(BaseModel::textForm(json(80.0)), "80");
    EXPECT_EQ(BaseModel::textForm(json(1.5)), "1.5");
    EXPECT_EQ(BaseModel::textForm(json(true)), "1");
    EXPECT_EQ(BaseModel::textForm(json("x")), "x");
    EXPECT_FALSE(BaseModel::textForm(json()));
    // A null value removes its key from the result, so a reader sees the entry as absent.
    EXPECT_EQ(BaseModel::transformNumberValueToStringFor({{"a", 1}, {"b", nullptr}, {"c", "t"}}),
              json({{"a", "1"}, {"c", "t"}}));
    // Reading skips leading blanks, takes the sign and digits and stops at the first other
    // character. A number too large for 64 bits stays at the limit and does not wrap round; a text
    // without digits gives 0.
    EXPECT_EQ(BaseModel::integerValue(" -12ab"), -12);
    EXPECT_EQ(BaseModel::integerValue("99999999999999999999"), INT64_MAX);
    EXPECT_EQ(BaseModel::integerValue("x"), 0);
}

TEST(ModelsTest, NumberFieldsTakeNumbersWithinTheirRange) {
    // Values outside a field's range are held at its limit: 70000 becomes 32767 in the 16-bit
    // lockerPos. The check must come before the conversion, because in C++ converting 1e300 to an
    // integer type is undefined.
    auto m = UnlockHistoryModel::modelWithDictionary(
        {{"Id", -5}, {"lockerPos", 70000}, {"unlockTime", 1e300}, {"unlockerType", "3"}, {"userId", 7}});
    EXPECT_EQ(m->Id, -5);
    EXPECT_EQ(m->lockerPos, INT16_MAX);
    EXPECT_EQ(m->unlockTime, INT64_MAX);
    EXPECT_EQ(m->unlockerType, 255);  // a text is not a number: left as it was
    EXPECT_EQ(m->userId, "7");
    // Filling the same object again overwrites the earlier values. The lower limit is held as
    // well, and 12.9 loses its fraction and is not rounded to 13.
    m->initWithDictionary({{"unlockTime", -1e300}, {"lockerPos", 12.9}});
    EXPECT_EQ(m->unlockTime, INT64_MIN);
    EXPECT_EQ(m->lockerPos, 12);
}

TEST(ModelsTest, ModelListWithArray) {
    auto list = HFCardDataModel::modelListWithArray(json::array({{{"name", "a"}}, {{"name", "b"}}}));
    // Guards list[1] below. The order of the array is kept, and a value that is not an array gives
    // an empty list and no failure.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->name, "b");
    EXPECT_TRUE(HFCardDataModel::modelListWithArray(json::object()).empty());
}

TEST(ModelsTest, PropertiesWithTypeNamesCoverBases) {
    // The instance's list includes the properties of the base classes; runtimePropertiesForClass,
    // checked below, counts just the fifteen the class declares itself.
    auto props = HFUserLockerModel().runtimeProperties();
    auto has = [&](const std::string& name, const std::string& type) {
        return std::find(props.begin(), props.end(), std::make_pair(name, type)) != props.end();
    };
    EXPECT_TRUE(has("Id", "NSString"));         // from MainDataModel
    // A property that is neither text nor a number object is listed with an empty type name, so
    // code that picks text columns has to test the type and not just the name.
    EXPECT_TRUE(has("isFirstUsedLocker", ""));  // a boolean
    EXPECT_TRUE(has("rssi_node_rcv", "NSString"));
    EXPECT_EQ(HFUserLockerModel::runtimePropertiesForClass().size(), 15u);
    EXPECT_TRUE(
        std::count(props.begin(), props.end(), std::make_pair(std::string("user_id"), std::string())) == 0);
    auto user = UserBasicMassageDataModel().runtimeProperties();
    EXPECT_EQ(user.front(), std::make_pair(std::string("user_id"), std::string("NSNumber")));
}

TEST(ModelsTest, StatementsBindEveryValue) {
    KeyCMDModel m;
    // A value with a quote and a statement in it must come back unchanged as an argument. The sql
    // holds nothing but placeholders for values, so the text can't change the statement.
    m.key_id = "1'; DROP TABLE x; --";
    m.command = "AAAA";
    auto insert = m.getInsertSqlWithTableName("T");
    EXPECT_EQ(insert.sql,
              "insert into T (key_id,lock_id,lock_no,pwd_no,pwd_tex,command,cmd_create_time) values "
              "(?,?,?,?,?,?,?)");
    // There is one argument for each of the seven columns, in column order. Unset fields are bound
    // as the text "(null)" and not as SQL NULL, so a query using IS NULL would not find them.
    ASSERT_EQ(insert.args.size(), 7u);
    EXPECT_EQ(std::get<std::string>(insert.args[0]), "1'; DROP TABLE x; --");
    EXPECT_EQ(std::get<std::string>(insert.args[1]), "(null)");

    // The value for the where clause is bound after the column values, so it must be the last
    // argument. The row is looked up by "k" while key_id itself is being given a new value.
    auto update = m.getUpdateSqlWithTableName("T", "key_id", "k");
    EXPECT_EQ(update.sql.rfind("update T set key_id=?,", 0), 0u);
    EXPECT_EQ(std::get<std::string>(update.args.back()), "k");

    // The search has three forms. A key with a value selects matching rows, a key with an empty
    // value selects the whole table in descending order of that key, and an empty key ignores the
    // value and selects everything.
    EXPECT_EQ(m.getSearchModelListSqlWithTableName("T", "key_id", "5").sql,
              "select key_id,lock_id,lock_no,pwd_no,pwd_tex,command,cmd_create_time from T where key_id=?");
    EXPECT_TRUE(m.getSearchModelListSqlWithTableName("T", "key_id", "")
                    .sql.ends_with(" from T order by key_id desc"));
    EXPECT_EQ(m.getSearchModelListSqlWithTableName("T", "", "5").sql, "select * from T");
    // Only the start is compared: the table gets its own uid as primary key, so key_id is an
    // ordinary column and not what makes a row unique.
    EXPECT_EQ(m.getCreateTableSqlWithTableName("T").rfind(
                  "CREATE TABLE T (uid INTEGER PRIMARY KEY AUTOINCREMENT  NOT NULL,key_id VARCHAR(50),", 0),
              0u);
    EXPECT_EQ(m.description(), "key_id:1'; DROP TABLE x; --, lock_id:(null), lock_no:(null) command:AAAA");
}
